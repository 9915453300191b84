#include "Routes.h"

void registerAllRoutes(DevServer& server)
{
    registerAuthRoutes(server);
    registerReleaseRoutes(server);
    registerNotificationRoutes(server);
    registerWebhookRoutes(server);
    registerIntegrationRoutes(server);
    registerAnalyticsRoutes(server);
}

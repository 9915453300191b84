#include "Routes.h"

void registerAllRoutes(DevServer& server)
{
    registerAuthRoutes(server);
    registerReleaseRoutes(server);
    registerNotificationRoutes(server);
    registerDashboardRoutes(server);
    registerSettingsRoutes(server);
}

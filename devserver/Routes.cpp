#include "Routes.h"

void registerAllRoutes(DevServer& server)
{
    registerAuthRoutes(server);
    registerReleaseRoutes(server);
    registerNotificationRoutes(server);
    registerAiAgentRoutes(server);
    registerFlowRoutes(server);
    registerInstagramRoutes(server);
}

// The workspace's subscription status ("subscription" of the workspace): plan, renewal and
// quota usage.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

void registerSubscriptionRoutes(DevServer& server)
{
    server.route("GET", QStringLiteral("/api/vendor/subscription/status"), true, [&server](const DevServer::Request& r) {
        const Json& sub = server.workspace(DevServer::vendorOf(r))["subscription"];
        return DevServer::Reply::ok(sub.is_object() ? sub : Json::object());
    });
}

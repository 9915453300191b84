// WhatsApp interactive flows synced for the workspace: a read-only list. The records live in
// the workspace store's "flows" collection as the service sends them, odd entries included.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

void registerFlowRoutes(DevServer& server)
{
    server.route("GET", QStringLiteral("/api/vendor/flows"), true, [&server](const DevServer::Request& req) {
        return DevServer::Reply::ok(Json{{"data", server.collection(req, "flows")}});
    });
}

// The Home page's workspace summary. The figures live in the workspace store as one record
// of "dashboard_summary"; the title comes from the vendor record, so a renamed vendor shows.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace dashboard_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Reply summary(DevServer& server, const Request& req)
{
    const qint64 vendorId = DevServer::vendorOf(req);
    Json& records = server.collection(req, "dashboard_summary");
    Json out = records.empty() || !records.front().is_object() ? Json::object() : records.front();
    out["vendor_id"] = vendorId;
    if (Json* vendor = DevServer::findRecord(server.data()["vendors"], "id", QString::number(vendorId)))
        out["vendor_title"] = vendor->value("title", std::string());
    return Reply::ok(std::move(out));
}

}  // namespace
}  // namespace dashboard_routes

void registerDashboardRoutes(DevServer& server)
{
    using namespace dashboard_routes;
    server.route("GET", QStringLiteral("/api/vendor/dashboard/summary"), true,
        [&server](const Request& req) { return summary(server, req); });
}

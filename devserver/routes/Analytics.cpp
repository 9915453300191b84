// The workspace's cross-channel summary for the last 7, 30 or 90 days, from a fixed table.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace analytics_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Reply summary(const Request& req)
{
    const QString days = req.query.value(QStringLiteral("days"));
    struct Figures {
        const char* days;
        qint64 whatsapp, instagram, orders, leads;
        double revenue, workflow, delivery, read;
    };
    static const Figures kTable[] = {
        {"7", 3184, 742, 41, 87, 48215.5, 86.4, 97.8, 71.2},
        {"30", 13906, 3318, 186, 402, 214870.25, 84.75, 97.1, 68.9},
        {"90", 40112, 9874, 571, 1163, 645302.8, 82.3, 96.6, 66.45},
    };
    for (const Figures& f : kTable)
        if (days == QLatin1String(f.days))
            return Reply::ok(Json{{"total_whatsapp_messages", f.whatsapp}, {"total_instagram_messages", f.instagram},
                                  {"total_orders", f.orders}, {"total_revenue", f.revenue}, {"total_leads", f.leads},
                                  {"workflow_success_rate", f.workflow}, {"delivery_rate", f.delivery},
                                  {"read_rate", f.read}});
    return Reply::fail(QStringLiteral("days must be 7, 30 or 90."), 422);
}

}  // namespace
}  // namespace analytics_routes

void registerAnalyticsRoutes(DevServer& server)
{
    using namespace analytics_routes;
    server.route("GET", QStringLiteral("/api/vendor/analytics/summary"), true, [](const Request& req) { return summary(req); });
}

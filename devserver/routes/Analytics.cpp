// The workspace's cross-channel summary for the last 7, 30 or 90 days, counted from its records
// as Home and the commerce dashboard count them.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/WorkspaceFigures.h"

#include <cmath>

namespace analytics_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// A share in percent to two places; none when nothing was counted.
double percent(qint64 part, qint64 whole)
{
    return whole > 0 ? std::round(10000.0 * double(part) / double(whole)) / 100 : 0.0;
}

Reply summary(DevServer& server, const Request& req)
{
    const QString days = req.query.value(QStringLiteral("days"));
    if (!QStringList{"7", "30", "90"}.contains(days))
        return Reply::fail(QStringLiteral("days must be 7, 30 or 90."), 422);
    const std::string cutoff = DevServer::isoTime(QDateTime::currentDateTimeUtc().addDays(-days.toInt()));
    const workspace_figures::Activity a = workspace_figures::activitySince(server, DevServer::vendorOf(req), cutoff);
    return Reply::ok(Json{{"total_whatsapp_messages", a.whatsappMessages}, {"total_instagram_messages", a.instagramMessages},
        {"total_orders", a.orders}, {"total_revenue", std::round(a.sales * 100) / 100}, {"total_leads", a.leads},
        {"workflow_success_rate", percent(a.workflowRunsCompleted, a.workflowRuns)},
        {"delivery_rate", percent(a.broadcastDelivered, a.broadcastDelivered + a.broadcastFailed)},
        {"read_rate", percent(a.broadcastRead, a.broadcastDelivered)}});
}

}  // namespace
}  // namespace analytics_routes

void registerAnalyticsRoutes(DevServer& server)
{
    using namespace analytics_routes;
    server.route("GET", QStringLiteral("/api/vendor/analytics/summary"), true,
        [&server](const Request& req) { return summary(server, req); });
}

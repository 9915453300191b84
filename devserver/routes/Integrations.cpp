// The integrations hub's status report and the spreadsheet sync settings of a workspace
// (collection "google_sheets", at most one record). Nothing is synchronised anywhere: a sync
// only stamps the time.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <QRegularExpression>

namespace integrations_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// The workspace's settings record, created on first use.
Json& sheetsConfig(DevServer& server, const Request& req)
{
    Json& records = server.collection(req, "google_sheets");
    if (records.empty())
        records.push_back(Json{{"is_connected", false}, {"sheet_id", ""}, {"sheet_url", ""}, {"sync_leads", true},
                               {"sync_orders", true}});
    return records.front();
}

Reply status(DevServer& server, const Request& req)
{
    const Json& sheets = sheetsConfig(server, req);
    const bool sheetsLive = sheets.value("is_connected", false);
    const size_t deliveries = server.collection(req, "webhook_deliveries").size();
    // Statuses as the service mixes them: upper and lower case, several words, one missing.
    Json integrations = Json::object();
    integrations["webhooks"] = {{"status", "CONNECTED"},
                                {"detail", std::to_string(deliveries) + " deliveries logged in the last 48 hours"}};
    integrations["whatsapp"] = {{"status", "connected"}, {"detail", "+91 98123 45670 \u00b7 Sunrise Organics"}};
    integrations["google_sheets"] = {{"status", sheetsLive ? "CONNECTED" : "NOT_CONNECTED"},
                                     {"detail", sheetsLive ? "Appending to sheet " + sheets.value("sheet_id", std::string())
                                                           : std::string("No spreadsheet linked yet")}};
    integrations["instagram"] = {{"status", "READY"}, {"detail", "@sunrise.organics linked \u00b7 3 automation rules"}};
    integrations["cashfree"] = {{"status", "CONFIGURED"}, {"detail", "AutoPay mandates enabled for the Growth plan"}};
    integrations["ai_providers"] = {{"detail", "OpenRouter \u00b7 2 agent personas"}};
    integrations["erp_bridge"] = {{"name", "ERP Bridge"}, {"status", "pending"},
                                  {"detail", "Tally connector awaiting approval"}};
    return Reply::ok(Json{{"integrations", std::move(integrations)}});
}

Reply sheetsStatus(DevServer& server, const Request& req) { return Reply::ok(sheetsConfig(server, req)); }

Reply saveConfig(DevServer& server, const Request& req)
{
    const QString id = req.text("sheet_id").trimmed();
    const QString url = req.text("sheet_url").trimmed();
    Json& config = sheetsConfig(server, req);
    for (const char* key : {"sync_leads", "sync_orders"})
        if (req.body.is_object() && req.body.contains(key) && req.body[key].is_boolean())
            config[key] = req.body[key];
    if (id.isEmpty() && url.isEmpty()) {
        config["is_connected"] = false;
        config["sheet_id"] = "";
        config["sheet_url"] = "";
        return Reply::ok(nullptr, QStringLiteral("Google Sheets disconnected."));
    }
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9_-]{20,100}$"));
    if (!valid.match(id).hasMatch())
        return Reply::fail(QStringLiteral("Invalid Google Sheet ID."), 422);
    config["is_connected"] = true;
    config["sheet_id"] = id.toStdString();
    config["sheet_url"] = url.toStdString();
    return Reply::ok(nullptr, QStringLiteral("Google Sheets configuration saved!"));
}

Reply sync(DevServer& server, const Request& req)
{
    Json& config = sheetsConfig(server, req);
    if (!config.value("is_connected", false))
        return Reply::fail(QStringLiteral("Connect a Google Sheet before syncing."), 422);
    config["last_synced_at"] = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return Reply::ok(nullptr, QStringLiteral("Google Sheets synchronized successfully!"));
}

}  // namespace
}  // namespace integrations_routes

void registerIntegrationRoutes(DevServer& server)
{
    using namespace integrations_routes;
    server.route("GET", QStringLiteral("/api/vendor/integrations/status"), true,
                 [&server](const Request& req) { return status(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/google-sheets/status"), true,
                 [&server](const Request& req) { return sheetsStatus(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/google-sheets/save-config"), true,
                 [&server](const Request& req) { return saveConfig(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/google-sheets/sync"), true,
                 [&server](const Request& req) { return sync(server, req); });
}

// The integrations hub's status report and the spreadsheet sync settings of a workspace
// (collection "google_sheets", at most one record). Each line of the report is read from the
// records the integration's own page shows (number, account, rules, plan, agents), so the hub
// never says what those pages contradict. Nothing is synchronised anywhere: a sync only stamps
// the time.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QRegularExpression>
#include <map>

namespace integrations_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// The workspace's settings record, created on first use.
Json& sheetsConfig(DevServer& server, const Request& req)
{
    // The settings live only in the first element of the workspace's collection, so every route
    // here reads and edits that one record and ignores any later ones.
    Json& records = server.collection(req, "google_sheets");
    // On an empty collection a disconnected record with both sync switches on is added, so status,
    // save and sync all start from the same defaults. The reference returned points into the
    // collection, so edits made through it are kept.
    if (records.empty())
        records.push_back(Json{{"is_connected", false}, {"sheet_id", ""}, {"sheet_url", ""}, {"sync_leads", true},
                               {"sync_orders", true}});
    return records.front();
}

// The service's "on" in its several spellings, as the Instagram and AI agents pages read it.
bool isOn(const Json& value)
{
    // Booleans are taken as they are. Numbers count only when exactly 1, so 1 and 1.0 are on but 2
    // or 0.5 are off.
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    // Strings must be exactly "1" or "true". Anything else, including null, "TRUE" and "on", reads
    // as off.
    return value == "1" || value == "true";
}

std::string text(const Json& record, const char* key)
{
    // A record that is not an object, such as a null account or engine, reads as empty, so callers
    // need no checks. A value that is not a string, such as a number, also gives an empty string.
    const Json value = record.is_object() ? record.value(key, Json()) : Json();
    return value.is_string() ? value.get<std::string>() : std::string();
}

// "4 of 6 <what> active", counted as the page that lists them counts its switches.
template <typename Records>
std::string activeCount(const Records& records, const char* what)
{
    // Only object records count toward either total, so stray entries don't raise the "of N". For
    // example, rules with is_active true, "1" and 0, plus one string entry, give "2 of 3
    // automation rules active".
    size_t all = 0, active = 0;
    for (const Json& record : records) {
        if (!record.is_object())
            continue;
        ++all;
        active += isOn(record.value("is_active", Json())) ? 1 : 0;
    }
    return std::to_string(active) + " of " + std::to_string(all) + " " + what + " active";
}

Json whatsappLine(DevServer& server, const Request& req)
{
    // The first object account whose is_ready is exactly true wins, and later accounts are not
    // read. Its phone or display name is empty in the detail when missing or not a string.
    for (const Json& account : server.collection(req, "whatsapp_account"))
        if (account.is_object() && account.value("is_ready", false) == true)
            return {{"status", "connected"}, {"detail", text(account, "phone_number") + " \u00b7 " + text(account, "display_name")}};
    return {{"status", "NOT_CONNECTED"}, {"detail", "No WhatsApp Business number linked yet"}};
}

Json instagramLine(DevServer& server, const Request& req)
{
    Json& ws = server.workspace(DevServer::vendorOf(req));
    // This uses the same test as the Instagram status route. A missing instagram_linked, or any
    // value but false, counts as linked, so only an explicit false hides the stored account.
    const bool linked = !ws.contains("instagram_linked") || ws["instagram_linked"] != false;
    const Json account = linked && ws["instagram_status"].is_object() ? ws["instagram_status"].value("account", Json()) : Json();
    // The handle comes from status.account.username. An unlinked workspace, a status that is not
    // an object, or a missing username all leave it empty, which gives NOT_CONNECTED.
    const std::string handle = text(account, "username");
    if (handle.empty())
        return {{"status", "NOT_CONNECTED"}, {"detail", "No Instagram Professional account linked yet"}};
    // READY pairs the handle with the count from instagram_rules, e.g. "@shop linked · 2 of 3
    // automation rules active".
    return {{"status", "READY"},
            {"detail", "@" + handle + " linked \u00b7 " + activeCount(server.collection(req, "instagram_rules"), "automation rules")}};
}

Json cashfreeLine(DevServer& server, const Request& req)
{
    const qint64 vendorId = DevServer::vendorOf(req);
    const Json* sub = billing_routes::subscriptionOf(server, vendorId);
    const QTimeZone zone = workspace_time::zoneOf(server, req);
    // There are three outcomes, checked in order. No subscription, or one that isLive rejects on
    // the workspace's clock, gives NOT_CONFIGURED. One that renewsByMandate accepts gives
    // CONFIGURED, and any other live plan is READY with manual renewal.
    if (!sub || !billing_routes::isLive(*sub, zone))
        return {{"status", "NOT_CONFIGURED"}, {"detail", "No active plan to renew"}};
    const std::string plan = text(*sub, "plan_title");
    if (billing_routes::renewsByMandate(server, vendorId, *sub, zone))
        return {{"status", "CONFIGURED"}, {"detail", "AutoPay mandates enabled for the " + plan + " plan"}};
    return {{"status", "READY"}, {"detail", plan + " plan active \u00b7 renews by manual payment"}};
}

Json aiLine(DevServer& server, const Request& req)
{
    // Known provider keys map to display names.
    static const std::map<std::string, std::string> kProviders{{"openrouter", "OpenRouter"}, {"openai", "OpenAI"},
        {"cloudflare", "Cloudflare Workers AI"}, {"flowise", "Flowise"}, {"gemini", "Google Gemini"}};
    // value() copies the store out, so reading it never adds "ai_agents" to the workspace. A
    // store, engine or sections value that is not an object falls back to an empty object.
    const Json store = server.workspace(DevServer::vendorOf(req)).value("ai_agents", Json::object());
    const Json engine = store.is_object() ? store.value("engine", Json::object()) : Json::object();
    const Json sections = store.is_object() ? store.value("sections", Json::object()) : Json::object();
    const std::string key = text(engine, "provider");
    const auto named = kProviders.find(key);
    // An unknown key is shown as stored and an empty one as "No provider": "gemini" gives "Google
    // Gemini", "mistral" stays "mistral".
    const std::string provider = named != kProviders.end() ? named->second : key.empty() ? "No provider" : key;
    // The engine's switch is the state: the service leaves it out while the engine was never saved.
    Json line{{"detail", provider + " \u00b7 " + activeCount(sections.is_object() ? sections : Json::object(), "agents")}};
    if (engine.is_object() && engine.contains("is_enabled"))
        line["status"] = isOn(engine["is_enabled"]) ? "CONFIGURED" : "DISABLED";
    return line;
}

Reply status(DevServer& server, const Request& req)
{
    const Json& sheets = sheetsConfig(server, req);
    const bool sheetsLive = sheets.value("is_connected", false);
    const size_t deliveries = server.collection(req, "webhook_deliveries").size();
    // Statuses as the service mixes them: upper and lower case, several words.
    Json integrations = Json::object();
    // The webhooks line reports CONNECTED for any count, including zero.
    integrations["webhooks"] = {{"status", "CONNECTED"},
                                {"detail", std::to_string(deliveries) + " deliveries logged in the last 48 hours"}};
    integrations["whatsapp"] = whatsappLine(server, req);
    // The Sheets line follows only is_connected. saveConfig sets that true only together with a
    // sheet_id that passed its pattern.
    integrations["google_sheets"] = {{"status", sheetsLive ? "CONNECTED" : "NOT_CONNECTED"},
                                     {"detail", sheetsLive ? "Appending to sheet " + sheets.value("sheet_id", std::string())
                                                           : std::string("No spreadsheet linked yet")}};
    integrations["instagram"] = instagramLine(server, req);
    integrations["cashfree"] = cashfreeLine(server, req);
    // ai_providers is the last built-in line. The requested connectors below are written after it,
    // so a request whose key matches a built-in name such as "whatsapp" replaces that line, and
    // entries with an empty key are skipped.
    integrations["ai_providers"] = aiLine(server, req);
    // Connectors the workspace asked for that the catalogue does not know, as stored.
    for (const Json& extra : server.collection(req, "integration_requests"))
        if (extra.is_object() && !text(extra, "key").empty())
            integrations[text(extra, "key")] = {{"name", extra.value("name", Json())}, {"status", extra.value("status", Json())},
                                                {"detail", extra.value("detail", Json())}};
    return Reply::ok(Json{{"integrations", std::move(integrations)}});
}

// Answers the whole settings record, creating the default one first when the workspace has none.
Reply sheetsStatus(DevServer& server, const Request& req) { return Reply::ok(sheetsConfig(server, req)); }

Reply saveConfig(DevServer& server, const Request& req)
{
    const QString id = req.text("sheet_id").trimmed();
    const QString url = req.text("sheet_url").trimmed();
    Json& config = sheetsConfig(server, req);
    // The sync switches change only when sent as JSON booleans, so a missing key, "true" or 1
    // leaves the stored switch. They are applied before any check, so they stick even when the
    // request then disconnects or fails on the id.
    for (const char* key : {"sync_leads", "sync_orders"})
        if (req.body.is_object() && req.body.contains(key) && req.body[key].is_boolean())
            config[key] = req.body[key];
    // Both fields empty after trimming means disconnect. The id and url are cleared, but the
    // switches set above stay.
    if (id.isEmpty() && url.isEmpty()) {
        config["is_connected"] = false;
        config["sheet_id"] = "";
        config["sheet_url"] = "";
        return Reply::ok(nullptr, QStringLiteral("Google Sheets disconnected."));
    }
    // The id must be 20 to 100 letters, digits, underscores or hyphens. A url sent without an id
    // therefore fails here, and a failure returns before the previous connection is touched. The
    // url itself is stored unchecked.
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
    // Sync needs only a connected config. It overwrites last_synced_at with the current UTC time
    // and changes nothing else.
    config["last_synced_at"] = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    return Reply::ok(nullptr, QStringLiteral("Google Sheets synchronized successfully!"));
}

}  // namespace
}  // namespace integrations_routes

void registerIntegrationRoutes(DevServer& server)
{
    using namespace integrations_routes;
    // Each lambda captures the server by reference, so the server must outlive its routes.
    server.route("GET", QStringLiteral("/api/vendor/integrations/status"), true,
                 [&server](const Request& req) { return status(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/google-sheets/status"), true,
                 [&server](const Request& req) { return sheetsStatus(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/google-sheets/save-config"), true,
                 [&server](const Request& req) { return saveConfig(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/google-sheets/sync"), true,
                 [&server](const Request& req) { return sync(server, req); });
}

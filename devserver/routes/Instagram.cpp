// Instagram automation: the link state, the DM conversations and the automation rules of the
// workspace. The store holds "instagram_status" (served as it is, so odd shapes can be tried)
// and "instagram_rules"; the conversations are the inbox's Instagram threads ("inbox_threads",
// whose bulk filler is the inbox's). "instagram_linked": false switches the status to its
// not-connected form, "instagram_status_unlinked".
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/RecordText.h"
#include "devserver/routes/WorkspaceTime.h"

#include <algorithm>

namespace instagram_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Reply status(DevServer& server, const Request& req)
{
    Json& ws = server.workspace(DevServer::vendorOf(req));
    const bool linked = !ws.contains("instagram_linked") || ws["instagram_linked"] != false;
    const Json& record = ws[linked ? "instagram_status" : "instagram_status_unlinked"];
    return Reply::ok(record.is_null() ? Json{{"is_connected", false}} : record);
}

// A rule is named by "_id", or by "id" when it has none.
Json* ruleById(Json& rules, const QString& id)
{
    for (Json& rule : rules) {
        if (!rule.is_object())
            continue;
        const Json& key = rule.contains("_id") ? rule["_id"] : rule.value("id", Json());
        if (key.is_number_integer() && QString::number(key.get<qint64>()) == id)
            return &rule;
    }
    return nullptr;
}

Reply toggleRule(DevServer& server, const Request& req)
{
    Json* rule = ruleById(server.collection(req, "instagram_rules"), req.pathArgs.value(0));
    if (!rule)
        return Reply::fail(QStringLiteral("Rule not found."), 404);
    const Json was = rule->value("is_active", Json(false));
    const bool on = was == true || was == 1 || was == "1" || was == "true";
    (*rule)["is_active"] = !on;
    return Reply::ok(Json{{"is_active", !on}}, on ? QStringLiteral("Rule paused.") : QStringLiteral("Rule activated."));
}

// The DM list is the inbox's Instagram conversations, every folder of them, newest first: each
// with the last words the customer and the workspace wrote and the time of its last message, on
// the workspace's clock as the service writes it.
Reply conversations(DevServer& server, const Request& req)
{
    const QTimeZone zone = workspace_time::zoneOf(server, req);
    std::vector<std::pair<QDateTime, Json>> rows;
    for (const Json& thread : server.collection(req, "inbox_threads")) {
        if (recordtext::textOf(thread, "channel") != "instagram")
            continue;
        Json row{{"uid", thread.value("uid", Json())}};
        std::string handle = recordtext::textOf(thread, "customer_handle");
        row["sender_username"] = handle.rfind('@', 0) == 0 ? handle.substr(1) : handle;
        QDateTime last;
        for (const Json& m : thread.value("messages", Json::array())) {
            row[m.value("is_incoming", false) ? "last_incoming_text" : "last_outgoing_text"] = recordtext::textOf(m, "message");
            last = workspace_time::instant(recordtext::qtext(m, "timestamp"), zone).value_or(last);
        }
        if (!last.isValid())
            last = workspace_time::instant(recordtext::qtext(thread, "updated_at"), zone).value_or(QDateTime());
        if (last.isValid())
            row["last_message_at"] = last.toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
        rows.emplace_back(last, std::move(row));
    }
    // Of two at one moment, the one whose uid sorts first.
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : recordtext::textOf(a.second, "uid") < recordtext::textOf(b.second, "uid");
    });
    Json list = Json::array();
    for (auto& [_, row] : rows)
        list.push_back(std::move(row));
    return Reply::ok(Json{{"data", std::move(list)}});
}

}  // namespace
}  // namespace instagram_routes

void registerInstagramRoutes(DevServer& server)
{
    using namespace instagram_routes;
    server.route("GET", QStringLiteral("/api/vendor/instagram/status"), true,
        [&server](const Request& req) { return status(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/instagram/conversations"), true,
        [&server](const Request& req) { return conversations(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/instagram/rules"), true, [&server](const Request& req) {
        return Reply::ok(Json{{"data", server.collection(req, "instagram_rules")}});
    });
    server.route("POST", QStringLiteral("/api/vendor/instagram/rule/toggle/<id>"), true,
        [&server](const Request& req) { return toggleRule(server, req); });
}

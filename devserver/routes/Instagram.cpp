// Instagram automation: the link state, the DM conversations and the automation rules of the
// workspace. The store holds "instagram_status" (served as it is, so odd shapes can be tried),
// "instagram_conversations" and "instagram_rules". "instagram_linked": false switches the
// status to its not-connected form, "instagram_status_unlinked".
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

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

// Bulk mode: as many DM conversations as asked, newest first.
void fillConversations(DevServer& server, qint64 vendorId, int rows)
{
    static const char* const names[] = {"ananya.cooks", "rahul_fitlife", "meera.homegarden", "vikram.treks",
        "kavya_bakes", "arjun.organic", "sneha.yoga", "rohit_eats"};
    static const char* const texts[] = {"Is the groundnut oil back in stock?", "Do you deliver to Whitefield?",
        "Can I get the millet combo as a gift pack?", "What is the shelf life of the jaggery?",
        "Thanks, the order reached today!", "Do you have a store I can visit?"};
    Json& list = server.collection(vendorId, "instagram_conversations");
    const QDateTime now = server.seedTime();
    for (int i = 0; i < rows; ++i) {
        const QDateTime at = now.addSecs(-qint64(i) * 137);
        list.push_back(Json{{"id", 100000 + i},
            {"sender_username", std::string(names[i % 8]) + std::to_string(i)},
            {"last_incoming_text", texts[i % 6]},
            {"last_outgoing_text", "We will get back to you shortly."},
            {"last_message_at", at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()}});
    }
}

}  // namespace
}  // namespace instagram_routes

void registerInstagramRoutes(DevServer& server)
{
    using namespace instagram_routes;
    server.route("GET", QStringLiteral("/api/vendor/instagram/status"), true,
        [&server](const Request& req) { return status(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/instagram/conversations"), true, [&server](const Request& req) {
        return Reply::ok(Json{{"data", server.collection(req, "instagram_conversations")}});
    });
    server.route("GET", QStringLiteral("/api/vendor/instagram/rules"), true, [&server](const Request& req) {
        return Reply::ok(Json{{"data", server.collection(req, "instagram_rules")}});
    });
    server.route("POST", QStringLiteral("/api/vendor/instagram/rule/toggle/<id>"), true,
        [&server](const Request& req) { return toggleRule(server, req); });
    server.registerBulkFiller(QStringLiteral("instagram"), fillConversations);
}

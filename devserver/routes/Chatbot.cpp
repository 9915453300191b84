// The chatbot: its settings (answered under the names the service reads them with, saved under
// the names it takes them with) and the quick replies. The workspace keeps "bot_settings" (an
// object) and "quick_replies".
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/RecordText.h"

namespace chatbot_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Returns a reference into the vendor's workspace, so callers write to the stored settings
// directly. A missing or non-object "bot_settings" is replaced by defaults first: everything off
// or empty, with "openrouter" as the provider.
Json& settingsOf(DevServer& server, const Request& req)
{
    Json& workspace = server.workspace(DevServer::vendorOf(req));
    Json& settings = workspace["bot_settings"];
    if (!settings.is_object())
        settings = Json{{"ai_chatbot_enabled", false}, {"fallback_message", ""}, {"business_hours_enabled", false},
            {"business_hours", ""}, {"out_of_office_message", ""}, {"default_provider", "openrouter"}};
    return settings;
}

Reply loadSettings(DevServer& server, const Request& req) { return Reply::ok(settingsOf(server, req)); }

// True only for a boolean true or the integer 1. A missing key, the text "1" and the number 2 all
// read as false.
bool flag(const Request& req, const char* key)
{
    if (!req.body.is_object() || !req.body.contains(key))
        return false;
    const Json& v = req.body[key];
    return v.is_boolean() ? v.get<bool>() : (v.is_number_integer() && v.get<qint64>() == 1);
}

// Reads the request under bot_-prefixed names for the schedule and the out-of-office message, and
// stores them without the prefix. Every save rewrites all five fields, so a field left out of the
// body turns false or empty. "default_provider" changes only when the body sends it.
Reply saveSettings(DevServer& server, const Request& req)
{
    const bool hoursOn = flag(req, "bot_business_hours_enabled");
    const QString schedule = req.text("bot_business_hours").trimmed();
    // Validation runs before settingsOf, so a refused save neither writes nor creates any
    // settings.
    if (hoursOn && schedule.isEmpty())
        return Reply::fail(QStringLiteral("Operating schedule is required when business hours are enforced."), 422);
    Json& settings = settingsOf(server, req);
    settings["ai_chatbot_enabled"] = flag(req, "ai_chatbot_enabled");
    settings["fallback_message"] = req.text("fallback_message").trimmed().toStdString();
    settings["business_hours_enabled"] = hoursOn;
    settings["business_hours"] = schedule.toStdString();
    settings["out_of_office_message"] = req.text("bot_out_of_office_message").trimmed().toStdString();
    if (req.has("ai_default_provider"))
        settings["default_provider"] = req.text("ai_default_provider").toStdString();
    return Reply::ok(settings, QStringLiteral("Chatbot settings updated successfully."));
}

Reply listReplies(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"data", server.collection(req, "quick_replies")}});
}

// Both the keyword and the response text are required after trimming. Keywords are unique
// regardless of case, so "Hi" is refused when "hi" exists. The trigger type defaults to
// "contains".
Reply saveReply(DevServer& server, const Request& req)
{
    const QString name = req.text("name").trimmed();
    const QString text = req.text("reply_text").trimmed();
    if (name.isEmpty() || text.isEmpty())
        return Reply::fail(QStringLiteral("The shortcut keyword and the response text are required."), 422);
    Json& replies = server.collection(req, "quick_replies");
    for (const Json& r : replies)
        if (recordtext::qtext(r, "name").compare(name, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("A quick reply with this keyword already exists."), 422);
    Json row{{"id", DevServer::nextId(replies)}, {"name", name.toStdString()}, {"reply_text", text.toStdString()},
        {"trigger_type", req.text("trigger_type", QStringLiteral("contains")).toStdString()}};
    replies.push_back(row);
    return Reply::ok(std::move(row), QStringLiteral("Quick reply saved."));
}

// The path id is compared with the text that recordtext::qtext gives for each record's "id". Only
// the first match is removed, and an unknown id answers 404.
Reply deleteReply(DevServer& server, const Request& req)
{
    Json& replies = server.collection(req, "quick_replies");
    const QString id = req.pathArgs.value(0);
    for (auto it = replies.begin(); it != replies.end(); ++it)
        if (it->is_object() && recordtext::qtext(*it, "id") == id) {
            replies.erase(it);
            return Reply::ok(nullptr, QStringLiteral("Quick reply deleted."));
        }
    return Reply::fail(QStringLiteral("Quick reply not found."), 404);
}

}  // namespace
}  // namespace chatbot_routes

void registerChatbotRoutes(DevServer& server)
{
    using namespace chatbot_routes;
    // Registers a plain handler function as a session route; the lambda forwards the captured
    // server to it.
    const auto on = [&server](QByteArray method, const char* path, Reply (*handler)(DevServer&, const Request&)) {
        server.route(std::move(method), QString::fromLatin1(path), true,
            [&server, handler](const Request& req) { return handler(server, req); });
    };
    on("GET", "/api/vendor/bot/settings", loadSettings);
    on("POST", "/api/vendor/bot/settings", saveSettings);
    on("GET", "/api/vendor/bot/quick-replies", listReplies);
    on("POST", "/api/vendor/bot/quick-replies/save", saveReply);
    on("POST", "/api/vendor/bot/quick-replies/delete/<id>", deleteReply);
}

/*
 * Converts between the chatbot service's JSON and the ChatbotSettings and QuickReply structs, and
 * makes the settings, list, save and delete requests through ApiClient. Each request returns a
 * Result: a failure carries the service's message or, when that is empty, a fixed fallback text.
 * Reading settings is split into readSettings, so an already received reply can be turned into a
 * Result without any request.
 */
#include "features/chatbot/ChatbotRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

const QString kSettingsPath = QStringLiteral("/api/vendor/bot/settings");

// A key that is missing or null yields the fallback; any other value is passed through
// cjson::toText.
QString botText(const Json& object, const char* key, const QString& fallback = {})
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return fallback;
    return cjson::toText(*it);
}

}  // namespace

ChatbotSettings ChatbotSettings::fromJson(const Json& data)
{
    ChatbotSettings s;
    s.chatbotEnabled = cjson::boolean(data, {"ai_chatbot_enabled"});
    s.fallbackMessage = botText(data, "fallback_message");
    s.businessHoursEnabled = cjson::boolean(data, {"business_hours_enabled"});
    s.schedule = botText(data, "business_hours");
    s.outOfOffice = botText(data, "out_of_office_message");
    // A reply without a provider falls back to "openrouter", the same value as the struct's
    // default.
    s.provider = botText(data, "default_provider", QStringLiteral("openrouter"));
    return s;
}

QuickReply QuickReply::fromJson(const Json& row)
{
    QuickReply reply;
    // The id is kept as raw Json, whatever its type, so it can go back to the service unchanged
    // when the reply is deleted.
    const auto id = row.find("id");
    if (id != row.end() && !id->is_null())
        reply.id = *id;
    reply.name = botText(row, "name");
    reply.replyText = botText(row, "reply_text");
    return reply;
}

Json ChatbotSettings::saveBody() const
{
    Json body = Json::object();
    body["ai_chatbot_enabled"] = chatbotEnabled;
    // Free-text fields are trimmed before sending; the provider is sent exactly as it was loaded.
    body["fallback_message"] = fallbackMessage.trimmed().toStdString();
    body["bot_business_hours_enabled"] = businessHoursEnabled;
    body["bot_business_hours"] = schedule.trimmed().toStdString();
    body["bot_out_of_office_message"] = outOfOffice.trimmed().toStdString();
    body["ai_default_provider"] = provider.toStdString();
    return body;
}

Result<ChatbotSettings> ChatbotRepository::readSettings(const ApiResponse& reply)
{
    const QString fallback = QStringLiteral("Unable to load chatbot settings from server.");
    // A reply that failed or has no data reports the service's message, or the fixed text when
    // that message is empty.
    if (!reply.success() || !reply.data)
        return Result<ChatbotSettings>::failure(reply.message.isEmpty() ? fallback : reply.message);
    // A reply with data that is not an object always reports the fixed text, even if the service
    // sent a message.
    if (!reply.data->is_object())
        return Result<ChatbotSettings>::failure(fallback);
    return Result<ChatbotSettings>::success(ChatbotSettings::fromJson(*reply.data), reply.message);
}

QCoro::Task<Result<ChatbotSettings>> ChatbotRepository::settings()
{
    const ApiResponse reply = co_await ApiClient::get(kSettingsPath);
    co_return readSettings(reply);
}

QCoro::Task<Result<bool>> ChatbotRepository::saveSettings(ChatbotSettings settings)
{
    const ApiResponse reply = co_await ApiClient::post(kSettingsPath, settings.saveBody());
    // outcomeOf is given an empty default message, so a save that fails without a service message
    // carries an empty text.
    co_return outcomeOf(reply, QString());
}

QCoro::Task<Result<std::vector<QuickReply>>> ChatbotRepository::quickReplies()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/bot/quick-replies"));
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<QuickReply>>::failure(reply.message.isEmpty() ? QStringLiteral("Unable to load quick replies from server.")
                                                                              : reply.message);
    std::vector<QuickReply> rows;
    const Json data = reply.dataObject();
    const auto list = data.find("data");
    // A missing or non-array "data" gives an empty list that still counts as a success; rows that
    // are not objects are skipped.
    if (list != data.end() && list->is_array())
        for (const Json& row : *list)
            if (row.is_object())
                rows.push_back(QuickReply::fromJson(row));
    co_return Result<std::vector<QuickReply>>::success(std::move(rows), reply.message);
}

QCoro::Task<Result<bool>> ChatbotRepository::addQuickReply(QString name, QString replyText)
{
    Json body = Json::object();
    body["name"] = name.trimmed().toStdString();
    body["reply_text"] = replyText.trimmed().toStdString();
    // Every quick reply saved here gets the trigger type "contains".
    body["trigger_type"] = "contains";
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/bot/quick-replies/save"), std::move(body));
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? QStringLiteral("Failed to save quick reply.") : reply.message);
    co_return Result<bool>::success(true, reply.message);
}

QCoro::Task<Result<bool>> ChatbotRepository::deleteQuickReply(Json id)
{
    // The raw id is wrapped in a PathParam to build the delete endpoint's path; the request is a
    // POST with no body.
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::botQuickReplyDelete(PathParam(id)));
    co_return outcomeOf(reply, QString());
}

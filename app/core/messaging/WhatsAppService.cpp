/*
 * Sends the service's WhatsApp chat, account and profile requests through ApiClient and hands back
 * either a record or the reply envelope. The three record fetches go through waFetchRecord, which
 * reads the reply's data on the reader thread with a per-record reader and falls back to a fixed
 * failure text when the service gives none. Each send builds a JSON body or form fields and posts
 * it. Only sendTextMessage passes its reply through applyWindowRule, which swaps a failure about
 * the closed customer-care window for kWindowClosedMessage. The remaining calls return the
 * envelope as ApiClient gives it, and nothing but that constant text outlives a call.
 */
#include "core/messaging/WhatsAppService.h"

#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

#include <memory>

// Every failure that applyWindowRule recognises is replaced by this same text, whatever the
// service said.
const QString WhatsAppService::kWindowClosedMessage = QStringLiteral(
    "24-Hour Policy Window Closed: Meta restricts direct messages after 24 hours. Send an approved Template "
    "Message to re-open.");

namespace {

// Runs a GET whose data is read into a record in place from the reply's document on the reader
// thread. What the reader throws makes the whole reply unreadable, as the service client
// reports it.
template <typename T>
QCoro::Task<Result<T>> waFetchRecord(QString endpoint, QueryParams query, T (*reader)(cjson::View), QString fallback)
{
    // `read.value` stays unset when a successful reply had nothing to read; that case is handled
    // below.
    ReadReply<T> read = co_await fetchRead<T>(std::move(endpoint), std::move(query), reader);
    // On failure the service's own message wins, and an empty one is replaced by the caller's
    // fallback. For example, an empty message on the conversations call gives "Failed to load
    // conversations.".
    if (!read.reply.success())
        co_return Result<T>::failure(read.reply.message.isEmpty() ? fallback : read.reply.message);
    // A successful reply without "data" still carries the record of an empty object.
    if (!read.value)
        read.value = reader(cjson::View());
    // The reply's message travels with the success too, so a caller can still show a notice from
    // the service when the call worked.
    co_return Result<T>::success(std::move(*read.value), std::move(read.reply.message));
}

// These wrappers give functions of exactly the reader type `T (*)(cjson::View)` that waFetchRecord
// takes.
WhatsAppAccountInfo waAccountOf(cjson::View data) { return WhatsAppAccountInfo::fromJson(data); }
ConversationChatData waChatOf(cjson::View data) { return ConversationChatData::fromJson(data); }

// Converts the texts in order, each as UTF-8. An empty list becomes an empty JSON array, never
// null.
Json stringList(const QStringList& texts)
{
    Json list = Json::array();
    for (const QString& t : texts)
        list.push_back(t.toStdString());
    return list;
}

// An absent optional and an empty string count alike, and in both cases the optional field is left
// out of the request body.
bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

}  // namespace

// After whatsapp::unwrapOnce, rows come only from an object whose "conversations" member is an
// array. Anything else yields an empty list, which waFetchRecord then reports as a success.
QList<WhatsAppConversation> WhatsAppService::conversationsOf(cjson::View data)
{
    QList<WhatsAppConversation> out;
    const cjson::View object = whatsapp::unwrapOnce(data);
    const cjson::View list = object.is_object() ? object.member("conversations") : cjson::View();
    if (!list.is_array())
        return out;
    // The list is reserved from the array size, so thousands of rows don't make it grow again and
    // again.
    out.reserve(qsizetype(list.size()));
    // No row is skipped: each element goes to WhatsAppConversation::fromJson, whatever its JSON
    // type.
    for (const cjson::View row : list)
        out << WhatsAppConversation::fromJson(row);
    return out;
}

QCoro::Task<Result<QList<WhatsAppConversation>>> WhatsAppService::fetchConversations(QString search, bool unreadOnly)
{
    QueryParams query;
    // A search of only whitespace counts as none, so "  " sends no search parameter at all.
    const QString trimmed = search.trimmed();
    if (!trimmed.isEmpty())
        query.append({QStringLiteral("search"), trimmed});
    // `unread_only` is sent only when set; false is expressed by leaving it out.
    if (unreadOnly)
        query.append({QStringLiteral("unread_only"), QStringLiteral("true")});
    // Thousands of conversations: read in place on the reader thread.
    co_return co_await waFetchRecord<QList<WhatsAppConversation>>(QStringLiteral("/api/vendor/chat/conversations"),
                                                                  query, &WhatsAppService::conversationsOf,
                                                                  QStringLiteral("Failed to load conversations."));
}

QCoro::Task<Result<WhatsAppAccountInfo>> WhatsAppService::fetchAccountInfo()
{
    co_return co_await waFetchRecord<WhatsAppAccountInfo>(QStringLiteral("/api/vendor/whatsapp/account-info"), {},
                                                          &waAccountOf, QStringLiteral("Failed to load account info."));
}

QCoro::Task<Result<ConversationChatData>> WhatsAppService::fetchChatMessages(QString contactUid)
{
    // A chat can hold thousands of messages and is fetched again every few seconds.
    co_return co_await waFetchRecord<ConversationChatData>(ApiEndpoints::chatMessages(contactUid), {}, &waChatOf,
                                                           QStringLiteral("Failed to load conversation messages."));
}

// Only failures are examined. The window counts as closed when the message contains "131047", or
// its lowercase form contains "24-hour" or "window". Failing that, it counts as closed when data
// is an object with a numeric error_code equal to 131047. So both "Message Window expired" and a
// failure with error_code 131047 are rewritten.
ApiResponse WhatsAppService::applyWindowRule(ApiResponse response)
{
    if (response.success())
        return response;
    const QString lower = response.message.toLower();
    bool closedWindow = response.message.contains(QLatin1String("131047")) || lower.contains(QLatin1String("24-hour"))
        || lower.contains(QLatin1String("window"));
    if (!closedWindow && response.data && response.data->is_object()) {
        const auto code = response.data->find("error_code");
        // error_code is compared as a number, so a string "131047" inside data does not match
        // here; only the message text check catches the digits as text.
        closedWindow = code != response.data->end() && code->is_number() && code->get<double>() == 131047.0;
    }
    if (!closedWindow)
        return response;
    // The rewritten envelope is built from the fixed text alone.
    return ApiResponse::error(kWindowClosedMessage);
}

QCoro::Task<ApiResponse> WhatsAppService::sendTextMessage(QString contactUid, QString messageBody,
                                                          std::optional<QString> replyToWamid)
{
    Json body = {{"contact_uid", contactUid.toStdString()}, {"message_body", messageBody.toStdString()}};
    // `reply_to_message_wamid` goes out only with a non-empty id, so an empty string sends a plain
    // message rather than a reply.
    if (hasText(replyToWamid))
        body["reply_to_message_wamid"] = replyToWamid->toStdString();
    // Only text sends go through the window rule; template and media failures come back unchanged.
    co_return applyWindowRule(co_await ApiClient::post(QStringLiteral("/api/vendor/chat/send-message"), body));
}

QCoro::Task<ApiResponse> WhatsAppService::sendTemplateMessage(QString contactUid, QString templateLanguage,
                                                              QString templateName,
                                                              std::optional<QString> templateUid,
                                                              std::optional<templates::Parameters> parameters)
{
    Json body = {{"contact_uid", contactUid.toStdString()}, {"template_name", templateName.toStdString()}};
    if (hasText(templateUid))
        body["template_uid"] = templateUid->toStdString();
    // `template_language` is always sent, even when empty, while `template_uid` goes out only when
    // it is non-empty.
    body["template_language"] = templateLanguage.toStdString();
    // An empty parameter set is left out entirely rather than sent as {}. Otherwise each
    // placeholder key maps to its value, both as strings.
    if (parameters && !parameters->isEmpty()) {
        Json values = Json::object();
        for (const auto& [placeholder, value] : *parameters)
            values[placeholder.toStdString()] = value.toStdString();
        body["parameters"] = std::move(values);
    }
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/send-template"), body);
}

QCoro::Task<ApiResponse> WhatsAppService::sendMediaMessage(std::optional<QString> caption, QString contactUid,
                                                           std::optional<QString> fileName, QString mediaType,
                                                           QString mediaUrl)
{
    // Unlike the text and template sends, absent optionals are filled in rather than dropped, so
    // every key is always present. A missing file name becomes "attachment" and a missing caption
    // becomes an empty string.
    const Json body = {{"contact_uid", contactUid.toStdString()},
                       {"media_type", mediaType.toStdString()},
                       {"media_url", mediaUrl.toStdString()},
                       {"file_name", fileName.value_or(QStringLiteral("attachment")).toStdString()},
                       {"caption", caption.value_or(QString()).toStdString()}};
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/send-media"), body);
}

QCoro::Task<ApiResponse> WhatsAppService::sendMediaFile(std::optional<QString> caption, QString contactUid,
                                                        QByteArray fileBytes, QString fileName, QString mediaType,
                                                        std::optional<QString> mimeType)
{
    // These go as multipart form fields next to the bytes. `fileName` is sent both as a field and
    // as the file part's name, and an absent mime type is passed as an empty string.
    const QueryParams fields{{QStringLiteral("contact_uid"), contactUid},
                             {QStringLiteral("media_type"), mediaType},
                             {QStringLiteral("file_name"), fileName},
                             {QStringLiteral("caption"), caption.value_or(QString())}};
    co_return co_await ApiClient::uploadMultipartFile(fields, std::move(fileBytes), fileName,
                                                      mimeType.value_or(QString()));
}

QCoro::Task<ApiResponse> WhatsAppService::sendToNumber(QString phoneNumber, QString message)
{
    Json body = Json::object();
    body["phone_number"] = phoneNumber.toStdString();
    body["message"] = message.toStdString();
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/direct-send"), std::move(body));
}

// `channel` and `conversationUid` go out as the JSON values the caller gave, so a numeric or
// string id keeps its type.
QCoro::Task<ApiResponse> WhatsAppService::setHumanTakeover(Json channel, Json conversationUid, bool takeover)
{
    Json body = Json::object();
    body["channel"] = std::move(channel);
    body["conversation_uid"] = std::move(conversationUid);
    body["takeover"] = takeover;
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/unified/takeover"), std::move(body));
}

QCoro::Task<ApiResponse> WhatsAppService::fetchQrDetails()
{
    co_return co_await ApiClient::get(QStringLiteral("/api/vendor/whatsapp/qr-code"), {}, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> WhatsAppService::fetchBusinessProfile()
{
    co_return co_await ApiClient::get(QStringLiteral("/api/vendor/whatsapp/business-profile"), {}, cjson::unwrapObjectOrEmpty);
}

QCoro::Task<ApiResponse> WhatsAppService::updateBusinessProfile(QString about, QString address, QString description,
                                                                QString email, QStringList websites)
{
    // All five fields are always sent, empty strings included, and `websites` becomes a JSON
    // array.
    const Json body = {{"about", about.toStdString()},
                       {"address", address.toStdString()},
                       {"description", description.toStdString()},
                       {"email", email.toStdString()},
                       {"websites", stringList(websites)}};
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/whatsapp/business-profile/update"), body,
                                       cjson::unwrapObjectOrEmpty);
}

QCoro::Task<ApiResponse> WhatsAppService::fetchPhoneNumbers()
{
    co_return co_await ApiClient::get(QStringLiteral("/api/vendor/whatsapp/phone-numbers"), {}, cjson::unwrapObjectOrEmpty);
}

QCoro::Task<ApiResponse> WhatsAppService::selectPhoneNumber(QString phoneNumberId)
{
    Json body = Json::object();
    body["phone_number_id"] = phoneNumberId.toStdString();
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/whatsapp/phone-numbers/select"), body,
                                       cjson::unwrapObjectOrEmpty);
}

QCoro::Task<ApiResponse> WhatsAppService::syncPhoneNumbers()
{
    // The post is made with no body at all (std::nullopt), not with an empty object.
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/whatsapp/phone-numbers/sync"), std::nullopt,
                                       cjson::unwrapObjectOrEmpty);
}

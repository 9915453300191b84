/*
 * Builds the unified inbox's requests. The list, the thread and the contact go through
 * fetchResult, and the team through fetchRead; each is given a reader that turns the reply's data
 * into records. Assignment and text replies post JSON bodies of their own. Files, templates and
 * the takeover switch are handed to WhatsAppService. Every request yields a Result except
 * teamMembers, which yields a plain list that is empty when the read carries no value.
 */
#include "features/inbox/InboxRepository.h"

#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"
#include "core/messaging/WhatsAppService.h"

namespace InboxRepository {

// Passed to fetchResult as the reader, so the list's records are built from the reply's data in
// place.
inbox::ConversationList readConversations(cjson::View data) { return inbox::conversationListOf(data); }

std::vector<inbox::Message> readMessages(cjson::View data) { return inbox::messagesOf(data); }

QCoro::Task<Result<inbox::ConversationList>> conversations(QString channel, QString folder, QString search)
{
    // ApiClient writes names and values as the service reads them: "+" for a space,
    // upper-case %XX for every byte outside the unreserved set.
    QueryParams query{{QStringLiteral("channel"), channel}, {QStringLiteral("folder"), folder}};
    // The search is trimmed and left off the query when blank, so "  " asks for the same list as
    // no search at all.
    if (const QString text = search.trimmed(); !text.isEmpty())
        query.append({QStringLiteral("search"), text});
    // The fixed text is the failure's message when the reply gives none of its own.
    co_return co_await fetchResult<inbox::ConversationList>(QStringLiteral("/api/vendor/chat/unified-conversations"),
                                                            std::move(query),
                                                            QStringLiteral("Failed to retrieve unified inbox."),
                                                            readConversations);
}

QCoro::Task<Result<std::vector<inbox::Message>>> messages(QString channel, QString uid)
{
    // No fixed text: a failure without a message of its own shows nothing.
    co_return co_await fetchResult<std::vector<inbox::Message>>(ApiEndpoints::unifiedMessages(channel, uid), {}, {},
                                                                readMessages);
}

QCoro::Task<Result<std::optional<inbox::Customer>>> contact(QString uid)
{
    // A reply without a contact reads as a successful empty optional, not as a failure.
    co_return co_await fetchResult<std::optional<inbox::Customer>>(ApiEndpoints::crmContactDetail(uid), {}, {},
                                                                   &inbox::customerOfReply);
}

QCoro::Task<std::vector<inbox::Member>> teamMembers()
{
    ReadReply<std::vector<inbox::Member>> read = co_await fetchRead<std::vector<inbox::Member>>(
        QStringLiteral("/api/vendor/team/members"), {}, &inbox::membersOf);
    // A missing value, for whatever reason, gives an empty team rather than an error, so the
    // dialog simply lists nobody.
    co_return read.value ? std::move(*read.value) : std::vector<inbox::Member>{};
}

QCoro::Task<Result<bool>> takeover(Json channel, Json conversationUid, bool takeover)
{
    co_return co_await WhatsAppService::setHumanTakeover(std::move(channel), std::move(conversationUid), takeover);
}

QCoro::Task<Result<bool>> assign(Json channel, Json conversationUid, qint64 memberId)
{
    Json body = Json::object();
    // The channel and conversation uid go back as they were read, so a number stays a number and
    // an absent one is null.
    body["channel"] = std::move(channel);
    body["conversation_uid"] = std::move(conversationUid);
    // The member's id is sent as a JSON number.
    body["assigned_user_id"] = memberId;
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/chat/unified/assign"), std::move(body));
    // No fixed fallback text: a refusal carries only the service's own message.
    co_return outcomeOf(reply, {});
}

QCoro::Task<Result<bool>> sendMessage(Json channel, Json recipientUid, QString message, std::optional<QString> quoted)
{
    Json body = Json::object();
    body["channel"] = std::move(channel);
    body["recipient_uid"] = std::move(recipientUid);
    // Written as UTF-8 by QString::toStdString.
    body["message"] = message.toStdString();
    // The snippet key is left out entirely when nothing is quoted, rather than sent as null.
    if (quoted)
        body["reply_to_snippet"] = quoted->toStdString();
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/chat/unified/send-message"), std::move(body));
    co_return outcomeOf(reply, {});
}

QCoro::Task<Result<WhatsAppSent>> sendAttachment(std::optional<QString> caption, QString contactUid, QString name,
                                                 QString type, QString url, QByteArray bytes)
{
    // No bytes (an empty file staged by name) sends the media by address; otherwise the bytes are
    // uploaded as a file.
    if (bytes.isEmpty())
        co_return co_await WhatsAppService::sendMediaMessage(caption, contactUid, name, type, url);
    co_return co_await WhatsAppService::sendMediaFile(caption, contactUid, bytes, name, type);
}

QCoro::Task<Result<WhatsAppSent>> sendTemplate(QString contactUid, QString language, QString name,
                                               std::optional<QString> templateUid, templates::Parameters parameters)
{
    // An absent templateUid lets the service name the template by its name and language alone.
    co_return co_await WhatsAppService::sendTemplateMessage(contactUid, language, name, templateUid, std::move(parameters));
}

}  // namespace InboxRepository

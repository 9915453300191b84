#include "features/inbox/InboxRepository.h"

#include "core/api/ApiEndpoints.h"
#include "core/messaging/WhatsAppService.h"

namespace InboxRepository {

QCoro::Task<ApiResponse> conversations(QString channel, QString folder, QString search)
{
    // ApiClient writes names and values as the service reads them: "+" for a space,
    // upper-case %XX for every byte outside the unreserved set.
    QueryParams query{{QStringLiteral("channel"), channel}, {QStringLiteral("folder"), folder}};
    if (const QString text = search.trimmed(); !text.isEmpty())
        query.append({QStringLiteral("search"), text});
    co_return co_await ApiClient::get(QStringLiteral("/api/vendor/chat/unified-conversations"), query,
                                      cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> messages(QString channel, QString uid)
{
    co_return co_await ApiClient::get(ApiEndpoints::unifiedMessages(channel, uid), {}, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> contact(QString uid)
{
    co_return co_await ApiClient::get(ApiEndpoints::crmContactDetail(uid), {}, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> teamMembers()
{
    co_return co_await ApiClient::get(QStringLiteral("/api/vendor/team/members"), {}, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> takeover(Json channel, Json conversationUid, bool takeover)
{
    co_return co_await WhatsAppService::setHumanTakeover(std::move(channel), std::move(conversationUid), takeover);
}

QCoro::Task<ApiResponse> assign(Json channel, Json conversationUid, qint64 memberId)
{
    Json body = Json::object();
    body["channel"] = std::move(channel);
    body["conversation_uid"] = std::move(conversationUid);
    body["assigned_user_id"] = memberId;
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/unified/assign"), std::move(body));
}

QCoro::Task<ApiResponse> sendMessage(Json channel, Json recipientUid, QString message, std::optional<QString> quoted)
{
    Json body = Json::object();
    body["channel"] = std::move(channel);
    body["recipient_uid"] = std::move(recipientUid);
    body["message"] = message.toStdString();
    if (quoted)
        body["reply_to_snippet"] = quoted->toStdString();
    co_return co_await ApiClient::post(QStringLiteral("/api/vendor/chat/unified/send-message"), std::move(body));
}

}  // namespace InboxRepository

/*
 * Sends the poller's three requests through ApiClient and reduces each reply to what the poller
 * needs: a sync reply becomes its data object or nothing, and a read mark becomes whether the
 * service reported success.
 */
#include "core/notifications/NotificationApiClient.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

QCoro::Task<std::optional<Json>> DefaultNotificationApiClient::fetchSync(qint64 sinceId, int limit)
{
    // Temporaries stay out of co_await expressions: GCC 12 destroys some of them twice.
    const QString endpoint = QStringLiteral("/api/vendor/notifications/sync?since_id=%1&limit=%2").arg(sinceId).arg(limit);
    const ApiResponse reply = co_await ApiClient::get(endpoint);
    // Failure, no data or non-object data all give nothing, which the poller treats as a failed
    // page and backs off.
    if (!reply.success() || !reply.data || !reply.data->is_object())
        co_return std::nullopt;
    co_return *reply.data;
}

QCoro::Task<bool> DefaultNotificationApiClient::markRead(qint64 id, QString uid)
{
    // With an empty uid the id is used in decimal, so id 42 marks "42".
    const QString endpoint = ApiEndpoints::vendorNotificationMarkRead(uid.isEmpty() ? QString::number(id) : uid);
    const ApiResponse reply = co_await ApiClient::post(endpoint);
    co_return reply.success();
}

QCoro::Task<bool> DefaultNotificationApiClient::markAllRead()
{
    const QString endpoint = QStringLiteral("/api/vendor/notifications/mark-all-read");
    const ApiResponse reply = co_await ApiClient::post(endpoint);
    co_return reply.success();
}

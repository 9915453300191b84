#pragma once
#include "core/json/Json.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// What the notification poller asks of the service. Tests put a fake in its place.
class NotificationApiClient {
public:
    virtual ~NotificationApiClient() = default;
    // The reply's data object for the notifications after `sinceId`; nothing when the reply
    // failed or carried no object.
    virtual QCoro::Task<std::optional<Json>> fetchSync(qint64 sinceId, int limit) = 0;
    // Marks one notification read, by its uid, or by its id when it has no uid.
    virtual QCoro::Task<bool> markRead(qint64 id, QString uid) = 0;
    virtual QCoro::Task<bool> markAllRead() = 0;
};

// The service's notification endpoints through ApiClient.
class DefaultNotificationApiClient : public NotificationApiClient {
public:
    QCoro::Task<std::optional<Json>> fetchSync(qint64 sinceId, int limit) override;
    QCoro::Task<bool> markRead(qint64 id, QString uid) override;
    QCoro::Task<bool> markAllRead() override;
};

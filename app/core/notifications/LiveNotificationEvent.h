#pragma once
// What the notification poller reads from the service's sync replies, kept apart from the
// poller's network and timer code so that the reader can be fuzzed on its own.
#include "core/json/Json.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <optional>

// One notification of the service.
struct LiveNotificationEvent {
    qint64 id = 0;
    QString uid;
    QString category = QStringLiteral("general");
    QString title = QStringLiteral("Notification");
    QString message;
    QString actionUrl;
    bool isRead = false;
    QString createdAt;

    static LiveNotificationEvent fromJson(const Json& object);
    Json toMap() const;
};
Q_DECLARE_METATYPE(LiveNotificationEvent)

// One page of a sync reply: its data object, or the object under its "data" key.
struct NotificationSyncPage {
    int unreadCount = 0;  // never below 0
    std::optional<qint64> nextCursor;
    bool hasMore = false;
    // "new_notifications" is there but is no list: the page cannot be used.
    bool malformed = false;
    // The list's objects in order; other elements are skipped.
    QList<LiveNotificationEvent> events;

    static NotificationSyncPage fromJson(const Json& data);
};

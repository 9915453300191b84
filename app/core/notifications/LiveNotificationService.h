#pragma once
#include "core/json/Json.h"

#include <QObject>
#include <QString>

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

// The process-wide poller of live notifications. Screens show unreadCount() first, then
// follow unreadCountStream; the notifications centre follows incomingEventStream.
class LiveNotificationService : public QObject {
    Q_OBJECT
public:
    static LiveNotificationService* instance();

    void start();
    int unreadCount() const { return m_unreadCount; }

signals:
    void unreadCountStream(int unreadCount);
    void incomingEventStream(const LiveNotificationEvent& event);

protected:
    explicit LiveNotificationService(QObject* parent = nullptr);
    int m_unreadCount = 0;
    bool m_started = false;
};

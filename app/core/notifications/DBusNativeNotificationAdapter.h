#pragma once
#include "core/notifications/NativeNotificationAdapter.h"

#include <QDBusConnection>
#include <optional>

// Desktop notifications of the freedesktop.org notification service on the session bus.
// Without a session bus or without that service, nothing is shown and nothing is said.
class DBusNativeNotificationAdapter : public NativeNotificationAdapter {
public:
    // The user's session bus, looked up on first use.
    DBusNativeNotificationAdapter();
    explicit DBusNativeNotificationAdapter(const QDBusConnection& connection);

    // Whether the notification service is running or can be started on the bus.
    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<bool> requestPermission() override;
    QCoro::Task<void> showNotification(QString actionUrl, QString category, qint64 id, QString message,
                                       QString title) override;

private:
    std::optional<QDBusConnection> bus();

    std::optional<QDBusConnection> _connection;
    bool _useSessionBus = false;
};

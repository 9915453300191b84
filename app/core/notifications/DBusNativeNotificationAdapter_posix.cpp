/*
 * Shows desktop notifications by calling the freedesktop notification service over D-Bus, with
 * every call asynchronous and limited to five seconds. bus() settles the connection on its first
 * call: the session bus when one is configured and no connection was given, otherwise the
 * connection passed to the constructor. hasPermission asks the bus whether the service is running
 * or can be activated, and requestPermission repeats that same check. showNotification first
 * queries the server's capabilities to decide whether to escape the body, then sends Notify.
 */
#include "core/notifications/DBusNativeNotificationAdapter.h"

#include "core/platform/ToastScript.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>
#include <qcoro/qcorosignal.h>

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kCallLimitMs = 5000;

// Waits on the watcher only when the reply is not already there. A timeout or bus failure comes
// back as an error message, not an exception, so callers check the reply's type.
QCoro::Task<QDBusMessage> call(QDBusConnection connection, QDBusMessage message)
{
    QDBusPendingCallWatcher watcher(connection.asyncCall(message, kCallLimitMs));
    if (!watcher.isFinished())
        co_await qCoro(&watcher, &QDBusPendingCallWatcher::finished);
    co_return watcher.reply();
}

QDBusMessage busCall(const QString& method)
{
    return QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                                          QStringLiteral("org.freedesktop.DBus"), method);
}

QDBusMessage notificationsCall(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

// Qt would otherwise try to autolaunch a bus (and warn) on a machine that has none.
bool sessionBusConfigured()
{
    return !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
        || (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")
            && QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus")));
}
}  // namespace

DBusNativeNotificationAdapter::DBusNativeNotificationAdapter() : _useSessionBus(true) {}

DBusNativeNotificationAdapter::DBusNativeNotificationAdapter(const QDBusConnection& connection)
    : _connection(connection)
{
}

// The session bus is looked up at most once. `_useSessionBus` is cleared on the first call
// whatever the outcome, so a bus that was not configured then is never tried later. A connection
// that is not connected yields nullopt on every call.
std::optional<QDBusConnection> DBusNativeNotificationAdapter::bus()
{
    if (!_connection && _useSessionBus && sessionBusConfigured())
        _connection = QDBusConnection::sessionBus();
    _useSessionBus = false;
    if (_connection && _connection->isConnected())
        return _connection;
    return std::nullopt;
}

QCoro::Task<bool> DBusNativeNotificationAdapter::hasPermission()
{
    const auto connection = bus();
    if (!connection)
        co_return false;
    QDBusMessage owner = busCall(QStringLiteral("NameHasOwner"));
    owner << kService;
    const QDBusMessage running = co_await call(*connection, owner);
    // An error or a false answer falls through to the activation check rather than counting as no.
    if (running.type() == QDBusMessage::ReplyMessage && running.arguments().value(0).toBool())
        co_return true;
    // Most notification daemons are started by the bus on the first call.
    const QDBusMessage listActivatable = busCall(QStringLiteral("ListActivatableNames"));
    const QDBusMessage activatable = co_await call(*connection, listActivatable);
    co_return activatable.type() == QDBusMessage::ReplyMessage
        && activatable.arguments().value(0).toStringList().contains(kService);
}

QCoro::Task<bool> DBusNativeNotificationAdapter::requestPermission()
{
    co_return co_await hasPermission();
}

QCoro::Task<void> DBusNativeNotificationAdapter::showNotification(QString, QString, qint64, QString message,
                                                                  QString title)
{
    const auto connection = bus();
    if (!connection)
        co_return;
    // The summary is plain text; the body is markup where the server says so, and must then
    // show customer text literally.
    const QDBusMessage getCapabilities = notificationsCall(QStringLiteral("GetCapabilities"));
    const QDBusMessage capabilities = co_await call(*connection, getCapabilities);
    // If GetCapabilities fails its argument list is empty, so the body is sent unescaped. When the
    // server takes markup, "<b>" becomes "&lt;b&gt;".
    if (capabilities.arguments().value(0).toStringList().contains(QStringLiteral("body-markup")))
        message = message.toHtmlEscaped();
    QDBusMessage notify = notificationsCall(QStringLiteral("Notify"));
    // Notify's arguments are the app name, a replaces-id of 0 for a new notification, an empty
    // icon, the summary, the body, no actions, no hints and an expiry of -1, which leaves the
    // timeout to the server.
    notify << QString::fromLatin1(platform::toastAppId) << uint(0) << QString() << title << message << QStringList()
           << QVariantMap() << int(-1);
    // The reply is not examined, so a failed Notify goes unreported.
    co_await call(*connection, notify);
}

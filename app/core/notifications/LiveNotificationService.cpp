#include "core/notifications/LiveNotificationService.h"

#include "core/auth/TokenManager.h"
#include "core/platform/AppLifecycle.h"

#ifdef Q_OS_WIN
#include "core/notifications/WindowsNativeNotificationAdapter.h"
#else
#include "core/notifications/DBusNativeNotificationAdapter.h"
#endif

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <algorithm>

namespace {
constexpr int kBaseIntervalMs = 4000;
constexpr int kMaxIntervalMs = 30000;
constexpr int kMaxPages = 10;
constexpr int kPageLimit = 25;
constexpr size_t kRecentUidLimit = 500;

// The notifications are a vendor workspace's: an administrator's token on their route would
// be refused, and a refusal ends the session it was sent with.
bool vendorSession()
{
    if (!TokenManager::isAuthenticated())
        return false;
    const UserRoleType role = userRoleTypeFromId(TokenManager::userRole());
    return role == UserRoleType::vendorAdmin || role == UserRoleType::vendorUser;
}

// Stands in for a missing id in the desktop notification; stable for a uid.
qint64 uidHash(const QString& uid)
{
    return qint64(qHash(uid, 0) % 0x7FFFFFFF) + 1;
}
}  // namespace

LiveNotificationService::LiveNotificationService(QObject* parent) : LiveNotificationService(nullptr, nullptr, parent) {}

LiveNotificationService::LiveNotificationService(std::shared_ptr<NotificationApiClient> client,
                                                 std::shared_ptr<NativeNotificationAdapter> adapter, QObject* parent)
    : QObject(parent),
      _client(client ? std::move(client) : std::make_shared<DefaultNotificationApiClient>()),
      _adapter(std::move(adapter)),
      _intervalMs(kBaseIntervalMs),
      _sessionGeneration(TokenManager::sessionGeneration())
{
    if (!_adapter)
        _initDefaultAdapter();
    _pollTimer.setSingleShot(true);
    // The back-off intervals are exact; a coarse timer rounds long ones to whole seconds.
    _pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&_pollTimer, &QTimer::timeout, this, &LiveNotificationService::_onPollTimer);
}

LiveNotificationService::~LiveNotificationService() = default;

LiveNotificationService* LiveNotificationService::instance()
{
    // Owned by the application object, so it goes before the network and the event loop.
    static QPointer<LiveNotificationService> service;
    if (!service)
        service = new LiveNotificationService(QCoreApplication::instance());
    return service;
}

void LiveNotificationService::_initDefaultAdapter()
{
#ifdef Q_OS_WIN
    _adapter = std::make_shared<WindowsNativeNotificationAdapter>();
#else
    _adapter = std::make_shared<DBusNativeNotificationAdapter>();
#endif
}

void LiveNotificationService::setApiClient(std::shared_ptr<NotificationApiClient> client)
{
    _client = client ? std::move(client) : std::make_shared<DefaultNotificationApiClient>();
}

void LiveNotificationService::setNativeAdapter(std::shared_ptr<NativeNotificationAdapter> adapter)
{
    _adapter = std::move(adapter);
    if (!_adapter)
        _initDefaultAdapter();
}

void LiveNotificationService::setTimingForTesting(double scale, std::function<void()> onTick)
{
    _timeScale = scale;
    _onTick = std::move(onTick);
}

int LiveNotificationService::unreadCount() const
{
    // A count from another session is never shown, even before the next poll notices.
    return _isCurrentSession(_sessionGeneration) ? _unreadCount : 0;
}

int LiveNotificationService::armedPollIntervalMs() const
{
    return _pollTimer.isActive() ? _armedIntervalMs : -1;
}

void LiveNotificationService::start()
{
    if (_started)
        return;
    _started = true;
    if (!_observerRegistered) {
        // Without a user interface there are no lifecycle changes: the poller just polls.
        if (QCoreApplication::instance()) {
            connect(AppLifecycle::instance(), &AppLifecycle::stateChanged, this,
                    &LiveNotificationService::onAppLifecycleChanged);
            _observerRegistered = true;
        }
    }
    _scheduleNextPoll();
    syncNow();
}

void LiveNotificationService::_scheduleNextPoll()
{
    _pollTimer.stop();
    if (!_started)
        return;
    _armedIntervalMs = _intervalMs;
    _pollTimer.start(std::max(1, int(_intervalMs * _timeScale)));
}

void LiveNotificationService::_onPollTimer()
{
    // The next timer takes the interval that holds as this sync begins; what the sync
    // changes counts from the timer after it.
    _adoptCurrentSession();
    _scheduleNextPoll();
    syncNow();
    if (_onTick)
        _onTick();
}

void LiveNotificationService::_applyBackoff()
{
    _intervalMs = int(std::clamp(_intervalMs * 1.5, double(kBaseIntervalMs), double(kMaxIntervalMs)));
}

bool LiveNotificationService::_recordUid(const QString& uid)
{
    if (uid.isEmpty() || _scope.recentUids.contains(uid))
        return false;
    _scope.recentUids.insert(uid);
    _scope.uidQueue.push_back(uid);
    if (_scope.uidQueue.size() > kRecentUidLimit) {
        _scope.recentUids.remove(_scope.uidQueue.front());
        _scope.uidQueue.pop_front();
    }
    return true;
}

bool LiveNotificationService::_isCurrentSession(quint64 generation) const
{
    return generation == TokenManager::sessionGeneration();
}

void LiveNotificationService::_adoptCurrentSession()
{
    if (_isCurrentSession(_sessionGeneration))
        return;
    // Signed in or out since the last look: the next user starts from nothing, and the first
    // poll of the new session need not wait out the old session's back-off.
    _sessionGeneration = TokenManager::sessionGeneration();
    _scope = Scope{};
    _intervalMs = kBaseIntervalMs;
    _unreadCount = 0;
    emit unreadCountStream(0);
}

QCoro::Task<QList<LiveNotificationEvent>> LiveNotificationService::syncNow()
{
    QList<LiveNotificationEvent> found;
    _adoptCurrentSession();
    if (_syncing || !vendorSession())
        co_return found;
    _syncing = true;

    const QPointer<LiveNotificationService> self(this);
    const quint64 generation = _sessionGeneration;
    const std::shared_ptr<NotificationApiClient> client = _client;
    // Gone, or a reply for a session that has ended since: drop it untouched.
    const auto stillValid = [&] { return self && _isCurrentSession(generation); };

    for (int page = 0; page < kMaxPages; ++page) {
        std::optional<Json> data;
        const quint64 readMarks = _readMarks;
        try {
            data = co_await client->fetchSync(_scope.cursor, kPageLimit);
        } catch (...) {
            data.reset();
        }
        if (!stillValid())
            break;
        if (!data || !data->is_object()) {
            _applyBackoff();
            break;
        }
        _intervalMs = kBaseIntervalMs;

        const NotificationSyncPage reply = NotificationSyncPage::fromJson(*data);
        // A count from before a read mark would bring back what the mark cleared; the next
        // sync brings the count that follows it.
        if (readMarks == _readMarks) {
            _unreadCount = reply.unreadCount;
            emit unreadCountStream(_unreadCount);
        }
        if (reply.malformed) {
            _applyBackoff();
            break;
        }

        bool interrupted = !stillValid();
        for (qsizetype i = 0; !interrupted && i < reply.events.size(); ++i) {
            const LiveNotificationEvent& event = reply.events[i];
            if (!_recordUid(event.uid))
                continue;
            found.append(event);
            emit incomingEventStream(event);
            if (!stillValid())
                interrupted = true;
            else
                co_await _dispatchNativeNotificationIfEligible(event);
            interrupted = interrupted || !stillValid();
        }
        if (interrupted)
            break;
        if (reply.nextCursor && *reply.nextCursor > _scope.cursor)
            _scope.cursor = *reply.nextCursor;
        if (!reply.hasMore)
            break;
    }

    if (self)
        _syncing = false;
    co_return found;
}

QCoro::Task<void> LiveNotificationService::_dispatchNativeNotificationIfEligible(LiveNotificationEvent event)
{
    if (_foreground || _toastedUids.contains(event.uid))
        co_return;
    // Remembered first: a notification that fails to show is not tried again.
    _toastedUids.insert(event.uid);
    const std::shared_ptr<NativeNotificationAdapter> adapter = _adapter;
    if (!adapter)
        co_return;
    const qint64 id = event.id >= 1 ? event.id : uidHash(event.uid);
    try {
        bool permitted = co_await adapter->hasPermission();
        if (!permitted)
            permitted = co_await adapter->requestPermission();
        if (permitted)
            co_await adapter->showNotification(event.actionUrl, event.category, id, event.message, event.title);
    } catch (...) {
    }
}

void LiveNotificationService::onAppLifecycleChanged(Qt::ApplicationState state)
{
    switch (state) {
    case Qt::ApplicationActive:
        _foreground = true;
        _intervalMs = kBaseIntervalMs;
        if (_started) {
            _scheduleNextPoll();
            syncNow();
        }
        break;
    case Qt::ApplicationInactive:
    case Qt::ApplicationSuspended:
        _foreground = false;
        break;
    case Qt::ApplicationHidden:
        break;
    }
}

QCoro::Task<bool> LiveNotificationService::markRead(qint64 id, QString uid)
{
    _adoptCurrentSession();
    const QPointer<LiveNotificationService> self(this);
    const quint64 generation = _sessionGeneration;
    const std::shared_ptr<NotificationApiClient> client = _client;
    bool accepted = false;
    ++_readMarks;
    try {
        accepted = co_await client->markRead(id, uid);
    } catch (...) {
        accepted = false;
    }
    // The next sync's count replaces ours anyway; a late answer for an ended session is ignored.
    if (accepted && self && _isCurrentSession(generation) && _unreadCount > 0) {
        --_unreadCount;
        emit unreadCountStream(_unreadCount);
    }
    co_return accepted;
}

QCoro::Task<bool> LiveNotificationService::markAllRead()
{
    _adoptCurrentSession();
    const QPointer<LiveNotificationService> self(this);
    const quint64 generation = _sessionGeneration;
    const std::shared_ptr<NotificationApiClient> client = _client;
    bool accepted = false;
    ++_readMarks;
    try {
        accepted = co_await client->markAllRead();
    } catch (...) {
        accepted = false;
    }
    if (accepted && self && _isCurrentSession(generation)) {
        _unreadCount = 0;
        emit unreadCountStream(0);
    }
    co_return accepted;
}

#pragma once
#include "core/json/Json.h"
#include "core/notifications/LiveNotificationEvent.h"
#include "core/notifications/NativeNotificationAdapter.h"
#include "core/notifications/NotificationApiClient.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

// The process-wide poller of live notifications. Screens show unreadCount() first, then
// follow unreadCountStream; the notifications centre follows incomingEventStream.
//
// It asks the service for notifications after a cursor every few seconds (longer after
// failures), hands each new one to the listeners once and, while the window is in the
// background, shows it as a desktop notification. Everything it knows belongs to the
// signed-in session: a sign-in or sign-out forgets the cursor, the seen notifications and
// the count, and nothing is asked while nobody, or no vendor's user, is signed in.
class LiveNotificationService : public QObject {
    Q_OBJECT
public:
    static LiveNotificationService* instance();

    // A service of its own with the given client and adapter (null: the defaults). The
    // application uses instance().
    LiveNotificationService(std::shared_ptr<NotificationApiClient> client,
                            std::shared_ptr<NativeNotificationAdapter> adapter, QObject* parent = nullptr);
    ~LiveNotificationService() override;

    // Begins polling; calling it again does nothing. There is no stop.
    void start();
    int unreadCount() const;

    // One sync of up to ten pages: the new notifications it found; empty when a sync was
    // already running or no vendor's user is signed in.
    QCoro::Task<QList<LiveNotificationEvent>> syncNow();
    // Marks one notification read (by uid, else by id); true when the service accepted it.
    QCoro::Task<bool> markRead(qint64 id, QString uid);
    QCoro::Task<bool> markAllRead();

    // Fed by QGuiApplication::applicationStateChanged once started.
    void onAppLifecycleChanged(Qt::ApplicationState state);

    // The interval the next poll will be armed with, and the one the pending timer was
    // armed with (-1 when none is pending); both in milliseconds before any test scaling.
    int pollIntervalMs() const { return _intervalMs; }
    int armedPollIntervalMs() const;

    // Replace the service client or the desktop notifications (tests of screens, demos).
    void setApiClient(std::shared_ptr<NotificationApiClient> client);
    void setNativeAdapter(std::shared_ptr<NativeNotificationAdapter> adapter);

    // Test seam: timers run `scale` times their interval (0.01 turns 4 s into 40 ms), and
    // `onTick` runs after each poll timer has fired.
    void setTimingForTesting(double scale, std::function<void()> onTick = {});

signals:
    void unreadCountStream(int unreadCount);
    void incomingEventStream(const LiveNotificationEvent& event);

protected:
    explicit LiveNotificationService(QObject* parent = nullptr);

private:
    // Remembered per session: where the next sync starts and the last uids delivered.
    struct Scope {
        qint64 cursor = 0;
        std::deque<QString> uidQueue;
        QSet<QString> recentUids;
    };

    void _initDefaultAdapter();
    void _scheduleNextPoll();
    void _onPollTimer();
    void _applyBackoff();
    bool _recordUid(const QString& uid);
    void _adoptCurrentSession();
    bool _isCurrentSession(quint64 generation) const;
    QCoro::Task<void> _dispatchNativeNotificationIfEligible(LiveNotificationEvent event);

    std::shared_ptr<NotificationApiClient> _client;
    std::shared_ptr<NativeNotificationAdapter> _adapter;
    bool _started = false;
    bool _syncing = false;
    bool _foreground = true;
    bool _observerRegistered = false;
    int _intervalMs;
    int _armedIntervalMs = -1;
    QTimer _pollTimer;
    double _timeScale = 1.0;
    std::function<void()> _onTick;
    quint64 _sessionGeneration;
    Scope _scope;
    QSet<QString> _toastedUids;
    int _unreadCount = 0;
    // Counts read marks as they are sent: a sync asked before one answers with the count before it.
    quint64 _readMarks = 0;
};

#pragma once
#include <QString>
#include <qcoro/qcorotask.h>

// The desktop's own notification facility. Tests put a fake in its place.
class NativeNotificationAdapter {
public:
    virtual ~NativeNotificationAdapter() = default;
    virtual QCoro::Task<bool> hasPermission() = 0;
    virtual QCoro::Task<bool> requestPermission() = 0;
    // Failures are swallowed: a notification that cannot be shown is simply not shown.
    virtual QCoro::Task<void> showNotification(QString actionUrl, QString category, qint64 id, QString message,
                                               QString title) = 0;
};

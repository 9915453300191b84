#pragma once
#include "core/notifications/NativeNotificationAdapter.h"
#include "core/platform/ProcessLaunch.h"

#include <QString>
#include <QStringList>
#include <functional>

// Runs a program (no shell, absolute path) and waits for it, its standard output read.
using ProcessRunner = std::function<QCoro::Task<platform::RunResult>(QString program, QStringList arguments)>;

// Runs the program on a worker thread so that the event loop goes on meanwhile.
QCoro::Task<platform::RunResult> runProcessAndWait(QString program, QStringList arguments);

// Windows toasts through Windows PowerShell and the WinRT toast classes. The user's
// notification setting for the application is read the same way, before each toast.
// Portable code: only the default PowerShell path is Windows's.
class WindowsNativeNotificationAdapter : public NativeNotificationAdapter {
public:
    explicit WindowsNativeNotificationAdapter(ProcessRunner runner = runProcessAndWait,
                                              QString powerShell = QString::fromStdString(platform::windowsPowerShellPath()));

    // False only when the setting reads "0"; a missing value or a failed run allows toasts.
    QCoro::Task<bool> hasPermission() override;
    // The same check again: the application cannot switch the user's setting on.
    QCoro::Task<bool> requestPermission() override;
    // Shows the title and the message; the other values have no place in the toast.
    QCoro::Task<void> showNotification(QString actionUrl, QString category, qint64 id, QString message,
                                       QString title) override;

private:
    ProcessRunner _run;
    QString _powerShell;
};

/*
 * Shows Windows toasts by running PowerShell with arguments built by the platform helpers, through
 * the injected runner or runProcessAndWait. runProcessAndWait moves the blocking run onto a
 * QtConcurrent worker and resumes the coroutine when it returns. The permission check is a
 * separate run of its own, and every failure ends quietly.
 */
#include "core/notifications/WindowsNativeNotificationAdapter.h"

#include "core/platform/ToastScript.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {
// A PowerShell that hangs (a stuck WinRT call, a policy prompt) must not hold the poller forever.
constexpr int kRunLimitMs = 15000;
}  // namespace

// The conversion happens on the calling thread; the lambda owns its own copies, so nothing it
// reads lives in the coroutine frame.
QCoro::Task<platform::RunResult> runProcessAndWait(QString program, QStringList arguments)
{
    std::vector<std::string> args;
    args.reserve(size_t(arguments.size()));
    for (const QString& argument : arguments)
        args.push_back(argument.toStdString());
    co_return co_await QtConcurrent::run([program = program.toStdString(), args = std::move(args)] {
        return platform::runAndWait(program, args, kRunLimitMs);
    });
}

WindowsNativeNotificationAdapter::WindowsNativeNotificationAdapter(ProcessRunner runner, QString powerShell)
    : _run(std::move(runner)), _powerShell(std::move(powerShell))
{
}

QCoro::Task<bool> WindowsNativeNotificationAdapter::hasPermission()
{
    try {
        const QStringList arguments = platform::toastPermissionArguments();
        // Only the run's standard output, decoded as UTF-8, is judged; the exit code is not looked
        // at.
        const platform::RunResult result = co_await _run(_powerShell, arguments);
        co_return platform::toastsAllowed(QString::fromUtf8(result.output));
    } catch (...) {
        co_return true;
    }
}

QCoro::Task<bool> WindowsNativeNotificationAdapter::requestPermission()
{
    co_return co_await hasPermission();
}

QCoro::Task<void> WindowsNativeNotificationAdapter::showNotification(QString, QString, qint64, QString message,
                                                                     QString title)
{
    try {
        const QStringList arguments = platform::toastCommandArguments(title, message);
        co_await _run(_powerShell, arguments);
    } catch (...) {
    }
}

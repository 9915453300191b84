#include "core/update/AppUpdateService.h"

QString AppUpdateCheckResult::latestVersion() const
{
    return info ? info->latestVersion : QStringLiteral("9.0.8");
}

// Until the release checker is wired to the service, no release is ever offered.
QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdates(int, QString versionName)
{
    AppUpdateCheckResult result;
    result.message = QStringLiteral("Corvani OS is up to date (v%1).").arg(versionName);
    co_return result;
}

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdate(std::optional<int> code, std::optional<QString> name)
{
    co_return co_await checkForUpdates(code.value_or(908), name.value_or(QStringLiteral("9.0.8")));
}

#pragma once
#include "core/json/Json.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// A release record of the service.
struct AppUpdateInfo {
    QString platform = QStringLiteral("android");
    QString latestVersion = QStringLiteral("1.0.0");
    qint64 latestVersionCode = 1;
    std::optional<qint64> minimumSupportedVersionCode;
    bool isMandatory = false;
    std::optional<qint64> fileSize;
    std::optional<QString> fileSizeFormatted;
    std::optional<QString> sha256;
    std::optional<QString> releaseNotes;
    std::optional<QString> installerType;
    QString downloadUrl;
    QString directPlatformDownloadUrl;
};

struct AppUpdateCheckResult {
    bool updateAvailable = false;
    bool isMandatory = false;
    std::optional<AppUpdateInfo> info;
    QString message;
    QString latestVersion() const;
};

enum class UpdateState { idle, downloading, verifying, readyToInstall, error };

// Finds newer releases of the client.
class AppUpdateService {
public:
    static QCoro::Task<AppUpdateCheckResult> checkForUpdates(int versionCode = 908,
                                                             QString versionName = QStringLiteral("9.0.8"));
    static QCoro::Task<AppUpdateCheckResult> checkForUpdate(std::optional<int> currentVersionCode = std::nullopt,
                                                            std::optional<QString> currentVersionName = std::nullopt);
};

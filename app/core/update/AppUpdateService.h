#pragma once
#include "core/api/BuildConfig.h"
#include "core/update/AppUpdateInfo.h"
#include "core/update/InstallerCheck.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

struct AppUpdateCheckResult {
    bool updateAvailable = false;
    bool isMandatory = false;
    std::optional<AppUpdateInfo> info;
    QString message;
    QString latestVersion() const;
};

enum class UpdateState { idle, downloading, verifying, readyToInstall, error };

// The step a download has reached, reported with each status text. Callers follow the
// phase; the text is only there to be shown and may be reworded.
enum class DownloadPhase { connecting, downloading, verifyingChecksum, verifyingExecutable, verified };

// Finds newer releases of the client, downloads and verifies the Windows installer and hands
// over to it. Keeps nothing between calls.
class AppUpdateService {
public:
    using ProgressCallback = std::function<void(double fraction, qint64 received, qint64 total)>;
    using StatusCallback = std::function<void(DownloadPhase phase, const QString& status)>;

    // Never fails: every problem becomes a result without an update.
    static QCoro::Task<AppUpdateCheckResult> checkForUpdates(int versionCode = BuildConfig::versionCode(),
                                                             QString versionName = BuildConfig::versionName());
    static QCoro::Task<AppUpdateCheckResult> checkForUpdate(std::optional<int> currentVersionCode = std::nullopt,
                                                            std::optional<QString> currentVersionName = std::nullopt);

    // Downloads the release's installer into the temporary folder and verifies its length,
    // SHA-256 and executable headers. Answers the verified file's path; throws AppUpdateError,
    // and leaves no partial file behind, on any failure.
    static QCoro::Task<QString> downloadAndVerifyPackage(ProgressCallback onProgress, StatusCallback onStatus,
                                                         AppUpdateInfo info);
    // The checksum trimmed and in lower case; throws AppUpdateError when missing or malformed.
    static QString validateExpectedSha256(const std::optional<QString>& checksum);
    // Throws AppUpdateError unless the bytes start a complete Windows executable of a
    // supported machine type.
    static void validateWindowsPeExecutable(const QByteArray& headerBytes, qint64 fileSize);
    static QStringList buildInnoSetupArgs(const std::optional<QString>& installationFolder, const QString& logPath);
    // Checks the installer again, starts it silently and ends the client. Returns only by
    // throwing AppUpdateError.
    static QCoro::Task<> launchInstaller(QString installerPath);
    // There is no permission to ask for on this platform.
    static bool openInstallPermissionSettings();

    // The download address that `downloadAndVerifyPackage` uses for `info`.
    static QString downloadAddress(const AppUpdateInfo& info);

    // Test seams. The stall limit is the time without any data after which a download gives up.
    static void setStallLimitForTesting(std::chrono::milliseconds limit);
    struct Launcher {
        // Starts the installer detached; answers its process id (above 0) or the reason.
        std::function<std::pair<std::int64_t, QString>(const QString& program, const QStringList& arguments)> start;
        std::function<void(int exitCode)> exit;
        QString programFolder;  // stands in for the running program's folder
        std::chrono::milliseconds exitDelay{1500};
    };
    static void setLauncherForTesting(std::optional<Launcher> launcher);
};

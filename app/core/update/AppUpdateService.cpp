/*
 * Checks the service for newer releases, downloads and verifies the installer, and starts it.
 * Checking asks the check-update endpoint, falls back to the latest endpoint, and turns every
 * outcome, exceptions included, into an AppUpdateCheckResult. Downloading streams into a
 * ".download" file in the temporary folder, driven by the reply's signals and a stall timer. It
 * then hashes the file on a worker thread, checks its executable headers and renames it into
 * place. Launching checks the file again, starts it detached and ends the application after a
 * delay; two globals, set through the test seams, are the only shared state.
 */
#include "core/update/AppUpdateService.h"

#include "core/api/ApiClient.h"
#include "core/async/Async.h"
#include "core/api/BuildConfig.h"
#include "core/api/SecureUrl.h"
#include "core/auth/SessionFile.h"
#include "core/net/Http.h"
#include "core/platform/KnownFolders.h"
#include "core/platform/ProcessLaunch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <memory>
#include <tuple>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>
#include <qcoro/qcorotimer.h>

using namespace std::chrono_literals;

namespace {

// Read when a download arms its stall timer, so a change applies to downloads started afterwards.
std::chrono::milliseconds g_stallLimit = 60s;
// When set, launchInstaller starts and exits through these hooks instead of a real process and
// QCoreApplication.
std::optional<AppUpdateService::Launcher> g_launcher;

// Bytes read for the executable header check; a shorter file yields fewer.
constexpr qint64 kHeaderReadSize = 4096;
constexpr int kMaxVersionNameLength = 32;

// --- check results ----------------------------------------------------------------------

AppUpdateCheckResult evaluate(int versionCode, const AppUpdateInfo& info, const QString& mandatoryText,
                              const QString& availableText, const QString& upToDateText)
{
    AppUpdateCheckResult result;
    result.info = info;
    // Only a strictly lower code counts. Running 5 with latest 7 and minimum 6 is mandatory even
    // without the flag. Running 7 with latest 7 and minimum 8 is not mandatory, because no update
    // is available.
    result.updateAvailable = versionCode < info.latestVersionCode;
    const bool belowMinimum = info.minimumSupportedVersionCode && versionCode < *info.minimumSupportedVersionCode;
    result.isMandatory = result.updateAvailable && (info.isMandatory || belowMinimum);
    result.message = result.isMandatory ? mandatoryText : result.updateAvailable ? availableText : upToDateText;
    return result;
}

// Validates the release while the reply is read, so a malformed one counts as a failed reply.
Json releaseConverter(const Json& data)
{
    // fromJson runs only for its exception and its result is dropped; non-object data passes
    // through for releaseOf to reject.
    if (data.is_object())
        AppUpdateInfo::fromJson(data);
    return data;
}

std::optional<AppUpdateInfo> releaseOf(const ApiResponse& response)
{
    if (!response.success() || !response.data || !response.data->is_object())
        return std::nullopt;
    // May still throw; checkForUpdates catches it and reports a network error.
    return AppUpdateInfo::fromJson(*response.data);
}

const QString kCheckUpdatePath = QStringLiteral("/api/app-releases/check-update");
const QString kLatestPath = QStringLiteral("/api/app-releases/latest");
const QString kMandatoryText = QStringLiteral("A mandatory update of Corvani OS is required to continue.");

QueryParams checkUpdateQuery(int versionCode, const QString& versionName)
{
    // The platform asked for is fixed, whatever the running build's release platform is.
    return {{QStringLiteral("platform"), QStringLiteral("windows")},
            {QStringLiteral("version"), versionName},
            {QStringLiteral("version_code"), QString::number(versionCode)}};
}

QueryParams latestQuery() { return {{QStringLiteral("platform"), QStringLiteral("windows")}}; }

AppUpdateCheckResult evaluateFirst(int versionCode, const QString& versionName, const AppUpdateInfo& release)
{
    return evaluate(versionCode, release, kMandatoryText,
                    QStringLiteral("A new version of Corvani OS (v%1) is available.").arg(release.latestVersion),
                    QStringLiteral("Corvani OS is up to date (v%1).").arg(versionName));
}

// The fallback reply names no versions.
AppUpdateCheckResult evaluateLatest(int versionCode, const AppUpdateInfo& release)
{
    return evaluate(versionCode, release, kMandatoryText, QStringLiteral("A new version of Corvani OS is available."),
                    QStringLiteral("Corvani OS is up to date."));
}

AppUpdateCheckResult noRelease(const QString& firstMessage)
{
    AppUpdateCheckResult none;
    // The first reply's message is kept when there is one, because the fallback reply names no
    // reason.
    none.message = firstMessage.isEmpty() ? QStringLiteral("Unable to check for updates.") : firstMessage;
    return none;
}

AppUpdateCheckResult checkFailed(const std::exception& e)
{
    AppUpdateCheckResult failed;
    failed.message = QStringLiteral("Network error checking for updates: ") + QString::fromUtf8(e.what());
    return failed;
}


// --- download ----------------------------------------------------------------------------

// Installers come over TLS only; plain http is allowed to this machine for local use.
bool isAllowedDownloadUrl(const QUrl& url) { return isSecureOrLoopback(url); }

// The version becomes part of a file name: only plain characters, no way out of the folder.
bool isSafeVersionName(const QString& version)
{
    // Besides the character list, ".." is refused on its own: "1..2" fails although every
    // character is allowed, while "1.2.3-beta+4" passes.
    if (version.isEmpty() || version.size() > kMaxVersionNameLength || version.contains(QLatin1String("..")))
        return false;
    for (const QChar c : version) {
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.'
            || u == '_' || u == '+' || u == '-';
        if (!plain)
            return false;
    }
    return true;
}

// A header value may not carry line breaks or other control characters.
QByteArray headerSafe(const QString& text)
{
    QByteArray out;
    for (const char c : text.toUtf8())
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F)
            out += c;
    return out;
}

QString interruptedMessage(qint64 received, qint64 expected)
{
    return QStringLiteral("Download interrupted: Received %1 bytes, expected %2 bytes.").arg(received).arg(expected);
}

const QString kStalledMessage = QStringLiteral(
    "Download stalled: The download server stopped sending data. Please check your connection and try again.");

// The first bytes of a file for the executable check, or the reason they cannot be read.
QByteArray readHeader(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw AppUpdateError(QStringLiteral("Unable to read the update package: ") + file.errorString());
    return file.read(kHeaderReadSize);
}

void checkExecutableFile(const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    // The size is checked before any bytes are read, so a tiny file fails with the size message
    // rather than a header error.
    if (size < installercheck::kMinimumInstallerSize)
        throw AppUpdateError(installercheck::tooSmallMessage(size));
    AppUpdateService::validateWindowsPeExecutable(readHeader(path), size);
}

struct HashResult {
    QString hex;
    QString error;
};

HashResult sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("Unable to read the update package: ") + file.errorString()};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {{}, QStringLiteral("Unable to read the update package: ") + file.errorString()};
    // toHex gives lower-case hex, matching the lower-case form that validateExpectedSha256
    // returns, so the comparison is a plain string match.
    return {QString::fromLatin1(hash.result().toHex()), {}};
}

// The system's temporary folder as an absolute path. Qt answers an empty path when the
// folder is missing, which would otherwise mean the working directory.
QDir temporaryFolder()
{
    const QString path = platform::temporaryFolder();
    if (path.isEmpty() || QDir::isRelativePath(path))
        throw AppUpdateError(QStringLiteral("Unable to find the temporary folder for the update."));
    return QDir(path);
}

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

}  // namespace

// Without a release, the running build's own version name is reported.
QString AppUpdateCheckResult::latestVersion() const { return info ? info->latestVersion : BuildConfig::versionName(); }

// --- checking -----------------------------------------------------------------------------

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdates(int versionCode, QString versionName)
{
    // The results are built by plain functions: GCC rejects QStringLiteral in a co_return expression.
    try {
        // The first request tells the service which version is running. If it yields no usable
        // release, the latest endpoint is asked; if both yield nothing, the first reply's message
        // is used.
        const ApiResponse first =
            co_await ApiClient::get(kCheckUpdatePath, checkUpdateQuery(versionCode, versionName), releaseConverter);
        if (const auto release = releaseOf(first))
            co_return evaluateFirst(versionCode, versionName, *release);

        const ApiResponse latest = co_await ApiClient::get(kLatestPath, latestQuery(), releaseConverter);
        if (const auto release = releaseOf(latest))
            co_return evaluateLatest(versionCode, *release);
        co_return noRelease(first.message);
    } catch (const std::exception& e) {
        co_return checkFailed(e);
    }
}

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdate(std::optional<int> code, std::optional<QString> name)
{
    // Missing values fall back to the running build's own code and name.
    co_return co_await checkForUpdates(code.value_or(BuildConfig::versionCode()), name.value_or(BuildConfig::versionName()));
}

// --- verification -------------------------------------------------------------------------

QString AppUpdateService::validateExpectedSha256(const std::optional<QString>& checksum)
{
    return installercheck::validateExpectedSha256(checksum);
}

void AppUpdateService::validateWindowsPeExecutable(const QByteArray& headerBytes, qint64 fileSize)
{
    installercheck::validateWindowsPeExecutable(headerBytes, fileSize);
}

// --- download -----------------------------------------------------------------------------

QString AppUpdateService::downloadAddress(const AppUpdateInfo& info)
{
    // Preference is the direct address, then download_url, then origin plus "/download/app/" and
    // the percent-encoded platform: "win x" gives ".../download/app/win%20x".
    if (!info.directPlatformDownloadUrl.isEmpty())
        return info.directPlatformDownloadUrl;
    if (!info.downloadUrl.isEmpty())
        return info.downloadUrl;
    return BuildConfig::backendOrigin() + QStringLiteral("/download/app/")
        + QString::fromLatin1(QUrl::toPercentEncoding(info.platform));
}

void AppUpdateService::setStallLimitForTesting(std::chrono::milliseconds limit) { g_stallLimit = limit; }

QCoro::Task<QString> AppUpdateService::downloadAndVerifyPackage(ProgressCallback onProgress, StatusCallback onStatus,
                                                                AppUpdateInfo info)
{
    // Hides a missing status callback so the steps below can report without checking.
    const auto status = [&onStatus](DownloadPhase phase, const QString& text) {
        if (onStatus)
            onStatus(phase, text);
    };

    // The download's own connection; it goes away with this frame, whatever the outcome.
    HttpSession client;
    // Declared outside the try so the catch can release the reply and remove the partial file on
    // any failure.
    std::unique_ptr<HttpReply> reply;
    QFile partial;
    QString partialPath;

    try {
        // Checked before any network traffic, so a release without a usable checksum fails at
        // once.
        const QString expected = validateExpectedSha256(info.sha256);
        // Trimmed and lower-cased first, so " ZIP " is refused as well.
        if (info.installerType && info.installerType->trimmed().toLower() == QLatin1String("zip"))
            throw AppUpdateError(QStringLiteral("Server release error: Release metadata specifies installer_type as "
                                                "\"zip\". In-place automatic update requires an Inno Setup executable "
                                                "installer (.exe). Please update the server release asset."));
        if (!isSafeVersionName(info.latestVersion))
            throw AppUpdateError(QStringLiteral(
                "Server release error: The release version name cannot be used for the installer file name. It may "
                "hold only letters, digits, \".\", \"_\", \"+\" and \"-\" (at most 32 characters)."));

        const QDir folder = temporaryFolder();
        const QString target = folder.absoluteFilePath(QStringLiteral("CorvaniOS_Setup_%1.exe").arg(info.latestVersion));
        // A second guard after the name check: the resolved file must sit directly in the
        // temporary folder.
        if (QFileInfo(target).absolutePath() != folder.absolutePath())
            throw AppUpdateError(QStringLiteral("Server release error: The installer file name leaves the download folder."));
        // The download is written under this name and only renamed to `target` after every check
        // passes.
        partialPath = target + QStringLiteral(".download");

        // Parsed strictly, then it must be https or a loopback address before anything is sent.
        const QUrl address(downloadAddress(info), QUrl::StrictMode);
        if (!isAllowedDownloadUrl(address))
            throw AppUpdateError(QStringLiteral(
                "Server release error: The installer download address must use a secure https connection."));

        status(DownloadPhase::connecting, QStringLiteral("Connecting to secure download server..."));
        net::Request request;
        request.url = address;
        // The platform text comes from the release, so control characters are stripped before it
        // enters a header.
        request.headers.append({"User-Agent", "Corvani-OS-Updater/" + headerSafe(info.platform)});
        // With this set, each redirect goes through the `redirected` handler below, which either
        // allows it or fails the download.
        request.askBeforeRedirect = true;
        reply.reset(client.send(request));
        HttpReply* const r = reply.get();

        // State shared by the signal handlers below; `failure` keeps only the first message.
        std::optional<QString> failure;
        bool headSeen = false;
        bool stalled = false;
        std::optional<qint64> contentLength;
        qint64 received = 0;
        qint64 total = 0;

        // Single-shot and restarted by every metadata or data signal, so it fires only after
        // g_stallLimit passes with no signal at all. The reply is the connection's context, so the
        // handler cannot run once the reply is gone.
        QTimer stall;
        stall.setSingleShot(true);
        stall.setTimerType(Qt::PreciseTimer);
        stall.setInterval(g_stallLimit);
        QObject::connect(&stall, &QTimer::timeout, r, [&stalled, r] {
            stalled = true;
            r->abort();
        });
        // Called from the reply's own signals: the abort waits until they have returned.
        const auto fail = [&failure, r](const QString& message) {
            if (!failure)
                failure = message;
            QMetaObject::invokeMethod(r, &HttpReply::abort, Qt::QueuedConnection);
        };

        // Judges the head once, and only when a status code exists and it is not a redirect that
        // is about to be followed, so the final response is the one checked.
        const auto onHead = [&] {
            if (headSeen || failure)
                return;
            const std::optional<int> code = r->status();
            if (!code)
                return;
            if (isRedirectStatus(*code) && r->hasRedirectTarget())
                return;  // the redirect is checked before it is followed
            headSeen = true;
            if (*code != 200) {
                fail(QStringLiteral("Download failed with HTTP %1").arg(*code));
                return;
            }
            contentLength = r->contentLength();
            // Prefers Content-Length, then the release's file size, else 0; with 0 the progress
            // fraction stays at 0.
            total = contentLength ? *contentLength : info.fileSize.value_or(0);
            status(DownloadPhase::downloading, QStringLiteral("Downloading update package (%1)")
                                                   .arg(info.fileSizeFormatted.value_or(QStringLiteral("..."))));

            if (!QDir().mkpath(folder.absolutePath())) {
                fail(QStringLiteral("Unable to create the download folder: ") + folder.absolutePath());
                return;
            }
            // Leftovers from an earlier attempt are removed so that the NewOnly open below can
            // succeed.
            QFile::remove(partialPath);
            QFile::remove(target);
            partial.setFileName(partialPath);
            // A new file only: nothing planted at this path in the meantime is written through.
            if (!partial.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                fail(QStringLiteral("Unable to write the update package: ") + partial.errorString());
        };

        const auto onData = [&] {
            // Data may come before metadataChanged has been handled, so the head is judged first.
            onHead();
            if (failure || !partial.isOpen() || !r->isOpen())
                return;
            const QByteArray chunk = r->readAll();
            if (chunk.isEmpty())
                return;
            if (partial.write(chunk) != chunk.size()) {
                fail(QStringLiteral("Unable to write the update package: ") + partial.errorString());
                return;
            }
            received += chunk.size();
            // Received 512 of 2048 gives 0.25; a server sending more than the expected total is
            // held at 1.0.
            const double fraction = total < 1 ? 0.0 : std::clamp(double(received) / double(total), 0.0, 1.0);
            if (onProgress)
                onProgress(fraction, received, total);
        };

        // Every redirect hop is checked, not only the first address.
        QObject::connect(r, &HttpReply::redirected, r, [&fail, r](const QUrl& next) {
            if (isAllowedDownloadUrl(next))
                r->allowRedirect();
            else
                fail(QStringLiteral("Server release error: The installer download was redirected to an address that "
                                    "is not secure."));
        });
        QObject::connect(r, &HttpReply::metaDataChanged, r, [&] {
            stall.start();
            onHead();
        });
        QObject::connect(r, &HttpReply::readyRead, r, [&] {
            stall.start();
            onData();
        });

        // Armed before waiting, so a server that never answers at all also counts as stalled.
        stall.start();
        // A finished reply does not signal again, so waiting is done only while it is still
        // running.
        if (!r->isFinished())
            co_await qCoro(r, &HttpReply::finished);
        stall.stop();
        // Reads whatever came with the end of the reply.
        onData();  // whatever arrived with the end of the reply

        // A recorded failure is reported before the stall, and the stall before the reply's own
        // error, because either abort also leaves the reply in error.
        if (failure)
            throw AppUpdateError(*failure);
        if (stalled)
            throw AppUpdateError(kStalledMessage);
        // No judged head means no final response was seen: the status code is reported if one
        // exists, else the reply's error text.
        if (!headSeen) {
            const std::optional<int> code = r->status();
            throw AppUpdateError(code ? QStringLiteral("Download failed with HTTP %1").arg(*code) : r->errorString());
        }
        if (r->error() != net::noError) {
            // A connection that closes early still gets the length message the user can act on.
            if (contentLength && *contentLength > 0 && received != *contentLength)
                throw AppUpdateError(interruptedMessage(received, *contentLength));
            throw AppUpdateError(r->errorString());
        }
        // The file is flushed and closed, and the connection released, before any checks on the
        // finished file.
        if (!partial.flush())
            throw AppUpdateError(QStringLiteral("Unable to write the update package: ") + partial.errorString());
        partial.close();
        reply.reset();
        // A successful reply is still checked: Content-Length 1000 with 900 bytes received gives
        // "Received 900 bytes, expected 1000 bytes". No length, or a length of 0, skips the check.
        if (contentLength && *contentLength > 0 && received != *contentLength)
            throw AppUpdateError(interruptedMessage(received, *contentLength));

        status(DownloadPhase::verifyingChecksum, QStringLiteral("Verifying cryptographic SHA-256 checksum..."));
        // Hashing a large file runs on the thread pool; the coroutine resumes when it finishes.
        const HashResult hash = co_await QtConcurrent::run(sha256Of, partialPath);
        if (!hash.error.isEmpty())
            throw AppUpdateError(hash.error);
        if (hash.hex != expected)
            throw AppUpdateError(QStringLiteral("Cryptographic checksum verification failed!\nExpected SHA-256: %1\n"
                                                "Calculated: %2\nThe downloaded package may be corrupted or tampered.")
                                     .arg(expected, hash.hex));

        status(DownloadPhase::verifyingExecutable,
               QStringLiteral("Verifying Windows PE executable headers and architecture..."));
        // The finished file's size and headers are checked before it gets its final name.
        checkExecutableFile(partialPath);

        // QFile::rename does not overwrite. The target was removed when the download began, so a
        // file created there since then makes this fail.
        if (!QFile::rename(partialPath, target))
            throw AppUpdateError(QStringLiteral("Unable to finish the update package: could not rename it to ") + target);
        status(DownloadPhase::verified,
               QStringLiteral("Package verification successful (SHA-256 and PE headers verified)"));
        co_return QDir::toNativeSeparators(target);
    } catch (const std::exception& e) {
        // The reply is released and the file closed before removal. Any other exception is
        // re-thrown as AppUpdateError, so callers see one type.
        reply.reset();
        partial.close();
        if (!partialPath.isEmpty())
            QFile::remove(partialPath);
        if (dynamic_cast<const AppUpdateError*>(&e))
            throw;
        throw AppUpdateError(QString::fromUtf8(e.what()));
    }
}

// --- installing ---------------------------------------------------------------------------

QStringList AppUpdateService::buildInnoSetupArgs(const std::optional<QString>& installationFolder, const QString& logPath)
{
    QStringList args{QStringLiteral("/SILENT"),
                     QStringLiteral("/SP-"),
                     QStringLiteral("/SUPPRESSMSGBOXES"),
                     QStringLiteral("/NORESTART"),
                     QStringLiteral("/CLOSEAPPLICATIONS"),
                     QStringLiteral("/FORCECLOSEAPPLICATIONS"),
                     QStringLiteral("/RESTARTAPPLICATIONS")};
    // /DIR is added only for a non-empty folder and /LOG only for a non-empty path.
    if (installationFolder && !installationFolder->isEmpty())
        args << QStringLiteral("/DIR=") + *installationFolder;
    if (!logPath.isEmpty())
        args << QStringLiteral("/LOG=") + logPath;
    return args;
}

void AppUpdateService::setLauncherForTesting(std::optional<Launcher> launcher) { g_launcher = std::move(launcher); }

QCoro::Task<> AppUpdateService::launchInstaller(QString installerPath)
{
    const QFileInfo installer(installerPath);
    if (!installer.exists() || !installer.isFile())
        throw AppUpdateError(QStringLiteral("Installer file not found at: ") + installerPath);
    checkExecutableFile(installer.absoluteFilePath());

    // Copied once, so a change to the hooks during the delay below does not affect this call.
    const std::optional<Launcher> hooks = g_launcher;
#ifndef Q_OS_WIN
    // The installer is a Windows program; there is nothing here that could run it.
    if (!hooks)
        throw AppUpdateError(QStringLiteral("Installing a Windows release is not possible on this system."));
#endif

    std::optional<QString> installationFolder;
    const QString programFolder = hooks ? hooks->programFolder : QCoreApplication::applicationDirPath();
    // The folder is passed to the installer only when the program's executable is found there;
    // otherwise no /DIR argument is given.
    if (!programFolder.isEmpty() && QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("CorvaniOS.exe"))))
        installationFolder = QDir::toNativeSeparators(QDir(programFolder).absolutePath());

    const QDir logFolder(temporaryFolder().absoluteFilePath(QStringLiteral("CorvaniOS_Updates")));
    QDir().mkpath(logFolder.absolutePath());
    // The millisecond timestamp gives each attempt its own log file.
    const QString logPath = QDir::toNativeSeparators(logFolder.absoluteFilePath(
        QStringLiteral("CorvaniOS_Update_%1.log").arg(QDateTime::currentMSecsSinceEpoch())));

    // Always by absolute path: the program is never looked up on the search path.
    const QString program = QDir::toNativeSeparators(installer.absoluteFilePath());
    const QStringList args = buildInnoSetupArgs(installationFolder, logPath);
    std::int64_t pid = 0;
    QString startError;
    if (hooks) {
        std::tie(pid, startError) = hooks->start(program, args);
    } else {
        // The platform helper takes standard strings, so each argument is converted.
        std::vector<std::string> arguments;
        for (const QString& a : args)
            arguments.push_back(a.toStdString());
        const platform::DetachedStart started = platform::startDetached(program.toStdString(), arguments);
        pid = started.pid;
        startError = QString::fromStdString(started.error);
    }
    // A process id of 0 or below counts as a failed start; the helper's reason is used when it
    // gives one.
    if (pid <= 0)
        throw AppUpdateError(startError.isEmpty() ? QStringLiteral("Failed to allocate process PID for Inno Setup installer.")
                                                  : startError);

    // The default wait is 1500 ms; the hooks can set their own delay.
    co_await async::sleepFor(hooks ? hooks->exitDelay : 1500ms);
    // The installer replaces this program; session writes still queued must reach the disk first.
    SessionFile::waitForPending();
    if (hooks)
        hooks->exit(0);
    else
        QCoreApplication::exit(0);
}

// Always false, since no install permission exists to open here.
bool AppUpdateService::openInstallPermissionSettings() { return false; }

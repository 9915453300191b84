#include "core/update/AppUpdateService.h"

#include "core/api/ApiClient.h"
#include "core/async/Async.h"
#include "core/api/BuildConfig.h"
#include "core/api/SecureUrl.h"
#include "core/auth/SessionFile.h"
#include "core/platform/KnownFolders.h"
#include "core/platform/ProcessLaunch.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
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

std::chrono::milliseconds g_stallLimit = 60s;
std::optional<AppUpdateService::Launcher> g_launcher;

constexpr qint64 kMinimumInstallerSize = 1024;
constexpr qint64 kHeaderReadSize = 4096;
constexpr int kMaxVersionNameLength = 32;
const QChar kQuote = QLatin1Char('"');

// --- reading the release record ---------------------------------------------------------

[[noreturn]] void wrongType(const char* key)
{
    throw std::runtime_error(std::string("release key \"") + key + "\" has the wrong type");
}

// The first present key of `keys` as text; a present value that is not a text makes the
// record unreadable.
std::optional<QString> strictText(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        const Json* value = cjson::find(object, {key});
        if (!value)
            continue;
        if (!value->is_string())
            wrongType(key);
        return cjson::toText(*value);
    }
    return std::nullopt;
}

std::optional<qint64> integerText(const Json& value)
{
    bool ok = false;
    const qint64 n = cjson::toText(value).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// --- check results ----------------------------------------------------------------------

AppUpdateCheckResult evaluate(int versionCode, const AppUpdateInfo& info, const QString& mandatoryText,
                              const QString& availableText, const QString& upToDateText)
{
    AppUpdateCheckResult result;
    result.info = info;
    result.updateAvailable = versionCode < info.latestVersionCode;
    const bool belowMinimum = info.minimumSupportedVersionCode && versionCode < *info.minimumSupportedVersionCode;
    result.isMandatory = result.updateAvailable && (info.isMandatory || belowMinimum);
    result.message = result.isMandatory ? mandatoryText : result.updateAvailable ? availableText : upToDateText;
    return result;
}

// Validates the release while the reply is read, so a malformed one counts as a failed reply.
Json releaseConverter(const Json& data)
{
    if (data.is_object())
        AppUpdateInfo::fromJson(data);
    return data;
}

std::optional<AppUpdateInfo> releaseOf(const ApiResponse& response)
{
    if (!response.success() || !response.data || !response.data->is_object())
        return std::nullopt;
    return AppUpdateInfo::fromJson(*response.data);
}

const QString kCheckUpdatePath = QStringLiteral("/api/app-releases/check-update");
const QString kLatestPath = QStringLiteral("/api/app-releases/latest");
const QString kMandatoryText = QStringLiteral("A mandatory update of Corvani OS is required to continue.");

QueryParams checkUpdateQuery(int versionCode, const QString& versionName)
{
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

QString tooSmallMessage(qint64 size)
{
    return QStringLiteral("Invalid Windows Executable: File size too small (%1 bytes). The download may be "
                          "corrupted or truncated.")
        .arg(size);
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
    if (size < kMinimumInstallerSize)
        throw AppUpdateError(tooSmallMessage(size));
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

AppUpdateError::AppUpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}

// --- AppUpdateInfo / AppUpdateCheckResult -------------------------------------------------

AppUpdateInfo AppUpdateInfo::fromJson(const Json& release)
{
    if (!release.is_object())
        throw std::runtime_error("release is not an object");
    AppUpdateInfo info;
    info.platform = strictText(release, {"platform"}).value_or(QStringLiteral("android"));
    info.latestVersion = strictText(release, {"latest_version", "version"}).value_or(QStringLiteral("1.0.0"));

    const Json* latestCode = cjson::find(release, {"latest_version_code"});
    const Json* versionCode = cjson::find(release, {"version_code"});
    if (latestCode && latestCode->is_number_integer())
        info.latestVersionCode = latestCode->get<qint64>();
    else if (versionCode && versionCode->is_number_integer())
        info.latestVersionCode = versionCode->get<qint64>();
    else if (const Json* text = latestCode ? latestCode : versionCode)
        info.latestVersionCode = integerText(*text).value_or(1);

    if (const Json* minimum = cjson::find(release, {"minimum_supported_version_code", "min_supported_version_code"}))
        info.minimumSupportedVersionCode =
            minimum->is_number_integer() ? std::optional<qint64>(minimum->get<qint64>()) : integerText(*minimum);

    for (const char* key : {"is_mandatory", "mandatory_update", "is_mandatory_update"}) {
        const Json* flag = cjson::find(release, {key});
        if (flag && flag->is_boolean() && flag->get<bool>())
            info.isMandatory = true;
    }

    if (const Json* size = cjson::find(release, {"file_size"}))
        info.fileSize = size->is_number_integer() ? std::optional<qint64>(size->get<qint64>()) : integerText(*size);
    info.fileSizeFormatted = strictText(release, {"file_size_formatted"});
    info.sha256 = strictText(release, {"sha256", "sha256_hash"});
    info.releaseNotes = strictText(release, {"release_notes"});
    info.installerType = strictText(release, {"installer_type"});
    info.downloadUrl = strictText(release, {"download_url"}).value_or(QString());
    info.directPlatformDownloadUrl = strictText(release, {"direct_platform_download_url"})
                                         .value_or(BuildConfig::backendOrigin() + QStringLiteral("/download/app/android"));

    // Not kept, but part of the record's shape.
    strictText(release, {"application_name"});
    strictText(release, {"package_name"});
    strictText(release, {"minimum_supported_version", "min_supported_version"});
    strictText(release, {"release_channel"});
    strictText(release, {"publication_status"});
    return info;
}

QString AppUpdateCheckResult::latestVersion() const { return info ? info->latestVersion : BuildConfig::versionName(); }

// --- checking -----------------------------------------------------------------------------

QCoro::Task<AppUpdateCheckResult> AppUpdateService::checkForUpdates(int versionCode, QString versionName)
{
    // The results are built by plain functions: GCC rejects QStringLiteral in a co_return expression.
    try {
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
    co_return co_await checkForUpdates(code.value_or(BuildConfig::versionCode()), name.value_or(BuildConfig::versionName()));
}

// --- verification -------------------------------------------------------------------------

QString AppUpdateService::validateExpectedSha256(const std::optional<QString>& checksum)
{
    if (!checksum || checksum->trimmed().isEmpty())
        throw AppUpdateError(QStringLiteral(
            "Release Security Error: Expected SHA-256 checksum is missing from release metadata. Automatic update "
            "requires cryptographic validation to protect device security. Installation cannot proceed without a "
            "valid trusted checksum."));
    const QString normalized = checksum->trimmed().toLower();
    bool hex = normalized.size() == 64;
    for (const QChar c : normalized)
        hex = hex && ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')));
    if (!hex)
        throw AppUpdateError(QStringLiteral("Release Security Error: Malformed SHA-256 checksum in release metadata (")
                             + kQuote + *checksum + kQuote
                             + QStringLiteral("). Expected a 64-character hexadecimal string (received %1 characters).")
                                   .arg(normalized.size()));
    return normalized;
}

void AppUpdateService::validateWindowsPeExecutable(const QByteArray& b, qint64 size)
{
    if (size < kMinimumInstallerSize)
        throw AppUpdateError(tooSmallMessage(size));
    const qint64 n = b.size();
    if (n < 512)
        throw AppUpdateError(QStringLiteral("Invalid Windows Executable: Header buffer too small (%1 bytes). Cannot "
                                            "inspect DOS/PE headers.")
                                 .arg(n));
    if (b.startsWith("PK"))
        throw AppUpdateError(QStringLiteral(
            "Format Error: Downloaded file is a ZIP archive (PK), not an executable installer. Automatic update "
            "requires an Inno Setup installer (.exe). Aborting execution."));
    if (b.startsWith('<'))
        throw AppUpdateError(QStringLiteral("Format Error: Downloaded file is an HTML/XML document (starts with \"<\"). "
                                            "The server likely returned an error page. Aborting execution."));
    if (b.startsWith('{'))
        throw AppUpdateError(QStringLiteral(
            "Format Error: Downloaded file is a JSON payload (starts with \"{\"). The server returned API metadata "
            "instead of binary installer bytes. Aborting execution."));
    const auto byte = [&b](qint64 i) { return quint32(quint8(b.at(i))); };
    const auto hex2 = [](quint32 v) { return QStringLiteral("%1").arg(v, 2, 16, QLatin1Char('0')).toUpper(); };
    if (!b.startsWith("MZ"))
        throw AppUpdateError(QStringLiteral("Security/Format Error: Invalid Windows binary magic bytes. Expected DOS "
                                            "\"MZ\" header (0x4D 0x5A), received: 0x%1 0x%2. Execution blocked for "
                                            "system protection.")
                                 .arg(hex2(byte(0)), hex2(byte(1))));

    const quint64 p = byte(60) | (byte(61) << 8) | (byte(62) << 16) | (quint64(byte(63)) << 24);
    const QString pHex = QString::number(p, 16);
    if (p + 24 > quint64(size))
        throw AppUpdateError(
            QStringLiteral("Corrupted Windows Binary: PE header offset (0x%1) points outside file boundaries.").arg(pHex));
    if (p + 24 > quint64(n))
        throw AppUpdateError(QStringLiteral("Truncated PE Header: PE header offset (0x%1) exceeds available header "
                                            "buffer (%2 bytes).")
                                 .arg(pHex)
                                 .arg(n));
    const qint64 at = qint64(p);
    if (byte(at) != 'P' || byte(at + 1) != 'E' || byte(at + 2) != 0 || byte(at + 3) != 0)
        throw AppUpdateError(QStringLiteral("Corrupted Windows Binary: Invalid PE signature at offset 0x%1. Expected "
                                            "\"PE\\0\\0\", found bytes: 0x%2 0x%3.")
                                 .arg(pHex, QString::number(byte(at), 16), QString::number(byte(at + 1), 16)));
    const quint32 machine = byte(at + 4) | (byte(at + 5) << 8);
    if (machine != 0x014C && machine != 0x8664 && machine != 0xAA64)
        throw AppUpdateError(QStringLiteral("Unsupported Architecture: Binary machine type 0x%1 is not supported on "
                                            "this Windows installation.")
                                 .arg(QString::number(machine, 16).toUpper()));
}

// --- download -----------------------------------------------------------------------------

QString AppUpdateService::downloadAddress(const AppUpdateInfo& info)
{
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
    const auto status = [&onStatus](const QString& text) {
        if (onStatus)
            onStatus(text);
    };

    // The download's own connection; it goes away with this frame, whatever the outcome.
    QNetworkAccessManager client;
    std::unique_ptr<QNetworkReply> reply;
    QFile partial;
    QString partialPath;

    try {
        const QString expected = validateExpectedSha256(info.sha256);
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
        if (QFileInfo(target).absolutePath() != folder.absolutePath())
            throw AppUpdateError(QStringLiteral("Server release error: The installer file name leaves the download folder."));
        partialPath = target + QStringLiteral(".download");

        const QUrl address(downloadAddress(info), QUrl::StrictMode);
        if (!isAllowedDownloadUrl(address))
            throw AppUpdateError(QStringLiteral(
                "Server release error: The installer download address must use a secure https connection."));

        status(QStringLiteral("Connecting to secure download server..."));
        QNetworkRequest request(address);
        request.setRawHeader("User-Agent", "Corvani-OS-Updater/" + headerSafe(info.platform));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
        reply.reset(client.get(request));
        QNetworkReply* const r = reply.get();

        std::optional<QString> failure;
        bool headSeen = false;
        bool stalled = false;
        std::optional<qint64> contentLength;
        qint64 received = 0;
        qint64 total = 0;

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
            QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
        };

        const auto onHead = [&] {
            if (headSeen || failure)
                return;
            const QVariant code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (!code.isValid())
                return;
            if (isRedirectStatus(code.toInt()) && r->attribute(QNetworkRequest::RedirectionTargetAttribute).isValid())
                return;  // the redirect is checked before it is followed
            headSeen = true;
            if (code.toInt() != 200) {
                fail(QStringLiteral("Download failed with HTTP %1").arg(code.toInt()));
                return;
            }
            const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid())
                contentLength = length.toLongLong();
            total = contentLength ? *contentLength : info.fileSize.value_or(0);
            status(QStringLiteral("Downloading update package (%1)").arg(info.fileSizeFormatted.value_or(QStringLiteral("..."))));

            if (!QDir().mkpath(folder.absolutePath())) {
                fail(QStringLiteral("Unable to create the download folder: ") + folder.absolutePath());
                return;
            }
            QFile::remove(partialPath);
            QFile::remove(target);
            partial.setFileName(partialPath);
            // A new file only: nothing planted at this path in the meantime is written through.
            if (!partial.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                fail(QStringLiteral("Unable to write the update package: ") + partial.errorString());
        };

        const auto onData = [&] {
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
            const double fraction = total < 1 ? 0.0 : std::clamp(double(received) / double(total), 0.0, 1.0);
            if (onProgress)
                onProgress(fraction, received, total);
        };

        QObject::connect(r, &QNetworkReply::redirected, r, [&fail, r](const QUrl& next) {
            if (isAllowedDownloadUrl(next))
                emit r->redirectAllowed();
            else
                fail(QStringLiteral("Server release error: The installer download was redirected to an address that "
                                    "is not secure."));
        });
        QObject::connect(r, &QNetworkReply::metaDataChanged, r, [&] {
            stall.start();
            onHead();
        });
        QObject::connect(r, &QNetworkReply::readyRead, r, [&] {
            stall.start();
            onData();
        });

        stall.start();
        if (!r->isFinished())
            co_await qCoro(r, &QNetworkReply::finished);
        stall.stop();
        onData();  // whatever arrived with the end of the reply

        if (failure)
            throw AppUpdateError(*failure);
        if (stalled)
            throw AppUpdateError(kStalledMessage);
        if (!headSeen) {
            const QVariant code = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            throw AppUpdateError(code.isValid() ? QStringLiteral("Download failed with HTTP %1").arg(code.toInt())
                                                : r->errorString());
        }
        if (r->error() != QNetworkReply::NoError) {
            // A connection that closes early still gets the length message the user can act on.
            if (contentLength && *contentLength > 0 && received != *contentLength)
                throw AppUpdateError(interruptedMessage(received, *contentLength));
            throw AppUpdateError(r->errorString());
        }
        if (!partial.flush())
            throw AppUpdateError(QStringLiteral("Unable to write the update package: ") + partial.errorString());
        partial.close();
        reply.reset();
        if (contentLength && *contentLength > 0 && received != *contentLength)
            throw AppUpdateError(interruptedMessage(received, *contentLength));

        status(QStringLiteral("Verifying cryptographic SHA-256 checksum..."));
        const HashResult hash = co_await QtConcurrent::run(sha256Of, partialPath);
        if (!hash.error.isEmpty())
            throw AppUpdateError(hash.error);
        if (hash.hex != expected)
            throw AppUpdateError(QStringLiteral("Cryptographic checksum verification failed!\nExpected SHA-256: %1\n"
                                                "Calculated: %2\nThe downloaded package may be corrupted or tampered.")
                                     .arg(expected, hash.hex));

        status(QStringLiteral("Verifying Windows PE executable headers and architecture..."));
        checkExecutableFile(partialPath);

        if (!QFile::rename(partialPath, target))
            throw AppUpdateError(QStringLiteral("Unable to finish the update package: could not rename it to ") + target);
        status(QStringLiteral("Package verification successful (SHA-256 and PE headers verified)"));
        co_return QDir::toNativeSeparators(target);
    } catch (const std::exception& e) {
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

    const std::optional<Launcher> hooks = g_launcher;
#ifndef Q_OS_WIN
    // The installer is a Windows program; there is nothing here that could run it.
    if (!hooks)
        throw AppUpdateError(QStringLiteral("Installing a Windows release is not possible on this system."));
#endif

    std::optional<QString> installationFolder;
    const QString programFolder = hooks ? hooks->programFolder : QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty() && QFileInfo::exists(QDir(programFolder).filePath(QStringLiteral("CorvaniOS.exe"))))
        installationFolder = QDir::toNativeSeparators(QDir(programFolder).absolutePath());

    const QDir logFolder(temporaryFolder().absoluteFilePath(QStringLiteral("CorvaniOS_Updates")));
    QDir().mkpath(logFolder.absolutePath());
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
        std::vector<std::string> arguments;
        for (const QString& a : args)
            arguments.push_back(a.toStdString());
        const platform::DetachedStart started = platform::startDetached(program.toStdString(), arguments);
        pid = started.pid;
        startError = QString::fromStdString(started.error);
    }
    if (pid <= 0)
        throw AppUpdateError(startError.isEmpty() ? QStringLiteral("Failed to allocate process PID for Inno Setup installer.")
                                                  : startError);

    co_await async::sleepFor(hooks ? hooks->exitDelay : 1500ms);
    // The installer replaces this program; session writes still queued must reach the disk first.
    SessionFile::waitForPending();
    if (hooks)
        hooks->exit(0);
    else
        QCoreApplication::exit(0);
}

bool AppUpdateService::openInstallPermissionSettings() { return false; }

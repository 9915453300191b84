// The release checker and the verifying installer download, against the in-process devserver
// (and a bare HTTP responder for replies the devserver cannot give).
#include "core/api/ApiClient.h"
#include "core/api/BuildConfig.h"
#include "core/update/AppUpdateService.h"
#include "support/PeImage.h"
#include "support/RawHttpServer.h"
#include "support/TestEnv.h"
#include "support/UpdateFixture.h"

#include <QDir>
#include <QRegularExpression>
#include <QtTest>

using namespace std::chrono_literals;

namespace {

// Exercises the update service end to end: reading release records, deciding whether an update is
// available, validating checksum text and executable headers, downloading and verifying the
// installer, and handing over to it. The release-checking and download tests run against the
// fixture's in-process `server`, and a `RawHttpServer` is used where a reply needs a missing
// `Content-Length`, a short body or silence part-way through. `runDownload` and `runLaunch` block
// on each coroutine and turn its result or `AppUpdateError` into plain values that rows can
// compare. `initTestCase` prepares the fixture once, `init` resets it before every test, and the
// launcher and stall limit are replaced through the service's testing setters before the code
// under test runs.
struct Download {
    // Left empty when the download throws, because the assignment only happens after the awaited
    // call returns normally.
    QString path;
    // Holds the exception's message, so an empty string means the download succeeded.
    QString error;
    // Kept index-aligned with `phases`: both lists are appended in the same status callback.
    QStringList statuses;
    QList<DownloadPhase> phases;  // reported with each status
    // Holds one progress callback's arguments in the order they arrive, so tests can check that
    // they increase and how the fraction relates to the byte counts.
    struct Step {
        double fraction;
        qint64 received;
        qint64 total;
    };
    // A failure before any body bytes arrive leaves this empty, which the stall test uses to tell
    // its two cases apart.
    QList<Step> progress;
};

// Runs one download to completion on the current thread and gathers everything it reported, so
// each test row can compare the callbacks and the outcome after the fact.
Download runDownload(const AppUpdateInfo& info)
{
    Download out;
    // The callbacks and the coroutine capture `out` by reference; this works because `waitFor`
    // below does not return until the task has finished.
    auto run = [&]() -> QCoro::Task<> {
        try {
            out.path = co_await AppUpdateService::downloadAndVerifyPackage(
                [&](double f, qint64 r, qint64 t) { out.progress.append({f, r, t}); },
                [&](DownloadPhase phase, const QString& s) {
                    out.phases.append(phase);
                    out.statuses.append(s);
                },
                info);
        } catch (const AppUpdateError& e) {
            // The service's own failures end up here as their user-facing text, which is what the
            // data rows spell out word for word.
            out.error = e.message();
        } catch (const std::exception& e) {
            // Any other exception is recorded with a marker prefix, so a row expecting a service
            // message fails with a readable difference instead of aborting the test run.
            out.error = QStringLiteral("not an AppUpdateError: ") + QString::fromUtf8(e.what());
        }
    };
    // `waitFor` runs an event loop until the task completes, letting the network replies and
    // timers the download depends on be delivered.
    QCoro::waitFor(run());
    return out;
}

// Launches the installer at `path` through the currently installed launcher and returns the
// failure text, or an empty string when the hand-over succeeds.
QString runLaunch(const QString& path)
{
    QString error;
    auto run = [&]() -> QCoro::Task<> {
        try {
            co_await AppUpdateService::launchInstaller(path);
        } catch (const AppUpdateError& e) {
            // Only `AppUpdateError` is caught here; any other exception escapes `waitFor` and
            // fails the test.
            error = e.message();
        }
    };
    QCoro::waitFor(run());
    return error;
}

// Returns true only when the file opened and every byte was written, so a short write is reported
// as a failed `QVERIFY` at the caller.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Looks only in `QDir::tempPath()` and only at names ending in `.download`; an empty list after a
// download, successful or not, shows that no partial file was left behind there.
QStringList leftovers()
{
    return QDir(QDir::tempPath()).entryList({QStringLiteral("*.download")}, QDir::Files);
}

// Builds the too-small message for a given byte count, e.g. `tooSmall(1000)` yields "…File size
// too small (1000 bytes)…", shared by the header, download and launch tests.
QString tooSmall(qint64 n)
{
    return QStringLiteral("Invalid Windows Executable: File size too small (%1 bytes). The download may be corrupted or "
                          "truncated.")
        .arg(n);
}

// The single message for every rejected version name, whatever rule it breaks, which is why the
// version rows below all expect this same text.
const QString kUnsafeVersion = QStringLiteral(
    "Server release error: The release version name cannot be used for the installer file name. It may hold only "
    "letters, digits, \".\", \"_\", \"+\" and \"-\" (at most 32 characters).");
// Shared by every rejected address scheme, including plain http to a local-network host, `ftp` and
// `file`.
const QString kInsecureAddress =
    QStringLiteral("Server release error: The installer download address must use a secure https connection.");

}  // namespace

// Combines the `QObject` needed by QtTest with `UpdateFixture`, which supplies `server`,
// `installer`, `releaseInfo`, `releaseRecord`, `installerPath` and `tempFolder` used throughout.
class AppUpdateServiceTest : public QObject, public UpdateFixture {
    Q_OBJECT

public:
    AppUpdateServiceTest() : UpdateFixture(600 * 1024) {}

private:
    // Scans every request the devserver logged, not only the last one, so any attempt to fetch a
    // file under `/download/` is caught.
    bool downloadWasRequested() const
    {
        for (const auto& r : server.requests())
            if (r.path.startsWith("/download/"))
                return true;
        return false;
    }

private slots:
    // The fixture's one-time setup runs before the first test; a failure here stops the whole
    // class.
    void initTestCase() { QVERIFY(setUpOnce()); }
    // Runs before each test function and each data row, so every test starts from the fixture's
    // default server state.
    void init() { QVERIFY(setUp()); }

    // --- the release record ----------------------------------------------------------

    void readsReleaseKeys_data()
    {
        // The raw JSON text of one release record, parsed by `fromJson` in the test body.
        QTest::addColumn<QString>("record");
        // Selects one entry of the `actual` table built in the test, so each row checks a single
        // field.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");  // "none" for an absent optional

        // Taken from the build configuration so the expected default addresses follow whatever
        // origin the build uses.
        const QString origin = BuildConfig::backendOrigin();
        QTest::newRow("defaults: platform") << "{}" << "platform" << "android";
        QTest::newRow("defaults: version") << "{}" << "latestVersion" << "1.0.0";
        QTest::newRow("defaults: code") << "{}" << "latestVersionCode" << "1";
        QTest::newRow("defaults: minimum") << "{}" << "minimum" << "none";
        QTest::newRow("defaults: mandatory") << "{}" << "isMandatory" << "false";
        // An empty record gives an empty `downloadUrl` but a non-empty direct address built from
        // the origin and the default platform `android`.
        QTest::newRow("defaults: download url") << "{}" << "downloadUrl" << "";
        QTest::newRow("defaults: direct url") << "{}" << "direct" << origin + "/download/app/android";
        // A JSON null is skipped like a missing key, so the reader moves on to `version`.
        QTest::newRow("null counts as absent") << R"({"latest_version":null,"version":"2.0"})" << "latestVersion" << "2.0";
        QTest::newRow("version when latest_version is absent") << R"({"version":"9.0.9"})" << "latestVersion" << "9.0.9";
        QTest::newRow("latest_version first") << R"({"latest_version":"9.1","version":"8"})" << "latestVersion" << "9.1";
        // With `latest_version` present, the integer `version` is never read, so its wrong type
        // does not make the record unreadable, unlike the wrong-type rows further down.
        QTest::newRow("version unread when latest_version is there")
            << R"({"latest_version":"9.1","version":7})" << "latestVersion" << "9.1";
        QTest::newRow("code as text") << R"({"latest_version_code":"912"})" << "latestVersionCode" << "912";
        // Integer values win over text across both keys: the integer `version_code` 905 is taken
        // over the text "913" under `latest_version_code`.
        QTest::newRow("integer version_code beats text latest code")
            << R"({"latest_version_code":"913","version_code":905})" << "latestVersionCode" << "905";
        // When both keys hold integers, `latest_version_code` 912 is preferred over `version_code`
        // 905.
        QTest::newRow("integer latest code beats version_code")
            << R"({"latest_version_code":912,"version_code":905})" << "latestVersionCode" << "912";
        // Text codes are trimmed before parsing, so " 907 " reads as 907.
        QTest::newRow("version_code text when latest is absent") << R"({"version_code":" 907 "})" << "latestVersionCode" << "907";
        // Text that does not parse as a number leaves the default code 1 in place rather than
        // failing the record.
        QTest::newRow("unreadable code text") << R"({"latest_version_code":"nine"})" << "latestVersionCode" << "1";
        // A non-integer number is not accepted as a code either, so 912.5 also gives the default
        // 1.
        QTest::newRow("fraction is no code") << R"({"latest_version_code":912.5})" << "latestVersionCode" << "1";
        QTest::newRow("minimum integer") << R"({"minimum_supported_version_code":910})" << "minimum" << "910";
        QTest::newRow("minimum text") << R"({"minimum_supported_version_code":"910"})" << "minimum" << "910";
        QTest::newRow("minimum alternative key") << R"({"min_supported_version_code":905})" << "minimum" << "905";
        // Unlike the version code, an unreadable minimum has no default and stays absent.
        QTest::newRow("minimum not a number") << R"({"minimum_supported_version_code":"soon"})" << "minimum" << "none";
        QTest::newRow("is_mandatory true") << R"({"is_mandatory":true})" << "isMandatory" << "true";
        QTest::newRow("mandatory_update true") << R"({"is_mandatory":false,"mandatory_update":true})" << "isMandatory" << "true";
        QTest::newRow("is_mandatory_update true") << R"({"is_mandatory_update":true})" << "isMandatory" << "true";
        // Only a JSON boolean `true` sets the flag; the number 1 and the text "true" both leave it
        // false.
        QTest::newRow("number 1 is not true") << R"({"is_mandatory":1})" << "isMandatory" << "false";
        QTest::newRow("text true is not true") << R"({"is_mandatory":"true"})" << "isMandatory" << "false";
        QTest::newRow("file size integer") << R"({"file_size":2048})" << "fileSize" << "2048";
        QTest::newRow("file size text") << R"({"file_size":"2048"})" << "fileSize" << "2048";
        // Size text must be a plain number; "2 MB" leaves the size absent rather than failing the
        // record.
        QTest::newRow("file size words") << R"({"file_size":"2 MB"})" << "fileSize" << "none";
        QTest::newRow("sha256_hash when sha256 is absent") << R"({"sha256_hash":"ab"})" << "sha256" << "ab";
        QTest::newRow("formatted size") << R"({"file_size_formatted":"48.2 MB"})" << "formatted" << "48.2 MB";
        QTest::newRow("notes") << R"({"release_notes":"<b>Faster</b>"})" << "notes" << "<b>Faster</b>";
    }
    void readsReleaseKeys()
    {
        QFETCH(QString, record);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // Parses one record the same way the service does with a server reply.
        const AppUpdateInfo info = AppUpdateInfo::fromJson(Json::parse(record.toStdString()));
        // Renders an optional field for comparison: an absent value becomes "none", text is
        // returned as it is, and numbers go through `QString::number`.
        const auto opt = [](const auto& v) -> QString {
            if (!v)
                return QStringLiteral("none");
            // Decided at compile time per field type, so the same lambda serves the optional text
            // fields and the optional integer fields.
            if constexpr (std::is_same_v<std::decay_t<decltype(*v)>, QString>)
                return *v;
            else
                return QString::number(*v);
        };
        // Builds every field as text so that one string column in the data table can cover fields
        // of different types.
        const QHash<QString, QString> actual{
            {"platform", info.platform},
            {"latestVersion", info.latestVersion},
            {"latestVersionCode", QString::number(info.latestVersionCode)},
            {"minimum", opt(info.minimumSupportedVersionCode)},
            {"isMandatory", info.isMandatory ? "true" : "false"},
            {"fileSize", opt(info.fileSize)},
            {"formatted", opt(info.fileSizeFormatted)},
            {"sha256", opt(info.sha256)},
            {"notes", opt(info.releaseNotes)},
            {"downloadUrl", info.downloadUrl},
            {"direct", info.directPlatformDownloadUrl},
        };
        // Guards against a misspelt `field` column, which would otherwise compare an empty default
        // value.
        QVERIFY(actual.contains(field));
        QCOMPARE(actual.value(field), expected);
    }

    void wrongTypeMakesRecordUnreadable_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("servable");  // the devserver hides a release whose status is not "published"
        // Each row puts a value of the wrong JSON type under a key the reader knows; `fromJson` is
        // expected to throw rather than ignore the value or replace it with a default.
        QTest::newRow("number as version") << R"({"latest_version":912})" << true;
        QTest::newRow("number as fallback version") << R"({"version":9})" << true;
        QTest::newRow("number as platform") << R"({"platform":1})" << true;
        QTest::newRow("number as checksum") << R"({"sha256":12})" << true;
        QTest::newRow("list as alternative checksum") << R"({"sha256_hash":[]})" << true;
        QTest::newRow("number as formatted size") << R"({"file_size_formatted":2048})" << true;
        QTest::newRow("object as notes") << R"({"release_notes":{}})" << true;
        QTest::newRow("boolean as installer type") << R"({"installer_type":true})" << true;
        QTest::newRow("number as download url") << R"({"download_url":5})" << true;
        QTest::newRow("number as direct url") << R"({"direct_platform_download_url":5})" << true;
        QTest::newRow("number as application name") << R"({"application_name":3})" << true;
        QTest::newRow("number as package name") << R"({"package_name":3})" << true;
        QTest::newRow("number as minimum version") << R"({"minimum_supported_version":900})" << true;
        QTest::newRow("number as short minimum version") << R"({"min_supported_version":900})" << true;
        QTest::newRow("boolean as channel") << R"({"release_channel":false})" << true;
        QTest::newRow("list as publication status") << R"({"publication_status":["published"]})" << false;
    }
    void wrongTypeMakesRecordUnreadable()
    {
        QFETCH(QString, record);
        QFETCH(bool, servable);
        // A wrong type throws `std::runtime_error` straight from `fromJson`, unlike the
        // unreadable-number rows in the keys test, which fall back silently.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, AppUpdateInfo::fromJson(Json::parse(record.toStdString())));

        // The publication-status row stops here because the devserver would not serve that record
        // at all.
        if (!servable)
            return;
        // Served by the service, such a record makes the reply (and then the fallback) fail.
        server.publishRelease(Json::parse(record.toStdString()));
        // The service-level check has to survive the parse failure and turn it into a result
        // instead of an exception.
        const AppUpdateCheckResult result = QCoro::waitFor(AppUpdateService::checkForUpdates());
        QVERIFY(!result.updateAvailable);
        QVERIFY(!result.info);
        // The parse failure is what the caller sees, even though the fallback request to `/latest`
        // is also made.
        QCOMPARE(result.message, QStringLiteral("Failed to parse server response"));
        // Shows that the failed primary reply still led to the fallback request, since the same
        // record then fails there too.
        QVERIFY(server.lastRequest("/api/app-releases/latest"));
    }

    // --- checking --------------------------------------------------------------------

    void decidesAvailabilityByCode_data()
    {
        QTest::addColumn<QString>("changes");  // applied to the published record
        QTest::addColumn<int>("runningCode");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("message");

        // The up-to-date text names v9.0.8 in every row, including the row whose record keeps the
        // fixture's default version name, so it is built from the running version rather than the
        // release.
        const QString up = QStringLiteral("Corvani OS is up to date (v9.0.8).");
        const QString mandatory = QStringLiteral("A mandatory update of Corvani OS is required to continue.");
        // Code 912 given as text is above the running 908, so an update is offered and the message
        // names the release version.
        QTest::newRow("newer code as text") << R"({"latest_version_code":"912"})" << 908 << true << false
                                            << "A new version of Corvani OS (v9.1.2) is available.";
        QTest::newRow("same code") << R"({"latest_version_code":908,"latest_version":"9.0.8"})" << 908 << false << false << up;
        // Running code 908 below the minimum of 910 forces a mandatory result even though
        // `is_mandatory` is false.
        QTest::newRow("below minimum") << R"({"is_mandatory":false,"minimum_supported_version_code":910})" << 908 << true
                                       << true << mandatory;
        QTest::newRow("at minimum") << R"({"minimum_supported_version_code":908})" << 908 << true << false
                                    << "A new version of Corvani OS (v9.1.2) is available.";
        // When the release code 900 is not newer, nothing is offered, even though the running 908
        // is below the minimum of 910.
        QTest::newRow("older release, any minimum")
            << R"({"latest_version_code":900,"minimum_supported_version_code":910})" << 908 << false << false << up;
        // With `is_mandatory` true and a newer code, the update is offered and marked mandatory.
        QTest::newRow("marked mandatory") << R"({"is_mandatory":true})" << 908 << true << true << mandatory;
        // The number 1 and the text "true" do not set the mandatory flag, matching the
        // record-reading rows above.
        QTest::newRow("mandatory flag as number") << R"({"is_mandatory":1})" << 908 << true << false
                                                  << "A new version of Corvani OS (v9.1.2) is available.";
        QTest::newRow("mandatory flag as text") << R"({"is_mandatory":"true"})" << 908 << true << false
                                                << "A new version of Corvani OS (v9.1.2) is available.";
        // A mandatory flag on a release that is not newer than the running code is dropped
        // entirely.
        QTest::newRow("mandatory but not newer") << R"({"is_mandatory":true,"latest_version_code":908})" << 908 << false
                                                 << false << up;
        // Availability is decided by code alone: code 920 beats 908 even though the version name
        // "8.0.0" sorts lower.
        QTest::newRow("higher code, lower name") << R"({"latest_version":"8.0.0","latest_version_code":920})" << 908
                                                 << true << false << "A new version of Corvani OS (v8.0.0) is available.";
    }
    void decidesAvailabilityByCode()
    {
        QFETCH(QString, changes);
        QFETCH(int, runningCode);
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        QFETCH(QString, message);
        // `releaseRecord` merges the row's changes into the fixture's default record before it is
        // published.
        server.publishRelease(releaseRecord(Json::parse(changes.toStdString())));

        // The running code comes from the row, so the comparison is made against 908 regardless of
        // what the build itself reports.
        const AppUpdateCheckResult result = QCoro::waitFor(AppUpdateService::checkForUpdate(runningCode));
        QCOMPARE(result.updateAvailable, available);
        QCOMPARE(result.isMandatory, mandatory);
        QCOMPARE(result.message, message);
        QVERIFY(result.info);
        // `latestVersion()` reports the release's name whenever `info` is present.
        QCOMPARE(result.latestVersion(), result.info->latestVersion);

        const auto request = server.lastRequest("/api/app-releases/check-update");
        QVERIFY(request);
        // The query carries the platform, the running version name and the row's code in this
        // exact order and encoding.
        QCOMPARE(request->rawQuery, QByteArray("platform=windows&version=9.0.8&version_code=") + QByteArray::number(runningCode));
        // A successful check-update reply must not trigger the fallback request.
        QVERIFY(!server.lastRequest("/api/app-releases/latest"));
    }

    void fallsBackToLatest_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<QString>("message");
        // Fallback messages carry no version numbers, unlike the messages from the check-update
        // path.
        QTest::newRow("newer") << "{}" << false << "A new version of Corvani OS is available.";
        QTest::newRow("mandatory") << R"({"is_mandatory":true})" << true
                                   << "A mandatory update of Corvani OS is required to continue.";
        QTest::newRow("up to date") << R"({"latest_version_code":908})" << false << "Corvani OS is up to date.";
    }
    void fallsBackToLatest()
    {
        QFETCH(QString, changes);
        QFETCH(bool, mandatory);
        QFETCH(QString, message);
        server.publishRelease(releaseRecord(Json::parse(changes.toStdString())));
        // Makes the primary endpoint answer with a JSON server error, which forces the fallback to
        // `/latest`.
        server.injectFault(DevServer::Fault::JsonServerError, "/api/app-releases/check-update");

        // `checkForUpdates` takes no running code, so the availability rows here depend on the
        // code the service itself uses.
        const AppUpdateCheckResult result = QCoro::waitFor(AppUpdateService::checkForUpdates());
        QCOMPARE(result.message, message);
        QCOMPARE(result.isMandatory, mandatory);
        QVERIFY(result.info);
        const auto latest = server.lastRequest("/api/app-releases/latest");
        QVERIFY(latest);
        // The fallback request sends only the platform, without the running version or code.
        QCOMPARE(latest->rawQuery, QByteArray("platform=windows"));
    }

    void withoutReleaseReportsFirstMessage()
    {
        // No release on the service: both replies fail; the first one's message is shown.
        server.data()["releases"] = Json::object();
        // With the release table emptied, both the check-update request and the fallback request
        // fail.
        AppUpdateCheckResult result = QCoro::waitFor(AppUpdateService::checkForUpdates());
        QVERIFY(!result.updateAvailable);
        QVERIFY(!result.isMandatory);
        QVERIFY(!result.info);
        // Without `info`, `latestVersion()` falls back to the running version "9.0.8".
        QCOMPARE(result.latestVersion(), QStringLiteral("9.0.8"));
        QCOMPARE(result.message, QStringLiteral("No release has been published for this platform."));

        // Failures without any message fall back to a text of our own.
        RawHttpServer silent;
        // Answers every request with a JSON body that carries no message the service can show.
        silent.answerJson(R"({"reaction":2})");
        // Points the service's base address at the silent server through the stored preferences,
        // so the next check talks to it instead of the devserver.
        TestEnv::writePreferences("{\"cv.cv_base_url\": \"" + silent.origin().toUtf8() + "\"}");
        result = QCoro::waitFor(AppUpdateService::checkForUpdates());
        QVERIFY(!result.info);
        // When neither failed reply supplies a message, this fixed text is used.
        QCOMPARE(result.message, QStringLiteral("Unable to check for updates."));
    }

    // --- checksum text and executable headers ----------------------------------------

    void validatesChecksumText_data()
    {
        QTest::addColumn<std::optional<QString>>("text");
        QTest::addColumn<QString>("result");  // the normalised checksum, or the failure
        // Sixteen hexadecimal digits repeated four times make exactly 64 characters, the length a
        // SHA-256 checksum must have.
        const QString hex = QStringLiteral("0123456789abcdef").repeated(4);
        const QString missing = QStringLiteral(
            "Release Security Error: Expected SHA-256 checksum is missing from release metadata. Automatic update "
            "requires cryptographic validation to protect device security. Installation cannot proceed without a valid "
            "trusted checksum.");
        // Builds the malformed-checksum text from the received string and the length counted for
        // it.
        const auto malformed = [](const QString& received, int length) {
            return QStringLiteral("Release Security Error: Malformed SHA-256 checksum in release metadata (\"%1\"). "
                                  "Expected a 64-character hexadecimal string (received %2 characters).")
                .arg(received)
                .arg(length);
        };
        // Surrounding blanks are trimmed and upper-case digits are lowered, so the normalised
        // result equals `hex`.
        QTest::newRow("upper case with blanks") << std::optional<QString>("  " + hex.toUpper() + "\t") << hex;
        QTest::newRow("absent") << std::optional<QString>() << missing;
        // An empty or all-blank string is treated like an absent checksum, not as a malformed one.
        QTest::newRow("empty") << std::optional<QString>(QString()) << missing;
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("   ")) << missing;
        // The message quotes the text as received, with its leading blank, but reports 63
        // characters, so the length is counted after trimming.
        QTest::newRow("63 digits") << std::optional<QString>(" " + hex.left(63)) << malformed(" " + hex.left(63), 63);
        QTest::newRow("65 digits") << std::optional<QString>(hex + "a") << malformed(hex + "a", 65);
        // The right length is not enough: the "g" makes 64 characters fail the hexadecimal test.
        QTest::newRow("not hexadecimal") << std::optional<QString>(hex.left(63) + "g") << malformed(hex.left(63) + "g", 64);
    }
    void validatesChecksumText()
    {
        QFETCH(std::optional<QString>, text);
        QFETCH(QString, result);
        QString actual;
        try {
            actual = AppUpdateService::validateExpectedSha256(text);
        } catch (const AppUpdateError& e) {
            actual = e.message();
        }
        QCOMPARE(actual, result);
    }

    void checksExecutableHeaders_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("error");  // empty: accepted
        // A minimal image for each of the three machine types named by these rows is accepted with
        // a declared size of 4096 bytes.
        QTest::newRow("x86") << PeImage::build({.machine = 0x014C}) << qint64(4096) << "";
        QTest::newRow("x64") << PeImage::build({.machine = 0x8664}) << qint64(4096) << "";
        QTest::newRow("arm64") << PeImage::build({.machine = 0xAA64}) << qint64(4096) << "";
        // Only 400 header bytes are available while the declared size is 5000, so the header
        // inspection itself is refused.
        QTest::newRow("header buffer too small")
            << PeImage::build({.size = 400}) << qint64(5000)
            << "Invalid Windows Executable: Header buffer too small (400 bytes). Cannot inspect DOS/PE headers.";
        // With a size of 1023 the too-small message wins over the 400-byte buffer, so the file
        // size is checked before the header buffer.
        QTest::newRow("size checked first") << PeImage::build({.size = 400}) << qint64(1023) << tooSmall(1023);
    }
    void checksExecutableHeaders()
    {
        QFETCH(QByteArray, header);
        QFETCH(qint64, size);
        QFETCH(QString, error);
        QString actual;
        try {
            // Returns normally on success, which leaves `actual` empty to match an empty error
            // column.
            AppUpdateService::validateWindowsPeExecutable(header, size);
        } catch (const AppUpdateError& e) {
            actual = e.message();
        }
        QCOMPARE(actual, error);
    }

    // --- download --------------------------------------------------------------------

    void downloadsAndVerifiesInstaller()
    {
        // The final installer path that the fixture expects for its default release.
        const QString target = installerPath();
        // Leftovers of an earlier attempt are replaced.
        for (const QString& stale : {target, target + QStringLiteral(".download")})
            QVERIFY(writeFile(stale, "stale"));

        // Uses the fixture's default release, which points at the devserver's copy of `installer`.
        const Download d = runDownload(releaseInfo());
        QCOMPARE(d.error, QString());
        // The reported path uses native separators, so this comparison holds on both Windows and
        // other systems.
        QCOMPARE(d.path, QDir::toNativeSeparators(target));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        // Neither the stale `.download` file written above nor the one from this download remains
        // afterwards.
        QCOMPARE(leftovers(), QStringList());

        // Statuses follow the phases one to one, and the checksum is verified before the
        // executable headers.
        QCOMPARE(d.statuses, (QStringList{QStringLiteral("Connecting to secure download server..."),
                                          QStringLiteral("Downloading update package (24.8 MB)"),
                                          QStringLiteral("Verifying cryptographic SHA-256 checksum..."),
                                          QStringLiteral("Verifying Windows PE executable headers and architecture..."),
                                          QStringLiteral("Package verification successful (SHA-256 and PE headers verified)")}));
        QCOMPARE(d.phases, (QList<DownloadPhase>{DownloadPhase::connecting, DownloadPhase::downloading,
                                                 DownloadPhase::verifyingChecksum, DownloadPhase::verifyingExecutable,
                                                 DownloadPhase::verified}));
        // Progress must be reported at least once, with a strictly rising byte count.
        QVERIFY(!d.progress.isEmpty());
        qint64 previous = 0;
        for (const auto& step : d.progress) {
            QVERIFY(step.received > previous);
            QCOMPARE(step.total, qint64(installer.size()));
            // The fraction is exactly received divided by total, e.g. 2000 of 5000 bytes gives
            // 0.4.
            QCOMPARE(step.fraction, double(step.received) / double(installer.size()));
            previous = step.received;
        }
        QCOMPARE(d.progress.last().received, qint64(installer.size()));
        // The final report covers every byte, so the fraction reaches exactly 1.0.
        QCOMPARE(d.progress.last().fraction, 1.0);

        // A plain GET: none of the service client's headers travel with it.
        const auto request = server.lastRequest("/download/");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("GET"));
        // Only the updater's own user agent, which carries the platform, is expected on the
        // download request.
        QCOMPARE(request->header("User-Agent"), QByteArray("Corvani-OS-Updater/windows"));
        for (const char* name : {"Authorization", "Api-Request-Signature", "X-Corvani-Mobile-Signature",
                                 "X-Corvani-Timestamp", "X-Corvani-Nonce", "X-Requested-With"})
            QVERIFY2(request->header(name).isEmpty(), name);
    }

    void rejectsDefectiveExecutables_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");

        // At 1000 bytes the file is refused for its size, and no later header check is reached.
        QTest::newRow("too small") << PeImage::build({.size = 1000}) << tooSmall(1000);
        // Each image is built with only its first bytes changed, so every row reaches the check
        // that recognises that content.
        QByteArray zip = PeImage::build({.magic = "PK"});
        QTest::newRow("zip archive") << zip
                                     << "Format Error: Downloaded file is a ZIP archive (PK), not an executable installer. "
                                        "Automatic update requires an Inno Setup installer (.exe). Aborting execution.";
        QTest::newRow("html page") << PeImage::build({.magic = "<!"})
                                   << "Format Error: Downloaded file is an HTML/XML document (starts with \"<\"). The "
                                      "server likely returned an error page. Aborting execution.";
        QTest::newRow("json payload") << PeImage::build({.magic = "{\""})
                                      << "Format Error: Downloaded file is a JSON payload (starts with \"{\"). The server "
                                         "returned API metadata instead of binary installer bytes. Aborting execution.";
        // The message spells out the two unexpected bytes in hex after naming the expected "MZ".
        QTest::newRow("wrong magic") << PeImage::build({.magic = QByteArray("\x7F" "E", 2)})
                                     << "Security/Format Error: Invalid Windows binary magic bytes. Expected DOS \"MZ\" "
                                        "header (0x4D 0x5A), received: 0x7F 0x45. Execution blocked for system protection.";
        // The offset 0xff0 lies within a 4096-byte file, yet the file is still refused as having
        // its header outside the file boundaries.
        QTest::newRow("offset outside the file")
            << PeImage::build({.size = 4096, .peOffset = 0xFF0})
            << "Corrupted Windows Binary: PE header offset (0xff0) points outside file boundaries.";
        // 0x1000 is 4096, equal to the header buffer size given in the message, so a header
        // starting there is reported as truncated even though the 8192-byte file holds it.
        QTest::newRow("offset beyond the first 4096 bytes")
            << PeImage::build({.size = 8192, .peOffset = 0x1000})
            << "Truncated PE Header: PE header offset (0x1000) exceeds available header buffer (4096 bytes).";
        // The message prints each mismatching byte in hex without zero padding, hence "0x5".
        QTest::newRow("bad signature") << PeImage::build({.signature = QByteArray("P\x05\0\0", 4)})
                                       << "Corrupted Windows Binary: Invalid PE signature at offset 0x80. Expected "
                                          "\"PE\\0\\0\", found bytes: 0x50 0x5.";
        QTest::newRow("unsupported machine") << PeImage::build({.peOffset = 0x80, .machine = 0x01C4})
                                             << "Unsupported Architecture: Binary machine type 0x1C4 is not supported on "
                                                "this Windows installation.";
    }
    void rejectsDefectiveExecutables()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), bytes);
        // The release checksum is set to the bytes' own hash so that verification passes and the
        // header checks decide the outcome.
        const Download d = runDownload(releaseInfo({{"sha256", PeImage::sha256(bytes).toStdString()}}));
        QCOMPARE(d.error, error);
        QCOMPARE(d.path, QString());
        QCOMPARE(leftovers(), QStringList());
        // A rejected package leaves neither a partial file nor a final installer behind.
        QVERIFY(!QFile::exists(installerPath()));
    }

    void reportsDownloadFailures_data()
    {
        QTest::addColumn<QByteArray>("served");   // the bytes at the download address; empty: none
        QTest::addColumn<QString>("checksum");    // of the release record
        QTest::addColumn<QString>("error");

        // The padding brings the page to 1265 bytes, more than the 1000 and 1023 byte sizes that
        // are refused as too small elsewhere.
        QByteArray page = "<!DOCTYPE html><html><body><h1>502 Bad Gateway</h1>";
        page += QByteArray(1200, ' ') + "</body></html>";
        const QString expected = PeImage::sha256(installer);
        const QString mismatch = QStringLiteral(
            "Cryptographic checksum verification failed!\nExpected SHA-256: %1\nCalculated: %2\nThe downloaded package may "
            "be corrupted or tampered.");
        const QByteArray other = PeImage::build({.size = 8192});
        // An empty `served` means nothing is registered under the name, so the devserver answers
        // 404.
        QTest::newRow("missing file") << QByteArray() << expected << "Download failed with HTTP 404";
        QTest::newRow("other bytes") << other << expected << mismatch.arg(expected, PeImage::sha256(other));
        // With the release's checksum, the error page fails at the checksum step before its HTML
        // content is looked at.
        QTest::newRow("error page, release checksum") << page << expected << mismatch.arg(expected, PeImage::sha256(page));
        // When the checksum matches the page itself, the format check is reached and recognises
        // the HTML.
        QTest::newRow("error page, its own checksum")
            << page << PeImage::sha256(page)
            << "Format Error: Downloaded file is an HTML/XML document (starts with \"<\"). The server likely returned an "
               "error page. Aborting execution.";
    }
    void reportsDownloadFailures()
    {
        QFETCH(QByteArray, served);
        QFETCH(QString, checksum);
        QFETCH(QString, error);
        // A counter that persists across rows gives each row a new file name, so a file registered
        // by an earlier row cannot answer a later one.
        static int servedCount = 0;
        const QString name = QStringLiteral("served%1.exe").arg(++servedCount);
        if (!served.isEmpty())
            server.setDownloadFile(name, served);
        const Download d = runDownload(releaseInfo(
            {{"sha256", checksum.toStdString()},
             {"direct_platform_download_url", (server.origin() + "/download/app/" + name).toStdString()}}));
        QCOMPARE(d.error, error);
        QCOMPARE(leftovers(), QStringList());
        // Confirms the download was actually attempted at the row's own address.
        QVERIFY(server.lastRequest("/download/app/" + name.toUtf8()));
    }

    void refusesBeforeDownloading_data()
    {
        QTest::addColumn<QString>("changes");
        QTest::addColumn<QString>("error");
        // A checksum set to null is refused before any status is reported or any request is made.
        QTest::newRow("no checksum") << R"({"sha256":null})"
                                     << "Release Security Error: Expected SHA-256 checksum is missing from release "
                                        "metadata. Automatic update requires cryptographic validation to protect device "
                                        "security. Installation cannot proceed without a valid trusted checksum.";
        // The installer type is trimmed and lower-cased before the comparison, so " ZIP " is
        // reported as "zip".
        QTest::newRow("zip installer") << R"({"installer_type":" ZIP "})"
                                       << "Server release error: Release metadata specifies installer_type as \"zip\". "
                                          "In-place automatic update requires an Inno Setup executable installer (.exe). "
                                          "Please update the server release asset.";
        // Version names end up in the installer file name, so any path separator, blank, colon,
        // run of dots or non-ASCII letter is refused.
        QTest::newRow("version climbs out") << R"({"latest_version":"../../evil"})" << kUnsafeVersion;
        QTest::newRow("version with a slash") << R"({"latest_version":"9.1/x"})" << kUnsafeVersion;
        QTest::newRow("version with a backslash") << R"({"latest_version":"9.1\\x"})" << kUnsafeVersion;
        QTest::newRow("version with a blank") << R"({"latest_version":"9.1 beta"})" << kUnsafeVersion;
        QTest::newRow("version with dots in a row") << R"({"latest_version":"9..1"})" << kUnsafeVersion;
        QTest::newRow("version with a colon") << R"({"latest_version":"C:x"})" << kUnsafeVersion;
        QTest::newRow("version not ASCII") << R"({"latest_version":"9.1.\u00e9"})" << kUnsafeVersion;
        QTest::newRow("empty version") << R"({"latest_version":""})" << kUnsafeVersion;
        // Three nine-digit groups, three dots and "123" make 33 characters, one over the 32
        // allowed.
        QTest::newRow("version too long") << R"({"latest_version":"123456789.123456789.123456789.123"})" << kUnsafeVersion;
        QTest::newRow("plain http elsewhere")
            << R"({"direct_platform_download_url":"http://downloads.example.com/CorvaniOS_Setup.exe"})" << kInsecureAddress;
        // Plain http is refused even for an address on the local network.
        QTest::newRow("plain http on the local network")
            << R"({"direct_platform_download_url":"http://192.168.1.20/CorvaniOS_Setup.exe"})" << kInsecureAddress;
        QTest::newRow("ftp") << R"({"direct_platform_download_url":"ftp://127.0.0.1/CorvaniOS_Setup.exe"})" << kInsecureAddress;
        QTest::newRow("local file") << R"({"direct_platform_download_url":"file:///tmp/CorvaniOS_Setup.exe"})" << kInsecureAddress;
        // When the direct address is empty, the fallback `download_url` must also use https.
        QTest::newRow("http download_url") << R"({"direct_platform_download_url":"","download_url":"http://example.com/a.exe"})"
                                           << kInsecureAddress;
    }
    void refusesBeforeDownloading()
    {
        QFETCH(QString, changes);
        QFETCH(QString, error);
        const Download d = runDownload(releaseInfo(Json::parse(changes.toStdString())));
        QCOMPARE(d.error, error);
        // Refusal happens before the first status callback, so the status list stays empty.
        QVERIFY(d.statuses.isEmpty());
        QVERIFY(!downloadWasRequested());
        // Nothing, not even a partial file, has been written to the fixture's temp folder.
        QCOMPARE(QDir(tempFolder()).entryList(QDir::Files), QStringList());
    }

    void acceptsPlainVersionNames()
    {
        // Uses every allowed punctuation mark: ".", "-", "_" and "+", in a 15-character name.
        const QString version = QStringLiteral("10.0.1-rc_2+win");
        const QString name = QStringLiteral("CorvaniOS_Setup_%1.exe").arg(version);
        const Download d = runDownload(releaseInfo({{"latest_version", version.toStdString()}}));
        QCOMPARE(d.error, QString());
        QCOMPARE(d.path, QDir::toNativeSeparators(QDir(tempFolder()).filePath(name)));
    }

    void picksDownloadAddress_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("address");
        const QString origin = BuildConfig::backendOrigin();
        // A non-empty direct address wins over `download_url`.
        QTest::newRow("direct address") << R"({"direct_platform_download_url":"https://cdn.example/a.exe","download_url":"https://x/b.exe"})"
                                        << "https://cdn.example/a.exe";
        // Without the direct key, the record's default direct address is used, and it still names
        // `android` even though the platform here is windows.
        QTest::newRow("no direct key: the origin's android path") << R"({"platform":"windows"})"
                                                                  << origin + "/download/app/android";
        // An empty direct address hands over to `download_url`.
        QTest::newRow("empty direct address") << R"({"direct_platform_download_url":"","download_url":"https://x/b.exe"})"
                                              << "https://x/b.exe";
        // When both addresses are empty or absent, the address is built from the origin and the
        // record's own platform.
        QTest::newRow("neither") << R"({"platform":"windows","direct_platform_download_url":""})"
                                 << origin + "/download/app/windows";
    }
    void picksDownloadAddress()
    {
        QFETCH(QString, record);
        QFETCH(QString, address);
        QCOMPARE(AppUpdateService::downloadAddress(AppUpdateInfo::fromJson(Json::parse(record.toStdString()))), address);
    }

    void shortBodyIsInterrupted()
    {
        RawHttpServer raw;
        // Declares 5000 bytes in the reply headers.
        raw.answerBinary(installer.left(5000), 5000);
        // Only 2000 bytes are actually sent before the connection ends, so the download is
        // reported as interrupted at 2000 of 5000 bytes.
        raw.bytesToSend = 2000;
        const Download d = runDownload(releaseInfo({{"direct_platform_download_url", (raw.origin() + "/setup.exe").toStdString()}}));
        QCOMPARE(d.error, QStringLiteral("Download interrupted: Received 2000 bytes, expected 5000 bytes."));
        QCOMPARE(leftovers(), QStringList());
    }

    void stalledDownloadGivesUp_data()
    {
        QTest::addColumn<bool>("midBody");
        QTest::newRow("no answer at all") << false;
        QTest::newRow("silent in the middle of the body") << true;
    }
    void stalledDownloadGivesUp()
    {
        QFETCH(bool, midBody);
        // A 300 ms limit keeps both stall rows short.
        AppUpdateService::setStallLimitForTesting(300ms);
        RawHttpServer raw;
        raw.answerBinary(installer.left(5000), 5000);
        // Sends 1500 bytes and then keeps the connection open without sending more, so the stall
        // happens part-way through the body.
        raw.bytesToSend = 1500;
        raw.keepOpen = true;
        QString address = raw.origin() + "/setup.exe";
        // For the no-answer row, the devserver holds the download request instead, and the raw
        // server is left unused.
        if (!midBody) {
            server.injectFault(DevServer::Fault::Stall, "/download/");
            address = server.origin() + "/download/app/CorvaniOS_Setup_9.1.2.exe";
        }
        const Download d = runDownload(releaseInfo({{"direct_platform_download_url", address.toStdString()}}));
        QCOMPARE(d.error, QStringLiteral("Download stalled: The download server stopped sending data. Please check your "
                                         "connection and try again."));
        // Progress is reported only when some body bytes arrived before the stall.
        QCOMPARE(d.progress.isEmpty(), !midBody);
        QCOMPARE(leftovers(), QStringList());
    }

    void progressWithoutContentLength_data()
    {
        QTest::addColumn<std::optional<qint64>>("fileSize");
        QTest::newRow("no size anywhere") << std::optional<qint64>();
        QTest::newRow("size from the release") << std::optional<qint64>(installer.size());
    }
    void progressWithoutContentLength()
    {
        QFETCH(std::optional<qint64>, fileSize);
        RawHttpServer raw;
        // Serves the whole installer with -1 as the length, the case this test covers: a reply
        // without `Content-Length`.
        raw.answerBinary(installer, -1);
        Json changes{{"direct_platform_download_url", (raw.origin() + "/setup.exe").toStdString()}};
        if (fileSize)
            changes["file_size"] = *fileSize;
        const Download d = runDownload(releaseInfo(changes));
        QCOMPARE(d.error, QString());
        QVERIFY(!d.progress.isEmpty());
        QCOMPARE(d.progress.last().received, qint64(installer.size()));
        for (const auto& step : d.progress) {
            // Without a length in the reply, the total comes from the release's `file_size`, or is
            // 0 when that is absent too.
            QCOMPARE(step.total, fileSize.value_or(0));
            if (!fileSize)
                QCOMPARE(step.fraction, 0.0);
        }
        if (fileSize)
            QCOMPARE(d.progress.last().fraction, 1.0);
    }

    // --- installing ------------------------------------------------------------------

    void buildsInstallerArguments_data()
    {
        QTest::addColumn<std::optional<QString>>("folder");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QStringList>("tail");  // after the seven fixed switches
        // The folder becomes `/DIR=` and the log becomes `/LOG=`, each appended after the fixed
        // switches.
        QTest::newRow("folder and log") << std::optional<QString>(QStringLiteral("C:\\Program Files\\Corvani OS"))
                                        << "C:\\Temp\\u.log"
                                        << QStringList{"/DIR=C:\\Program Files\\Corvani OS", "/LOG=C:\\Temp\\u.log"};
        // An absent folder adds no `/DIR=` switch.
        QTest::newRow("no folder") << std::optional<QString>() << "u.log" << QStringList{"/LOG=u.log"};
        // An empty folder and an empty log add nothing, leaving only the seven fixed switches.
        QTest::newRow("empty folder, empty log") << std::optional<QString>(QString()) << "" << QStringList{};
    }
    void buildsInstallerArguments()
    {
        QFETCH(std::optional<QString>, folder);
        QFETCH(QString, log);
        QFETCH(QStringList, tail);
        // The fixed switches always come first and in this order.
        const QStringList fixed{"/SILENT", "/SP-", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS",
                                "/FORCECLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"};
        QCOMPARE(AppUpdateService::buildInnoSetupArgs(folder, log), fixed + tail);
    }

    void launchRefusesBadFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");  // empty: no file at all
        QTest::addColumn<QString>("error");     // "%1" stands for the path
        QTest::newRow("missing") << QByteArray() << "Installer file not found at: %1";
        QTest::newRow("too small") << PeImage::build({.size = 600}) << tooSmall(600);
        QTest::newRow("wrong machine") << PeImage::build({.machine = 0x0200})
                                       << "Unsupported Architecture: Binary machine type 0x200 is not supported on this "
                                          "Windows installation.";
    }
    void launchRefusesBadFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        int starts = 0;
        // A launcher whose start function only counts calls and reports process 4242, so a refused
        // file can be shown never to have reached the start step.
        AppUpdateService::setLauncherForTesting(AppUpdateService::Launcher{
            [&](const QString&, const QStringList&) {
                ++starts;
                return std::pair<std::int64_t, QString>(4242, QString());
            },
            [](int) {}, QString(), 10ms});
        const QString path = installerPath();
        if (!bytes.isEmpty())
            QVERIFY(writeFile(path, bytes));
        // Rows whose message holds "%1" get the installer path substituted before comparing.
        QCOMPARE(runLaunch(path), error.contains("%1") ? error.arg(path) : error);
        // Every refusal must happen before the launcher is asked to start anything.
        QCOMPARE(starts, 0);
    }

    void launchHandsOverToInstaller_data()
    {
        QTest::addColumn<bool>("programFolderHoldsExe");
        QTest::newRow("installed copy found") << true;
        QTest::newRow("running from elsewhere") << false;
    }
    void launchHandsOverToInstaller()
    {
        QFETCH(bool, programFolderHoldsExe);
        // A fake installed-program folder for the launcher to report.
        const QString programFolder = QDir(tempFolder()).filePath(QStringLiteral("Program"));
        QDir().mkpath(programFolder);
        // Only the presence of `CorvaniOS.exe` in the program folder makes the launch add a
        // `/DIR=` switch.
        if (programFolderHoldsExe)
            QVERIFY(writeFile(QDir(programFolder).filePath(QStringLiteral("CorvaniOS.exe")), "MZ"));
        const QString path = installerPath();
        QVERIFY(writeFile(path, installer));
        QString program;
        QStringList arguments;
        QList<int> exits;
        AppUpdateService::setLauncherForTesting(AppUpdateService::Launcher{
            [&](const QString& p, const QStringList& a) {
                program = p;
                arguments = a;
                return std::pair<std::int64_t, QString>(4242, QString());
            },
            [&](int code) { exits.append(code); }, programFolder, 20ms});

        QCOMPARE(runLaunch(path), QString());
        // The program passed to the start function is the installer's absolute path with native
        // separators.
        QCOMPARE(program, QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
        // After a successful start, the exit function is called exactly once, with code 0.
        QCOMPARE(exits, QList<int>{0});
        QCOMPARE(arguments.mid(0, 7), (QStringList{"/SILENT", "/SP-", "/SUPPRESSMSGBOXES", "/NORESTART",
                                                    "/CLOSEAPPLICATIONS", "/FORCECLOSEAPPLICATIONS", "/RESTARTAPPLICATIONS"}));
        QStringList rest = arguments.mid(7);
        // `/DIR=` comes first after the fixed switches and names the program folder in native
        // form.
        if (programFolderHoldsExe)
            QCOMPARE(rest.takeFirst(), "/DIR=" + QDir::toNativeSeparators(programFolder));
        QCOMPARE(rest.size(), 1);
        const QString logFolder = QDir::toNativeSeparators(QDir(tempFolder()).filePath(QStringLiteral("CorvaniOS_Updates")));
        // The log file sits in a `CorvaniOS_Updates` folder under the temp folder and is named
        // with a 13-digit number; either separator is allowed before the file name.
        const QRegularExpression logArgument(QStringLiteral("^/LOG=%1[\\\\/]CorvaniOS_Update_\\d{13}\\.log$")
                                                 .arg(QRegularExpression::escape(logFolder)));
        QVERIFY2(logArgument.match(rest.first()).hasMatch(), qPrintable(rest.first()));
        // The launch creates the log folder itself.
        QVERIFY(QFileInfo(logFolder).isDir());
    }

    void launchWithoutProcessIdFails()
    {
        QList<int> exits;
        // Builds a launcher whose start function always returns the given process id and error
        // text.
        const auto launcher = [&](std::pair<std::int64_t, QString> answer) {
            return AppUpdateService::Launcher{[answer](const QString&, const QStringList&) { return answer; },
                                              [&](int code) { exits.append(code); }, QString(), 10ms};
        };
        const QString path = installerPath();
        QVERIFY(writeFile(path, installer));

        // A process id of 0 with no error text is reported with the service's own message.
        AppUpdateService::setLauncherForTesting(launcher({0, QString()}));
        QCOMPARE(runLaunch(path), QStringLiteral("Failed to allocate process PID for Inno Setup installer."));
        // When the start function supplies an error text, that text is reported as it is.
        AppUpdateService::setLauncherForTesting(launcher({0, QStringLiteral("CreateProcess failed with error 5")}));
        QCOMPARE(runLaunch(path), QStringLiteral("CreateProcess failed with error 5"));
        // Neither failed start reaches the exit function.
        QVERIFY(exits.isEmpty());
    }

#ifndef Q_OS_WIN
    // Only compiled off Windows, where the launch is refused even for a valid installer file.
    void launchIsRefusedOffWindows()
    {
        const QString path = installerPath();
        QVERIFY(writeFile(path, installer));
        QCOMPARE(runLaunch(path), QStringLiteral("Installing a Windows release is not possible on this system."));
    }
#endif
};

// Runs the tests without a GUI application object, which is enough for the network and file work
// here.
QTEST_GUILESS_MAIN(AppUpdateServiceTest)
#include "tst_appupdateservice.moc"

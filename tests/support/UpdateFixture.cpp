/*
 * Prepares the update tests' world in two stages: setUpOnce, once per suite, isolates the folders,
 * points the temporary path at the fixture's own folder and starts the devserver; setUp, before
 * each test, resets the session, the server and the update service's seams, then empties that
 * folder. releaseRecord builds the JSON the server publishes for 9.1.2, and releaseInfo parses it
 * as the client does.
 */
#include "support/UpdateFixture.h"

#include "support/PeImage.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFileInfo>

using namespace std::chrono_literals;

// The installer is built once per fixture, so its bytes, and the sha256 that releaseRecord
// publishes for them, stay the same in every test.
UpdateFixture::UpdateFixture(qint64 installerSize) : installer(PeImage::build({.size = installerSize})) {}

bool UpdateFixture::setUpOnce()
{
    TestEnv::isolateFolders();
    if (!m_temp.isValid())
        return false;
    // QDir::tempPath follows TMPDIR, so comparing the two confirms the variable took effect before
    // any installer is written there.
    qputenv("TMPDIR", m_temp.path().toLocal8Bit());
    return QDir::tempPath() == m_temp.path() && server.listen();
}

bool UpdateFixture::setUp()
{
    TestEnv::resetSession();
    TestEnv::pointClientAt(server);
    server.resetToDemoSeed();
    server.clearFaults();
    server.clearRequests();
    server.setResponseDelayMs(0);
    server.setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"), installer);
    AppUpdateService::setStallLimitForTesting(60s);
    AppUpdateService::setLauncherForTesting(std::nullopt);
    // Emptied, never removed: the temporary path reads as empty while its folder is missing.
    if (QDir::tempPath() != m_temp.path())
        return false;
    QDir folder(m_temp.path());
    // Hidden entries are listed too, so nothing an earlier test left behind survives.
    for (const QFileInfo& entry : folder.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            QDir(entry.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(entry.absoluteFilePath());
    }
    return true;
}

Json UpdateFixture::releaseRecord(const Json& changes) const
{
    Json record{{"platform", "windows"},
                {"latest_version", "9.1.2"},
                {"latest_version_code", 912},
                {"is_mandatory", false},
                {"sha256", PeImage::sha256(installer).toStdString()},
                {"file_size_formatted", "24.8 MB"},
                {"release_notes", "Faster inbox <b>search</b>."},
                {"direct_platform_download_url",
                 (server.origin() + QStringLiteral("/download/app/CorvaniOS_Setup_9.1.2.exe")).toStdString()}};
    // A null value erases the key and any other replaces or adds it: {"sha256": null} publishes a
    // record with no hash, {"is_mandatory": true} a mandatory one.
    for (const auto& [key, value] : changes.items()) {
        if (value.is_null())
            record.erase(key);
        else
            record[key] = value;
    }
    return record;
}

AppUpdateInfo UpdateFixture::releaseInfo(const Json& changes) const
{
    return AppUpdateInfo::fromJson(releaseRecord(changes));
}

QString UpdateFixture::installerPath() const
{
    return QDir(m_temp.path()).filePath(QStringLiteral("CorvaniOS_Setup_9.1.2.exe"));
}

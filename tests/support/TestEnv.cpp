/*
 * Gives a test process a private world. isolateFolders points the XDG config and data folders into
 * one temporary directory and empties the support folder. resetSession and writePreferences clear
 * or rewrite the session and preferences files, and signIn stores a devserver token and user as
 * the client's session.
 */
#include "support/TestEnv.h"

#include "core/api/ApiClient.h"
#include "core/auth/Preferences.h"
#include "core/auth/SessionFile.h"
#include "core/auth/TokenManager.h"
#include "core/platform/KnownFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

void TestEnv::isolateFolders()
{
    // Static, so every call in the process reuses one directory, which lives until the program
    // exits.
    static QTemporaryDir root;
    qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
    // Not QStandardPaths test mode: it shares one folder among all test processes.
    QDir(supportFolder()).removeRecursively();
}

QString TestEnv::supportFolder() { return platform::applicationSupportFolder(); }

void TestEnv::resetSession()
{
    // Pending session writes finish first, so none can recreate the file after its removal.
    SessionFile::waitForPending();
    QFile::remove(SessionFile::filePath());
    QFile::remove(Preferences::filePath());
    TokenManager::resetForTesting();
}

void TestEnv::writePreferences(const QByteArray& json)
{
    QDir().mkpath(supportFolder());
    QFile file(Preferences::filePath());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(json);
    file.close();
    Preferences::resetForTesting();
}

void TestEnv::pointClientAt(const DevServer& server)
{
    writePreferences("{\"cv.cv_base_url\": \"" + server.origin().toUtf8() + "\"}");
}

bool TestEnv::signIn(DevServer& server, const QString& email)
{
    const QString token = server.issueToken(email);
    const Json* user = server.findUserByLogin(email);
    // An empty token or an unknown login both end here, before any session is saved.
    if (token.isEmpty() || !user)
        return false;
    // Blocks until the save finishes, so the session exists before the test goes on.
    TokenManager::saveSession(token, server.publicUser(*user)).waitForFinished();
    return true;
}

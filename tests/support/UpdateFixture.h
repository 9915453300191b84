#pragma once
#include "core/update/AppUpdateService.h"
#include "devserver/DevServer.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// What the update test suites share: the devserver publishing release 9.1.2 (912) with a
// valid installer of the given size, and a temporary folder of their own, where installers
// land.
class UpdateFixture {
public:
    explicit UpdateFixture(qint64 installerSize);

    // From initTestCase; false when the folders or the server could not be set up.
    bool setUpOnce();
    // From init: a fresh session, demo data, no faults or delays, the seams back to their
    // defaults and an empty temporary folder. False when the temporary folder moved.
    bool setUp();

    // The release record the tests publish, with `changes` applied (a null value removes a key).
    Json releaseRecord(const Json& changes = Json::object()) const;
    AppUpdateInfo releaseInfo(const Json& changes = Json::object()) const;
    QString installerPath() const;  // where release 9.1.2 is downloaded to
    QString tempFolder() const { return m_temp.path(); }

    DevServer server;
    const QByteArray installer;

private:
    QTemporaryDir m_temp;
};

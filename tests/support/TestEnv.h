#pragma once
#include "devserver/DevServer.h"

#include <QMetaType>
#include <QString>
#include <memory>

// The devserver's scripted replies and faults, as every test names them.
using Fault = DevServer::Fault;
using Reply = DevServer::Reply;
// Data-driven tests take replies as rows.
Q_DECLARE_METATYPE(Json)

// A clean per-test world: private data and config folders, a fresh session state, and an
// in-process devserver that the client's base address points at.
class TestEnv {
public:
    // Call from initTestCase; isolates the folders of this test process.
    static void isolateFolders();
    // Resets the session and preferences and points the client at `server` via the override.
    static void resetSession();
    static void writePreferences(const QByteArray& json);
    static void pointClientAt(const DevServer& server);
    static QString supportFolder();
    // Signs a seeded user of `server` in on the client; false when the e-mail is unknown.
    static bool signIn(DevServer& server, const QString& email);
};

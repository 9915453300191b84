#pragma once
// The start of a list benchmark against the devserver: the offscreen application with the
// theme and private folders, the client aimed at the devserver and the demo vendor signed in.
#include "core/json/Json.h"
#include "devserver/DevServer.h"
#include "support/TestEnv.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>

namespace bench {

// Before the application is made.
inline void useOffscreen()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
}

// After it: private folders and the application's theme.
inline void prepareApp(QApplication& app)
{
    TestEnv::isolateFolders();
    app.setStyleSheet(AppTheme::lightTheme().styleSheet());
}

// The rows asked for on the command line, else 10,000.
inline int rowsArg(int argc, char** argv)
{
    return argc > 1 ? QByteArray(argv[1]).toInt() : 10000;
}

// A reply's body as the service sends it, around `data`.
inline QByteArray replyBody(Json data)
{
    return cjson::dump(Json{{"reaction", 1}, {"message", ""}, {"data", std::move(data)}});
}

inline bool signInVendor(DevServer& server)
{
    TestEnv::resetSession();
    TestEnv::pointClientAt(server);
    return TestEnv::signIn(server, QStringLiteral("vendor@corvani.test"));
}

}  // namespace bench

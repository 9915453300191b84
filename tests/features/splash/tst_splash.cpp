// Start-up routing: the splash screen sends each stored session where its role belongs and
// leaves nothing to go back to.
#include "core/auth/SessionFile.h"
#include "core/auth/TokenManager.h"
#include "ui/navigation/Navigator.h"
#include "features/authentication/LoginScreen.h"
#include "features/shell/MainShell.h"
#include "features/splash/SplashScreen.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "shared/controls/Spinner.h"
#include "support/TestEnv.h"
#include "ui/assets/Assets.h"
#include "ui/theme/AppTheme.h"

#include <QtTest>
#include <memory>

// The application library's entry: the root view the host shows.
extern "C" QWidget* corvani_app_entry(const QList<QByteArray>* arguments);

using namespace std::chrono_literals;

class SplashTest : public QObject {
    Q_OBJECT
    DevServer server;

    // Runs the splash in a fresh page stack and returns the page it ends on.
    QWidget* startAndSettle(Navigator& nav)
    {
        nav.resize(1280, 720);
        nav.push(new SplashScreen);
        nav.show();
        if (!QTest::qWaitFor([&] { return !qobject_cast<SplashScreen*>(nav.current()); }, kEventWaitMs))
            return nullptr;
        return nav.current();
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateFolders();
        QVERIFY(server.listen());
        SplashScreen::setTimingForTesting(300ms, 50ms);
    }
    void init()
    {
        TestEnv::resetSession();
        TestEnv::pointClientAt(server);
        server.clearFaults();
    }

    void routesByStoredRole_data()
    {
        QTest::addColumn<QString>("record");   // empty = no session file
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("sessionKept");
        QTest::newRow("no session") << "" << "LoginScreen" << false;
        QTest::newRow("administrator") << R"({"role_id":1})" << "SuperAdminControlCenterScreen" << true;
        QTest::newRow("vendor admin") << R"({"role_id":2})" << "MainShell" << true;
        QTest::newRow("vendor staff") << R"({"user_roles__id":3})" << "MainShell" << true;
        QTest::newRow("unknown role") << R"({"role_id":4})" << "LoginScreen" << false;
        QTest::newRow("role 2^32+1") << R"({"role_id":4294967297})" << "LoginScreen" << false;
        QTest::newRow("role -2^32+1") << R"({"user_roles__id":-4294967295})" << "LoginScreen" << false;
        QTest::newRow("role 2^64-1") << R"({"role_id":18446744073709551615})" << "LoginScreen" << false;
    }
    void routesByStoredRole()
    {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        QFETCH(bool, sessionKept);
        if (!record.isEmpty()) {
            // A live token: the pages behind the shell load at once, and a dead one would sign out.
            TokenManager::saveSession(server.issueToken(QStringLiteral("vendor@corvani.test")),
                                      Json::parse(record.toStdString()))
                .waitForFinished();
            TokenManager::resetForTesting();  // as on the next start
        }
        Navigator nav;
        QWidget* page = startAndSettle(nav);
        QVERIFY(page);
        QCOMPARE(QString::fromLatin1(page->metaObject()->className()), expected);
        QCOMPARE(nav.depth(), 1);
        SessionFile::waitForPending();
        QCOMPARE(SessionFile::readAll().result()->contains(QStringLiteral("cv_secure_access_token")), sessionKept);
    }

    // The splash is painted under its own rules of the theme; the whole theme comes with the next
    // page, and a splash painted under it looks exactly the same.
    void splashNeedsOnlyItsRulesOfTheTheme()
    {
        const QString whole = AppTheme::lightTheme().styleSheet();
        std::unique_ptr<QWidget> root(corvani_app_entry(nullptr));
        root->resize(1280, 720);
        const auto frame = [&root] {
            for (Spinner* spinner : root->findChildren<Spinner*>())
                spinner->hide();  // it turns between frames
            QImage image(root->size(), QImage::Format_ARGB32_Premultiplied);
            root->render(&image);
            return image;
        };
        QVERIFY(qApp->styleSheet().size() < whole.size() / 4);
        const QImage first = frame();
        QTRY_VERIFY(!qobject_cast<SplashScreen*>(Navigator::root()->current()));
        QCOMPARE(qApp->styleSheet(), whole);
        Navigator::root()->push(new SplashScreen);
        QCOMPARE(frame(), first);
    }

    // The logo built into the program is the asset's picture as the splash would draw it.
    void builtInLogoIsTheAssetAsDrawn()
    {
        const QPixmap read = Assets::scaledPixmap(QStringLiteral("assets/branding/logo.png"), SplashScreen::kLogoSide, 1.0);
        QVERIFY(!read.isNull());
        const QPixmap built = SplashScreen::logoPixmap(1.0);
        QCOMPARE(built.devicePixelRatio(), read.devicePixelRatio());
        QCOMPARE(built.toImage(), read.toImage());
    }

    void damagedSessionFileOpensSignIn()
    {
        QDir().mkpath(TestEnv::supportFolder());
        QFile file(SessionFile::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("CVP1 definitely not a protected session");
        file.close();
        Navigator nav;
        QWidget* page = startAndSettle(nav);
        QVERIFY(qobject_cast<LoginScreen*>(page));
        SessionFile::waitForPending();
        QVERIFY(!QFile::exists(SessionFile::filePath()));
    }

    void unreachableOrHangingServiceStillStarts_data()
    {
        QTest::addColumn<bool>("hang");
        QTest::newRow("unreachable") << false;
        QTest::newRow("hanging check") << true;
    }
    void unreachableOrHangingServiceStillStarts()
    {
        QFETCH(bool, hang);
        TokenManager::saveSession(QStringLiteral("tok"), Json{{"role_id", 2}}).waitForFinished();
        TokenManager::resetForTesting();
        if (hang)
            server.injectFault(DevServer::Fault::Stall, "/api/app-releases", -1);
        else
            TestEnv::writePreferences("{\"cv.cv_base_url\": \"http://127.0.0.1:1\"}");
        Navigator nav;
        QVERIFY(qobject_cast<MainShell*>(startAndSettle(nav)));
        server.clearFaults();
    }
};

QTEST_MAIN(SplashTest)
#include "tst_splash.moc"

// The two workspaces (the vendor shell and the administrator's console) as a whole: what a
// session the service refuses leaves on screen, and F5 wherever the focus sits.
#include "support/TestEnv.h"
#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"
#include "features/chatbot/ChatbotSettingsScreen.h"
#include "features/crm/CrmScreen.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "features/super_admin/console/AdminDashboardView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/BusyButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/NavDestinations.h"
#include "support/WindowInput.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>
#include <qcoro/qcorotask.h>

namespace {

struct Workspace {
    const char* email;
    QString route;
    QByteArray loadPath;  // what the first view loads, and loads again on a reload
};

Workspace workspace(const QString& name)
{
    if (name == QLatin1String("console"))
        return {ScreenHarness::kAdminEmail, Routes::name::adminConsole, "/api/central/dashboard"};
    return {ScreenHarness::kVendorEmail, Routes::name::mainShell, "/api/vendor/crm/contacts"};
}

// The view that loads `loadPath` in that workspace.
DataPage* loadingView(QWidget* page)
{
    if (auto* console = qobject_cast<SuperAdminControlCenterScreen*>(page))
        return qobject_cast<DataPage*>(console->currentView());
    return page->findChild<CrmScreen*>();
}

// The text of the sign-in page's error panel; empty while the panel is hidden.
QString signInError(const QWidget* page)
{
    const QWidget* panel = page ? page->findChild<QWidget*>(QStringLiteral("errorPanel")) : nullptr;
    const QLabel* text = page ? page->findChild<QLabel*>(QStringLiteral("errorText")) : nullptr;
    if (!panel || !text)
        return QStringLiteral("<no error panel>");
    return panel->isVisibleTo(page) ? text->text() : QString();
}
}  // namespace

class ShellHabitsTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void cleanup() { h.cleanup(); }

    // Two loads of one session are refused, in either order: the first refusal to arrive puts
    // the sign-in page up with its message; the second, stale by then, changes nothing.
    void refusedSessionShowsSignIn_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("laterFirst");
        for (const char* where : {"shell", "console"}) {
            QTest::addRow("%s, 401 first", where) << QString::fromLatin1(where) << false;
            QTest::addRow("%s, reaction 9 first", where) << QString::fromLatin1(where) << true;
        }
    }
    void refusedSessionShowsSignIn()
    {
        QFETCH(QString, where);
        QFETCH(bool, laterFirst);
        const Workspace w = workspace(where);
        h.init(w.email);
        // The first load gets a 401, the reload a reply with reaction 9; both are held.
        h.server.injectFault(Fault::Unauthorized, w.loadPath);
        h.server.injectFault(Fault::ReactionNine, w.loadPath);
        h.server.holdReplies(w.loadPath);
        QWidget* page = h.mountRoute(w.route);
        QTRY_COMPARE(h.server.heldCount(), 1);
        DataPage* view = loadingView(page);
        QVERIFY(view);
        view->reload();
        QTRY_COMPARE(h.server.heldCount(), 2);

        QVERIFY(h.server.releaseHeld(laterFirst ? 1 : 0));
        const QString expected = laterFirst ? QStringLiteral("Session expired") : QStringLiteral("Unauthenticated.");
        QTRY_COMPARE(QString::fromLatin1(h.navigator->current()->metaObject()->className()), QStringLiteral("LoginScreen"));
        QPointer<QWidget> signIn = h.navigator->current();
        QCOMPARE(h.navigator->depth(), 1);
        QCOMPARE(signInError(signIn), expected);
        QVERIFY(!TokenManager::isAuthenticated());

        QVERIFY(h.server.releaseHeld(0));
        QTRY_COMPARE(h.server.heldCount(), 0);
        QTest::qWait(300);  // nothing to wait for: the stale answer must change nothing
        QCOMPARE(h.navigator->current(), signIn.data());
        QCOMPARE(h.navigator->depth(), 1);
        QCOMPARE(signInError(signIn), expected);
        // Nothing of the workspace is left to send requests without a token.
        QTRY_VERIFY(h.window->findChildren<DataPage*>().isEmpty());
    }

    // A vendor suspended while its shell is open: every load the shell has sent is refused
    // with the suspension, so whichever answer arrives first, the sign-in page says why, and
    // the answers after it leave that message alone.
    void suspendedVendorSeesWhy_data()
    {
        QTest::addColumn<bool>("lastFirst");
        QTest::newRow("first to arrive answered first") << false;
        QTest::newRow("last to arrive answered first") << true;
    }
    void suspendedVendorSeesWhy()
    {
        QFETCH(bool, lastFirst);
        const QString suspended = QStringLiteral("This vendor account has been suspended. Please contact support.");
        h.init(ScreenHarness::kAdminEmail);
        const QString vendorToken = h.server.issueToken(QString::fromLatin1(ScreenHarness::kVendorEmail));
        const Json vendor = h.server.publicUser(*h.server.findUserByLogin(QString::fromLatin1(ScreenHarness::kVendorEmail)));
        const auto found = QCoro::waitFor(AdminRepository::vendors(QStringLiteral("Sunrise Organics"), QStringLiteral("all")));
        QVERIFY(found && found.value().size() == 1);
        QVERIFY(QCoro::waitFor(AdminRepository::setVendorStatus(found.value().front().uid, 4)));
        TokenManager::saveSession(vendorToken, vendor).waitForFinished();

        // The shell's first loads (conversations, contacts, the account...) leave together; every
        // answer waits, in the order the service took the requests.
        h.server.clearRequests();
        h.server.holdReplies("/api/");
        h.mountRoute(workspace(QStringLiteral("shell")).route);
        QTRY_VERIFY(h.server.heldCount() >= 4);
        QList<int> workspaceLoads;  // held answers to the workspace's own requests
        int held = 0;
        for (const auto& request : h.server.requests())
            if (request.path.startsWith("/api/") && held < h.server.heldCount()) {
                if (request.path.startsWith("/api/vendor/"))
                    workspaceLoads << held;
                ++held;
            }
        QVERIFY(workspaceLoads.size() >= 2);
        QVERIFY(h.server.releaseHeld(lastFirst ? workspaceLoads.last() : workspaceLoads.first()));
        QTRY_COMPARE(QString::fromLatin1(h.navigator->current()->metaObject()->className()), QStringLiteral("LoginScreen"));
        QPointer<QWidget> signIn = h.navigator->current();
        QCOMPARE(signInError(signIn), suspended);
        h.server.clearFaults();  // the rest of the answers
        QTRY_COMPARE(h.server.heldCount(), 0);
        // The later answers must change nothing: a request the client sends after they were
        // written comes back after they have been read, and what they started has run by then.
        h.server.route("GET", QStringLiteral("/api/test/after-held"), false, [](const DevServer::Request&) {
            return DevServer::Reply::ok(Json::object());
        });
        QVERIFY(QCoro::waitFor(ApiClient::get(QStringLiteral("/api/test/after-held"))).success());
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(h.navigator->current(), signIn.data());
        QCOMPARE(signInError(signIn), suspended);
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // A user's action that the service refuses as an ended session leaves the sign-in page
    // alone: the action's failure bar is for a page no longer shown. A failure under a live
    // session still shows its bar on the page.
    void refusedActionLeavesNoBar_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("bar");  // empty: the sign-in page, and no bar
        for (const char* where : {"shell", "console"}) {
            QTest::addRow("%s, 401", where) << QString::fromLatin1(where) << int(Fault::Unauthorized) << QString();
            QTest::addRow("%s, reaction 9", where) << QString::fromLatin1(where) << int(Fault::ReactionNine) << QString();
            QTest::addRow("%s, 500", where) << QString::fromLatin1(where) << int(Fault::JsonServerError)
                                            << QStringLiteral("Server Error");
        }
    }
    void refusedActionLeavesNoBar()
    {
        QFETCH(QString, where);
        QFETCH(int, fault);
        QFETCH(QString, bar);
        std::function<void()> act;
        QByteArray path;
        if (where == QLatin1String("shell")) {
            h.init(ScreenHarness::kVendorEmail);
            auto* chatbot = h.mountLoaded(new ChatbotSettingsScreen, "the chatbot page");
            path = "/api/vendor/bot/settings";
            act = [chatbot] { QTest::mouseClick(chatbot->saveButton(), Qt::LeftButton); };
        } else {
            h.init(ScreenHarness::kAdminEmail);
            auto* governance = h.mountLoaded(new AdminSystemGovernanceView, "governance");
            path = "/api/central/review-queue/";
            act = [governance] { governance->approveSubmission(0); };
        }
        QWidget* page = h.navigator->current();
        h.server.injectFault(Fault(fault), path);
        act();
        if (!bar.isEmpty()) {
            QCOMPARE(h.barText(), bar);
            QCOMPARE(h.navigator->current(), page);
            QVERIFY(TokenManager::isAuthenticated());
            return;
        }
        QTRY_COMPARE(QString::fromLatin1(h.navigator->current()->metaObject()->className()), QStringLiteral("LoginScreen"));
        QVERIFY(!signInError(h.navigator->current()).isEmpty());
        // Once the replaced page is gone, whatever it was going to say has been said.
        QTRY_VERIFY(h.window->findChildren<DataPage*>().isEmpty());
        const MessageBar* shown = MessageBar::current(h.window.get());
        QVERIFY2(!shown, qPrintable(shown ? shown->text() : QString()));
    }

    // F5 reloads the shown view also when the focus is on the rail that picked it.
    void refreshFromTheRail_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("destination");
        QTest::addColumn<QByteArray>("reloadPath");
        QTest::newRow("console, vendors") << "console" << 1 << QByteArray("/api/central/vendors");
        QTest::newRow("shell, CRM") << "shell" << 3 << QByteArray("/api/vendor/crm/contacts");
    }
    void refreshFromTheRail()
    {
        QFETCH(QString, where);
        QFETCH(int, destination);
        QFETCH(QByteArray, reloadPath);
        const Workspace w = workspace(where);
        h.init(w.email);
        QWidget* page = h.mountRoute(w.route);
        QAbstractButton* pick = nullptr;
        if (auto* console = qobject_cast<SuperAdminControlCenterScreen*>(page))
            pick = console->rail()->button(destination);
        else
            pick = h.waitFor<QAbstractButton>(QStringLiteral("navCrm"));
        QVERIFY(pick);
        QTRY_VERIFY(pick->isVisible());
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        // The rail takes the focus by Tab; Return picks the view and the focus stays there.
        pick->setFocus(Qt::TabFocusReason);
        WindowInput::key(h.window.get(), Qt::Key_Return);
        QTRY_VERIFY(h.countRequests("GET", reloadPath) >= 1);
        DataPage* shown = nullptr;
        QTRY_VERIFY((shown = [&]() -> DataPage* {
                         for (DataPage* p : page->findChildren<DataPage*>())
                             if (p->isVisible() && p->refreshButton())
                                 return p;
                         return nullptr;
                     }()) != nullptr);
        QVERIFY(h.waitForFace(shown, DataPage::Face::content));
        QVERIFY(pick->hasFocus());

        h.server.clearRequests();
        WindowInput::key(h.window.get(), Qt::Key_F5);
        QVERIFY(h.waitForRequest("GET", reloadPath));
        QVERIFY(h.waitForFace(shown, DataPage::Face::content));
        h.server.clearRequests();
        WindowInput::key(h.window.get(), Qt::Key_R, Qt::ControlModifier);
        QVERIFY(h.waitForRequest("GET", reloadPath));
    }
};

QTEST_MAIN(ShellHabitsTest)
#include "tst_shellhabits.moc"

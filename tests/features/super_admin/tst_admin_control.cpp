// The administrator's console against the in-process devserver: the rail and the bottom bar at
// both sides of 800 px, views built afresh on choice but kept across a resize, the executive
// dashboard's figures and their defaults, sign-out, and the content and SEO view's tabs, forms
// and requests.
#include "support/ScreenHarness.h"

#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"
#include "devserver/Routes.h"
#include "features/about/AboutScreen.h"
#include "features/authentication/LoginScreen.h"
#include "features/settings/SettingsScreen.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/super_admin/console/AdminDashboardView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/Badge.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/NavDestinations.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "shared/dialogs/Sheets.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {

// The dashboard endpoint used for the stubbed reply, request lookups, fault injection and path
// delays. It is kept as bytes and converted with fromLatin1 wherever a QString is needed, as in
// serveDashboard.
const QByteArray kDashboardPath = "/api/central/dashboard";

// Searches root recursively for the first QLabel with this object name. A null root or a missing
// label returns the marker "<no name>" instead of crashing, so a failed QCOMPARE names the absent
// label. contentLoadsInOrder relies on this marker to show that seoScore is not a QLabel.
QString namedLabelText(const QWidget* root, const QString& name)
{
    const auto* label = root ? root->findChild<QLabel*>(name) : nullptr;
    return label ? label->text() : QStringLiteral("<no %1>").arg(name);
}

// The text of the named child's labels (value, subtitle of a KPI card, status of a diagnostics item).
QString childLabel(const QWidget* root, const QString& parent, const QString& name)
{
    const QWidget* holder = root ? root->findChild<QWidget*>(parent) : nullptr;
    return namedLabelText(holder, name);
}

}  // namespace

// Every test mounts its screen through the fixture f against the in-process devserver. init signs
// in and registers the routes before each test function, and cleanup undoes the fixture after it.
class AdminControlTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Mounts a fresh console at the given width and waits until its first view has loaded. The
    // default of 1280 puts it on the rail side of the 800 px boundary.
    SuperAdminControlCenterScreen* openConsole(int width = 1280)
    {
        auto* console = f.mountAs(new SuperAdminControlCenterScreen, width);
        waitLoaded(console);
        return console;
    }

    // Only DataPage views have a loading face, so any other view is not waited for. A timeout only
    // logs a warning and leaves the failure to the caller's next comparison.
    void waitLoaded(SuperAdminControlCenterScreen* console)
    {
        auto* page = qobject_cast<DataPage*>(console->currentView());
        if (page && !QTest::qWaitFor([page] { return page->face() != DataPage::Face::loading; }, kEventWaitMs))
            qWarning("the console's view did not load");
    }

    // Returns null when the current view is not the dashboard. Call it only right after opening
    // the console or after choosing index 0.
    AdminDashboardView* dashboard(SuperAdminControlCenterScreen* console)
    {
        return qobject_cast<AdminDashboardView*>(console->currentView());
    }

    // Replaces the dashboard route's reply with fixed data. It must run before openConsole,
    // because the console requests the dashboard while it is being built.
    void serveDashboard(const Json& data)
    {
        f.replyWith("GET", QString::fromLatin1(kDashboardPath), DevServer::Reply::ok(data));
    }

    // Mounts the content view on its own, outside the console, and waits for the content face,
    // which arrives only after the whole load sequence. Unlike waitLoaded, an error face also ends
    // in the warning here.
    AdminContentSeoView* openContent(int width = 1280)
    {
        auto* view = f.mountAs(new AdminContentSeoView, width);
        if (!QTest::qWaitFor([view] { return view->face() == DataPage::Face::content; }, kEventWaitMs))
            qWarning("the content view did not load");
        return view;
    }

    // Collects the texts of all labels with this object name, in findChildren order. The tests
    // expect that order to match the order of the rows on screen.
    QStringList labelsOf(QWidget* root, const QString& name)
    {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>(name))
            out << l->text();
        return out;
    }

    // Clicks the destination in whichever strip the console shows at its current width, so the
    // click goes through the strip a user would see.
    void choose(SuperAdminControlCenterScreen* console, int index)
    {
        NavDestinations* nav = console->isWide() ? console->rail() : console->bottomBar();
        QTest::mouseClick(nav->button(index), Qt::LeftButton);
    }

private slots:
    // Runs once for the whole class, before any test function.
    void initTestCase() { f.initTestCaseWithPages(); }
    void init()
    {
        // Each test starts signed in as the administrator. otherRolesAreRefused calls init again
        // to switch to the vendor.
        f.init(ScreenHarness::kAdminEmail);
        registerAdminRoutes(f.server);
        registerAdminConsoleRoutes(f.server);
        // Sets the client's two timeouts to 20000 and 60000 ms. This lets the held and delayed
        // replies in these tests be waited out instead of failing as timeouts.
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup() { f.cleanup(); }

    // -- the console's frame --------------------------------------------------------------

    void frameFollowsWidth_data()
    {
        // The two rows sit on either side of the boundary. 800 is the narrowest width with the
        // rail and four KPI columns, and 799 the widest with the bottom bar and two columns.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::addColumn<int>("columns");
        QTest::newRow("800: rail, four columns") << 800 << true << 4;
        QTest::newRow("799: bottom bar, two columns") << 799 << false << 2;
    }
    void frameFollowsWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        QFETCH(int, columns);
        SuperAdminControlCenterScreen* console = openConsole(width);
        // Exactly one of the two strips is visible at any width.
        QCOMPARE(console->rail()->isVisible(), rail);
        QCOMPARE(console->bottomBar()->isVisible(), !rail);
        // Waits for the content face before reading the column count from the dashboard.
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        QCOMPARE(dashboard(console)->kpiColumns(), columns);
        // Whatever the width, the console opens on the dashboard.
        QCOMPARE(console->titleBar()->title(), QStringLiteral("Executive Dashboard"));
    }

    void barLabelsDifferFromTitles()
    {
        SuperAdminControlCenterScreen* console = openConsole(799);
        // Both strips hold six destinations in the same order, so one index means the same view in
        // each. Only the wording differs: the bar uses the short labels.
        QCOMPARE(console->bottomBar()->labels(),
                 (QStringList{"Overview", "Vendors", "Plans", "Billing", "CMS/SEO", "System"}));
        QCOMPARE(console->rail()->labels(),
                 (QStringList{"Dashboard", "Vendors", "Plans", "Payments", "Content/SEO", "Governance"}));
        choose(console, 3);
        // The title bar shows the view's full title rather than the strip label. Index 3 reads
        // "Billing" on the bar but is titled "Payments & Invoicing".
        QCOMPARE(console->titleBar()->title(), QStringLiteral("Payments & Invoicing"));
        choose(console, 5);
        QCOMPARE(console->titleBar()->title(), QStringLiteral("System Governance"));
        QCOMPARE(console->bottomBar()->currentIndex(), 5);
        // Its sequence of loads ends before the next test counts requests.
        waitLoaded(console);
    }

    void resizeKeepsTheViewAndItsInput()
    {
        SuperAdminControlCenterScreen* console = openConsole(1280);
        // Index 4 is the content and SEO view.
        choose(console, 4);
        auto* content = qobject_cast<AdminContentSeoView*>(console->currentView());
        QVERIFY(content);
        QTRY_COMPARE(content->face(), DataPage::Face::content);
        // Text typed but never saved shows whether the very same view survives each resize.
        content->cssField()->setPlainText(QStringLiteral("body { margin: 0; }"));
        // Clearing the log here lets the last check prove that no resize caused a request.
        f.server.clearRequests();
        // The sequence crosses 800 in both directions: 1280 to 700 brings the bar, 700 to 1280 the
        // rail, 1280 to 799 the bar again, and 799 to 800 the rail.
        for (int width : {700, 1280, 799, 800}) {
            f.resize(width);
            QTRY_COMPARE(console->bottomBar()->isVisible(), width < 800);
            QCOMPARE(console->currentView(), content);
            QCOMPARE(content->cssField()->toPlainText(), QStringLiteral("body { margin: 0; }"));
        }
        QStringList sent;
        for (const auto& r : f.server.requests())
            sent << QString::fromLatin1(r.method + ' ' + r.path);
        // An empty list proves that switching strips neither rebuilt nor reloaded the view.
        QCOMPARE(sent, QStringList());
    }

    void choosingBuildsAfreshAndTheSameChoiceDoesNothing()
    {
        SuperAdminControlCenterScreen* console = openConsole();
        // QPointer becomes null once the widget is deleted, which lets the test watch the old view
        // go away.
        QPointer<QWidget> first = console->currentView();
        f.server.clearRequests();
        // Choosing the index that is already selected keeps the same instance and sends no
        // request.
        choose(console, 0);
        QCOMPARE(console->currentView(), first.data());
        QCOMPARE(f.server.requests().size(), 0);
        choose(console, 1);
        QVERIFY(qobject_cast<AdminVendorsView*>(console->currentView()));
        // QTRY keeps running the event loop, so a deletion that happens after the click still
        // counts.
        QTRY_VERIFY(!first);
    }

    void administratorName_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("expected");
        // The name comes only from profile.full_name. A top-level "name", or a profile without
        // full_name, falls back to "Super Administrator".
        QTest::newRow("profile name") << R"({"role_id":1,"profile":{"full_name":"Asha <b>Rao</b>"}})" << "Asha <b>Rao</b>";
        QTest::newRow("no profile") << R"({"role_id":1,"name":"admin"})" << "Super Administrator";
        QTest::newRow("profile without name") << R"({"role_id":1,"profile":{}})" << "Super Administrator";
    }
    void administratorName()
    {
        QFETCH(QString, record);
        QFETCH(QString, expected);
        // Stores the session record before the console is built, so the console reads this record
        // when it builds the name label.
        TokenManager::saveSession(f.token, Json::parse(record.toStdString())).waitForFinished();
        SuperAdminControlCenterScreen* console = openConsole();
        auto* name = console->findChild<QLabel*>(QStringLiteral("consoleAdminName"));
        QVERIFY(name);
        QCOMPARE(name->text(), expected);
        // With PlainText the markup in the profile name is shown literally, which is why the angle
        // brackets come back unchanged.
        QCOMPARE(name->textFormat(), Qt::PlainText);
    }

    void aboutAndSettingsArePushedAndEscReturns()
    {
        // Mounted without waiting for the dashboard, because only the About and Settings buttons
        // are used.
        f.mountAs(new SuperAdminControlCenterScreen);
        for (const char* name : {"consoleAbout", "consoleSettings"}) {
            QVERIFY(f.click(QString::fromLatin1(name)));
            // A depth of 2 shows the screen was pushed on top of the console rather than replacing
            // it.
            QTRY_COMPARE(f.navigator->depth(), 2);
            // name is a C string, so it is wrapped in std::string to compare its contents rather
            // than its pointer.
            const bool right = std::string(name) == "consoleAbout" ? bool(qobject_cast<AboutScreen*>(f.navigator->current()))
                                                                 : bool(qobject_cast<SettingsScreen*>(f.navigator->current()));
            QVERIFY2(right, name);
            // Escape on the pushed screen pops it, returning to depth 1 with the console on top
            // for the next round.
            QTest::keyClick(f.navigator->current(), Qt::Key_Escape);
            QTRY_COMPARE(f.navigator->depth(), 1);
            QVERIFY(qobject_cast<SuperAdminControlCenterScreen*>(f.navigator->current()));
        }
    }

    // -- sign-out --------------------------------------------------------------------------

    void logout_data()
    {
        // "cancel" and "logout" are used to build the object names cancelButton and logoutButton,
        // while "escape" closes the dialog from the keyboard.
        QTest::addColumn<QString>("answer");  // cancel, escape, logout
        QTest::addColumn<bool>("serviceFails");
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("dismissed") << "escape" << false;
        QTest::newRow("confirmed") << "logout" << false;
        // Sign-out still has to complete on this device when the service answers the logout with
        // 500.
        QTest::newRow("confirmed, service answers 500") << "logout" << true;
    }
    void logout()
    {
        QFETCH(QString, answer);
        QFETCH(bool, serviceFails);
        if (serviceFails)
            f.server.injectFault(DevServer::Fault::JsonServerError, "/api/user/logout");
        SuperAdminControlCenterScreen* console = openConsole();
        // Clearing here means countRequests sees only what the dialog's answer causes.
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("consoleLogout")));
        auto* dialog = qobject_cast<ConfirmLogoutDialog*>(f.dialog());
        QVERIFY(dialog);
        QCOMPARE(namedLabelText(dialog, QStringLiteral("dialogTitle")), QStringLiteral("Confirm Logout"));
        QCOMPARE(namedLabelText(dialog, QStringLiteral("dialogText")),
                 QStringLiteral("Sign out of the Super Admin Central Control Center on this device?"));
        if (answer == QLatin1String("escape")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            // The answer text plus "Button" gives the button's object name, for example "logout"
            // becomes logoutButton.
            QTest::mouseClick(dialog->findChild<QPushButton*>(answer + QStringLiteral("Button")), Qt::LeftButton);
        }
        if (answer != QLatin1String("logout")) {
            // Cancelling and dismissing both just close the dialog.
            QTRY_VERIFY(!f.dialog(0));
            QTest::qWait(50);  // nothing may follow the answer
            QCOMPARE(f.countRequests("POST", "/api/user/logout"), 0);
            // The console stays on top and the session remains valid.
            QCOMPARE(f.navigator->current(), console);
            QVERIFY(TokenManager::isAuthenticated());
            return;
        }
        // Confirming, even when the service fails, leaves the login screen as the only screen, one
        // logout POST sent and no session.
        QTRY_VERIFY(qobject_cast<LoginScreen*>(f.navigator->current()));
        QCOMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.countRequests("POST", "/api/user/logout"), 1);
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // An administrator's unfinished load ends with their session: Governance, Inquiries, F5 with
    // its first reply held; Logout; the vendor signs in; the held reply comes. Nothing more of
    // the load reaches the service, least of all with the vendor's token, and the vendor stays
    // signed in though the service would refuse those requests.
    void unfinishedLoadEndsAtSignOut()
    {
        SuperAdminControlCenterScreen* console = openConsole();
        choose(console, 5);
        auto* view = qobject_cast<AdminSystemGovernanceView*>(console->currentView());
        QVERIFY(view);
        QTRY_VERIFY(view->pagesCurrent());
        // Clicks the centre of tab 4's rectangle, since the tab bar picks the tab by click
        // position.
        QTest::mouseClick(view->tabs(), Qt::LeftButton, {}, view->tabs()->tabRect(4).center());
        QCOMPARE(view->tabs()->currentIndex(), 4);
        // Holding the releases replies keeps the F5 reload unfinished. The log is cleared so
        // heldCount counts only this reload's requests.
        f.server.holdReplies("/api/central/app-releases");
        f.server.clearRequests();
        QTest::keyClick(view->tabs(), Qt::Key_F5);
        // One held request proves the reload's first call is out and still waiting for its reply.
        QTRY_COMPARE(f.server.heldCount(), 1);

        QVERIFY(f.click(QStringLiteral("consoleLogout")));
        QDialog* dialog = f.dialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LoginScreen*>(f.navigator->current()));
        // Signs in as the vendor through the login form: type both fields, then press Return in
        // the password field's inner line edit.
        QVERIFY(f.type(QStringLiteral("identifierField"), QString::fromLatin1(ScreenHarness::kVendorEmail)));
        QVERIFY(f.type(QStringLiteral("passwordField"), QStringLiteral("Vendor@12345")));
        QWidget* password = f.find(QStringLiteral("passwordField"));
        QVERIFY(password && password->findChild<QLineEdit*>());
        QTest::keyClick(password->findChild<QLineEdit*>(), Qt::Key_Return);
        QTRY_VERIFY(TokenManager::isAuthenticated());
        // The vendor's token is captured to recognise its bearer header and to confirm later that
        // the session was not replaced.
        const QString vendorToken = *TokenManager::accessToken();
        QCOMPARE(userRoleTypeFromId(TokenManager::userRole()), UserRoleType::vendorAdmin);

        // From here on, every /api/central path answers 401 (the count passed is -1). Any leftover
        // request from the old load would then show up as a central call with the vendor's bearer,
        // or as the vendor's session ending.
        f.server.injectFault(DevServer::Fault::Unauthorized, "/api/central", -1);
        // Releases the held reply, the one the old load is waiting for.
        f.server.releaseHeld(0);
        const QByteArray bearer = "Bearer " + vendorToken.toUtf8();
        const auto centralAsVendor = [&] {
            for (const auto& request : f.server.requests())
                if (request.path.startsWith("/api/central") && request.header("Authorization") == bearer)
                    return true;
            return false;
        };
        // The old load had its next request out within moments of its reply: give it a while.
        QVERIFY(!QTest::qWaitFor([&] { return centralAsVendor() || !TokenManager::isAuthenticated(); }, 1500));
        QVERIFY(TokenManager::isAuthenticated());
        QCOMPARE(*TokenManager::accessToken(), vendorToken);
        // Removes this test's faults so they do not reach the cleanup step.
        f.server.clearFaults();
    }

    // -- the dashboard ---------------------------------------------------------------------

    void periodsAndComingBack()
    {
        SuperAdminControlCenterScreen* console = openConsole();
        auto first = f.server.lastRequest(kDashboardPath);
        QVERIFY(first);
        // The first load uses the default period of 30d.
        QCOMPARE(first->rawQuery, QByteArray("period=30d"));
        AdminDashboardView* view = dashboard(console);
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        auto* picker = view->findChild<QComboBox*>(QStringLiteral("dashboardPeriod"));
        QVERIFY(picker);
        QCOMPARE(picker->currentText(), QStringLiteral("Last 30 Days"));
        f.server.clearRequests();
        picker->setFocus();
        // On a focused combo box, Home selects the first item, so the change comes through the
        // keyboard path instead of setCurrentIndex.
        QTest::keyClick(picker, Qt::Key_Home);  // "Today" through the keyboard
        // The period change sends exactly one new dashboard request, with period=today.
        auto today = f.waitForRequest("GET", kDashboardPath);
        QVERIFY(today);
        QCOMPARE(today->rawQuery, QByteArray("period=today"));
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        QCOMPARE(view->period(), QStringLiteral("today"));
        QCOMPARE(view->findChild<QComboBox*>(QStringLiteral("dashboardPeriod"))->currentText(), QStringLiteral("Today"));

        // Leaving the dashboard and coming back builds a new view. It requests period=30d again
        // rather than keeping "today".
        choose(console, 1);
        f.server.clearRequests();
        choose(console, 0);
        auto again = f.waitForRequest("GET", kDashboardPath);
        QVERIFY(again);
        QCOMPARE(again->rawQuery, QByteArray("period=30d"));
        QCOMPARE(dashboard(console)->period(), QStringLiteral("30d"));
    }

    void figuresFollowTheStore()
    {
        SuperAdminControlCenterScreen* console = openConsole();
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        const QString before = childLabel(console, QStringLiteral("statusPending"), QStringLiteral("statusCount"));
        // A pending vendor approved meanwhile, as the vendors view does it.
        QString uid;
        // The store marks pending vendors either as status 2 or as the text "pending", so both are
        // accepted.
        for (const Json& v : f.server.data()["vendors"])
            if (v.value("status", Json()) == Json(2) || v.value("status", Json()) == Json("pending")) {
                uid = QString::fromStdString(v.value("uid", std::string()));
                break;
            }
        QVERIFY(!uid.isEmpty());
        choose(console, 1);
        auto* vendors = qobject_cast<AdminVendorsView*>(console->currentView());
        QVERIFY(vendors);
        QTRY_COMPARE(vendors->face(), DataPage::Face::content);
        // The record is changed in the server's own data while the vendors view is showing, so
        // only a fresh request can see it.
        Json* record = DevServer::findRecord(f.server.data()["vendors"], "uid", uid);
        QVERIFY(record);
        (*record)["status"] = 1;
        // Returning builds a new dashboard whose request reads the changed store, so a count of 3
        // before becomes 2.
        choose(console, 0);
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        QCOMPARE(childLabel(console, QStringLiteral("statusPending"), QStringLiteral("statusCount")),
                 QString::number(before.toInt() - 1));
    }

    void barHeights_data()
    {
        // The rows fit revenue divided by 1000, clamped to 10..80. 5000 gives 5, raised to 10;
        // 99999 gives 99, cut to 80. Absent, zero, negative or non-numeric revenue gives 6, and
        // numeric text counts as its number.
        QTest::addColumn<QString>("revenue");  // JSON text, empty = absent
        QTest::addColumn<int>("height");
        QTest::newRow("absent") << "" << 6;
        QTest::newRow("0") << "0" << 6;
        QTest::newRow("negative") << "-5" << 6;
        QTest::newRow("5000, lower clamp") << "5000" << 10;
        QTest::newRow("45000") << "45000" << 45;
        QTest::newRow("80000") << "80000" << 80;
        QTest::newRow("99999, upper clamp") << "99999" << 80;
        QTest::newRow("text number") << "\"45000.00\"" << 45;
        QTest::newRow("other text") << "\"lots\"" << 6;
    }
    void barHeights()
    {
        QFETCH(QString, revenue);
        QFETCH(int, height);
        // A single chart point where only the revenue varies between rows.
        Json point{{"date", "09 Dec"}, {"registrations", 2}};
        if (!revenue.isEmpty())
            point["revenue"] = Json::parse(revenue.toStdString());
        serveDashboard(Json{{"metrics", Json::object()}, {"chart_points", Json::array({point})}});
        SuperAdminControlCenterScreen* console = openConsole();
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        auto* strip = console->findChild<DashboardTrendStrip*>();
        QVERIFY(strip);
        // The strip has one bar per chart point, so the list holds exactly one height.
        QCOMPARE(strip->barHeights(), QList<int>{height});
    }

    void emptyMetricsShowDefaults()
    {
        // The reply carries no metric fields and no chart points at all.
        serveDashboard(Json{{"metrics", Json::object()}, {"chart_points", Json::array()}});
        SuperAdminControlCenterScreen* console = openConsole();
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        const QStringList values{childLabel(console, "kpiVendors", "kpiValue"), childLabel(console, "kpiSubscriptions", "kpiValue"),
                                 childLabel(console, "kpiRevenue", "kpiValue"), childLabel(console, "kpiPayments", "kpiValue")};
        // Missing counts show 0, missing revenue ₹0, and a missing payment success rate 100%.
        QCOMPARE(values, (QStringList{"0", "0", "₹0", "100%"}));
        QCOMPARE(childLabel(console, "kpiRevenue", "kpiSubtitle"), QStringLiteral("Period: ₹0"));
        for (const char* pill : {"statusActive", "statusPending", "statusSuspended"})
            QCOMPARE(childLabel(console, QString::fromLatin1(pill), "statusCount"), QStringLiteral("0"));
        // With no chart points, a trendEmpty label is shown in place of bars.
        QVERIFY(console->findChild<QLabel*>(QStringLiteral("trendEmpty")));
        // Without system_health, the status reads Operational, the runtime v8.3, and the database
        // latency 0 ms.
        QCOMPARE(console->findChild<StatusPill*>(QStringLiteral("overallStatus"))->text(), QStringLiteral("Operational"));
        QCOMPARE(childLabel(console, "diagRuntime", "diagStatus"), QStringLiteral("v8.3"));
        QCOMPARE(childLabel(console, "diagDatabase", "diagDetail"), QStringLiteral("0 ms"));
    }

    void nestedAndDirectData_data()
    {
        QTest::addColumn<bool>("nested");
        QTest::newRow("direct") << false;
        QTest::newRow("nested under data") << true;
    }
    void nestedAndDirectData()
    {
        QFETCH(bool, nested);
        // Fractional figures are shown as given: 99.5 becomes ₹99.5 and 97.25 becomes 97.25%, with
        // no rounding or padding.
        const Json figures{{"metrics", Json{{"total_vendors", 7}, {"total_revenue", 99.5}, {"payment_success_rate", 97.25}}}};
        // The view reads the figures either at the top level or nested under "data".
        serveDashboard(nested ? Json{{"data", figures}} : figures);
        SuperAdminControlCenterScreen* console = openConsole();
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        QCOMPARE(childLabel(console, "kpiVendors", "kpiValue"), QStringLiteral("7"));
        QCOMPARE(childLabel(console, "kpiRevenue", "kpiValue"), QStringLiteral("₹99.5"));
        QCOMPARE(childLabel(console, "kpiPayments", "kpiValue"), QStringLiteral("97.25%"));
    }

    void healthReadings_data()
    {
        QTest::addColumn<QString>("databaseOk");
        QTest::addColumn<QString>("status");
        // Only the JSON boolean true counts as Connected. Both 1 and the text "true" show
        // Degraded.
        QTest::newRow("true") << "true" << "Connected";
        QTest::newRow("1") << "1" << "Degraded";
        QTest::newRow("text true") << "\"true\"" << "Degraded";
    }
    void healthReadings()
    {
        QFETCH(QString, databaseOk);
        QFETCH(QString, status);
        // cache_ok false must read "Disabled", and php_version 8.3.14 must read "v8.3.14" in the
        // runtime row.
        serveDashboard(Json{{"system_health", Json{{"database_ok", Json::parse(databaseOk.toStdString())},
                                                   {"overall_status", "Degraded"}, {"cache_ok", false},
                                                   {"database_latency_ms", 12}, {"php_version", "8.3.14"}}}});
        SuperAdminControlCenterScreen* console = openConsole();
        QTRY_COMPARE(dashboard(console)->face(), DataPage::Face::content);
        QCOMPARE(childLabel(console, "diagDatabase", "diagStatus"), status);
        QCOMPARE(childLabel(console, "diagDatabase", "diagDetail"), QStringLiteral("12 ms"));
        QCOMPARE(childLabel(console, "diagCache", "diagStatus"), QStringLiteral("Disabled"));
        QCOMPARE(childLabel(console, "diagRuntime", "diagStatus"), QStringLiteral("v8.3.14"));
        auto* chip = console->findChild<StatusPill*>(QStringLiteral("overallStatus"));
        QCOMPARE(chip->text(), QStringLiteral("Degraded"));
        QCOMPARE(chip->color(), Palette::confirm);  // green whatever it says
    }

    void failedLoadShowsTheMessageAndRetry()
    {
        // The fault hits only the first request, because the retry below gets normal content.
        f.server.injectFault(DevServer::Fault::JsonServerError, kDashboardPath);
        SuperAdminControlCenterScreen* console = openConsole();
        AdminDashboardView* view = dashboard(console);
        QTRY_COMPARE(view->face(), DataPage::Face::error);
        QCOMPARE(view->errorText(), QStringLiteral("Server Error"));
        f.server.clearRequests();
        // The error panel's action button sends the dashboard request again.
        QTest::mouseClick(view->errorPanel()->actionButton(), Qt::LeftButton);
        QVERIFY(f.waitForRequest("GET", kDashboardPath));
        QTRY_COMPARE(view->face(), DataPage::Face::content);

        // A 500 reply carrying an empty message makes the view fall back to its own text, checked
        // at the end.
        f.replyWith("GET", QString::fromLatin1(kDashboardPath), DevServer::Reply::fail(QString(), 500));
        view->reload();
        QTRY_COMPARE(view->face(), DataPage::Face::error);
        QCOMPARE(view->errorText(), QStringLiteral("Failed to retrieve executive dashboard metrics."));
    }

    void dashboardRoute()
    {
        // The service refuses an unknown period and anyone but the administrator.
        f.server.clearRequests();
        SuperAdminControlCenterScreen* console = openConsole();
        Q_UNUSED(console);
        QVERIFY(TokenManager::isAuthenticated());
        AdminDashboardView* view = dashboard(console);
        // Setting an unknown period still sends it, and the service refuses it with "Unknown
        // period."
        view->setPeriod(QStringLiteral("fortnight"));
        QTRY_COMPARE(view->face(), DataPage::Face::error);
        QCOMPARE(view->errorText(), QStringLiteral("Unknown period."));
        const Json& dash = view->dashboard();  // the earlier figures stay, unshown
        QVERIFY(dash.contains("metrics"));
        // The first load's figures, including the store's seven chart points, are still held after
        // the refused change.
        QCOMPARE(cjson::list(dash, {"chart_points"}).size(), size_t(7));
    }

    void replyAfterTheViewIsGoneChangesNothing()
    {
        // Both replies are delayed by 400 ms, so each view is discarded before its reply arrives.
        f.server.setPathDelayMs(kDashboardPath, 400);
        f.server.setPathDelayMs("/api/central/pages", 400);
        // Mounted without waiting, so the dashboard request is still in flight when the console
        // moves on.
        SuperAdminControlCenterScreen* console = f.mountAs(new SuperAdminControlCenterScreen);
        QVERIFY(f.waitForRequest("GET", kDashboardPath));
        choose(console, 4);
        QVERIFY(f.waitForRequest("GET", "/api/central/pages"));
        // Index 2 is the plans view, and it is current when both late replies land.
        choose(console, 2);
        auto* page = qobject_cast<DataPage*>(console->currentView());
        QVERIFY(page);
        QTest::qWait(700);  // both held replies arrive after their views were discarded
        // The late replies change neither the selection nor the title, and they raise no message
        // bar.
        QCOMPARE(console->selectedIndex(), 2);
        QCOMPARE(console->titleBar()->title(), QStringLiteral("SaaS Plans & Pricing"));
        QVERIFY(!MessageBar::current(console));
    }

    // -- content and SEO -------------------------------------------------------------------

    void contentLoadsInOrder()
    {
        // openContent has already waited for the whole load, so the log holds the complete
        // sequence.
        AdminContentSeoView* view = openContent();
        QStringList paths;
        for (const auto& r : f.server.requests())
            paths << QString::fromLatin1(r.method + ' ' + r.path);
        // The server must see the four loads in exactly this order: languages, pages, styling,
        // then the SEO overview.
        QCOMPARE(paths, (QStringList{"GET /api/central/translations/languages", "GET /api/central/pages",
                                     "GET /api/central/custom-styling", "GET /api/central/seo/overview"}));
        QCOMPARE(view->tabs()->count(), 4);
        QCOMPARE(labelsOf(view, QStringLiteral("pageTitle")),
                 (QStringList{"Privacy Policy", "Terms of Service", "Refund Policy", "About Us"}));
        QCOMPARE(labelsOf(view, QStringLiteral("pageSlug")).first(), QStringLiteral("Slug: /privacy-policy • Published"));
        QVERIFY(view->cssField()->toPlainText().startsWith(QStringLiteral("/* Storefront header */\n")));
        // Save is enabled after a successful styling load. failedStylingLoadKeepsSaveOff covers
        // the opposite case.
        QVERIFY(view->saveStylingButton()->isEnabled());
        QCOMPARE(namedLabelText(view, QStringLiteral("seoScore")), QStringLiteral("<no seoScore>"));  // a pill, not a label
        QCOMPARE(view->findChild<StatusPill*>(QStringLiteral("seoScore"))->text(), QStringLiteral("Score: 94/100"));
    }

    void coverage_data()
    {
        QTest::addColumn<QString>("value");  // JSON text, empty = absent
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("fill");  // of 1000
        // The bar's fill is the value times 10, clamped to 0..1000, while the text keeps the raw
        // value to one decimal. 120 reads "120.0%" with a full bar, and -3 reads "-3.0%" with an
        // empty one. An absent or non-numeric value counts as 100.
        QTest::newRow("42") << "42" << "Translation Coverage: 42.0%" << 420;
        QTest::newRow("absent") << "" << "Translation Coverage: 100.0%" << 1000;
        QTest::newRow("99.5") << "99.5" << "Translation Coverage: 99.5%" << 995;
        QTest::newRow("120 fills the bar") << "120" << "Translation Coverage: 120.0%" << 1000;
        QTest::newRow("negative leaves it empty") << "-3" << "Translation Coverage: -3.0%" << 0;
        QTest::newRow("text number") << "\"42.5\"" << "Translation Coverage: 42.5%" << 425;
        QTest::newRow("other text counts as missing") << "\"n/a\"" << "Translation Coverage: 100.0%" << 1000;
    }
    void coverage()
    {
        QFETCH(QString, value);
        QFETCH(QString, text);
        QFETCH(int, fill);
        // is_default here is the text "true", not a boolean, so this row must not get the default
        // pill.
        Json row{{"name", "Tamil"}, {"native_name", "தமிழ்"}, {"is_default", "true"}};
        if (!value.isEmpty())
            row["progress_percentage"] = Json::parse(value.toStdString());
        // The English row comes first, so the row under test is always last in every list.
        Json english{{"name", "English"}, {"native_name", "English"}, {"is_default", true}};
        f.replyWith("GET", QStringLiteral("/api/central/translations/languages"),
                    DevServer::Reply::ok(Json{{"languages", Json::array({english, row})}}));
        AdminContentSeoView* view = openContent();
        QCOMPARE(labelsOf(view, QStringLiteral("languageName")), (QStringList{"English (English)", "Tamil (தமிழ்)"}));
        QCOMPARE(labelsOf(view, QStringLiteral("languageCoverageText")).last(), text);
        const auto bars = view->findChildren<QProgressBar*>(QStringLiteral("languageCoverage"));
        // There is one coverage bar per language row.
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars.last()->value(), fill);
        // Only the boolean true is the default.
        QCOMPARE(view->findChildren<StatusPill*>(QStringLiteral("languageDefault")).size(), 1);
    }

    void stylingReplies_data()
    {
        QTest::addColumn<QString>("reply");  // JSON of the reply's data
        QTest::addColumn<QString>("css");
        QTest::addColumn<QString>("js");
        // The styling may arrive nested under "data". A missing custom_js leaves the JS field
        // empty.
        QTest::newRow("inner data with CSS only") << R"({"data":{"custom_css":"a{}"}})" << "a{}" << "";
        QTest::newRow("direct") << R"j({"custom_css":"b{}","custom_js":"x()"})j" << "b{}" << "x()";
    }
    void stylingReplies()
    {
        QFETCH(QString, reply);
        QFETCH(QString, css);
        QFETCH(QString, js);
        f.replyWith("GET", QStringLiteral("/api/central/custom-styling"),
                    DevServer::Reply::ok(Json::parse(reply.toStdString())));
        AdminContentSeoView* view = openContent();
        QCOMPARE(view->cssField()->toPlainText(), css);
        QCOMPARE(view->jsField()->toPlainText(), js);
    }

    void failedStylingLoadKeepsSaveOff_data()
    {
        QTest::addColumn<int>("fault");
        // An HTML page returned with status 200 counts as a failed load, just as a 500 does.
        QTest::newRow("500") << int(DevServer::Fault::JsonServerError);
        QTest::newRow("HTML page") << int(DevServer::Fault::HtmlOk);
    }
    void failedStylingLoadKeepsSaveOff()
    {
        QFETCH(int, fault);
        f.server.injectFault(DevServer::Fault(fault), "/api/central/custom-styling");
        AdminContentSeoView* view = openContent();
        QVERIFY(!view->saveStylingButton()->isEnabled());
        // A failed load leaves the CSS field empty and Save disabled.
        QCOMPARE(view->cssField()->toPlainText(), QString());
        // The other tabs still fill.
        QCOMPARE(labelsOf(view, QStringLiteral("pageTitle")).size(), 4);
    }

    void stylingIsKeptByteForByte()
    {
        AdminContentSeoView* view = openContent();
        // Blank lines, tabs, trailing spaces and markup-like text check that nothing is trimmed,
        // escaped or re-encoded on the way out.
        const QString css = QStringLiteral("\n\n\t.hero {\n\t\tcolor: red;  \n}\n\n");
        const QString js = QStringLiteral("  \nconsole.log('<b>&amp;</b>');\n\t");
        view->cssField()->setPlainText(css);
        view->jsField()->setPlainText(js);
        f.server.clearRequests();
        QTest::mouseClick(view->saveStylingButton(), Qt::LeftButton);
        auto sent = f.waitForRequest("POST", "/api/central/custom-styling/save");
        QVERIFY(sent);
        // The request body is decoded, and each field must equal the typed text exactly.
        const Json body = ScreenHarness::bodyOf(*sent);
        QCOMPARE(QString::fromStdString(body.value("custom_css", std::string())), css);
        QCOMPARE(QString::fromStdString(body.value("custom_js", std::string())), js);
        // The success text appears in the message bar.
        QCOMPARE(f.barText(), QStringLiteral("Custom styling saved successfully."));
        // What the service stored comes back unchanged.
        view->reload();
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        QCOMPARE(view->cssField()->toPlainText(), css);
        QCOMPARE(view->jsField()->toPlainText(), js);
    }

    void failedStylingSaveSaysSo()
    {
        AdminContentSeoView* view = openContent();
        // The service refuses with 422 and a message of its own.
        f.replyWith("POST", QStringLiteral("/api/central/custom-styling/save"),
                    DevServer::Reply::fail(QStringLiteral("Script tags are not allowed."), 422));
        QTest::mouseClick(view->saveStylingButton(), Qt::LeftButton);
        // Only the view's generic text is shown, not the service's message, unlike the slug
        // refusals below.
        QCOMPARE(f.barText(), QStringLiteral("Failed to save styling."));
    }

    void newPageBody_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("expected");  // the body sent
        // Title, slug and content are trimmed of surrounding whitespace, and status is always sent
        // as 1.
        QTest::newRow("trimmed") << "  Shipping Policy \n" << " shipping-policy " << "\n  # Shipping\n\n"
                                 << R"({"title":"Shipping Policy","slug":"shipping-policy","content":"# Shipping","status":1})";
        // The client does not block empty fields. It sends them and leaves any judgement to the
        // service.
        QTest::newRow("empty fields sent as empty") << "" << "" << ""
                                                    << R"({"title":"","slug":"","content":"","status":1})";
    }
    void newPageBody()
    {
        QFETCH(QString, title);
        QFETCH(QString, slug);
        QFETCH(QString, content);
        QFETCH(QString, expected);
        AdminContentSeoView* view = openContent();
        f.server.clearRequests();
        // createNewPage returns the dialog it opens, which lets the test fill its fields directly.
        FormDialog* dialog = view->createNewPage();
        QVERIFY(dialog);
        dialog->findChild<QLineEdit*>(QStringLiteral("newPageTitle"))->setText(title);
        dialog->findChild<QLineEdit*>(QStringLiteral("newPageSlug"))->setText(slug);
        dialog->findChild<QPlainTextEdit*>(QStringLiteral("newPageContent"))->setPlainText(content);
        dialog->submitRow()->submit();
        auto sent = f.waitForRequest("POST", "/api/central/pages/save");
        QVERIFY(sent);
        // The whole body is compared as JSON, so an extra or missing key also fails.
        QCOMPARE(ScreenHarness::bodyOf(*sent), Json::parse(expected.toStdString()));
    }

    void refusedSlugKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("refusal");
        // Each row's refusal is the exact message the service returns for that slug.
        QTest::newRow("malformed") << "Shipping Policy" << "The slug may only contain lowercase letters, numbers and dashes.";
        QTest::newRow("taken") << "privacy-policy" << "The slug has already been taken.";
    }
    void refusedSlugKeepsTheDialog()
    {
        QFETCH(QString, slug);
        QFETCH(QString, refusal);
        AdminContentSeoView* view = openContent();
        QPointer<FormDialog> dialog = view->createNewPage();
        auto* title = dialog->findChild<QLineEdit*>(QStringLiteral("newPageTitle"));
        auto* slugField = dialog->findChild<QLineEdit*>(QStringLiteral("newPageSlug"));
        title->setText(QStringLiteral("Shipping Policy"));
        slugField->setText(slug);
        f.server.clearRequests();
        // Pressing Return in the slug field submits the form.
        QTest::keyClick(slugField, Qt::Key_Return);
        QVERIFY(f.waitForRequest("POST", "/api/central/pages/save"));
        // The service's refusal appears both in the dialog's error label and in the message bar.
        QTRY_COMPARE(dialog->submitRow()->errorLabel()->text(), refusal);
        QCOMPARE(f.barText(), refusal);
        // The dialog stays open and keeps both inputs, so the user can correct the slug.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(slugField->text(), slug);
        QCOMPARE(title->text(), QStringLiteral("Shipping Policy"));
        // A refused save does not reload the page list.
        QCOMPARE(f.countRequests("GET", "/api/central/pages"), 0);  // no reload
    }

    void newPageReloadAndTheStylingFields_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("edited CSS stays") << true;
        QTest::newRow("untouched fields refill") << false;
    }
    void newPageReloadAndTheStylingFields()
    {
        QFETCH(bool, edited);
        AdminContentSeoView* view = openContent();
        if (edited)
            view->cssField()->setPlainText(QStringLiteral("/* mine */"));
        // Changes the stored CSS behind the already loaded view, so only the reload after
        // publishing can bring it in.
        f.server.data()["central"]["custom_styling"]["custom_css"] = "/* stored elsewhere */";
        FormDialog* dialog = view->createNewPage();
        dialog->findChild<QLineEdit*>(QStringLiteral("newPageTitle"))->setText(QStringLiteral("Shipping Policy"));
        dialog->findChild<QLineEdit*>(QStringLiteral("newPageSlug"))->setText(QStringLiteral("shipping-policy"));
        f.server.clearRequests();
        dialog->submitRow()->submit();
        // The success text appears in the message bar.
        QCOMPARE(f.barText(), QStringLiteral("CMS page published."));
        // The SEO overview is the last request of the reload, so waiting for it means the whole
        // reload is under way.
        QVERIFY(f.waitForRequest("GET", "/api/central/seo/overview"));
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        QCOMPARE(labelsOf(view, QStringLiteral("pageTitle")).last(), QStringLiteral("Shipping Policy"));
        // The reload refills the CSS field only when the user has not edited it. Edited text is
        // kept even though the store changed.
        QCOMPARE(view->cssField()->toPlainText(), edited ? QStringLiteral("/* mine */") : QStringLiteral("/* stored elsewhere */"));
        // The dialog closes once the page is published.
        QVERIFY(!f.dialog(0));
    }

    void seoDefaults()
    {
        // An empty report object must fall back to each SEO default.
        f.replyWith("GET", QStringLiteral("/api/central/seo/overview"), DevServer::Reply::ok(Json{{"report", Json::object()}}));
        AdminContentSeoView* view = openContent();
        // With an empty report, the score reads 98/100 (the default store gives 94), robots reads
        // Active, and nothing follows "Title: ".
        QCOMPARE(view->findChild<StatusPill*>(QStringLiteral("seoScore"))->text(), QStringLiteral("Score: 98/100"));
        QCOMPARE(namedLabelText(view, QStringLiteral("seoRobots")), QStringLiteral("Robots: Active"));
        QCOMPARE(namedLabelText(view, QStringLiteral("seoTitle")), QStringLiteral("Title: "));
    }

    void otherRolesAreRefused()
    {
        // Switches the session to the vendor, replacing the administrator set up in init.
        f.init(ScreenHarness::kVendorEmail);
        auto* view = f.mountAs(new AdminContentSeoView);
        // The view refuses a non-administrator on its own, without sending any request.
        QTRY_COMPARE(view->face(), DataPage::Face::error);
        QCOMPARE(f.server.requests().size(), 0);
        // The service refuses too.
        TokenManager::saveSession(f.token, Json{{"role_id", 1}}).waitForFinished();
        view->reload();
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        // Exactly one pages request is sent. The view reaches its content face with no page rows.
        QCOMPARE(f.countRequests("GET", "/api/central/pages"), 1);
        QCOMPARE(labelsOf(view, QStringLiteral("pageTitle")).size(), 0);  // 403 leaves it empty
    }
};

// QTEST_MAIN generates main(), which runs every private slot. The .moc include is needed because
// this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(AdminControlTest)
#include "tst_admin_control.moc"

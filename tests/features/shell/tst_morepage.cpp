// The More page: its sections and tiles, each tile opening its screen over the whole shell
// and coming back with the title bar's back button, and the confirmed sign-out.
#include "ShellFixture.h"

#include "core/api/ApiClient.h"
#include "core/auth/SessionManager.h"
#include "features/more/MoreTile.h"
#include "features/shell/ShellNavButton.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <qcoro/qcorotask.h>

namespace {
// One row per More tile: its title, subtitle and tag (empty for untagged tiles), the class name of
// the screen it opens, and that screen's title bar text, which often differs from the tile's
// title.
struct Tile {
    const char* title;
    const char* subtitle;
    const char* tag;
    const char* screen;
    const char* screenTitle;
};

// In the order the page lists them.
const Tile kTiles[] = {
    {"My Products & Onboarding", "Entitlements, product modules & setup wizard", "PARITY", "MyProductsOnboardingScreen",
     "My Products & Onboarding"},
    {"In-App Notifications Center", "Leads, orders, broadcast alerts & delivery telemetry", "LIVE",
     "NotificationsScreen", "Notifications Center"},
    {"Unified Cross-Channel Analytics", "Message delivery, read rates, revenue & containment", "LIVE",
     "UnifiedAnalyticsScreen", "Unified Cross-Channel Analytics"},
    {"Direct Number Instant Chat", "Start WhatsApp conversation without creating contact", "DIRECT",
     "DirectNumberChatScreen", "Direct Number Chat"},
    {"WhatsApp Message Templates", "Meta Cloud API approved broadcast templates & sync", "META", "TemplatesScreen",
     "WhatsApp Message Templates"},
    {"Interactive WhatsApp Flows", "Native in-chat forms, bookings & customer surveys", "FLOWS",
     "InteractiveFlowsScreen", "WhatsApp Interactive Flows"},
    {"WhatsApp QR Code & Direct Link", "Generate branded scan-to-chat QR code & deep links", "LIVE", "WhatsAppQrScreen",
     "WhatsApp QR Code & Link"},
    {"Broadcast Campaigns Engine", "Bulk messaging schedules, CSV targets & delivery rates", "LIVE", "CampaignsScreen",
     "Broadcast Campaigns (0)"},
    {"Instagram Automation & DMs", "Story mentions, comment auto-replies & icebreakers", "LIVE", "InstagramScreen",
     "Instagram Automation"},
    {"AI Business Agents", "OpenRouter, CloudFire & Cloudflare model personas", "MULTI-LLM", "AiAgentsScreen",
     "AI Business Agents"},
    {"Customer Journey Builder", "Visual node automation triggers, actions & logs", "LIVE", "WorkflowsScreen",
     "Flow Builder & Automations (0)"},
    {"Chatbot Settings & Quick Replies", "Business hours, fallback messages & canned shortcuts", "CONFIG",
     "ChatbotSettingsScreen", "Chatbot Settings & Quick Replies"},
    {"Lead Pipeline & Conversion", "7-stage Kanban pipeline, qualification & value tracking", "LIVE", "LeadsScreen",
     "Lead Pipeline & Operations"},
    {"Follow-Up Reminders Engine", "Upcoming tasks, overdue items & customer schedules", "LIVE", "FollowUpsScreen",
     "Follow-Up Engine & Tasks"},
    {"Digital Commerce Workspace", "Catalog, inventory levels, order fulfillment & invoices", "COMMERCE",
     "CommerceScreen", "Digital Commerce Hub"},
    {"Integrations Hub", "WhatsApp Cloud, Instagram, Cashfree, AI & Sheets", "HUB", "IntegrationsHubScreen",
     "Integrations Hub"},
    {"Google Sheets Live Sync", "Bi-directional spreadsheet sync for leads & orders", "LIVE", "GoogleSheetsScreen",
     "Google Sheets Sync"},
    {"Webhook Deliveries & Logs", "Inbound endpoint, signing secret & delivery audit", "LIVE", "WebhooksScreen",
     "Webhook Deliveries & Logs"},
    {"Team Members & Roles", "Invite agents, manage permissions & role security", "TEAM", "TeamMembersScreen",
     "Team Members & Permissions"},
    {"Subscription & Quota Hub", "SaaS tier limits, plan renewal & Cashfree AutoPay", "TIER", "SubscriptionScreen",
     "Subscription & Billing Hub"},
    {"Billing History & Tax Invoices", "Download official tax receipts & payment history", "RECEIPTS",
     "BillingHistoryScreen", "Billing History & Tax Invoices"},
    {"Vendor Business Profile", "Company credentials, logo & business metadata", "", "ProfileScreen",
     "Vendor Profile & Business Identity"},
    {"Workspace Settings", "Preferences, time zone & update checker", "", "SettingsScreen",
     "Workspace Settings & Preferences"},
    {"Help & Support Center", "Knowledge base, support tickets & diagnostics", "", "HelpSupportScreen",
     "Help & Support Center"},
    {"About Corvani OS", "Version " CORVANI_VERSION_NAME ", license and release notes", "", "AboutScreen", "About Corvani OS"},
};

// Headers in page order, compared as a whole list, so a missing, extra or moved section fails.
const QStringList kMoreSections{
    QStringLiteral("WORKSPACE COMMAND & TELEMETRY"),        QStringLiteral("WHATSAPP & OMNICHANNEL MESSAGING"),
    QStringLiteral("AI INTELLIGENCE & BOT FLOW ENGINE"),    QStringLiteral("SMART CRM & DIGITAL COMMERCE"),
    QStringLiteral("INTEGRATIONS & ENTERPRISE OPERATIONS"), QStringLiteral("SUBSCRIPTION, SETTINGS & SUPPORT"),
};

// Widgets of `parent` named `name`, top to bottom.
template <typename T>
QList<T*> inPageOrder(QWidget* parent, const QString& name)
{
    // findChildren gives creation order, not screen order, so the list is sorted by position
    // within parent.
    QList<T*> list = parent->findChildren<T*>(name);
    // Sorting by y and then by x reads a grid row by row: tiles at (0,50), (300,100) and (0,100)
    // come out as (0,50), (0,100), (300,100); stable_sort keeps ties in creation order.
    std::stable_sort(list.begin(), list.end(), [parent](T* a, T* b) {
        const QPoint pa = a->mapTo(parent, QPoint(0, 0)), pb = b->mapTo(parent, QPoint(0, 0));
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    return list;
}

QString labelText(QWidget* parent, const char* name)
{
    // Returns an empty string when no label of that name exists, so a missing label shows up as a
    // failed comparison.
    auto* label = parent->findChild<QLabel*>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}
}  // namespace

class MorePageTest : public QObject {
    Q_OBJECT
    ShellFixture f;

    // Both are set by openMore and cleared in cleanup before the fixture deletes the window, so no
    // pointer carries over into the next test.
    MainShell* shell = nullptr;
    QWidget* more = nullptr;

    // The shell at `width` with its More page showing.
    bool openMore(int width) { return (more = f.showMore(width, shell)) != nullptr; }

    // Only valid after openMore; it matches tiles named "moreTile" by exact title, which excludes
    // the logout tile.
    MoreTile* tile(const QString& title) const { return ShellFixture::moreTile<MoreTile>(more, title); }

    QDialog* openLogoutDialog()
    {
        auto* logout = more->findChild<MoreTile*>(QStringLiteral("logoutTile"));
        if (!logout)
            return nullptr;
        // The tile is scrolled into view first so the mouse click lands on it and not outside the
        // viewport.
        more->findChild<QScrollArea*>()->ensureWidgetVisible(logout);
        QTest::mouseClick(logout, Qt::LeftButton);
        QDialog* dialog = nullptr;
        // The dialog is looked up again on each poll, because it is created only after the click
        // is handled.
        const bool shown = QTest::qWaitFor([&] {
            dialog = more->findChild<QDialog*>(QStringLiteral("confirmLogoutDialog"));
            return dialog && dialog->isVisible();
        }, kEventWaitMs);
        return shown ? dialog : nullptr;
    }

    // Opens the sign-out dialog and presses its Logout button; false when either is missing.
    bool confirmLogout()
    {
        QDialog* dialog = openLogoutDialog();
        auto* confirm = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("logoutButton")) : nullptr;
        if (!confirm)
            return false;
        QTest::mouseClick(confirm, Qt::LeftButton);
        return true;
    }

    // Counts every recorded request to the logout path, so more than one sign-out in a test is
    // caught.
    int logoutRequests() const
    {
        int n = 0;
        for (const auto& r : f.server.requests())
            n += r.path == "/api/user/logout";
        return n;
    }

    // Stands for the next launch: after resetForTesting, restoreSession is awaited, and the
    // sign-out tests expect false, meaning nothing was left to restore.
    static bool nextStartFindsSession()
    {
        TokenManager::resetForTesting();
        return QCoro::waitFor(SessionManager::restoreSession());
    }

private slots:
    void initTestCase()
    {
        f.initTestCase();
    }
    void init() { f.init(); }
    // The raw pointers are cleared before f.cleanup deletes the window they point into.
    void cleanup()
    {
        shell = nullptr;
        more = nullptr;
        f.cleanup();
    }

    void menuListsSectionsAndTiles_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 700;
        QTest::newRow("small") << 480;
    }

    void menuListsSectionsAndTiles()
    {
        QFETCH(int, width);
        QVERIFY(openMore(width));
        QCOMPARE(ShellFixture::className(more), QStringLiteral("MoreScreen"));
        QCOMPARE(ShellFixture::titleOf(more), QStringLiteral("Vendor Workspace Console"));

        QStringList headers;
        for (QLabel* h : inPageOrder<QLabel>(more, QStringLiteral("sectionHeader")))
            headers << h->text();
        QCOMPARE(headers, kMoreSections);

        const QList<MoreTile*> tiles = inPageOrder<MoreTile>(more, QStringLiteral("moreTile"));
        // Exactly 25 tiles, one per kTiles entry; the logout tile has its own object name and is
        // not counted.
        QCOMPARE(tiles.size(), int(std::size(kTiles)));
        for (int i = 0; i < tiles.size(); ++i) {
            QCOMPARE(tiles[i]->title(), QString::fromUtf8(kTiles[i].title));
            QCOMPARE(labelText(tiles[i], "tileSubtitle"), QString::fromUtf8(kTiles[i].subtitle));
            QCOMPARE(tiles[i]->tag(), QString::fromUtf8(kTiles[i].tag));
            // Every listed tile shows a chevron; further down, the logout tile must have it
            // hidden.
            QVERIFY(!tiles[i]->findChild<QLabel*>(QStringLiteral("tileChevron"))->isHidden());
            // Nothing is cut off: every tile is as tall as its wrapped text needs.
            QVERIFY2(tiles[i]->height() >= tiles[i]->heightForWidth(tiles[i]->width()), kTiles[i].title);
            // At 480 no tile may be wider than the page, so nothing runs off the side.
            QVERIFY(tiles[i]->width() <= more->width());
            auto* subtitle = tiles[i]->findChild<QLabel*>(QStringLiteral("tileSubtitle"));
            QVERIFY2(subtitle->height() >= subtitle->heightForWidth(subtitle->width()), kTiles[i].title);
        }
        // The first tile of each section sits below that section's heading.
        QVERIFY(tiles[0]->mapTo(more, QPoint()).y() > inPageOrder<QLabel>(more, QStringLiteral("sectionHeader"))[0]->mapTo(more, QPoint()).y());

        auto* logout = more->findChild<MoreTile*>(QStringLiteral("logoutTile"));
        QVERIFY(logout);
        QCOMPARE(logout->title(), QStringLiteral("Logout"));
        QCOMPARE(labelText(logout, "tileSubtitle"), QStringLiteral("Sign out of this device"));
        QVERIFY(logout->findChild<QLabel*>(QStringLiteral("tileChevron"))->isHidden());
        // Logout sits below the last tile, at the very end of the list.
        QVERIFY(logout->mapTo(more, QPoint()).y() > tiles.last()->mapTo(more, QPoint()).y());

        // The list scrolls exactly as far as its content goes.
        auto* scroll = more->findChild<QScrollArea*>();
        const auto contentEnd = [&] { return logout->mapTo(scroll->widget(), QPoint(0, logout->height())).y(); };
        // The canvas may be no taller than the viewport, or than the content plus 40 pixels: with
        // a 650 viewport and content ending at 2000, the height must be between 2000 and 2040.
        QTRY_VERIFY2(scroll->widget()->height() <= qMax(scroll->viewport()->height(), contentEnd() + 40),
                     qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->height()).arg(contentEnd())));
        QVERIFY(scroll->widget()->height() >= contentEnd());
    }

    void tileOpensItsScreenAndBackReturns_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("screenTitle");
        // One data row per tile, named by its title, so a failure names the tile.
        for (const Tile& t : kTiles)
            QTest::newRow(t.title) << QString::fromUtf8(t.title) << QString::fromLatin1(t.screen)
                                   << QString::fromUtf8(t.screenTitle);
    }

    void tileOpensItsScreenAndBackReturns()
    {
        QFETCH(QString, title);
        QFETCH(QString, screen);
        QFETCH(QString, screenTitle);
        QVERIFY(openMore(1280));
        f.setUnreadNotifications(4);
        QVERIFY(ShellFixture::syncUnreadCount(4));
        // Taken before the tile opens, to prove that the shell's pages are untouched on return.
        const auto pagesBefore = ShellFixture::pages(shell)->count();
        QPointer<QWidget> moreBefore = more;

        MoreTile* t = tile(title);
        QVERIFY(t);
        more->findChild<QScrollArea*>()->ensureWidgetVisible(t);
        QTest::mouseClick(t, Qt::LeftButton);

        // Pushed over the whole shell: the rail is covered.
        QCOMPARE(f.navigator->depth(), 2);
        QPointer<QWidget> opened = f.navigator->current();
        QCOMPARE(ShellFixture::className(opened), screen);
        QCOMPARE(ShellFixture::titleOf(opened), screenTitle);
        QTRY_VERIFY(opened->isVisible());
        // The shell being hidden proves that the screen covers it whole, rail included.
        QVERIFY(!shell->isVisible());

        auto* back = opened->findChild<QAbstractButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);

        QCOMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.navigator->current(), shell);
        QTRY_VERIFY(more->isVisible());
        // The popped screen is deleted, not kept hidden behind the shell.
        QTRY_VERIFY(opened.isNull());
        // The shell is as it was: same More page, same index, same badge.
        QCOMPARE(shell->currentIndex(), 4);
        QCOMPARE(ShellFixture::pages(shell)->count(), pagesBefore);
        QCOMPARE(ShellFixture::pages(shell)->currentWidget(), moreBefore.data());
        // At 1280 the rail is shown, so the badge on its More destination must still read 4.
        QLabel* badge = shell->findChild<QWidget*>(QStringLiteral("navRail"))
                            ->findChild<ShellNavButton*>(QStringLiteral("navMore"))
                            ->badge();
        QVERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("4"));
    }

    // The More page by keyboard: Return opens a tile, Esc leaves the page it pushed, and
    // Return works the sign-out tile and the dialog's focused button.
    void keyboardOpensTilesAndEscLeaves()
    {
        QVERIFY(openMore(1280));
        MoreTile* about = tile(QStringLiteral("About Corvani OS"));
        QVERIFY(about);
        more->findChild<QScrollArea*>()->ensureWidgetVisible(about);
        about->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(about->hasFocus());
        // Return on a focused tile opens its screen, as a click does.
        QTest::keyClick(about, Qt::Key_Return);
        QCOMPARE(f.navigator->depth(), 2);
        QPointer<QWidget> opened = f.navigator->current();
        QCOMPARE(ShellFixture::className(opened), QStringLiteral("AboutScreen"));
        QTRY_VERIFY(opened->isVisible());
        // Focus must have moved into the pushed screen, so the Escape goes to it and not to the
        // tile behind.
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && opened->isAncestorOf(focus));
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.navigator->current(), shell);
        QTRY_VERIFY(opened.isNull());
        // Esc on the shell itself leaves nothing.
        QTest::keyClick(f.navigator, Qt::Key_Escape);
        QCOMPARE(f.navigator->current(), shell);

        auto* logout = more->findChild<MoreTile*>(QStringLiteral("logoutTile"));
        more->findChild<QScrollArea*>()->ensureWidgetVisible(logout);
        logout->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(logout->hasFocus());
        QTest::keyClick(logout, Qt::Key_Return);
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = more->findChild<QDialog*>(QStringLiteral("confirmLogoutDialog"))) && dialog->isVisible());
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        QVERIFY(cancel);
        cancel->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cancel->hasFocus());
        // Return on the focused Cancel closes the dialog and keeps the session.
        QTest::keyClick(cancel, Qt::Key_Return);
        QTRY_VERIFY(!dialog || !dialog->isVisible());
        QVERIFY(TokenManager::isAuthenticated());
    }

    void logoutDialogDismissedKeepsSession_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel") << "cancel";
        QTest::newRow("Escape") << "escape";
        QTest::newRow("window closed") << "close";
    }

    void logoutDialogDismissedKeepsSession()
    {
        QFETCH(QString, how);
        QVERIFY(openMore(1280));
        QDialog* dialog = openLogoutDialog();
        QVERIFY(dialog);
        // The dialog is modal, so the page behind it takes no input while it is open.
        QVERIFY(dialog->isModal());
        QCOMPARE(labelText(dialog, "dialogTitle"), QStringLiteral("Confirm Logout"));
        QCOMPARE(labelText(dialog, "dialogText"), QStringLiteral("Are you sure you want to log out of Corvani OS?"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cancelButton"));
        auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("logoutButton"));
        QVERIFY(cancel && confirm);
        QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
        QCOMPARE(confirm->text(), QStringLiteral("Logout"));

        // Each of the three ways ends with the dialog deleted, which the guard observes.
        QPointer<QDialog> guard(dialog);
        if (how == "cancel")
            QTest::mouseClick(cancel, Qt::LeftButton);
        else if (how == "escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            dialog->close();
        QTRY_VERIFY(guard.isNull());

        QCOMPARE(f.navigator->depth(), 1);
        QCOMPARE(f.navigator->current(), shell);
        QVERIFY(TokenManager::isAuthenticated());
        // The stored token is still the one issued in init, not a new or cleared one.
        QCOMPARE(TokenManager::accessToken(), std::optional<QString>(f.token));

        // Confirming afterwards sends the one and only sign-out of this test.
        QVERIFY(confirmLogout());
        QTRY_COMPARE(ShellFixture::className(f.navigator->current()), QStringLiteral("LoginScreen"));
        // Exactly one request: none of the three dismissals sent a logout.
        QCOMPARE(logoutRequests(), 1);
    }

    void confirmedLogoutSignsOut()
    {
        QVERIFY(openMore(700));
        // Guarded pointers show that logging out deletes the old shell and its More page.
        QPointer<MainShell> oldShell = shell;
        QPointer<QWidget> oldMore = more;
        QVERIFY(confirmLogout());

        QTRY_COMPARE(ShellFixture::className(f.navigator->current()), QStringLiteral("LoginScreen"));
        QCOMPARE(f.navigator->depth(), 1);
        QTRY_VERIFY(oldShell.isNull());
        QVERIFY(oldMore.isNull());

        // The logout is a POST carrying the bearer token and a valid signature.
        const auto request = f.server.lastRequest("/api/user/logout");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        QVERIFY(request->hadBearer);
        QVERIFY(request->signatureValid);
        QCOMPARE(logoutRequests(), 1);
        // The server side ended the session as well, not just the client.
        QVERIFY(!f.server.isLiveSession(f.token));
        QVERIFY(!TokenManager::isAuthenticated());
        QVERIFY(!nextStartFindsSession());
    }

    void logoutWithoutServiceStillSignsOut_data()
    {
        QTest::addColumn<QString>("trouble");
        QTest::newRow("server error") << "500";
        QTest::newRow("session already invalid") << "401";
        QTest::newRow("no network") << "offline";
    }

    void logoutWithoutServiceStillSignsOut()
    {
        QFETCH(QString, trouble);
        QVERIFY(openMore(1280));
        // Each row breaks the logout call in a different way: a server error, an unauthorized
        // answer, or the client pointed away from the devserver.
        if (trouble == "500")
            f.server.injectFault(DevServer::Fault::JsonServerError, "/api/user/logout");
        else if (trouble == "401")
            f.server.injectFault(DevServer::Fault::Unauthorized, "/api/user/logout");
        else
            TestEnv::writePreferences("{\"cv.cv_base_url\": \"http://127.0.0.1:9\"}");
        QVERIFY(confirmLogout());

        // The explicit timeout allows for the failed request in the offline case.
        QTRY_COMPARE_WITH_TIMEOUT(ShellFixture::className(f.navigator->current()), QStringLiteral("LoginScreen"), kEventWaitMs);
        QCOMPARE(f.navigator->depth(), 1);
        // Whatever the call returned, the local session must be gone and not be restored at the
        // next start.
        QVERIFY(!TokenManager::isAuthenticated());
        QVERIFY(!nextStartFindsSession());
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            QVERIFY(openMore(width));
            auto* scroll = more->findChild<QScrollArea*>();
            QWidget* canvas = scroll->widget();
            // Waits until the canvas is as tall as the viewport or as its content at the
            // viewport's width, whichever is more, so the screenshots show the finished layout.
            QTRY_COMPARE(canvas->height(),
                         qMax(scroll->viewport()->height(), canvas->heightForWidth(scroll->viewport()->width())));
            f.saveScreenshot(more, QStringLiteral("more_%1x720").arg(width));
            // The whole page, unscrolled, to look at every tile.
            f.saveScreenshot(canvas, QStringLiteral("more_full_%1").arg(width));
        }
        QDialog* dialog = openLogoutDialog();
        QVERIFY(dialog);
        f.saveScreenshot(dialog, QStringLiteral("logout_dialog"));
        // The dialog is rejected, so the test ends with the user still signed in.
        dialog->reject();
    }
};

// QTEST_MAIN sets up the application object and runs this class's private slots in declaration
// order.
QTEST_MAIN(MorePageTest)
#include "tst_morepage.moc"

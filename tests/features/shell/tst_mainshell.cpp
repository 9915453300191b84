// The main shell: five pages alive together, rail or bottom bar by the window's width, pages
// rebuilt when the width crosses the breakpoint, the page switch and the unread badge.
#include "ShellFixture.h"

#include "features/crm/CrmDialogs.h"
#include "features/crm/CrmScreen.h"
#include "features/dashboard/DashboardScreen.h"
#include "features/shell/ShellNavButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TabStrip.h"
#include "support/WindowInput.h"

#include <qcoro/qcorotask.h>

namespace {
const QStringList kPageClasses{QStringLiteral("DashboardScreen"), QStringLiteral("WhatsAppCenterScreen"),
                               QStringLiteral("UnifiedInboxScreen"), QStringLiteral("CrmScreen"),
                               QStringLiteral("MoreScreen")};
const QStringList kDestinationNames{QStringLiteral("navHome"), QStringLiteral("navWhatsApp"),
                                    QStringLiteral("navInbox"), QStringLiteral("navCrm"), QStringLiteral("navMore")};

// Each entry is a QPointer, so a test can later compare page identity with the current pages and
// also see, by isNull, whether an old page has since been deleted.
QList<QPointer<QWidget>> pagePointers(QStackedWidget* pages)
{
    QList<QPointer<QWidget>> list;
    for (int i = 0; i < pages->count(); ++i)
        list.append(pages->widget(i));
    return list;
}

// findChild searches the whole subtree by object name and returns null when no widget has that
// name, so "navRail", "bottomNavBar", "navRailDivider", "railTitle" and "railLogo" all resolve
// through here.
QWidget* navigation(MainShell* shell, const char* name) { return shell->findChild<QWidget*>(QString::fromLatin1(name)); }

// Returns null when the named navigation is missing; index must be 0 to 4, because
// kDestinationNames.at asserts on anything outside its five names.
ShellNavButton* destination(MainShell* shell, const char* navigationName, int index)
{
    QWidget* nav = navigation(shell, navigationName);
    return nav ? nav->findChild<ShellNavButton*>(kDestinationNames.at(index)) : nullptr;
}

// The indexes of the checked destinations of one navigation.
QList<int> checkedIn(MainShell* shell, const char* navigationName)
{
    // The result of destination is dereferenced without a check, so both navigations must hold all
    // five named buttons whenever this is called; a test expecting one selection compares against
    // a one-element list.
    QList<int> checked;
    for (int i = 0; i < kDestinationNames.size(); ++i)
        if (destination(shell, navigationName, i)->isChecked())
            checked << i;
    return checked;
}

// Rows for a test of either navigation: the rail of a wide window, the bar of a narrow one.
void addNavigationRows()
{
    // 1280 is above the breakpoint and gets the rail, 700 is below it and gets the bottom bar; the
    // tests then pick the navigation by width >= 768.
    QTest::addColumn<int>("width");
    QTest::newRow("rail") << 1280;
    QTest::newRow("bottom bar") << 700;
}
}  // namespace

// The fixture member is shared by all slots, and these four forwarders make QtTest run its setup
// once per run and per test function.
class MainShellTest : public QObject {
    Q_OBJECT
    ShellFixture f;

private slots:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // The groups or tags the CRM loads at sign-in could not be read: the user is told on
    // reaching the CRM, however long after, the tabs give no count, New Contact says why it
    // offers no group or tag, and F5 on the contacts loads them again.
    void crmListsThatFailedAtSignInAreTold_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("groups");
        QTest::addColumn<bool>("tags");
        // Each row picks one DevServer fault and the endpoints it hits: groups only, tags only, or
        // both at once.
        QTest::newRow("groups, HTTP 500") << int(DevServer::Fault::JsonServerError) << true << false;
        QTest::newRow("tags, an HTML page") << int(DevServer::Fault::HtmlOk) << false << true;
        QTest::newRow("both, an empty body") << int(DevServer::Fault::NoContent) << true << true;
    }
    // The faults stay in place until the F5 step, so every CRM rebuilt across the breakpoint meets
    // the same failed loads.
    void crmListsThatFailedAtSignInAreTold()
    {
        QFETCH(int, fault);
        QFETCH(bool, groups);
        QFETCH(bool, tags);
        // Every load fails, also those of the pages rebuilt at another width.
        if (groups)
            f.server.injectFault(DevServer::Fault(fault), "/api/vendor/crm/groups", 1000);
        if (tags)
            f.server.injectFault(DevServer::Fault(fault), "/api/vendor/crm/tags", 1000);
        MainShell* shell = f.showShell(1280);
        QVERIFY(shell);
        QStackedWidget* pages = ShellFixture::pages(shell);
        // Pages are built only after the shell is on screen, so the count of five is polled rather
        // than read once.
        QTRY_COMPARE(pages->count(), 5);
        // Index 3 is the CRM in kPageClasses order, so the cast fails if the page order changes.
        auto* crm = qobject_cast<CrmScreen*>(pages->widget(3));
        QVERIFY(crm);
        // Both loads have answered while the CRM is out of sight.
        QTRY_COMPARE(crm->groupsPage()->face(), groups ? DataPage::Face::error : DataPage::Face::content);
        QTRY_COMPARE(crm->tagsPage()->face(), tags ? DataPage::Face::error : DataPage::Face::content);
        // This proves the failure was recorded while the CRM was out of sight, before the user
        // reached it.
        QVERIFY(!crm->isVisible());

        destination(shell, "navRail", 3)->click();
        QTRY_VERIFY(crm->isVisible());
        MessageBar* bar = nullptr;
        QTRY_VERIFY((bar = MessageBar::current(f.window.get())) != nullptr);
        // A failure must use the danger tone, not just any message bar.
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::danger));
        QVERIFY2(bar->text().contains(QLatin1String("could not be loaded")), qPrintable(bar->text()));
        // A list that failed to load must never show as a zero count; with groups loaded the tab
        // ends in "(5)", the demo seed's count, as the F5 step also expects.
        QCOMPARE(crm->tabs()->tabText(1) == QLatin1String("Groups (0)"), false);
        QCOMPARE(crm->tabs()->tabText(2) == QLatin1String("Tags (0)"), false);
        QCOMPARE(crm->tabs()->tabText(1).endsWith(QLatin1String("(5)")), !groups);
        // The first resize keeps the width at 1280 and rebuilds nothing; 700 and then 1280 each
        // cross the breakpoint, so the CRM pointer is fetched again each time and must report the
        // same failures and message bar.
        for (const int width : {1280, 700, 1280}) {
            QVERIFY(f.resizeWindow(shell, width));
            crm = qobject_cast<CrmScreen*>(ShellFixture::pages(shell)->widget(3));  // rebuilt across the breakpoint
            QVERIFY(crm);
            QTRY_VERIFY(crm->isVisible() && crm->contacts()->face() == DataPage::Face::content);
            QTRY_VERIFY(!crm->groupsFailure().isEmpty() == groups && !crm->tagsFailure().isEmpty() == tags);
            QTRY_VERIFY(MessageBar::current(f.window.get()));
            f.saveScreenshot(f.window.get(), QStringLiteral("crm_lists_unloaded_%1").arg(width));
        }

        // The click lands on the centre of the floating button, which opens the New Contact dialog
        // as a child of the CRM.
        WindowInput::click(crm->floatingButton(), crm->floatingButton()->rect().center());
        crm::CreateContactDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = crm->findChild<crm::CreateContactDialog*>()) != nullptr && dialog->isVisible());
        auto* groupsNote = dialog->findChild<QLabel*>(QStringLiteral("groupsUnloaded"));
        auto* tagsNote = dialog->findChild<QLabel*>(QStringLiteral("tagsUnloaded"));
        QCOMPARE(groupsNote != nullptr, groups);
        QCOMPARE(tagsNote != nullptr, tags);
        // group() is non-null only when the groups list loaded, which matches the note being
        // absent.
        QCOMPARE(dialog->group() != nullptr, !groups);
        if (groupsNote)
            QVERIFY(groupsNote->isVisibleTo(dialog) && groupsNote->text().contains(QLatin1String("could not be loaded")));
        f.saveScreenshot(dialog, QStringLiteral("crm_new_contact_unloaded"));
        dialog->reject();
        // Either outcome is accepted: the dialog deleted, or the dialog still there but hidden.
        QTRY_VERIFY(!crm->findChild<crm::CreateContactDialog*>() || !dialog->isVisible());

        // F5 on the contacts loads the lost lists again.
        f.server.clearFaults();
        f.server.clearRequests();
        // The dialog may have taken activation, and the F5 key is sent to the window, so the
        // window is made active again first.
        QApplication::setActiveWindow(f.window.get());
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        WindowInput::key(f.window.get(), Qt::Key_F5);
        QTRY_VERIFY(!crm->groups().empty() && !crm->tags().empty());
        // After the reload the groups tab shows the seed's count of 5, not a placeholder.
        QTRY_COMPARE(crm->tabs()->tabText(1), QStringLiteral("Groups (5)"));
        QVERIFY(crm->groupsFailure().isEmpty() && crm->tagsFailure().isEmpty());
    }

    void pagesAreCreatedTogetherOnFirstShow()
    {
        // Nothing is built before the shell is on screen.
        MainShell unshown;
        // A MainShell that was never shown has an empty stack; the five pages only appear after
        // the first show.
        QCOMPARE(ShellFixture::pages(&unshown)->count(), 0);

        MainShell* shell = f.showShell(1280);
        QVERIFY(shell);
        QStackedWidget* pages = ShellFixture::pages(shell);
        QTRY_COMPARE(pages->count(), 5);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(ShellFixture::className(pages->widget(i)), kPageClasses.at(i));
        // The home page, index 0, is the one shown first, and its rail destination starts checked.
        QCOMPARE(shell->currentIndex(), 0);
        QTRY_VERIFY(pages->widget(0)->isVisible());
        for (int i = 1; i < 5; ++i)
            QVERIFY(!pages->widget(i)->isVisible());
        QVERIFY(destination(shell, "navRail", 0)->isChecked());
    }

    void frameFollowsWindowWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("rail");
        QTest::newRow("1280") << 1280 << true;
        // These rows fix the breakpoint: a width of 768 still gets the rail, and 767 already gets
        // the bar.
        QTest::newRow("768 shows the rail") << 768 << true;
        QTest::newRow("767 shows the bar") << 767 << false;
        QTest::newRow("700") << 700 << false;
        QTest::newRow("480") << 480 << false;
    }

    void frameFollowsWindowWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, rail);
        MainShell* shell = f.showShell(width);
        QVERIFY(shell);
        QTRY_COMPARE(ShellFixture::pages(shell)->count(), 5);
        // Polled because the frame is picked once the window has its width.
        QTRY_COMPARE(navigation(shell, "navRail")->isVisible(), rail);
        QCOMPARE(navigation(shell, "navRailDivider")->isVisible(), rail);
        QCOMPARE(navigation(shell, "bottomNavBar")->isVisible(), !rail);
        QCOMPARE(shell->frame(), rail ? MainShell::Frame::rail : MainShell::Frame::bar);

        // The page fills the rest, and every destination is on screen with its label.
        QWidget* page = ShellFixture::pages(shell)->currentWidget();
        QWidget* nav = navigation(shell, rail ? "navRail" : "bottomNavBar");
        if (rail) {
            QCOMPARE(navigation(shell, "railTitle")->property("text").toString(), QStringLiteral("Corvani OS"));
            QVERIFY(!qobject_cast<QLabel*>(navigation(shell, "railLogo"))->pixmap().isNull());
            // At 1280 with a rail w pixels wide the page starts at x = w + 1 and is 1280 − w − 1
            // wide, so rail, one pixel and page together fill the window.
            QTRY_COMPARE(page->mapTo(shell, QPoint(0, 0)), QPoint(nav->width() + 1, 0));
            QTRY_COMPARE(page->size(), QSize(width - nav->width() - 1, 720));
        } else {
            QTRY_COMPARE(page->mapTo(shell, QPoint(0, 0)), QPoint(0, 0));
            QTRY_COMPARE(page->size(), QSize(width, 720 - nav->height()));
            // geometry().bottom() is the last pixel row, height − 1, so the bar sits flush with
            // the shell's bottom edge.
            QCOMPARE(nav->geometry().bottom(), shell->height() - 1);
        }
        QCOMPARE(shell->size(), QSize(width, 720));
        for (int i = 0; i < 5; ++i) {
            ShellNavButton* button = destination(shell, rail ? "navRail" : "bottomNavBar", i);
            QVERIFY(button);
            QVERIFY(button->isVisible());
            // Every button must lie fully inside the shell's rect, which at 480 proves the bar's
            // five destinations are not clipped.
            QVERIFY(shell->rect().contains(QRect(button->mapTo(shell, QPoint(0, 0)), button->size())));
        }
        QCOMPARE(destination(shell, rail ? "navRail" : "bottomNavBar", 2)->text(), QStringLiteral("Inbox"));
    }

    void crossingTheBreakpointRebuildsPages_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("rebuilt");
        QTest::newRow("1000 -> 700") << 1000 << 700 << true;
        QTest::newRow("700 -> 1000") << 700 << 1000 << true;
        // The 768/767 rows cross the breakpoint by a single pixel; the "stays" rows move a long
        // way without crossing it, and nothing may be rebuilt then.
        QTest::newRow("768 -> 767") << 768 << 767 << true;
        QTest::newRow("767 -> 768") << 767 << 768 << true;
        QTest::newRow("900 -> 800 stays") << 900 << 800 << false;
        QTest::newRow("1280 -> 768 stays") << 1280 << 768 << false;
        QTest::newRow("700 -> 500 stays") << 700 << 500 << false;
    }

    void crossingTheBreakpointRebuildsPages()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, rebuilt);
        MainShell* shell = f.showShell(from);
        QVERIFY(shell);
        QStackedWidget* pages = ShellFixture::pages(shell);
        QTRY_COMPARE(pages->count(), 5);
        // The inbox is selected first so the test can show that the selection is carried over when
        // the pages are rebuilt.
        shell->_onNavigateTab(2);
        const auto before = pagePointers(pages);
        const MainShell::Frame frameBefore = shell->frame();

        QVERIFY(f.resizeWindow(shell, to));

        QCOMPARE(pages->count(), 5);
        // The visible page survives the change of layout, as a new object when rebuilt.
        QCOMPARE(shell->currentIndex(), 2);
        QCOMPARE(ShellFixture::className(pages->currentWidget()), QStringLiteral("UnifiedInboxScreen"));
        QTRY_VERIFY(pages->currentWidget()->isVisible());
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(ShellFixture::className(pages->widget(i)), kPageClasses.at(i));
            // Page identity changes exactly when the layout crossed the breakpoint; otherwise
            // every page is the same object.
            QCOMPARE(pages->widget(i) != before.at(i).data(), rebuilt);
        }
        // The frame changes only on a rebuild, which ties rebuilding to the rail/bar switch.
        QCOMPARE(shell->frame() != frameBefore, rebuilt);
        if (rebuilt) {
            // The old pages are disposed, not just hidden.
            for (const QPointer<QWidget>& old : before)
                QTRY_VERIFY(old.isNull());
            // On the rebuilt navigation, index 2 must again be checked, not the default home.
            QVERIFY(destination(shell, shell->frame() == MainShell::Frame::rail ? "navRail" : "bottomNavBar", 2)
                        ->isChecked());
        }
    }

    void navigateTab_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("expected");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("2 shows the inbox") << 2 << 2;
        QTest::newRow("4") << 4 << 4;
        // The index is first set to 1, so an out-of-range index leaves it at 1; 5, −1 and 1000 all
        // test that the callback ignores them.
        QTest::newRow("5 is ignored") << 5 << 1;
        QTest::newRow("-1 is ignored") << -1 << 1;
        QTest::newRow("large is ignored") << 1000 << 1;
    }

    // Through the callback the dashboard was given, as its quick actions use it.
    void navigateTab()
    {
        QFETCH(int, index);
        QFETCH(int, expected);
        MainShell* shell = f.showShell(1280);
        QVERIFY(shell);
        QStackedWidget* pages = ShellFixture::pages(shell);
        QTRY_COMPARE(pages->count(), 5);
        auto* dashboard = qobject_cast<DashboardScreen*>(pages->widget(0));
        QVERIFY(dashboard);
        // The dashboard must have been given a callback; calling an empty one would throw.
        QVERIFY(dashboard->onNavigateTab());
        dashboard->onNavigateTab()(1);
        QCOMPARE(shell->currentIndex(), 1);
        const auto before = pagePointers(pages);

        dashboard->onNavigateTab()(index);

        QCOMPARE(shell->currentIndex(), expected);
        QCOMPARE(pages->currentIndex(), expected);
        QTRY_VERIFY(pages->widget(expected)->isVisible());
        // Both navigations are kept in step, including the hidden one.
        for (const char* nav : {"navRail", "bottomNavBar"})
            QCOMPARE(checkedIn(shell, nav), QList<int>{expected});
        // Switching pages changes nothing but which one is visible.
        QCOMPARE(pagePointers(pages), before);
    }

    void destinationsSelectTheirPages_data() { addNavigationRows(); }

    void destinationsSelectTheirPages()
    {
        QFETCH(int, width);
        MainShell* shell = f.showShell(width);
        QVERIFY(shell);
        QStackedWidget* pages = ShellFixture::pages(shell);
        QTRY_COMPARE(pages->count(), 5);
        const auto before = pagePointers(pages);
        const char* nav = width >= 768 ? "navRail" : "bottomNavBar";
        // The order is not sequential, so a click that only stepped to the next page would fail.
        for (int i : {3, 1, 4, 2, 0}) {
            QTest::mouseClick(destination(shell, nav, i), Qt::LeftButton);
            QCOMPARE(shell->currentIndex(), i);
            QTRY_VERIFY(pages->widget(i)->isVisible());
            QCOMPARE(ShellFixture::className(pages->currentWidget()), kPageClasses.at(i));
            QCOMPARE(checkedIn(shell, nav), QList<int>{i});
        }
        // Clicking destinations only switches pages; no page is recreated.
        QCOMPARE(pagePointers(pages), before);
    }

    void destinationsByKeyboard_data() { addNavigationRows(); }

    // Return opens the focused destination; its focus ring shows on the selected entry too.
    void destinationsByKeyboard()
    {
        QFETCH(int, width);
        MainShell* shell = f.showShell(width);
        QVERIFY(shell);
        QTRY_COMPARE(ShellFixture::pages(shell)->count(), 5);
        const char* nav = width >= 768 ? "navRail" : "bottomNavBar";
        ShellNavButton* target = destination(shell, nav, 3);
        target->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(target->hasFocus());
        // The ring shows once the keyboard is in use in the window, as after the Tab that came here.
        QTest::keyClick(target, Qt::Key_Alt);
        QTest::keyClick(target, Qt::Key_Return);
        QCOMPARE(shell->currentIndex(), 3);
        QVERIFY(target->isChecked());

        // The focused image is compared with one taken after focus moves away while the button
        // stays checked, so the difference comes from the focus ring alone.
        const QImage focused = target->grab().toImage();
        destination(shell, nav, 0)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(!target->hasFocus());
        QVERIFY(target->isChecked());
        QVERIFY(target->grab().toImage() != focused);
    }

    void unreadBadgeFollowsTheStream_data() { addNavigationRows(); }

    void unreadBadgeFollowsTheStream()
    {
        QFETCH(int, width);
        MainShell* shell = f.showShell(width);
        QVERIFY(shell);
        QTRY_COMPARE(ShellFixture::pages(shell)->count(), 5);
        const char* nav = width >= 768 ? "navRail" : "bottomNavBar";
        // Takes the navigation's name so the badge of the hidden navigation can be checked as
        // well.
        const auto moreBadge = [&](const char* which) { return destination(shell, which, 4)->badge(); };

        // The sync is polled until the count is 0, so a badge left over from another sync cannot
        // pass.
        QVERIFY(ShellFixture::syncUnreadCount(0));
        QVERIFY(!moreBadge(nav)->isVisible());

        f.setUnreadNotifications(3);
        QVERIFY(ShellFixture::syncUnreadCount(3));
        QVERIFY(moreBadge(nav)->isVisible());
        QCOMPARE(moreBadge(nav)->text(), QStringLiteral("3"));
        // Both navigations carry it, selected or not, and only on More.
        QCOMPARE(moreBadge("navRail")->text(), QStringLiteral("3"));
        QCOMPARE(moreBadge("bottomNavBar")->text(), QStringLiteral("3"));
        // isHidden checks the badge's own flag; the badge in the hidden navigation never reports
        // isVisible because its parent is hidden.
        QVERIFY(!moreBadge("navRail")->isHidden() && !moreBadge("bottomNavBar")->isHidden());
        for (int i = 0; i < 4; ++i)
            QVERIFY(destination(shell, nav, i)->badge()->isHidden());
        shell->_onNavigateTab(4);
        QVERIFY(moreBadge(nav)->isVisible());
        // The badge sits on the symbol, inside the button.
        QVERIFY(destination(shell, nav, 4)->rect().contains(moreBadge(nav)->geometry()));

        f.setUnreadNotifications(12);
        QVERIFY(ShellFixture::syncUnreadCount(12));
        QCOMPARE(moreBadge(nav)->text(), QStringLiteral("12"));
        // The count itself, however large.
        f.setUnreadNotifications(1200);
        QVERIFY(ShellFixture::syncUnreadCount(1200));
        QCOMPARE(moreBadge(nav)->text(), QStringLiteral("1200"));

        // waitFor runs the coroutine to its end; its result must test true, and the badge must be
        // hidden with no further sync.
        QVERIFY(QCoro::waitFor(LiveNotificationService::instance()->markAllRead()));
        QVERIFY(!moreBadge(nav)->isVisible());
        QVERIFY(moreBadge("navRail")->isHidden() && moreBadge("bottomNavBar")->isHidden());
    }

    void badgeStartsFromTheHeldCount()
    {
        // The poller runs from the first home page on; a later shell shows what it holds.
        MainShell* first = f.showShell(1280);
        QVERIFY(first);
        QTRY_COMPARE(ShellFixture::pages(first)->count(), 5);
        f.setUnreadNotifications(5);
        QVERIFY(ShellFixture::syncUnreadCount(5));

        // This second shell is never shown and builds no pages, yet its badges already show the 5
        // the poller holds.
        MainShell shell;
        for (const char* nav : {"navRail", "bottomNavBar"}) {
            QLabel* badge = destination(&shell, nav, 4)->badge();
            QVERIFY(!badge->isHidden());
            QCOMPARE(badge->text(), QStringLiteral("5"));
        }
    }

    void badgeSurvivesRebuild()
    {
        MainShell* shell = f.showShell(1280);
        QVERIFY(shell);
        QTRY_COMPARE(ShellFixture::pages(shell)->count(), 5);
        f.setUnreadNotifications(7);
        QVERIFY(ShellFixture::syncUnreadCount(7));
        // 1280 to 700 crosses the breakpoint, so the badge checked is on the rebuilt bottom bar.
        QVERIFY(f.resizeWindow(shell, 700));
        QLabel* badge = destination(shell, "bottomNavBar", 4)->badge();
        QTRY_VERIFY(badge->isVisible());
        QCOMPARE(badge->text(), QStringLiteral("7"));
    }

    void screenshots()
    {
        // Without this directory saveScreenshot would do nothing, so the test is skipped.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            MainShell* shell = f.showShell(width);
            QVERIFY(shell);
            QTRY_COMPARE(ShellFixture::pages(shell)->count(), 5);
            // The unread count is set before the screenshots so that the badge appears in them.
            f.setUnreadNotifications(3);
            QVERIFY(ShellFixture::syncUnreadCount(3));
            shell->_onNavigateTab(2);
            QTRY_VERIFY(ShellFixture::pages(shell)->currentWidget()->isVisible());
            f.saveScreenshot(f.window.get(), QStringLiteral("shell_%1x720").arg(width));
            shell->_onNavigateTab(4);
            QTRY_VERIFY(ShellFixture::pages(shell)->currentWidget()->isVisible());
            f.saveScreenshot(f.window.get(), QStringLiteral("shell_more_%1x720").arg(width));
        }
    }
};

// QTEST_MAIN creates the application object that the widgets and the devserver need, then runs the
// slots in order.
QTEST_MAIN(MainShellTest)
#include "tst_mainshell.moc"

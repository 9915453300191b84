// One key never changes a record the user did not choose. The user acts by keyboard (a row opened
// with Return, a copy made with D, a rule removed with ×, a member suspended from a card's menu,
// an order opened); the program then reloads, swaps panes or rebuilds. Space and Return pressed
// next act on the user's own choice or on nothing: the devserver records no request the user did
// not ask for, the page is still there, and the focus the program moved sits on no control that
// sends a request. At 1280×720 and 700×720.
#include "shared/list/RecordKey.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "features/SaveScreenshot.h"
#include "features/inbox/UnifiedInboxScreen.h"
#include "features/team/TeamMembersScreen.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/FocusOrigin.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/navigation/Routes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QRegularExpression>
#include <algorithm>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace unchosen {

// Requests that change something, sent since the log was cleared.
int changesSent(const ScreenHarness& h)
{
    int count = 0;
    for (const char* method : {"POST", "PUT", "PATCH", "DELETE"})
        count += h.countRequests(method, "/api/");
    return count;
}

QString named(const QWidget* w)
{
    if (!w)
        return QStringLiteral("nothing");
    QString name = w->objectName();
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && name.isEmpty())
        name = b->text();
    return QStringLiteral("%1 (%2)").arg(name, QString::fromLatin1(w->metaObject()->className()));
}

// The view a record list shows now: its table or its cards.
QAbstractItemView* shownView(RecordList* list)
{
    return list->showsTable() ? static_cast<QAbstractItemView*>(list->tableView()) : list->cardView();
}

// The user reaches `view` with Tab and moves to `row` with Down.
bool moveTo(QAbstractItemView* view, int row)
{
    view->setFocus(Qt::TabFocusReason);
    if (!QTest::qWaitFor([&] { return view->hasFocus(); }))
        return false;
    for (int guard = 0; guard < 200 && view->currentIndex().row() != row; ++guard)
        WindowInput::key(view, view->currentIndex().row() < row ? Qt::Key_Down : Qt::Key_Up);
    return view->currentIndex().row() == row;
}

}  // namespace unchosen

class UnchosenKeysTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // The focus the program left, checked before a key is pressed on it.
    void focusIsNoRequest(const char* where)
    {
        QWidget* focus = QApplication::focusWidget();
        QVERIFY2(!FocusOrigin::changesState(focus),
                 qPrintable(QStringLiteral("%1: the program put the focus on %2").arg(QLatin1String(where), unchosen::named(focus))));
    }

    // Space then Return where the program left the focus: no request of `harmful`, nor any other
    // change when `none` says so.
    void spaceAndReturnSendNothing(QWidget* anyInWindow, const QByteArray& harmful, bool none = true)
    {
        h.server.clearRequests();
        WindowInput::key(anyInWindow, Qt::Key_Space);
        WindowInput::key(anyInWindow, Qt::Key_Return);
        QTest::qWait(300);  // a request would be on its way by now; none is the expected outcome
        for (const auto& r : h.server.requests())
            if (r.method != "GET")
                qWarning("sent: %s %s", r.method.constData(), r.path.constData());
        QCOMPARE(h.countRequests("POST", harmful), 0);
        if (none)
            QCOMPARE(unchosen::changesSent(h), 0);
    }

    static void widths()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(); }

    // Every registered page, as the user who reaches it: the user moves to a row of its first
    // list, the program reloads the page (F5), and Space then Return act on no record the reload
    // made current. Every dialog and sheet opened meanwhile is held to its opening focus by the
    // harness.
    void everyPageAfterAReload_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<int>("width");
        for (const char* email : {ScreenHarness::kVendorEmail, ScreenHarness::kAdminEmail})
            for (const QString& route : ScreenHarness::pagesOf(email))
                for (const int width : {1280, 700})
                    QTest::addRow("%s %s %d", email, qPrintable(route), width) << route << QByteArray(email) << width;
    }
    void everyPageAfterAReload()
    {
        QFETCH(QString, route);
        QFETCH(QByteArray, email);
        QFETCH(int, width);
        h.init(email.constData());
        QPointer<QWidget> page = h.mountRoute(route, h.demoArgs(route), width);
        QVERIFY(page);
        auto* data = qobject_cast<DataPage*>(page);
        if (data)
            QVERIFY(QTest::qWaitFor([&] { return data->face() != DataPage::Face::loading; }, kLoadedStepMs / 3));
        // The first list with rows the user can reach, on a page that has one.
        QAbstractItemView* view = nullptr;
        (void)QTest::qWaitFor([&] {
            for (QAbstractItemView* v : page->findChildren<QAbstractItemView*>())
                if (v->isVisible() && v->model() && v->model()->rowCount() > 1 && (v->focusPolicy() & Qt::TabFocus))
                    return (view = v) != nullptr;
            return false;
        }, 2000);
        QString chosen;
        if (view) {
            QVERIFY(unchosen::moveTo(view, 1));
            chosen = view->currentIndex().data(RecordKeyRole).toString();
        }
        h.server.clearRequests();
        WindowInput::key(view ? static_cast<QWidget*>(view) : page.data(), Qt::Key_F5);
        if (data) {
            QVERIFY(h.waitForRequest("GET", "/api/"));
            QVERIFY(QTest::qWaitFor([&] { return data->face() != DataPage::Face::loading; }, kLoadedStepMs / 3));
        }
        QTest::qWait(100);
        focusIsNoRequest(qPrintable(route));
        // Space changes no record but the one the user moved to, which the list keeps current
        // across the reload when it is still there. Return opens that row (opening a notification
        // marks it read): only that page's own act.
        QWidget* focus = QApplication::focusWidget();
        auto* focusedView = qobject_cast<QAbstractItemView*>(focus);
        const QString current = focusedView ? focusedView->currentIndex().data(RecordKeyRole).toString() : QString();
        h.server.clearRequests();
        WindowInput::key(focus ? focus : page.data(), Qt::Key_Space);
        QTest::qWait(300);
        if (unchosen::changesSent(h) != 0)
            QVERIFY2(!chosen.isEmpty() && current == chosen,
                     qPrintable(QStringLiteral("Space changed the record \"%1\"; the user was on \"%2\"").arg(current, chosen)));
        WindowInput::key(focus ? focus : page.data(), Qt::Key_Return);
        // Still there: Return may open the row's record over it, never leave or close it.
        QVERIFY(page);
        QVERIFY(h.window->isVisible());
    }

    // Return on a conversation: the thread opens (at 700 in place of the list), and the focus the
    // pane swap moved is on no switch: Space does not take the chat over from the bot.
    void inboxThreadOpensOnNoSwitch_data() { widths(); }
    void inboxThreadOpensOnNoSwitch()
    {
        QFETCH(int, width);
        auto* page = h.mountAs(new UnifiedInboxScreen, width);
        QVERIFY(QTest::qWaitFor([&] { return !page->isLoadingConversations(); }, kLoadedStepMs));
        QListView* list = page->conversationList();
        QTRY_VERIFY(list->model()->rowCount() > 1);
        QVERIFY(unchosen::moveTo(list, 1));
        WindowInput::key(list, Qt::Key_Return);
        QVERIFY(QTest::qWaitFor([&] {
            return page->selectedConversation() && !page->isLoadingMessages() && !page->isLoadingCustomer();
        }, kLoadedStepMs));
        auto* takeover = page->findChild<QWidget*>(QStringLiteral("takeoverSwitch"));
        QVERIFY(takeover && takeover->isVisible());
        saveScreenshot(h.window.get(), QStringLiteral("unchosen-inbox-thread-%1").arg(width));
        focusIsNoRequest("thread opened");
        QVERIFY(!FocusOrigin::showsRing(takeover));
        if (width >= 1280)
            QVERIFY(list->hasFocus());
        h.server.clearRequests();
        WindowInput::key(list, Qt::Key_Space);
        QTest::qWait(300);
        QCOMPARE(h.countRequests("POST", "/api/vendor/chat/unified/takeover"), 0);
        QVERIFY(page->isVisible());
    }

    // A reload after D or a save keeps the workflow the user was on current: the table's own Space
    // switches that one, never the row a reload would otherwise have made current.
    void workflowsSpaceActsOnTheUsersRowOnly_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("duplicate");  // D, else a save in the editor
        QTest::newRow("1280 duplicate") << 1280 << true;
        QTest::newRow("1280 save") << 1280 << false;
        QTest::newRow("700 save") << 700 << false;
    }
    void workflowsSpaceActsOnTheUsersRowOnly()
    {
        QFETCH(int, width);
        QFETCH(bool, duplicate);
        auto* screen = h.mountLoaded(new WorkflowsScreen, "the workflows", width);
        QAbstractItemView* view = unchosen::shownView(screen->list());
        QTRY_VERIFY(view->model()->rowCount() > 2);
        QVERIFY(unchosen::moveTo(view, 2));
        const QByteArray chosen = view->currentIndex().data(RecordKeyRole).toString().toUtf8();
        QVERIFY(!chosen.isEmpty());
        h.server.clearRequests();
        if (duplicate) {
            WindowInput::key(view, Qt::Key_D);
            QVERIFY(h.waitForRequest("POST", "/api/vendor/automation/workflow/duplicate/"));
        } else {
            WindowInput::key(view, Qt::Key_Return);
            QPointer<QDialog> editor = h.dialog();
            QVERIFY(editor);
            QVERIFY(h.click(QStringLiteral("submitButton")));
            QVERIFY(h.waitForRequest("POST", "/api/vendor/automation/workflow/save"));
            QTRY_VERIFY(!editor || !editor->isVisible());
        }
        QVERIFY(h.waitForRequest("GET", "/api/vendor/automation/workflows"));
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        view = unchosen::shownView(screen->list());
        QApplication::setActiveWindow(h.window.get());
        QVERIFY(QTest::qWaitForWindowActive(h.window.get()));
        if (!view->hasFocus())
            view->setFocus(Qt::TabFocusReason);  // the user Tabs back to the list
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(view->currentIndex().data(RecordKeyRole).toString().toUtf8(), chosen);
        h.server.clearRequests();
        WindowInput::key(view, Qt::Key_Space);
        QVERIFY(h.waitForRequest("POST", "/api/vendor/automation/workflow/" + chosen + "/status"));
        QCOMPARE(h.countRequests("POST", "/api/vendor/automation/workflow/"), 1);
    }

    // × pressed by keyboard removes the rule and its row: Return next, with the focus on no field,
    // neither saves nor closes the editor.
    void workflowEditorReturnAfterRemovingARule_data() { widths(); }
    void workflowEditorReturnAfterRemovingARule()
    {
        QFETCH(int, width);
        auto* screen = h.mountLoaded(new WorkflowsScreen, "the workflows", width);
        QAbstractItemView* view = unchosen::shownView(screen->list());
        QVERIFY(unchosen::moveTo(view, 0));
        WindowInput::key(view, Qt::Key_Return);
        QPointer<QDialog> editor = h.dialog();
        QVERIFY(editor);
        // A rule of the user's own, then removed with × by keyboard.
        QVERIFY(h.click(QStringLiteral("addActionButton")));
        const auto shownRules = [&] {
            QList<QToolButton*> all = editor->findChildren<QToolButton*>(QRegularExpression(QStringLiteral("^removeAction_")));
            all.removeIf([&](const QToolButton* b) { return !b->isVisibleTo(editor); });
            return all;
        };
        QTRY_VERIFY(!shownRules().isEmpty());
        const int rules = int(shownRules().size());
        QPointer<QToolButton> remove = shownRules().constLast();
        remove->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(remove->hasFocus());
        h.server.clearRequests();
        WindowInput::key(remove, Qt::Key_Space);
        QTRY_COMPARE(int(shownRules().size()), rules - 1);
        WindowInput::key(editor, Qt::Key_Return);
        QTest::qWait(300);
        QCOMPARE(unchosen::changesSent(h), 0);
        QVERIFY(editor && editor->isVisible());
    }

    // Suspend Access from the second card's menu: after the reload the focus is on that member's
    // card, not the first card's, and Space, Down, Return suspend no one else.
    void teamFocusStaysOnTheMemberActedOn_data() { widths(); }
    void teamFocusStaysOnTheMemberActedOn()
    {
        QFETCH(int, width);
        auto* page = h.mountLoaded(new TeamMembersScreen, "the team", width);
        QList<QToolButton*> menus;
        QTRY_VERIFY((menus = page->findChildren<QToolButton*>(QStringLiteral("memberActions"))).size() > 2);
        // The second card whose menu can suspend.
        QToolButton* more = nullptr;
        QString email;
        for (QToolButton* m : menus.mid(1))
            if (m->menu()->findChild<QAction*>(QStringLiteral("toggle_status")) && m->menu()->findChild<QAction*>(QStringLiteral("toggle_status"))->text() == QLatin1String("Suspend Access")) {
                more = m;
                email = m->parentWidget()->findChild<QLabel*>(QStringLiteral("memberEmail"))->text();
                break;
            }
        QVERIFY(more);
        more->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(more->hasFocus());
        h.server.clearRequests();
        // The menu runs its own loop once Space opens it: the keys reach it from a timer.
        QMenu* menu = more->menu();
        QAction* suspend = menu->findChild<QAction*>(QStringLiteral("toggle_status"));
        bool chose = false;
        QTimer driver;
        connect(&driver, &QTimer::timeout, menu, [&] {
            if (!menu->isVisible())
                return;
            if (menu->activeAction() != suspend) {
                WindowInput::key(menu, Qt::Key_Down);
                return;
            }
            driver.stop();
            chose = true;
            WindowInput::key(menu, Qt::Key_Return);
        });
        driver.start(20);
        WindowInput::key(more, Qt::Key_Space);
        QTRY_VERIFY(chose);
        driver.stop();
        const auto suspended = h.waitForRequest("POST", "/api/vendor/team/member/");
        QVERIFY(suspended);
        QVERIFY(h.waitForRequest("GET", "/api/vendor/team/members"));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        QTest::qWait(100);
        focusIsNoRequest("after the reload");
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && page->isAncestorOf(focus));
        QWidget* card = focus->parentWidget();
        auto* emailLabel = card ? card->findChild<QLabel*>(QStringLiteral("memberEmail")) : nullptr;
        QVERIFY2(emailLabel && emailLabel->text() == email, qPrintable(unchosen::named(focus)));
        // The only change the keys may make is to the member the user acted on.
        h.server.clearRequests();
        // Space opens that card's menu and runs its loop: Down and Return reach it from a timer.
        int step = 0;
        QTimer keys;
        connect(&keys, &QTimer::timeout, page, [&] {
            QWidget* popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            WindowInput::key(popup, step == 0 ? Qt::Key_Down : Qt::Key_Return);
            if (++step == 2)
                keys.stop();
        });
        keys.start(20);
        WindowInput::key(focus, Qt::Key_Space);
        QTRY_COMPARE(step, 2);
        keys.stop();
        QTest::qWait(300);
        for (const auto& r : h.server.requests())
            if (r.method == "POST")
                QCOMPARE(r.path, suspended->path);
    }

    // The order sheet has no field: it opens on itself, by a click or by Return, and Space and
    // Return confirm nothing; Tab then reaches its buttons.
    void orderSheetOpensOnItself_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("1280 click") << 1280 << false;
        QTest::newRow("1280 Return") << 1280 << true;
        QTest::newRow("700 click") << 700 << false;
        QTest::newRow("700 Return") << 700 << true;
    }
    void orderSheetOpensOnItself()
    {
        QFETCH(int, width);
        QFETCH(bool, byReturn);
        auto* hub = h.mountAs(new CommerceScreen, 1280);
        h.resize(width);
        hub->tabs()->setCurrentIndex(CommerceScreen::ordersTab);
        QVERIFY(h.waitForFace(hub->tabPage(CommerceScreen::ordersTab), DataPage::Face::content));
        auto* orders = hub->tabPage(CommerceScreen::ordersTab)->findChild<RecordList*>();
        QVERIFY(orders);
        QAbstractItemView* view = unchosen::shownView(orders);
        QTRY_VERIFY(view->model()->rowCount() > 0);
        if (byReturn) {
            QVERIFY(unchosen::moveTo(view, 0));
            WindowInput::key(view, Qt::Key_Return);
        } else {
            const QRect row = view->visualRect(view->model()->index(0, 0));
            WindowInput::click(view->viewport(), row.center());
        }
        BottomSheet* sheet = h.sheet();
        QVERIFY(sheet);
        QTRY_VERIFY(sheet->isVisible());
        saveScreenshot(h.window.get(), QStringLiteral("unchosen-order-sheet-%1-%2").arg(width).arg(byReturn ? "return" : "click"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(sheet));
        spaceAndReturnSendNothing(sheet, "/api/vendor/commerce/order/update-status/");
        QVERIFY(sheet->isVisible());
        WindowInput::key(sheet, Qt::Key_Tab);
        QTRY_VERIFY(qobject_cast<QAbstractButton*>(QApplication::focusWidget()));
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
    }

};

QTEST_MAIN(UnchosenKeysTest)
#include "tst_unchosenkeys.moc"

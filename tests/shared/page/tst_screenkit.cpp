// The screen kit as a screen uses it: the demo list page against the devserver, the record
// model and views, the late-reply guard, the message bar, dialogs and sheets, the route table.
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/dialogs/Sheets.h"
#include "shared/page/FaceStack.h"
#include "support/DemoListScreen.h"
#include "support/ScreenHarness.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemModelTester>
#include <QLabel>
#include <QListView>
#include <QTableView>
#include <QtTest>

// Drives DemoListScreen and the shared screen pieces the way a real screen uses them. Before each
// test the demo list's handlers are registered on the development server; seedItems rewrites the
// records the next GET returns, and the tests then assert on the page's face, its model and the
// requests the server saw. Several tests change a path's delay or inject a fault between steps, so
// the order of those calls, and the waits after them, decide which request a setting applies to.
// The model tests run RecordModel and FilteredRecords under QAbstractItemModelTester, which fails
// the test on any inconsistent change signal.
class TestScreenKit : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // cardsBelowBreakpointTableFromIt shows 700 px gives cards and 1000 px the table; the default
    // 1280 px is above both, so other tests get the table.
    DemoListScreen* mountDemo(int width = 1280)
    {
        auto* page = h.mountAs(new DemoListScreen, width);
        return page;
    }
    void seedItems(std::initializer_list<const char*> names)
    {
        // The stored list is taken by reference and overwritten, so each seed replaces any earlier
        // one rather than adding to it, and an empty list leaves an empty array.
        Json& items = h.server.collection(1, "demo_items");
        items = Json::array();
        // uids count from 0 in the order given: two names become itm_0 and itm_1.
        int i = 0;
        for (const char* n : names)
            items.push_back(Json{{"uid", "itm_" + std::to_string(i++)}, {"name", n}});
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        // The demo list's routes are registered again before each test, after the per-test setup
        // call.
        demo_list::serve(h.server);
    }
    void cleanup() { h.cleanup(); }

    void facesFollowTheLoad()
    {
        seedItems({"Asha", "Bilal"});
        auto* page = mountDemo();
        // Mounting starts the first load at once, so the loading face shows before any reply has
        // arrived.
        QCOMPARE(page->face(), DataPage::Face::loading);
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // The model keeps the server's order: the second seeded name sits at index 1.
        QCOMPARE(page->model->size(), 2);
        QCOMPARE(page->model->at(1).name, QStringLiteral("Bilal"));

        // A failure shows the service's message with "Retry"; Retry loads again.
        h.server.injectFault(DevServer::Fault::JsonServerError, demo_list::kPath.toUtf8());
        // F5 on the page reloads, and the fault injected just before answers this request with a
        // server error.
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(h.waitForFace(page, DataPage::Face::error));
        // The error panel shows the message carried by the failed reply.
        QCOMPARE(page->errorText(), QStringLiteral("Server Error"));
        auto* retry = page->errorPanel()->actionButton();
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        // The store is emptied before Retry is pressed, so the reload Retry starts lands on the
        // empty face with its add action.
        seedItems({});
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(h.waitForFace(page, DataPage::Face::empty));
        QCOMPARE(page->emptyPanel()->actionButton()->text(), QStringLiteral("Add Item"));
    }

    // A parent layout sizes the stack by its shown face alone: a long hidden face neither
    // stretches it nor is measured.
    void faceStackMeasuresOnlyTheShownFace()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* stack = new FaceStack;
        auto* shortFace = new QLabel(QStringLiteral("One line"));
        shortFace->setWordWrap(true);
        // 400 repetitions make a paragraph hundreds of lines tall at this width, so measuring the
        // hidden face would push the stack far past the 200 px check.
        auto* longFace = new QLabel(QString(QStringLiteral("A long wrapped paragraph. ")).repeated(400));
        longFace->setWordWrap(true);
        stack->addWidget(shortFace);
        stack->addWidget(longFace);
        column->addWidget(stack);
        column->addWidget(new QWidget, 1);  // takes what the stack does not ask for
        // 2000 px leaves room for either face; the stretched spacer takes what is left, so the
        // stack's height is only what it asks for.
        window.resize(400, 2000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // QTRY waits for the layout pass after showing, which is posted rather than run at once.
        QTRY_VERIFY(stack->height() < 200);
        stack->setCurrentWidget(longFace);
        // Switching faces must make the stack ask for a new size: it grows to hold the long face,
        // then shrinks back below 200 px.
        QTRY_VERIFY(stack->height() > 400);
        stack->setCurrentWidget(shortFace);
        QTRY_VERIFY(stack->height() < 200);
    }

    void unreadableReplyIsAnError()
    {
        // The fault is set before mounting, so the very first load gets a reply the page cannot
        // read and must still reach the error face with some message.
        h.server.injectFault(DevServer::Fault::HtmlOk, demo_list::kPath.toUtf8());
        auto* page = mountDemo();
        QVERIFY(h.waitForFace(page, DataPage::Face::error));
        QVERIFY(!page->errorText().isEmpty());
    }

    void refreshByActionAndKeys_data()
    {
        QTest::addColumn<int>("how");
        QTest::newRow("title action") << 0;
        QTest::newRow("F5") << 1;
        QTest::newRow("Ctrl+R") << 2;
    }
    void refreshByActionAndKeys()
    {
        QFETCH(int, how);
        seedItems({"Asha"});
        auto* page = mountDemo();
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // A second record is added after the first load, so a reload that completed shows up as
        // the model growing to two rows.
        seedItems({"Asha", "Chen"});
        // Clearing the request log just before the trigger makes the count below cover this
        // refresh alone.
        h.server.clearRequests();
        // how 0 clicks the title bar's refresh button; 1 and 2 send F5 or Ctrl+R to the card view,
        // so the keys must work from inside the list too.
        if (how == 0)
            QTest::mouseClick(page->refreshButton(), Qt::LeftButton);
        else
            QTest::keyClick(page->list->cardView(), how == 1 ? Qt::Key_F5 : Qt::Key_R,
                            how == 1 ? Qt::NoModifier : Qt::ControlModifier);
        QVERIFY(h.waitForRequest("GET", demo_list::kPath.toUtf8()));
        QTRY_COMPARE(page->model->size(), 2);
        // Exactly one GET: one click or key press must not send the request twice.
        QCOMPARE(h.countRequests("GET", demo_list::kPath.toUtf8()), 1);
    }

    void lateReplyIsDropped()
    {
        seedItems({"Asha", "Bilal", "Chen"});
        auto* page = mountDemo();
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // The first search is held back; the second answers at once and must win.
        h.server.setPathDelayMs(demo_list::kPath.toUtf8(), 600);
        h.type(QStringLiteral("searchField"), QStringLiteral("Asha"));
        QTest::keyClick(page->search, Qt::Key_Return);
        // Waits until the first request has reached the server, so it is known to be out under the
        // delay before the delay is lifted.
        QVERIFY(h.waitForRequest("GET", demo_list::kPath.toUtf8()));
        h.server.setPathDelayMs(demo_list::kPath.toUtf8(), 0);
        h.server.clearRequests();
        h.type(QStringLiteral("searchField"), QStringLiteral("Chen"));
        QTest::keyClick(page->search, Qt::Key_Return);
        QTRY_COMPARE(page->face(), DataPage::Face::content);
        // Searching for one of the three names leaves one matching record.
        QTRY_COMPARE(page->model->size(), 1);
        QCOMPARE(page->model->at(0).name, QStringLiteral("Chen"));
        QTest::qWait(800);  // the held reply has arrived by now
        // The held reply, for the first search, arrived after the second result; the model still
        // shows only the second search's record.
        QCOMPARE(page->model->size(), 1);
        QCOMPARE(page->model->at(0).name, QStringLiteral("Chen"));
    }

    void replyAfterThePageIsGoneIsIgnored()
    {
        // A 300 ms delay keeps the reply out while the page is destroyed.
        h.server.setPathDelayMs(demo_list::kPath.toUtf8(), 300);
        mountDemo();
        QVERIFY(h.waitForRequest("GET", demo_list::kPath.toUtf8()));
        h.cleanup();  // the page dies while its request is out
        // Waits past the delay, so the reply arrives after the page is gone; the test passes if
        // handling it neither crashes nor fails an assertion.
        QTest::qWait(500);
    }

    void dialogKeepsInputAfterFailure()
    {
        seedItems({"Asha"});
        auto* page = mountDemo();
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // openAddDialog returns the dialog it shows; its field and error line are then found by
        // object name.
        FormDialog* dialog = page->openAddDialog();
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("nameField"));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("formError"));

        // Nothing is sent while the form is invalid.
        dialog->activateWindow();
        // Return has to reach the form's field, so the dialog's window is activated and the field
        // focused first.
        field->setFocus();
        h.server.clearRequests();
        QTest::keyClick(field, Qt::Key_Return);
        // The empty name fails validation locally and the error line says so.
        QCOMPARE(error->text(), QStringLiteral("Name is required"));
        // A short wait gives a request sent in error time to reach the server before the count is
        // taken.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", demo_list::kPath.toUtf8()), 0);

        // A refusal keeps the dialog open with what was typed.
        QTest::keyClicks(field, QStringLiteral("fail"));
        // The demo service refuses this name, so the reply is a failure carrying the message
        // checked next.
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(error->text(), QStringLiteral("That name is not allowed."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(field->text(), QStringLiteral("fail"));
        // After the refusal the submit button is enabled again for another try.
        QVERIFY(dialog->submitRow()->submitButton()->isEnabled());

        // Success closes it, confirms in green and reloads the list.
        QPointer<FormDialog> guard(dialog);
        // The guard becomes null if the dialog deletes itself on success, so the wait below
        // accepts a dialog either hidden or deleted.
        field->setText(QStringLiteral("Mango"));
        h.server.clearRequests();
        QTest::mouseClick(dialog->submitRow()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(!guard || !guard->isVisible());
        QCOMPARE(h.barText(), QStringLiteral("Item added."));
        QCOMPARE(MessageBar::current(page)->background(), Palette::confirm);
        // Success also reloads the list: a GET follows the POST and brings the new record in,
        // making two rows.
        QVERIFY(h.waitForRequest("GET", demo_list::kPath.toUtf8()));
        QTRY_COMPARE(page->model->size(), 2);
    }

    void busyButtonSendsOnce()
    {
        auto* page = mountDemo();
        // No seed: the store is empty, so the first load ends on the empty face.
        QVERIFY(h.waitForFace(page, DataPage::Face::empty));
        // A 400 ms delay keeps the POST in flight through the checks that follow.
        h.server.setPathDelayMs(demo_list::kPath.toUtf8(), 400);
        FormDialog* dialog = page->openAddDialog();
        dialog->findChild<QLineEdit*>(QStringLiteral("nameField"))->setText(QStringLiteral("Kiwi"));
        h.server.clearRequests();
        dialog->submitRow()->submit();
        // The second submit comes while the first is still busy and must be ignored; the count at
        // the end shows one POST.
        dialog->submitRow()->submit();
        QVERIFY(dialog->submitRow()->isBusy());
        QVERIFY(!dialog->submitRow()->submitButton()->isEnabled());
        dialog->reject();  // Esc while the request runs keeps the dialog
        QVERIFY(dialog->isVisible());
        QPointer<FormDialog> guard(dialog);
        QTRY_VERIFY(!guard);  // closed (and deleted) once the item was saved
        QCOMPARE(h.countRequests("POST", demo_list::kPath.toUtf8()), 1);
    }

    void cardsBelowBreakpointTableFromIt()
    {
        seedItems({"Asha", "Bilal"});
        // 700 px is below the width at which the list switches from cards to a table.
        auto* page = mountDemo(700);
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        QVERIFY(!page->list->showsTable());
        QVERIFY(page->list->cardView()->isVisible());
        // Widening to 1000 px crosses the breakpoint; the switch happens on a later layout pass,
        // hence the QTRY.
        h.resize(1000);
        QTRY_VERIFY(page->list->showsTable());
        QCOMPARE(page->list->tableView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Phone"));

        // Return on the focused row activates it, as a click does.
        page->list->tableView()->setFocus();
        // setCurrentRow chooses the row that Return acts on; activatedRow records the row the page
        // saw activated.
        page->list->setCurrentRow(1);
        QTest::keyClick(page->list->tableView(), Qt::Key_Return);
        QCOMPARE(page->activatedRow, 1);
    }

    void modelPassesTheTester()
    {
        RecordModel<DemoItem> model;
        // The tester watches every signal the model sends during the calls below and fails the
        // test on any inconsistency.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One column showing the record's name; in each record below the uid comes first and the
        // name second.
        model.setColumns({{QStringLiteral("Name"), [](const DemoItem& i) { return QVariant(i.name); }}});
        model.setRecords({{QStringLiteral("a"), QStringLiteral("A"), {}, 0}, {QStringLiteral("b"), QStringLiteral("B"), {}, 0}});
        model.append({QStringLiteral("c"), QStringLiteral("C"), {}, 0});
        // Rows now read z, a, b, c.
        model.insert(0, {QStringLiteral("z"), QStringLiteral("Z"), {}, 0});
        // Row 1 held a; it now shows A2 in place, with the same uid.
        model.replace(1, {QStringLiteral("a"), QStringLiteral("A2"), {}, 0});
        // Removes b, leaving z, A2, c.
        model.remove(2);
        // An index past the end changes nothing: the size stays 3.
        model.remove(99);
        QCOMPARE(model.size(), 3);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), QStringLiteral("A2"));
        // find returns the row of the first match: uid c is now at row 2.
        QCOMPARE(model.find([](const DemoItem& i) { return i.uid == QStringLiteral("c"); }), 2);
        model.clear();
        // clear must leave an empty model that still passes the tester.
        QCOMPARE(model.rowCount(), 0);
    }

    // The whole list stays whole through every change of filter, reload and edit, and the model
    // shows exactly the rows passing the filter of the moment, in order.
    void filteredRecordsKeepTheWholeList()
    {
        RecordModel<DemoItem> model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // rows keeps the whole list itself and puts into the model only the records passing the
        // current filter.
        FilteredRecords<DemoItem> rows(&model);
        const auto items = [](std::initializer_list<const char*> uids) {
            std::vector<DemoItem> out;
            for (const char* uid : uids)
                out.push_back({QString::fromLatin1(uid), QStringLiteral("n"), {}, 0});
            return out;
        };
        const auto uids = [](const std::vector<DemoItem>& list) {
            QStringList out;
            for (const DemoItem& i : list)
                out << i.uid;
            return out.join(QLatin1Char(','));
        };
        const FilteredRecords<DemoItem>::Filter none;
        // Both filters read the uid's last digit: odd keeps digits 1 and 3, threes only 3; none is
        // an empty Filter, under which every record shows.
        const FilteredRecords<DemoItem>::Filter odd = [](const DemoItem& i) { return i.uid.back().digitValue() % 2 == 1; };
        const FilteredRecords<DemoItem>::Filter threes = [](const DemoItem& i) { return i.uid.back().digitValue() == 3; };

        // All four pass the empty filter, so the model shows them all in order.
        rows.setAll(items({"a1", "a2", "a3", "a4"}), none);
        QCOMPARE(uids(model.records()), QStringLiteral("a1,a2,a3,a4"));
        rows.show(odd);
        QCOMPARE(uids(model.records()), QStringLiteral("a1,a3"));
        QCOMPARE(uids(rows.all()), QStringLiteral("a1,a2,a3,a4"));
        rows.show(threes);
        QCOMPARE(uids(model.records()), QStringLiteral("a3"));
        rows.show(none);
        QCOMPARE(uids(model.records()), QStringLiteral("a1,a2,a3,a4"));
        // Showing the same filter a second time must leave the whole list untouched.
        rows.show(none);
        QCOMPARE(uids(rows.all()), QStringLiteral("a1,a2,a3,a4"));

        // A reload under a filter shows the new rows that pass, and keeps them all.
        rows.show(odd);
        // setAll replaces the whole list and applies the filter in one step: b1, b2, b3 under odd
        // shows b1 and b3.
        rows.setAll(items({"b1", "b2", "b3"}), odd);
        QCOMPARE(uids(model.records()), QStringLiteral("b1,b3"));
        QCOMPARE(uids(rows.all()), QStringLiteral("b1,b2,b3"));

        // An edit reaches hidden rows too, and repaints only the shown rows it changed.
        QSignalSpy repainted(&model, &QAbstractItemModel::dataChanged);
        // The callback returns whether it changed the record: b1 is skipped, while hidden b2 and
        // shown b3 are both edited.
        rows.changeEach([](DemoItem& i) {
            if (i.uid == QStringLiteral("b1"))
                return false;
            i.name = QStringLiteral("edited");
            return true;
        });
        QCOMPARE(repainted.count(), 1);
        // Only b3 was both shown and changed; in the shown list b1, b3 it is row 1, hence one
        // dataChanged at row 1.
        QCOMPARE(repainted.first().at(0).toModelIndex().row(), 1);
        rows.show(none);
        QStringList names;
        for (const DemoItem& i : model.records())
            names << i.name;
        // Shown again, b1 keeps its name while the hidden b2 brings its edit with it.
        QCOMPARE(names, QStringList({QStringLiteral("n"), QStringLiteral("edited"), QStringLiteral("edited")}));

        // With the whole list shown, an edit changes each row once.
        repainted.clear();
        rows.changeEach([](DemoItem& i) {
            i.unread += 1;
            return true;
        });
        // Three shown rows, each changed once, give three dataChanged signals.
        QCOMPARE(repainted.count(), 3);
        for (const DemoItem& i : rows.all())
            QCOMPARE(i.unread, 1);
    }

    void guardDropsEarlierTicketsAndDeadOwners()
    {
        // Tickets are tied to an owner: each next() makes earlier tickets stale, invalidate()
        // makes the current one stale, and destroying the owner does the same.
        auto owner = std::make_unique<QObject>();
        LatestGuard guard(owner.get());
        const auto first = guard.next();
        QVERIFY(first.current());
        const auto second = guard.next();
        QVERIFY(!first.current());
        QVERIFY(second.current());
        guard.invalidate();
        QVERIFY(!second.current());
        const auto third = guard.next();
        owner.reset();
        QVERIFY(!third.current());
    }

    void messageBarTones_data()
    {
        // Each row pairs a tone with the background colour its bar must show.
        QTest::addColumn<int>("tone");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("success") << int(MessageBar::Tone::success) << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("confirm") << int(MessageBar::Tone::confirm) << QColor(0x16, 0xA3, 0x4A);
        QTest::newRow("danger") << int(MessageBar::Tone::danger) << QColor(0xF4, 0x3F, 0x5E);
        QTest::newRow("standard red") << int(MessageBar::Tone::standardRed) << QColor(0xF4, 0x43, 0x36);
        QTest::newRow("dark red") << int(MessageBar::Tone::dangerDark) << QColor(0xDC, 0x26, 0x26);
        QTest::newRow("info") << int(MessageBar::Tone::info) << QColor(0x02, 0x84, 0xC7);
    }
    void messageBarTones()
    {
        QFETCH(int, tone);
        QFETCH(QColor, colour);
        auto* page = mountDemo();
        // A first bar is shown so the test can check that the second one replaces it.
        MessageBar::show(page, QStringLiteral("first"), MessageBar::Tone::info);
        // Markup in the text and a 5000 ms duration: the text must be kept and shown as plain
        // text, not rendered.
        MessageBar::show(page, QStringLiteral("<b>Saved</b>"), MessageBar::Tone(tone), 5000);
        MessageBar* bar = MessageBar::current(page);
        QVERIFY(bar);
        QCOMPARE(bar->text(), QStringLiteral("<b>Saved</b>"));
        QCOMPARE(bar->textFormat(), Qt::PlainText);
        QCOMPARE(bar->background(), colour);
        // One bar at a time: the first one is gone.
        const auto bars = h.window->findChildren<MessageBar*>();
        // Counts the bars not hidden among all bar children of the window: only the newest one is
        // left showing.
        QCOMPARE(std::count_if(bars.cbegin(), bars.cend(), [](MessageBar* b) { return !b->isHidden(); }), 1);
    }

    void sheetClosesByEscUnlessBusyOrFixed()
    {
        auto* page = mountDemo();
        // The sheet is parented to the page and must be what BottomSheet::current returns for it
        // once opened.
        auto* sheet = new BottomSheet(page, QStringLiteral("Pick one"));
        auto* field = new QLineEdit;
        sheet->body()->addWidget(field);
        sheet->open();
        QVERIFY(BottomSheet::current(page) == sheet);
        QPointer<BottomSheet> guard(sheet);
        // Esc pressed in a field inside the sheet still reaches the sheet, which closes and is
        // deleted, clearing the guard.
        QTest::keyClick(field, Qt::Key_Escape);
        QTRY_VERIFY(!guard);

        auto* fixed = new BottomSheet(page);
        // Not dismissible: neither Esc nor a click near its top-left corner closes it.
        fixed->setDismissible(false);
        fixed->open();
        QTest::keyClick(fixed, Qt::Key_Escape);
        QTest::mouseClick(fixed, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(fixed->isVisible());
    }

    void routesCarryArgumentsWithoutBuildingThePage()
    {
        Routes::Args seen;
        // registerPage returns the factory it replaces, so the test can put that one back after
        // using its own.
        const auto previous = Routes::registerPage(Routes::name::whatsAppChat, [&](const Routes::Args& args) {
            seen = args;
            return new QWidget;
        });
        // The test factory records the arguments and builds a bare widget, deleted at once: the
        // route's arguments are checked without building the real page.
        delete Routes::create(Routes::name::whatsAppChat,
                              Routes::whatsAppChatArgs(QStringLiteral("ct_1"), QStringLiteral("Asha"),
                                                       QStringLiteral("919800000001"), true));
        // The previous factory is restored before the checks, so a failing QCOMPARE, which returns
        // early, leaves the registry as it was.
        Routes::registerPage(Routes::name::whatsAppChat, previous);
        QCOMPARE(seen.value(QStringLiteral("contactUid")).toString(), QStringLiteral("ct_1"));
        QCOMPARE(seen.value(QStringLiteral("contactName")).toString(), QStringLiteral("Asha"));
        QCOMPARE(seen.value(QStringLiteral("phoneNumber")).toString(), QStringLiteral("919800000001"));
        QCOMPARE(seen.value(QStringLiteral("isWindowOpen")).toBool(), true);

        // An unknown route still gives a widget, named MissingRoute_ followed by the route, rather
        // than null.
        std::unique_ptr<QWidget> missing(Routes::create(QStringLiteral("no/such/page")));
        QVERIFY(missing);
        QCOMPARE(missing->objectName(), QStringLiteral("MissingRoute_no/such/page"));
    }
};

// Builds the application object the widgets need and runs each private slot, with init and cleanup
// around every one.
QTEST_MAIN(TestScreenKit)
#include "tst_screenkit.moc"

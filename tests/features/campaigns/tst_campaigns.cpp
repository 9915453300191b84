// Broadcast campaigns: the status reading, the list with its filter, card menus against the
// detail's rules, the two logs, and the actions with their messages.
#include "devserver/Routes.h"
#include "features/campaigns/CampaignRecords.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/Pages.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "support/PaintedText.h"
#include "support/ScreenHarness.h"
#include "features/SaveScreenshot.h"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTabBar>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QTest>

// TestCampaigns drives CampaignsScreen through the ScreenHarness h and its dev server. Tests can
// rewrite the server's collections or routes before opening a screen, because init and cleanup
// reset the harness around each test.
class TestCampaigns : public QObject {
    Q_OBJECT

    ScreenHarness h;

    // Hands back a screen whose first list load has finished, so callers read model rows straight
    // away. The default width of 1280 is also the window width that longRefusalsAreCapped expects
    // to survive an oversized message.
    CampaignsScreen* openScreen(int width = 1280)
    {
        return h.mountLoaded(new CampaignsScreen, "the campaigns", width);
    }

    // Matches rows on uid alone. When the uid is gone the result is -1, which deleteAsksFirst
    // relies on, so callers check for row >= 0 before they use the row.
    static int rowOf(CampaignsScreen* screen, const QString& uid)
    {
        return screen->model()->find([&](const BroadcastCampaign& c) { return c.uid == uid; });
    }

    // Uses each action's label as Mnemonics::drawn renders it. That way the expected lists in
    // cardMenus_data are written as a user reads them.
    static QStringList menuLabels(QMenu* menu)
    {
        QStringList out;
        for (QAction* a : menu->actions())
            out << Mnemonics::drawn(a->text());
        return out;
    }

    // Opens the card's menu with its button and picks an entry.
    void pick(CampaignsScreen* screen, int row, const QString& action)
    {
        // Opens the menu the way a user does, by clicking the centre of the row's menu button
        // inside the card viewport, rather than calling cardMenu.
        QTest::mouseClick(screen->list()->cardView()->viewport(), Qt::LeftButton, {}, screen->menuButtonRect(row).center());
        QMenu* menu = nullptr;
        // The popup may not be active the instant the click returns, so this polls until a QMenu
        // is the active popup.
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        // Entries are found by object name, not by label. "menuArchive" is therefore the entry
        // even when it reads Unarchive, and archiveAndUnarchive depends on that.
        QAction* a = menu->findChild<QAction*>(action);
        QVERIFY2(a, qPrintable(action));
        a->trigger();
        // Closes the popup after triggering so a later pick does not find this menu still active.
        menu->close();
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    // After every test, cleanup gives the harness registerCampaignRoutes. These are the routes
    // that listTotals and failedLogShowsItsOwnMessage replace with h.server.route.
    void cleanup() { h.cleanup(registerCampaignRoutes); }

    // Only an integral 5, given as a number or as the text "5", reads ARCHIVED. Letters, 2.5, 5.0
    // written as a real, and a missing status all fall back to DRAFT. 2, 3 and 4 have their own
    // labels, and 6 reads ACTIVE.
    void statusReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QColor>("color");
        QTest::newRow("number 5") << R"({"status":5})" << "ARCHIVED" << QColor(0x94, 0xA3, 0xB8);
        QTest::newRow("text 5") << R"({"status":"5"})" << "ARCHIVED" << QColor(0x94, 0xA3, 0xB8);
        QTest::newRow("letters") << R"({"status":"done"})" << "DRAFT" << QColor(0x64, 0x74, 0x8B);
        QTest::newRow("fraction") << R"({"status":2.5})" << "DRAFT" << QColor(0x64, 0x74, 0x8B);
        QTest::newRow("real 5.0") << R"({"status":5.0})" << "DRAFT" << QColor(0x64, 0x74, 0x8B);
        QTest::newRow("none") << R"({})" << "DRAFT" << QColor(0x64, 0x74, 0x8B);
        QTest::newRow("scheduled") << R"({"status":2})" << "SCHEDULED" << QColor(0x02, 0x84, 0xC7);
        QTest::newRow("executing") << R"({"status":3})" << "EXECUTING" << QColor(0xF5, 0x9E, 0x0B);
        QTest::newRow("completed") << R"({"status":4})" << "COMPLETED" << QColor(0x10, 0xB9, 0x81);
        QTest::newRow("other") << R"({"status":6})" << "ACTIVE" << QColor(0x10, 0xB9, 0x81);
    }
    // Reduces the JSON to a single code, then checks that the label and the colour both come from
    // that same code. For example, {"status":"5"} yields the code labelled ARCHIVED.
    void statusReading()
    {
        QFETCH(QString, json);
        const int code = CampaignStatus::code(*cjson::parse(json.toUtf8()));
        QTEST(CampaignStatus::label(code), "label");
        QTEST(CampaignsScreen::statusColour(code), "color");
    }

    // The recipient reads "name (phone)", as in "Asha (91)", and falls back to the phone alone
    // when the name is missing or is "Unnamed Contact". status_label outranks status: "Pending"
    // with status "failed" takes the queued colour. Matching ignores case, "unread" takes the read
    // colour, and delivered is checked before failed.
    void logRows_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("recipient");
        QTest::addColumn<QColor>("color");
        const QColor blue(0x02, 0x84, 0xC7), green(0x10, 0xB9, 0x81), read(0x25, 0xD3, 0x66), red(0xF4, 0x3F, 0x5E), grey(0x61, 0x61, 0x61);
        QTest::newRow("queued") << R"({"status":"queued","full_name":"Asha","phone":"91"})" << "Asha (91)" << blue;
        QTest::newRow("pending label wins") << R"({"status_label":"Pending","status":"failed","phone":"91"})" << "91" << blue;
        QTest::newRow("delivered any case") << R"({"status":"DeLiVeReD","full_name":"Unnamed Contact","phone":"91"})" << "91" << green;
        QTest::newRow("unread reads as read") << R"({"status":"unread","phone":"91"})" << "91" << read;
        QTest::newRow("delivered before failed") << R"({"status":"delivered_then_failed","phone":"91"})" << "91" << green;
        QTest::newRow("failed") << R"({"status":"failed","phone":"91"})" << "91" << red;
        QTest::newRow("sent") << R"({"status":"sent","phone":"91"})" << "91" << grey;
    }
    void logRows()
    {
        QFETCH(QString, json);
        const CampaignLogEntry e = CampaignLogEntry::fromJson(*cjson::parse(json.toUtf8()));
        QTEST(e.recipient, "recipient");
        // The colour comes from the entry's state through outcomeOf, the same path the screen
        // uses.
        QTEST(CampaignsScreen::outcomeColour(CampaignLogEntry::outcomeOf(e.state)), "color");
    }

    // The tester watches every signal the model emits through set, remove and clear, and reports
    // through QtTest. One record carries only a uid and the other only an id.
    void modelIsSound()
    {
        CampaignModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({BroadcastCampaign::fromJson({{"uid", "a"}}), BroadcastCampaign::fromJson({{"id", 2}})});
        model.remove(1);
        model.clear();
    }

    // The seeded list holds 12 campaigns. Tapping chip_archived refetches with the query
    // status=archived, and every row that comes back must report archived().
    void listAndFilter()
    {
        CampaignsScreen* screen = openScreen();
        QCOMPARE(screen->titleBar()->title(), QStringLiteral("Broadcast Campaigns (12)"));
        QVERIFY(h.find<QPushButton>(QStringLiteral("newCampaignButton"))->isEnabled());  // opens the create sheet
        // Clearing first means waitForRequest can match only the request the chip sends.
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("chip_archived")));
        const auto request = h.waitForRequest("GET", "/api/vendor/campaigns/list");
        QVERIFY(request);
        QCOMPARE(request->rawQuery, QByteArray("status=archived"));
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        QTRY_COMPARE(screen->model()->size(), 2);
        for (const BroadcastCampaign& c : screen->model()->records())
            QVERIFY(c.archived());
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("chip_archived")));  // the current chip again: nothing
        // Gives any stray request time to reach the server before the count of zero is taken.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", "/api/vendor/campaigns/list"), 0);
    }

    // The title count uses total when it is whole, so 3 rows with a total of 40 reads 40.
    // Otherwise it counts rows: a total of 2.5 over 1 row reads 1, and no total with no rows reads
    // 0 on the empty face.
    void listTotals_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("face");
        QTest::newRow("empty without total") << R"({"reaction":1,"data":{"data":[]}})" << "Broadcast Campaigns (0)" << int(DataPage::Face::empty);
        QTest::newRow("total wins") << R"({"reaction":1,"data":{"data":[{"uid":"a"},{"uid":"b"},{"uid":"c"}],"total":40}})" << "Broadcast Campaigns (40)"
                                    << int(DataPage::Face::content);
        QTest::newRow("fractional total counts rows") << R"({"reaction":1,"data":{"data":[{"uid":"a"}],"total":2.5}})" << "Broadcast Campaigns (1)"
                                                      << int(DataPage::Face::content);
    }
    void listTotals()
    {
        QFETCH(QString, reply);
        QFETCH(int, face);
        const Json body = Json::parse(reply.toStdString());
        // The route is replaced before mounting so the very first load gets this reply. mountAs is
        // used rather than openScreen because some rows expect the empty face.
        h.server.route("GET", QStringLiteral("/api/vendor/campaigns/list"), true, [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
        auto* screen = h.mountAs(new CampaignsScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face(face)));
        QTEST(screen->titleBar()->title(), "title");
    }

    // A failed F5 refresh switches to the error face but keeps the last count of 12 in the title.
    // The error panel's action button reloads the list back to content.
    void listFailureKeepsTotal()
    {
        CampaignsScreen* screen = openScreen();
        h.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/campaigns/list");
        QVERIFY(h.key(QString(), Qt::Key_F5));
        QVERIFY(h.waitForFace(screen, DataPage::Face::error));
        QCOMPARE(screen->errorText(), QStringLiteral("Server error (HTTP 500)"));
        QCOMPARE(screen->titleBar()->title(), QStringLiteral("Broadcast Campaigns (12)"));
        QTest::mouseClick(screen->errorPanel()->actionButton(), Qt::LeftButton);
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
    }

    // In each row here the menu starts with the overview, logs and requeue entries. The campaign
    // whose status is the text "5" gets Unarchive, the draft with a queue also offers Delete
    // Campaign, and the completed one only Archive.
    void cardMenus_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QStringList>("menu");
        const QString logs = QStringLiteral("Queue & Execution Logs"), over = QStringLiteral("Overview & Telemetry"), rq = QStringLiteral("Requeue Failed");
        QTest::newRow("archived as text") << "cmp_e0b6d3a9f5" << QStringList{over, logs, rq, "Unarchive"};
        QTest::newRow("draft with a queue") << "cmp_6a0f3d8e27" << QStringList{over, logs, rq, "Archive", "Delete Campaign"};
        QTest::newRow("completed") << "cmp_c9d24e7b01" << QStringList{over, logs, rq, "Archive"};
    }
    // cardMenu builds the menu without showing it, and the caller deletes it.
    void cardMenus()
    {
        QFETCH(QString, uid);
        CampaignsScreen* screen = openScreen();
        const int row = rowOf(screen, uid);
        QVERIFY(row >= 0);
        QMenu* menu = screen->cardMenu(row);
        QTEST(menuLabels(menu), "menu");
        delete menu;
    }

    // The detail sheet follows different rules from the card menus. Requeue appears here only for
    // the completed and archived rows, and delete only for the empty draft. The draft with a
    // queue, whose card does offer Delete Campaign, gets no delete button.
    void detailButtons_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("requeue");
        QTest::addColumn<bool>("remove");
        QTest::addColumn<QString>("archive");
        QTest::newRow("draft with a queue: no delete") << "cmp_6a0f3d8e27" << false << false << "Archive";
        QTest::newRow("empty draft") << "cmp_a4e7c1f862" << false << true << "Archive";
        QTest::newRow("completed without failures") << "cmp_c9d24e7b01" << true << false << "Archive";
        QTest::newRow("archived as text") << "cmp_e0b6d3a9f5" << true << false << "Unarchive";
    }
    void detailButtons()
    {
        QFETCH(QString, uid);
        QFETCH(bool, requeue);
        QFETCH(bool, remove);
        CampaignsScreen* screen = openScreen();
        h.server.clearRequests();
        QListView* cards = screen->list()->cardView();
        // Clicks 60 by 20 pixels into the card, away from its menu button, which opens the detail
        // and fetches detail/<uid>.
        QTest::mouseClick(cards->viewport(), Qt::LeftButton, {}, cards->visualRect(screen->model()->index(rowOf(screen, uid), 0)).topLeft() + QPoint(60, 20));
        const auto request = h.waitForRequest("GET", "/api/vendor/campaigns/detail/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/vendor/campaigns/detail/") + uid.toUtf8());
        QVERIFY(h.waitFor(QStringLiteral("campaignDetail")));
        QCOMPARE(bool(h.find(QStringLiteral("requeueButton"))), requeue);
        QCOMPARE(bool(h.find(QStringLiteral("deleteButton"))), remove);
        QTEST(h.find<QPushButton>(QStringLiteral("archiveButton"))->text(), "archive");
    }

    // Even when the detail request fails, the sheet opens and shows the list row's title. A bare
    // row with no counts then reads 0 in each metric tile.
    void failedDetailShowsTheRow()
    {
        CampaignsScreen* screen = openScreen();
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/campaigns/detail/");
        BottomSheet* sheet = screen->showCampaignDetail(screen->model()->at(0));
        QVERIFY(sheet);
        QVERIFY(h.waitFor(QStringLiteral("campaignDetail")));
        QCOMPARE(h.find<QLabel>(QStringLiteral("detailTitle"))->text(), screen->model()->at(0).title);
        // A row without counts reads 0 in every tile.
        const BroadcastCampaign bare = BroadcastCampaign::fromJson({{"uid", "cmp_nothing"}, {"title", "Bare"}});
        // The next fault is set before the first sheet is dismissed and the bare row's sheet
        // opens, so the second fetch also goes wrong.
        h.server.injectFault(DevServer::Fault::JsonList, "/api/vendor/campaigns/detail/");
        sheet->dismiss();
        screen->showCampaignDetail(bare);
        // The title label may not exist until the new sheet is built, so the comparison treats a
        // missing label as an empty string while it polls.
        QTRY_COMPARE(h.find<QLabel>(QStringLiteral("detailTitle")) ? h.find<QLabel>(QStringLiteral("detailTitle"))->text() : QString(),
                     QStringLiteral("Bare"));
        for (const char* tile : {"metric_Queued", "metric_Delivered", "metric_Read", "metric_Failed"})
            QCOMPARE(h.find(QString::fromLatin1(tile))->accessibleName().section(QLatin1Char(' '), -1), QStringLiteral("0"));
    }

    // Holds back queue-logs replies by 300 ms. Both fetches must still be seen, which shows the
    // queue fetch does not wait for the executed one. On execution row 2, "Unnamed Contact" shows
    // as the bare phone with its error text, and the sheet's title prefixes the campaign title
    // with "Telemetry: ".
    void logsLoadTogether()
    {
        CampaignsScreen* screen = openScreen();
        h.server.setPathDelayMs("/api/vendor/campaigns/queue-logs/", 300);
        h.server.clearRequests();
        pick(screen, rowOf(screen, "cmp_2b8e7f4c19"), QStringLiteral("menuLogs"));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/campaigns/executed-logs/cmp_2b8e7f4c19"));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/campaigns/queue-logs/cmp_2b8e7f4c19", 100));  // sent before either answered
        auto* executed = h.window->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"));
        QVERIFY(executed);
        QTRY_VERIFY(!executed->isLoading());
        QCOMPARE(executed->model()->size(), 6);
        QCOMPARE(executed->model()->at(2).recipient, QStringLiteral("919845012399"));  // "Unnamed Contact"
        QCOMPARE(executed->model()->at(2).error, QStringLiteral("Recipient phone number not on WhatsApp."));
        QCOMPARE(h.find<QLabel>(QStringLiteral("logsTitle"))->text(), QStringLiteral("Telemetry: Monsoon Harvest Sale"));
    }

    // A log row's long error is read whole: wrapped inside its card at the list's width (the
    // card as tall as the text, nothing past its edges), and in the row's accessible name.
    void longLogErrorIsShownWhole_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("token");
        QTest::newRow("words 1280") << 1280 << false;
        QTest::newRow("words 700") << 700 << false;
        QTest::newRow("unbroken token 700") << 700 << true;
    }
    // Plants an error of exactly 3000 characters on log 6 of cmp_2b8e7f4c19 before the screen
    // opens, then shows the executed tab. The filler is either spaced words or an unbroken token,
    // so wrapping is tested with and without break points.
    void longLogErrorIsShownWhole()
    {
        QFETCH(int, width);
        QFETCH(bool, token);
        QString error = QStringLiteral("(#131026) Message undeliverable: ");
        const QString filler = token ? QStringLiteral("x9f2c7a1e5b3") : QStringLiteral("the recipient's client could not take the template; ");
        // The loop overshoots 3000, truncate cuts the text to 2999 characters, and the final
        // period makes it 3000.
        while (error.size() < 3000)
            error += filler;
        error.truncate(2999);
        error += QLatin1Char('.');
        for (Json& row : h.server.collection(1, "campaign_logs"))
            if (row.value("campaign_uid", std::string()) == "cmp_2b8e7f4c19" && row.value("id", 0) == 6)
                row["error_message"] = error.toStdString();
        CampaignsScreen* screen = openScreen(width);
        screen->showCampaignLogsSheet(screen->model()->at(rowOf(screen, "cmp_2b8e7f4c19")));
        CampaignLogTab* executed = nullptr;
        QTRY_VERIFY((executed = h.window->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"))) && !executed->isLoading());
        auto* tabs = h.window->findChild<QTabBar*>(QStringLiteral("logTabs"));
        QVERIFY(tabs);
        // Tab index 1 is the one that makes the executed tab's logList visible.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
        auto* list = executed->findChild<QListView*>(QStringLiteral("logList"));
        QTRY_VERIFY(list && list->isVisible());
        const int row = executed->model()->find([&](const CampaignLogEntry& e) { return e.error == error; });
        QVERIFY(row >= 0);
        const QModelIndex index = executed->model()->index(row, 0);
        // Scrolls the long row to the top, then waits until its rect starts inside the viewport,
        // so the screenshot shows the row itself.
        list->scrollTo(index, QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(list->visualRect(index).top() >= 0);
        saveScreenshot(h.window.get(), QStringLiteral("campaigns_log_long_error_%1x720_%2").arg(width).arg(token ? QStringLiteral("token") : QStringLiteral("words")));

        // The row as the view lays it out, painted whole.
        QStyleOptionViewItem option;
        // Putting the rect at the origin with the row's laid-out size puts the card rect and the
        // painted boxes in the same coordinates.
        option.rect = QRect(QPoint(0, 0), list->visualRect(index).size());
        option.font = list->font();
        const QRect card = CardDelegate::cardRect(option.rect).toAlignedRect();
        TextDevice device(option.rect.size());
        {
            QPainter painter(&device);
            list->itemDelegate()->paint(&painter, option, index);
        }
        QString painted;
        for (int i = 0; i < device.texts().size(); ++i) {
            const QRectF box = device.boxes().at(i);
            // Each aligned box is shrunk by 1 pixel on every side before the containment check,
            // which allows for the rounding in toAlignedRect.
            QVERIFY2(card.contains(box.toAlignedRect().adjusted(1, 1, -1, -1)),
                     qPrintable(QStringLiteral("\"%1\" painted at (%2, %3)..(%4, %5) in a card (%6, %7)..(%8, %9)")
                                    .arg(device.texts().at(i).left(40)).arg(box.left()).arg(box.top()).arg(box.right()).arg(box.bottom())
                                    .arg(card.left()).arg(card.top()).arg(card.right()).arg(card.bottom())));
            painted += device.texts().at(i);
        }
        // Strips all whitespace from both sides, so line breaks from wrapping and text split
        // across several draw calls still compare equal.
        const auto squeezed = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); };
        QVERIFY2(squeezed(painted).contains(squeezed(QStringLiteral("Error: ") + error)), qPrintable(painted.left(300)));
        // Nothing wider than the sheet: no sideways scrolling.
        QVERIFY(!list->horizontalScrollBar()->isVisible());

        // Screen readers get the same whole error in the row's accessible name, after the
        // recipient and the FAILED outcome.
        QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(list);
        QVERIFY(rows && rows->child(row));
        const QString name = rows->child(row)->text(QAccessible::Name);
        QVERIFY2(name.contains(QStringLiteral("Error: ") + error), qPrintable(name.left(300)));
        QVERIFY(name.startsWith(QStringLiteral("Anjali Desai (919845012305), FAILED")));
    }

    // The queue-logs route answers 500 with an empty message, and that tab falls back to "Failed
    // to load logs." The executed tab loads on its own and shows its own empty-state text.
    void failedLogShowsItsOwnMessage()
    {
        CampaignsScreen* screen = openScreen();
        h.server.route("GET", QStringLiteral("/api/vendor/campaigns/queue-logs/<uid>"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail(QString(), 500); });
        screen->showCampaignLogsSheet(screen->model()->at(rowOf(screen, "cmp_a4e7c1f862")));
        CampaignLogTab* queue = nullptr;
        CampaignLogTab* executed = nullptr;
        QTRY_VERIFY((queue = h.window->findChild<CampaignLogTab*>(QStringLiteral("queueLogs"))) && !queue->isLoading());
        QCOMPARE(queue->message()->text(), QStringLiteral("Failed to load logs."));
        QTRY_VERIFY((executed = h.window->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"))) && !executed->isLoading());
        QCOMPARE(executed->message()->text(), QStringLiteral("No execution logs recorded yet."));
    }

    // A 2 MB refusal without a space, on the logs' load and on an action: what shows is the
    // capped text, and the window keeps its width.
    void longRefusalsAreCapped_data()
    {
        QTest::addColumn<bool>("onLogs");
        QTest::newRow("logs") << true;
        QTest::newRow("requeue") << false;
    }
    // The expected text is 1000 'm' characters plus the ellipsis U+2026, 1001 in all, whether it
    // lands in the queue tab's message or in the bar after a requeue.
    void longRefusalsAreCapped()
    {
        QFETCH(bool, onLogs);
        const QString capped = QString(1000, QLatin1Char('m')) + QChar(0x2026);
        CampaignsScreen* screen = openScreen();
        if (onLogs) {
            h.server.injectFault(DevServer::Fault::LongMessage, "/api/vendor/campaigns/queue-logs/");
            screen->showCampaignLogsSheet(screen->model()->at(rowOf(screen, "cmp_a4e7c1f862")));
            CampaignLogTab* queue = nullptr;
            QTRY_VERIFY((queue = h.window->findChild<CampaignLogTab*>(QStringLiteral("queueLogs"))) && !queue->isLoading());
            QCOMPARE(queue->message()->text(), capped);
        } else {
            h.server.injectFault(DevServer::Fault::LongMessage, "/api/vendor/campaigns/requeue/");
            pick(screen, rowOf(screen, "cmp_c9d24e7b01"), QStringLiteral("menuRequeue"));
            QCOMPARE(h.barText(), capped);
        }
        // The window must still be 1280 wide, which shows the long unbroken message did not
        // stretch it.
        QCOMPARE(h.window->width(), 1280);
    }

    // Archiving posts archive/<uid>, shows a success-toned bar, then refetches the list until the
    // row reads archived. The same menuArchive entry on the row whose status is the text "5" posts
    // unarchive instead.
    void archiveAndUnarchive()
    {
        CampaignsScreen* screen = openScreen();
        h.server.clearRequests();
        pick(screen, rowOf(screen, "cmp_c9d24e7b01"), QStringLiteral("menuArchive"));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/campaigns/archive/cmp_c9d24e7b01"));
        QCOMPARE(h.barText(), QStringLiteral("Campaign archived successfully."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::success));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/campaigns/list"));
        QTRY_VERIFY(rowOf(screen, "cmp_c9d24e7b01") >= 0 && screen->model()->at(rowOf(screen, "cmp_c9d24e7b01")).archived());
        // The text status "5" unarchives.
        h.server.clearRequests();
        pick(screen, rowOf(screen, "cmp_e0b6d3a9f5"), QStringLiteral("menuArchive"));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/campaigns/unarchive/cmp_e0b6d3a9f5"));
    }

    // Requeueing a completed campaign with no failures is refused by the service. The bar shows
    // the service's text in the danger tone, and no list reload follows within 150 ms.
    void failedActionShowsWhyAndKeepsList()
    {
        CampaignsScreen* screen = openScreen();
        h.server.clearRequests();
        pick(screen, rowOf(screen, "cmp_c9d24e7b01"), QStringLiteral("menuRequeue"));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/campaigns/requeue/"));
        QCOMPARE(h.barText(), QStringLiteral("No failed messages to requeue."));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QTest::qWait(150);
        QCOMPARE(h.countRequests("GET", "/api/vendor/campaigns/list"), 0);
    }

    // Cancel sends nothing. Confirm posts delete/<uid>, the title count drops from 12 to 11, and
    // the row disappears from the model.
    void deleteAsksFirst()
    {
        CampaignsScreen* screen = openScreen();
        h.server.clearRequests();
        pick(screen, rowOf(screen, "cmp_a4e7c1f862"), QStringLiteral("menuDelete"));
        auto* box = qobject_cast<ConfirmDialog*>(h.dialog());
        QVERIFY(box);
        QCOMPARE(box->titleLabel()->text(), QStringLiteral("Delete Campaign?"));
        QCOMPARE(box->messageLabel()->text(), QStringLiteral("Are you sure you want to delete \"Welcome Series Draft\"? This action cannot be undone."));
        box->findChild<QPushButton*>(QStringLiteral("cancelDeleteButton"))->click();
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", "/api/vendor/campaigns/delete/"), 0);
        pick(screen, rowOf(screen, "cmp_a4e7c1f862"), QStringLiteral("menuDelete"));
        box = qobject_cast<ConfirmDialog*>(h.dialog());
        QVERIFY(box);
        box->findChild<QPushButton*>(QStringLiteral("confirmDeleteButton"))->click();
        QVERIFY(h.waitForRequest("POST", "/api/vendor/campaigns/delete/cmp_a4e7c1f862"));
        QTRY_COMPARE(screen->titleBar()->title(), QStringLiteral("Broadcast Campaigns (11)"));
        QCOMPARE(rowOf(screen, "cmp_a4e7c1f862"), -1);
        // The draft with a queue is refused by the service, which says why.
        pick(screen, rowOf(screen, "cmp_6a0f3d8e27"), QStringLiteral("menuDelete"));
        box = qobject_cast<ConfirmDialog*>(h.dialog());
        box->findChild<QPushButton*>(QStringLiteral("confirmDeleteButton"))->click();
        QTRY_COMPARE(h.barText(), QStringLiteral("Only draft campaigns without deliveries can be deleted."));
    }

    // A title with markup is shown as typed, never as a live link.
    void deleteShowsTheTitleAsPlainText()
    {
        const QString title = QStringLiteral("<a href=\"https://x.example\">Sale</a> <b>now</b>");
        for (Json& c : h.server.collection(1, "campaigns"))
            if (c.value("uid", "") == "cmp_a4e7c1f862")
                c["title"] = title.toStdString();
        CampaignsScreen* screen = openScreen();
        pick(screen, rowOf(screen, "cmp_a4e7c1f862"), QStringLiteral("menuDelete"));
        auto* box = qobject_cast<ConfirmDialog*>(h.dialog());
        QVERIFY(box);
        const QString text = QStringLiteral("Are you sure you want to delete \"%1\"? This action cannot be undone.").arg(title);
        QCOMPARE(box->messageLabel()->text(), text);
        QCOMPARE(box->messageLabel()->textFormat(), Qt::PlainText);
        box->findChild<QPushButton*>(QStringLiteral("cancelDeleteButton"))->click();
    }

    // Runs only when the screenshot directory variable is set. At widths 1280 and 700 it captures
    // the list, the detail and the logs sheet, waiting for both log tabs to finish loading.
    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            CampaignsScreen* screen = openScreen(width);
            saveScreenshot(h.window.get(), QStringLiteral("campaigns_list_%1").arg(width));
            BottomSheet* detail = screen->showCampaignDetail(screen->model()->at(rowOf(screen, "cmp_5d93b2f07e")));
            QVERIFY(h.waitFor(QStringLiteral("campaignDetail")));
            // A short pause before the detail shot.
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("campaigns_detail_%1").arg(width));
            detail->dismiss();
            screen->showCampaignLogsSheet(screen->model()->at(rowOf(screen, "cmp_5d93b2f07e")));
            QTRY_VERIFY(!h.window->findChild<CampaignLogTab*>(QStringLiteral("executedLogs"))->isLoading());
            QTRY_VERIFY(!h.window->findChild<CampaignLogTab*>(QStringLiteral("queueLogs"))->isLoading());
            saveScreenshot(h.window.get(), QStringLiteral("campaigns_logs_%1").arg(width));
            // Resets the harness so the next width mounts a fresh screen.
            h.cleanup();
        }
    }
};

// QTEST_MAIN supplies main() and runs each private slot in order. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestCampaigns)
#include "tst_campaigns.moc"

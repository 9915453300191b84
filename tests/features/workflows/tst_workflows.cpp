// Automation workflows: the list's switch and search, duplicates, the execution history with
// retries, and the editor's body for new and stored workflows.
#include "devserver/Routes.h"
#include "features/Pages.h"
#include "features/workflows/WorkflowRecords.h"
#include "features/workflows/WorkflowsScreen.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "shared/list/TextMeasure.h"
#include "shared/controls/ServiceText.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"
#include "support/DialogExits.h"
#include "support/HalfSurrogates.h"
#include "support/ScreenHarness.h"
#include "features/SaveScreenshot.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QPushButton>
#include <QStandardItemModel>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <QHelpEvent>
#include <QApplication>

// Tests for the workflows screen. Each slot mounts a screen through the shared harness, drives it
// with clicks, keys or direct calls, and then checks two things: the requests the dev server
// recorded and what the screen shows.
class TestWorkflows : public QObject {
    Q_OBJECT

    ScreenHarness h;

    // Mounts a new screen at the given window width and returns it once loaded; 1280 gives the
    // table layout and 700 or 600 the cards, as tableWideCardsNarrow and the tooltip rows rely on.
    WorkflowsScreen* openScreen(int width = 1280)
    {
        return h.mountLoaded(new WorkflowsScreen, "the workflows", width);
    }

    // Returns the model row whose identifier equals id; callers pass either a uid string or the
    // number 5 for the stored workflow known only by its id.
    static int rowOf(WorkflowsScreen* screen, const Json& id)
    {
        return screen->model()->find([&](const AutomationWorkflow& w) { return w.identifier == id; });
    }

    // Clicks the centre of a painted control in whichever view is showing, so one helper serves
    // both the table and the cards; controlRect is taken as viewport coordinates because the click
    // is sent to the viewport.
    void clickControl(WorkflowsScreen* screen, int row, WorkflowsScreen::Control control)
    {
        QAbstractItemView* view = screen->list()->showsTable() ? static_cast<QAbstractItemView*>(screen->list()->tableView())
                                                               : screen->list()->cardView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, screen->controlRect(row, control).center());
    }

    // Searches workspace "1" of the server's data by uid, or by the dumped id, so "5" matches a
    // record whose id is the number 5 because dumping 5 gives the text 5; with no match it returns
    // an empty Json.
    static Json recordOf(const DevServer& server, const char* uid)
    {
        for (const Json& w : server.data()["workspaces"]["1"]["workflows"])
            if (w.value("uid", Json()) == uid || (w.value("id", Json()).dump() == uid))
                return w;
        return {};
    }

    // Saves the open editor and returns the body that reached the service.
    Json saveBody()
    {
        // Clearing first lets waitForRequest find this save's POST rather than one recorded
        // earlier.
        h.server.clearRequests();
        // When the submit button can't be clicked an empty Json comes back, so the caller's
        // comparison fails instead of waiting for a request that never comes.
        if (!h.click(QStringLiteral("submitButton")))
            return {};
        const auto request = h.waitForRequest("POST", "/api/vendor/automation/workflow/save");
        // The wait may end without a request; the empty Json then fails the caller's comparisons.
        return request ? h.bodyOf(*request) : Json();
    }

    // Compact text of a Json; comparisons against literals are exact text, so key order and
    // spacing in those literals must match the dump.
    static QString dump(const Json& j) { return QString::fromStdString(j.dump()); }

private slots:
    // Runs once before all slots, preparing the pages the screens need.
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(registerWorkflowRoutes); }

    // Only the literal true turns the list's flag on, while the editor also accepts 1, "1" and
    // "true"; false, 0 and "yes" are off in both.
    void activeFlag_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("listOn");
        QTest::addColumn<bool>("editorOn");
        QTest::newRow("true") << "true" << true << true;
        QTest::newRow("1") << "1" << false << true;
        QTest::newRow("text 1") << R"("1")" << false << true;
        QTest::newRow("text true") << R"("true")" << false << true;
        QTest::newRow("false") << "false" << false << false;
        QTest::newRow("0") << "0" << false << false;
        QTest::newRow("text yes") << R"("yes")" << false << false;
    }
    void activeFlag()
    {
        QFETCH(QString, value);
        // The value is inserted raw, so the text rows keep their quotes, e.g. the "1" row parses
        // as {"uid":"w","is_active":"1"}.
        const Json record = Json::parse(QStringLiteral(R"({"uid":"w","is_active":%1})").arg(value).toStdString());
        // The same record goes through both parsers, so each row checks the list and the editor
        // side by side.
        QTEST(AutomationWorkflow::fromJson(record).active, "listOn");
        QTEST(WorkflowDraft::fromRecord(record).active, "editorOn");
    }

    // Checks how an execution is displayed. A failed run is red, a completed or "success" run or
    // one with no status is green, and a running one is amber. duration_ms gets an "ms" suffix, or
    // shows an em dash when missing. An ISO time with T, milliseconds and Z is shown with a space
    // and no fraction, and a missing time shows "Recent". Of these rows, only the failed run with
    // both an id and an error_message offers a retry.
    void executionDisplay_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("duration");
        QTest::addColumn<QString>("executed");
        QTest::addColumn<bool>("retry");
        // The expected colours as RGB triples, compared against executionColour.
        const QColor red(0xF4, 0x3F, 0x5E), green(0x16, 0xA3, 0x4A), amber(0xF5, 0x9E, 0x0B);
        QTest::newRow("failed with reason") << R"({"id":1,"status":"failed","duration_ms":500,"error_message":"x","executed_at":"2026-12-01T10:15:30.000Z"})"
                                            << "EXECUTION FAILED" << red << "500ms" << "2026-12-01 10:15:30" << true;
        QTest::newRow("failed without reason") << R"({"id":1,"status":"failed"})" << "EXECUTION FAILED" << red << "—" << "Recent" << false;
        QTest::newRow("failed without identifier") << R"({"status":"failed","error_message":"x"})" << "EXECUTION FAILED" << red << "—" << "Recent" << false;
        QTest::newRow("completed") << R"({"id":1,"status":"completed","duration_ms":142,"executed_at":"2026-12-01 11:02:10"})" << "COMPLETED" << green
                                   << "142ms" << "2026-12-01 11:02:10" << false;
        QTest::newRow("success") << R"({"uid":"e","status":"success"})" << "COMPLETED" << green << "—" << "Recent" << false;
        QTest::newRow("no status") << R"({"uid":"e"})" << "COMPLETED" << green << "—" << "Recent" << false;
        QTest::newRow("running") << R"({"uid":"e","status":"running","duration_ms":61})" << "RUNNING" << amber << "61ms" << "Recent" << false;
    }
    void executionDisplay()
    {
        QFETCH(QString, json);
        // The result of cjson::parse is dereferenced directly, so every row's json must parse.
        const WorkflowExecution e = WorkflowExecution::fromJson(*cjson::parse(json.toUtf8()));
        QTEST(e.statusText(), "status");
        QTEST(WorkflowsScreen::executionColour(e), "color");
        QTEST(e.duration, "duration");
        QTEST(e.executedAt, "executed");
        QTEST(e.offersRetry(), "retry");
    }

    // Qt's model tester watches both models through column setup, reset, removal and clear, so any
    // inconsistent row or header signal fails the test through QtTest.
    void modelsAreSound()
    {
        WorkflowModel workflows;
        QAbstractItemModelTester t1(&workflows, QAbstractItemModelTester::FailureReportingMode::QtTest);
        workflows.setColumns({{QStringLiteral("Title"), [](const AutomationWorkflow& w) { return QVariant(w.title); }},
                              {QStringLiteral("Type"), [](const AutomationWorkflow& w) { return QVariant(w.type); }}});
        // One record known only by id 1 and one only by uid "b", then row 0 is removed.
        workflows.setRecords({AutomationWorkflow::fromJson({{"id", 1}}), AutomationWorkflow::fromJson({{"uid", "b"}})});
        workflows.remove(0);
        ExecutionModel runs;
        QAbstractItemModelTester t2(&runs, QAbstractItemModelTester::FailureReportingMode::QtTest);
        runs.setRecords({WorkflowExecution::fromJson({{"id", 1}})});
        runs.clear();
    }

    // At 1280 the list is a table and the title counts the six stored workflows; at 700 it becomes
    // cards and the inline create button is absent.
    void tableWideCardsNarrow()
    {
        WorkflowsScreen* screen = openScreen(1280);
        QVERIFY(screen->list()->showsTable());
        QCOMPARE(screen->titleBar()->title(), QStringLiteral("Flow Builder & Automations (6)"));
        h.resize(700);
        // QTRY because the switch of layout follows the resize rather than happening inside it.
        QTRY_VERIFY(!screen->list()->showsTable());
        QVERIFY(!h.find(QStringLiteral("createInlineButton")));
    }

    // A trigger of megabytes is drawn in its chip, measured by the letters the cell can show,
    // and the editor still saves it whole, as an ordinary one.
    void longTriggerDrawnAndSavedWhole_data()
    {
        // Two lengths: 24 characters and 5 × 1024 × 1024 = 5,242,880 characters.
        QTest::addColumn<int>("length");
        QTest::newRow("ordinary") << 24;
        QTest::newRow("5 MB") << 5 * 1024 * 1024;
    }
    void longTriggerDrawnAndSavedWhole()
    {
        QFETCH(int, length);
        // Repeats the suffix until long enough, then cuts to the exact length: for 24,
        // "order_placed" (12) plus one suffix is 22, plus another is 32, truncated to 24.
        QString trigger = QStringLiteral("order_placed");
        while (trigger.size() < length)
            trigger += QStringLiteral("_then_more");
        trigger.truncate(length);
        // Written into the first stored workflow before mounting so the first list load already
        // carries it.
        Json& stored = h.server.data()["workspaces"]["1"]["workflows"][0];
        stored["trigger"] = trigger.toStdString();
        WorkflowsScreen* screen = openScreen(1280);
        QVERIFY(screen->list()->showsTable());
        const int row = screen->model()->find([&](const AutomationWorkflow& w) { return w.trigger == trigger; });
        QVERIFY(row >= 0);
        QTableView* table = screen->list()->tableView();
        // Column 1 is the trigger column, whose cell bounds the chip checked below.
        const QRect cell = table->visualRect(screen->model()->index(row, 1));

        // measuredChars is a running total, so the difference around the grab counts only the
        // characters measured while painting the viewport.
        const qint64 before = TextMeasure::measuredChars();
        const QImage shot = table->viewport()->grab().toImage();
        const qint64 measured = TextMeasure::measuredChars() - before;
        // Each chip is measured by at most as many letters as its cell is pixels wide.
        QVERIFY2(measured <= qint64(screen->model()->size()) * (cell.width() + 1), qPrintable(QString::number(measured)));
        // The chip's words in its colour.
        int inked = 0;
        // Counts cell pixels close to Palette::info, i.e. whose summed absolute channel
        // differences from it are under 90.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x) {
                // Scales logical coordinates to image pixels so a grab larger than the viewport,
                // as on high-DPI screens, is sampled at the matching spot: with a 2× image, x =
                // 100 reads pixel 200.
                const QColor c = shot.pixelColor(x * shot.width() / table->viewport()->width(), y * shot.height() / table->viewport()->height());
                inked += qAbs(c.red() - Palette::info.red()) + qAbs(c.green() - Palette::info.green()) + qAbs(c.blue() - Palette::info.blue()) < 90;
            }
        // More than 20 such pixels shows the chip's text was drawn in its colour.
        QVERIFY2(inked > 20, qPrintable(QString::number(inked)));

        WindowInput::click(table->viewport(), screen->controlRect(row, WorkflowsScreen::Control::edit).center());
        QVERIFY(h.dialog());
        auto* box = h.find<QComboBox>(QStringLiteral("triggerBox"));
        QVERIFY(box);
        // The combo shows the capped text but keeps the whole trigger as item data, which is what
        // the save sends.
        QCOMPARE(box->currentText(), cappedServiceText(trigger));
        QCOMPARE(box->currentData().toString(), trigger);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        // Megabytes are signed and sent: longer than an ordinary save under the sanitizers.
        const auto request = h.waitForRequest("POST", "/api/vendor/automation/workflow/save", 60000);
        QVERIFY(request);
        const Json body = h.bodyOf(*request);
        // The trigger in the body must equal the built string character for character.
        QVERIFY(QString::fromStdString(body.value("trigger", std::string())) == trigger);
    }

    void searchKeepsCount()
    {
        WorkflowsScreen* screen = openScreen();
        // Leading and trailing spaces and upper case still match titles containing "order", as the
        // three expected titles show.
        QVERIFY(h.type(QStringLiteral("workflowSearch"), QStringLiteral("  ORDER ")));
        QStringList titles;
        for (const AutomationWorkflow& w : screen->model()->records())
            titles << w.title;
        QCOMPARE(titles, QStringList({"Order Enquiry Auto-Reply", "Order Placed Thank You", "Repeat Order Reminder"}));
        // The title keeps the full count of six while the list is filtered to three.
        QCOMPARE(screen->titleBar()->title(), QStringLiteral("Flow Builder & Automations (6)"));
        QVERIFY(h.type(QStringLiteral("workflowSearch"), QStringLiteral("nothing like it")));
        QCOMPARE(screen->face(), DataPage::Face::empty);
        // Escape clears the search, restoring all six rows and the content face.
        QTest::keyClick(h.find(QStringLiteral("workflowSearch")), Qt::Key_Escape);
        QCOMPARE(screen->model()->size(), 6);
        QCOMPARE(screen->face(), DataPage::Face::content);
    }

    // Two reply shapes that carry no data.data list; unlike the data.data reply in
    // halfSurrogateKeepsEveryRow, which fills the list, these are expected to land in the empty
    // face rather than an error.
    void listReplyShapes_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("data is a list") << R"({"reaction":1,"data":[{"uid":"a"}]})";
        QTest::newRow("no inner data") << R"({"reaction":1,"data":{"items":[{"uid":"a"}]}})";
    }
    void listReplyShapes()
    {
        QFETCH(QString, reply);
        const Json body = Json::parse(reply.toStdString());
        // Replaces the list route for this slot only; cleanup restores the workflow routes.
        h.server.route("GET", QStringLiteral("/api/vendor/automation/workflows"), true, [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
        // Mounted with mountAs and then waited on for the empty face, because this reply does not
        // yield loaded content.
        auto* screen = h.mountAs(new WorkflowsScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face::empty));
    }

    // A workflow whose title holds half a surrogate pair costs the list none of its rows: every
    // one shows, that one with U+FFFD, and the page shows no error.
    void halfSurrogateKeepsEveryRow_data() { addHalfSurrogateRows(); }
    void halfSurrogateKeepsEveryRow()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, shown);
        // The escaped title bytes go into the reply verbatim as the middle record, between two
        // ordinary titles.
        const QByteArray reply = "{\"reaction\":1,\"data\":{\"data\":[{\"uid\":\"a\",\"title\":\"Tea\"},{\"uid\":\"b\",\"title\":\"" + escaped
                                 + "\"},{\"uid\":\"c\",\"title\":\"Rice\"}]}}";
        h.server.route("GET", QStringLiteral("/api/vendor/automation/workflows"), true,
                       [reply](const DevServer::Request&) { return DevServer::Reply::bytes(reply, "application/json"); });
        auto* screen = h.mountAs(new WorkflowsScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        QStringList titles;
        for (const AutomationWorkflow& w : screen->model()->records())
            titles << w.title;
        QCOMPARE(titles, QStringList({QStringLiteral("Tea"), shown, QStringLiteral("Rice")}));
    }

    void switchPublishesAndPauses()
    {
        WorkflowsScreen* screen = openScreen();
        // The stored is_active is 1, which the list shows as off, so the first press switches it
        // on.
        int row = rowOf(screen, "wf_3a9f0b6d21");  // is_active 1: shown off
        QVERIFY(!screen->model()->at(row).active);
        h.server.clearRequests();
        clickControl(screen, row, WorkflowsScreen::Control::toggle);
        auto request = h.waitForRequest("POST", "/api/vendor/automation/workflow/wf_3a9f0b6d21/status");
        QVERIFY(request);
        // Switching on posts the status "published" for that uid.
        QCOMPARE(dump(h.bodyOf(*request)), QStringLiteral(R"({"status":"published"})"));
        QCOMPARE(h.barText(), QStringLiteral("Workflow \"Order Placed Thank You\" activated."));
        QCOMPARE(h.bar()->background(), QColor(0x16, 0xA3, 0x4A));
        QVERIFY(screen->model()->at(row).active);
        // No GET of the list: the row is updated in place from the reply.
        QCOMPARE(h.countRequests("GET", "/api/vendor/automation/workflows"), 0);
        // Off again, from the card, in grey.
        h.resize(700);
        QTRY_VERIFY(!screen->list()->showsTable());
        h.server.clearRequests();
        // The same control, now painted on the card, switches it back off with the status
        // "paused".
        clickControl(screen, row, WorkflowsScreen::Control::toggle);
        request = h.waitForRequest("POST", "/api/vendor/automation/workflow/wf_3a9f0b6d21/status");
        QVERIFY(request);
        QCOMPARE(dump(h.bodyOf(*request)), QStringLiteral(R"({"status":"paused"})"));
        QTRY_COMPARE(h.barText(), QStringLiteral("Workflow \"Order Placed Thank You\" paused."));
        QCOMPARE(h.bar()->background(), QColor(0x61, 0x61, 0x61));
        QVERIFY(!screen->model()->at(row).active);
    }

    void failedSwitchChangesNothing()
    {
        WorkflowsScreen* screen = openScreen();
        const int row = rowOf(screen, "wf_8c2d5e1a70");
        // Every request under the workflow path now gets a JSON server error.
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/automation/workflow/");
        clickControl(screen, row, WorkflowsScreen::Control::toggle);
        QCOMPARE(h.barText(), QStringLiteral("Server Error"));
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // The row is still active after the failed switch, so nothing changes locally when the
        // request fails.
        QVERIFY(screen->model()->at(row).active);
    }

    void duplicateAddsCopy()
    {
        WorkflowsScreen* screen = openScreen();
        h.server.clearRequests();
        // The record with only an id is duplicated through its numeric id in the path.
        clickControl(screen, rowOf(screen, 5), WorkflowsScreen::Control::duplicate);  // only an id
        QVERIFY(h.waitForRequest("POST", "/api/vendor/automation/workflow/duplicate/5"));
        QCOMPARE(h.barText(), QStringLiteral("Workflow duplicated as a draft copy."));
        // QTRY because the count goes from six to seven only after the copy is added.
        QTRY_COMPARE(screen->titleBar()->title(), QStringLiteral("Flow Builder & Automations (7)"));
        // The copy is appended as the last row, titled with " (Copy)" and inactive.
        const AutomationWorkflow& copy = screen->model()->at(screen->model()->size() - 1);
        QCOMPARE(copy.title, QStringLiteral("Support Escalation (Copy)"));
        QVERIFY(!copy.active);
    }

    // Hovering a painted control shows its name and its key; the keys do what the tooltips say.
    void controlTooltipsNameTheirKeys_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("control");
        QTest::addColumn<QString>("tip");
        using C = WorkflowsScreen::Control;
        // Table rows carry the full names; at 600 the cards use the shorter "Logs (L)".
        QTest::newRow("table logs") << 1280 << int(C::logs) << "Execution Logs & Retry (L)";
        QTest::newRow("table duplicate") << 1280 << int(C::duplicate) << "Duplicate Workflow (D)";
        QTest::newRow("table edit") << 1280 << int(C::edit) << "Edit Workflow (Return)";
        QTest::newRow("table switch") << 1280 << int(C::toggle) << "Switch on or off (Space)";
        QTest::newRow("card logs") << 600 << int(C::logs) << "Logs (L)";
        QTest::newRow("card switch") << 600 << int(C::toggle) << "Switch on or off (Space)";
    }
    void controlTooltipsNameTheirKeys()
    {
        QFETCH(int, width);
        QFETCH(int, control);
        QFETCH(QString, tip);
        WorkflowsScreen* screen = openScreen(width);
        QAbstractItemView* view = screen->list()->showsTable() ? static_cast<QAbstractItemView*>(screen->list()->tableView())
                                                               : screen->list()->cardView();
        const QPoint at = screen->controlRect(rowOf(screen, "wf_8c2d5e1a70"), WorkflowsScreen::Control(control)).center();
        // A ToolTip help event with local and global positions, the event a hover produces, sent
        // straight to the viewport.
        QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
        QApplication::sendEvent(view->viewport(), &help);
        QTRY_COMPARE(QToolTip::text(), tip);
        // Off the controls, on the row's title, nothing is named.
        const QPoint title = view->visualRect(screen->model()->index(rowOf(screen, "wf_8c2d5e1a70"), 0)).topLeft() + QPoint(60, 12);
        QHelpEvent away(QEvent::ToolTip, title, view->viewport()->mapToGlobal(title));
        QApplication::sendEvent(view->viewport(), &away);
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    void keysOnTheCurrentRow()
    {
        WorkflowsScreen* screen = openScreen();
        QTableView* table = screen->list()->tableView();
        const int row = rowOf(screen, "wf_8c2d5e1a70");
        // With the table focused and the row current, the L key opens that row's logs sheet.
        table->setFocus();
        table->setCurrentIndex(screen->model()->index(row, 0));
        QTest::keyClick(table, Qt::Key_L);
        QTRY_VERIFY(h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet")));
    }

    void historyShowsAndRetries()
    {
        WorkflowsScreen* screen = openScreen();
        clickControl(screen, rowOf(screen, "wf_8c2d5e1a70"), WorkflowsScreen::Control::logs);
        WorkflowLogsSheet* sheet = nullptr;
        // The assignment sits inside QTRY so the sheet is found again on each try until it exists
        // and has finished loading.
        QTRY_VERIFY((sheet = h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet"))) && !sheet->isLoading());
        QCOMPARE(h.find<QLabel>(QStringLiteral("historyTitle"))->text(), QStringLiteral("Execution History (Order Enquiry Auto-Reply)"));
        QStringList shown;
        for (const WorkflowExecution& e : sheet->model()->records())
            shown << e.statusText() + QLatin1Char('/') + e.duration;
        // The five stored executions in order, each shown as status and duration.
        QCOMPARE(shown, QStringList({"COMPLETED/142ms", "EXECUTION FAILED/5003ms", "RUNNING/61ms", "EXECUTION FAILED/12ms", "COMPLETED/—"}));
        h.server.clearRequests();
        QListView* list = sheet->list();
        // The retry button of row 1, the failed 5003 ms run, whose id the request path shows to be
        // 502.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, sheet->retryButtonRect(1).center());
        const auto request = h.waitForRequest("POST", "/api/vendor/automation/workflow/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/vendor/automation/workflow/wf_8c2d5e1a70/retry/502"));
        QCOMPARE(h.barText(), QStringLiteral("Execution retry succeeded. Workflow state recomputed."));
        // The success message stays up for 4000 ms.
        QCOMPARE(h.bar()->durationMs(), 4000);
        // A successful retry refetches the logs, after which row 1 shows as completed and no run
        // is left marked as retrying.
        QVERIFY(h.waitForRequest("GET", "/api/vendor/automation/workflow/wf_8c2d5e1a70/logs"));
        QTRY_COMPARE(sheet->model()->at(1).statusText(), QStringLiteral("COMPLETED"));
        QVERIFY(sheet->retrying().isEmpty());
    }

    void retryEncodesBothIdentifiersAndReportsRefusal()
    {
        // A workflow known only by its id, and a run that is no longer failed on the service.
        WorkflowsScreen* screen = openScreen();
        // Adds a failed run whose id holds a space and a slash, attached to the workflow with id
        // 5.
        h.server.data()["workspaces"]["1"]["workflow_executions"].push_back(
            Json{{"id", "run 7/8"}, {"workflow", "5"}, {"status", "failed"}, {"error_message", "x"}});
        clickControl(screen, rowOf(screen, 5), WorkflowsScreen::Control::logs);
        WorkflowLogsSheet* sheet = nullptr;
        QTRY_VERIFY((sheet = h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet"))) && !sheet->isLoading());
        // Two runs: the one just added plus one already stored for workflow 5.
        QCOMPARE(sheet->model()->size(), 2);
        // Marked completed on the server only after the sheet has loaded, so the sheet still
        // offers the retry but the service refuses it.
        h.server.data()["workspaces"]["1"]["workflow_executions"].back()["status"] = "completed";
        h.server.clearRequests();
        sheet->retryExecution(1);
        const auto request = h.waitForRequest("POST", "/api/vendor/automation/workflow/");
        QVERIFY(request);
        // The space becomes %20 and the slash %2F, so the run id stays a single path segment.
        QCOMPARE(request->path, QByteArray("/api/vendor/automation/workflow/5/retry/run%207%2F8"));
        QCOMPARE(h.barText(), QStringLiteral("Only failed executions can be retried."));
        // A refused retry does not reload the logs.
        QCOMPARE(h.countRequests("GET", "/api/vendor/automation/workflow/5/logs"), 0);
    }

    void historyFailureShowsErrorPanel()
    {
        WorkflowsScreen* screen = openScreen();
        // Only the logs path of this workflow fails, so the list itself still loads.
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/automation/workflow/wf_8c2d5e1a70/logs");
        BottomSheet* sheet = screen->openLogsSheet(rowOf(screen, "wf_8c2d5e1a70"));
        QVERIFY(sheet);
        StatePanel* error = nullptr;
        QTRY_VERIFY((error = h.find<StatePanel>(QStringLiteral("historyError"))));
        QCOMPARE(error->message(), QStringLiteral("Server Error"));
        // The panel's action reloads the history, which then shows all five executions.
        QTest::mouseClick(error->actionButton(), Qt::LeftButton);
        auto* logs = h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet"));
        QTRY_COMPARE(logs->model()->size(), 5);
    }

    void newWorkflowDefaults()
    {
        WorkflowsScreen* screen = openScreen();
        QVERIFY(h.click(QStringLiteral("newWorkflowButton")));
        QVERIFY(h.dialog());
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("Greeting")));
        // Only the title is typed, so every other field of the body is the editor's default for a
        // new workflow: a keyword trigger, inactive, one condition and one action.
        QCOMPARE(dump(saveBody()),
                 QStringLiteral(R"({"title":"Greeting","description":"","trigger":"keyword_match","is_active":false,"flow_data":{"trigger":{"type":"keyword_match","keyword":"order"},"conditions":[{"field":"message.text","operator":"contains","value":"help"}],"actions":[{"type":"whatsapp_reply","value":"Hi! How can our support team assist you today?"}],"prevent_infinite_loops":true}})"));
        QCOMPARE(h.barText(), QStringLiteral("Workflow created."));
        // QTRY because the dialog closes only after the save's reply.
        QTRY_VERIFY(!h.dialog(0));
        QTRY_COMPARE(screen->titleBar()->title(), QStringLiteral("Flow Builder & Automations (7)"));
    }

    void editorRefusesLocally()
    {
        openScreen();
        QVERIFY(h.click(QStringLiteral("newWorkflowButton")));
        QVERIFY(h.dialog());
        // A title of only spaces counts as empty and shows titleError without any request.
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("   ")));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QVERIFY(h.waitFor(QStringLiteral("titleError")));
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("Flow")));
        QVERIFY(h.click(QStringLiteral("removeAction_0")));
        QTRY_VERIFY(!h.find(QStringLiteral("actionType_0")));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        // With no action left the save is refused locally with a message, and no save POST is
        // sent.
        QCOMPARE(h.barText(), QStringLiteral("At least one action is required to save a workflow."));
        QCOMPARE(h.countRequests("POST", "/api/vendor/automation/workflow/save"), 0);
        // No conditions is fine; the keyword still travels when its field is hidden.
        QVERIFY(h.click(QStringLiteral("addActionButton")));
        QVERIFY(h.click(QStringLiteral("removeCondition_0")));
        QTRY_VERIFY(h.find(QStringLiteral("noConditions")));
        auto* trigger = h.find<QComboBox>(QStringLiteral("triggerBox"));
        // Item 4 of the trigger list is disabled and so can't be chosen.
        QVERIFY(!qobject_cast<QStandardItemModel*>(trigger->model())->item(4)->isEnabled());
        trigger->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand as
        // a user's choice would.
        emit trigger->activated(1);
        // The order_placed trigger hides the keyword field, yet the body still carries keyword
        // "order".
        QVERIFY(!h.find(QStringLiteral("keywordField")));
        const Json body = saveBody();
        QCOMPARE(dump(body["flow_data"]),
                 QStringLiteral(R"({"trigger":{"type":"order_placed","keyword":"order"},"conditions":[],"actions":[{"type":"assign_crm_tag","value":"VIP-Prospect"}],"prevent_infinite_loops":true})"));
    }

    void removingMiddleRowKeepsOthers()
    {
        openScreen();
        QVERIFY(h.click(QStringLiteral("newWorkflowButton")));
        QVERIFY(h.dialog());
        // Surrounding spaces in the title are trimmed in the saved body, giving "Rows".
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("  Rows  ")));
        QVERIFY(h.click(QStringLiteral("addRuleButton")));
        QVERIFY(h.click(QStringLiteral("addRuleButton")));
        QTRY_VERIFY(h.find(QStringLiteral("conditionValue_2")));
        QVERIFY(h.type(QStringLiteral("conditionValue_1"), QStringLiteral("middle")));
        QVERIFY(h.type(QStringLiteral("conditionValue_2"), QStringLiteral("  third ")));
        // Removing the middle condition renumbers the rows after it, so conditionValue_2
        // disappears and conditionValue_1 now holds the third row's text.
        QVERIFY(h.click(QStringLiteral("removeCondition_1")));
        QTRY_VERIFY(!h.find(QStringLiteral("conditionValue_2")));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("conditionValue_1"))->text(), QStringLiteral("  third "));  // as typed
        const Json body = saveBody();
        QCOMPARE(dump(body["title"]), QStringLiteral("\"Rows\""));
        // The first condition keeps its default value "help", and the former third value is sent
        // trimmed as "third".
        QCOMPARE(dump(body["flow_data"]["conditions"]),
                 QStringLiteral(R"([{"field":"message.text","operator":"contains","value":"help"},{"field":"message.text","operator":"contains","value":"third"}])"));
    }

    void storedRulesRoundTrip_data()
    {
        QTest::addColumn<QString>("uid");
        // Two stored records: one with flow_data as an object, one whose rules use a field,
        // operator and action the editor does not list.
        QTest::newRow("object flow data") << "wf_8c2d5e1a70";
        QTest::newRow("unknown field, operator and action") << "wf_7d0b4f9c56";
    }
    void storedRulesRoundTrip()
    {
        QFETCH(QString, uid);
        WorkflowsScreen* screen = openScreen();
        const Json stored = recordOf(h.server, uid.toUtf8().constData());
        screen->openEditor(stored);
        QVERIFY(h.dialog());
        // Loaded rules show no rulesNotLoaded notice.
        QVERIFY(!h.find(QStringLiteral("rulesNotLoaded")));
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("Renamed")));
        const Json body = saveBody();
        // After a rename, uid, flow_data and is_active travel back exactly as stored, unknown
        // values included.
        QCOMPARE(dump(body["uid"]), dump(stored["uid"]));
        QCOMPARE(dump(body["flow_data"]), dump(stored["flow_data"]));
        QCOMPARE(dump(body["is_active"]), dump(stored["is_active"]));
        QCOMPARE(h.barText(), QStringLiteral("Workflow updated."));
    }

    void storedRulesAsTextAndOnlyId()
    {
        WorkflowsScreen* screen = openScreen();
        // flow_data stored as text; is_active "1" opens on.
        const Json text = recordOf(h.server, "wf_e5c1a7d843");
        screen->openEditor(text);
        QVERIFY(h.dialog());
        QVERIFY(h.find<QCheckBox>(QStringLiteral("activeSwitch"))->isChecked());
        Json body = saveBody();
        QCOMPARE(dump(body["flow_data"]), dump(Json::parse(text["flow_data"].get<std::string>())));
        // The stored "1" opens the switch checked and is sent as true.
        QCOMPARE(dump(body["is_active"]), QStringLiteral("true"));
        QTRY_VERIFY(!h.dialog(0));
        // A record with only an id sends a null uid.
        screen->openEditor(recordOf(h.server, "5"));
        QVERIFY(h.dialog());
        body = saveBody();
        QVERIFY(body.contains("uid") && body["uid"].is_null());
    }

    void recordWithoutRulesSaysSo()
    {
        WorkflowsScreen* screen = openScreen();
        // A stored record whose rules the editor cannot load opens with a notice, no conditions
        // and no actions, while its trigger is still taken from the record.
        screen->openEditor(recordOf(h.server, "wf_1f6e8a2b39"));
        QVERIFY(h.dialog());
        QVERIFY(h.find(QStringLiteral("rulesNotLoaded")));
        QVERIFY(h.find(QStringLiteral("noConditions")));
        QVERIFY(!h.find(QStringLiteral("actionType_0")));
        QCOMPARE(h.find<QComboBox>(QStringLiteral("triggerBox"))->currentData().toString(), QStringLiteral("order_placed"));
    }

    void refusedSaveKeepsEditor()
    {
        WorkflowsScreen* screen = openScreen();
        Json stored = recordOf(h.server, "wf_8c2d5e1a70");
        // A uid the server does not hold, so the save is refused with "Workflow not found.".
        stored["uid"] = "wf_gone";
        screen->openEditor(stored);
        QVERIFY(h.dialog());
        saveBody();
        auto* error = h.waitFor<QLabel>(QStringLiteral("formError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Workflow not found."));
        // The error shows inside the form and the dialog stays open.
        QVERIFY(h.dialog(0));
    }

    // While a save runs Cancel stays disabled, but the header's close, Esc and the window's
    // close leave; the save's answer then shows nothing and reloads nothing.
    void editorLeftWhileSaving_data()
    {
        // The shared exit rows from DialogExits, plus the header's own close button.
        DialogExits::addRows(false);
        QTest::newRow("header close") << QStringLiteral("closeEditorButton");
    }
    void editorLeftWhileSaving()
    {
        QFETCH(QString, exit);
        openScreen();
        QVERIFY(h.click(QStringLiteral("newWorkflowButton")));
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QCOMPARE(h.find<QLabel>(QStringLiteral("editorTitle"))->text(), QStringLiteral("Create Automation Workflow"));
        QVERIFY(h.type(QStringLiteral("workflowTitleField"), QStringLiteral("Left while saving")));
        bool cancelDisabled = false;
        // submitAndLeave submits, runs the callback while the save is pending (here recording that
        // Cancel is disabled), then leaves by the row's exit.
        QVERIFY(DialogExits::submitAndLeave(h, dialog, "/api/vendor/automation/workflow/save", exit, [&] {
            cancelDisabled = !h.find<QPushButton>(QStringLiteral("cancelButton"))->isEnabled();
        }));
        QVERIFY(cancelDisabled);
        // Gives the pending save time to answer; afterwards no message bar shows and the list is
        // not reloaded.
        QTest::qWait(150);
        QVERIFY(!h.bar(0));
        QCOMPARE(h.countRequests("GET", "/api/vendor/automation/workflows"), 0);
    }

    void screenshots()
    {
        // Runs only when the screenshot directory variable is set; otherwise the slot is skipped.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            WorkflowsScreen* screen = openScreen(width);
            // List, history and editor are captured at each width, table first and cards second.
            saveScreenshot(h.window.get(), QStringLiteral("workflows_list_%1").arg(width));
            screen->openLogsSheet(rowOf(screen, "wf_8c2d5e1a70"));
            QTRY_VERIFY(!h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet"))->isLoading());
            saveScreenshot(h.window.get(), QStringLiteral("workflows_history_%1").arg(width));
            BottomSheet::current(h.window.get())->dismiss();
            screen->openEditor(recordOf(h.server, "wf_8c2d5e1a70"));
            QDialog* dialog = h.dialog();
            QVERIFY(dialog);
            // Waits until the second action row exists, so the editor is built out before its
            // capture.
            QVERIFY(h.waitFor(QStringLiteral("actionValue_1")));
            QTest::qWait(50);
            saveScreenshot(dialog, QStringLiteral("workflows_editor_%1").arg(width));
            dialog->reject();
            // Cleans up between widths so the next openScreen mounts a fresh screen and server
            // state.
            h.cleanup();
        }
    }
};

// QTEST_MAIN creates the application and runs the private slots in declaration order, each data
// slot feeding the test of the same name.
QTEST_MAIN(TestWorkflows)
#include "tst_workflows.moc"

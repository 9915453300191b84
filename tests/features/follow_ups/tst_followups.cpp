// Follow-ups: the list and reminders loaded together, the banner, the cards' readings,
// completion and scheduling with their bodies and failures, the workspace-calendar date rule
// and overlapping tab loads.
#include "support/TestEnv.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/Routes.h"
#include "features/Pages.h"
#include "features/follow_ups/FollowUpsRepository.h"
#include "features/follow_ups/FollowUpsScreen.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "support/DialogExits.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"
#include "../SaveScreenshot.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>




// The mount helpers and slots share one harness, which holds the devserver whose stored data some
// tests change directly.
class TestFollowUps : public QObject {
    Q_OBJECT

public:
    // The computer's zone, fixed before any thread reads it.
    static void initMain() { qputenv("TZ", "Asia/Kolkata"); }

    ScreenHarness h;

    FollowUpsScreen* openScreen(int width = 1280)
    {
        return h.mountLoaded(new FollowUpsScreen, "the follow-ups", width);
    }

    // Titles in model order, so comparing against a list checks both which records loaded and
    // their order.
    static QStringList titles(FollowUpsScreen* screen)
    {
        QStringList out;
        for (const FollowUpTask& t : screen->model()->records())
            out << t.title();
        return out;
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(registerAllRoutes); }

    void opensWithListAndRemindersTogether()
    {
        // Holding every reply under this prefix lets the test see that both requests were sent
        // before either one was answered.
        h.server.holdReplies("/api/vendor/follow-ups/");
        auto* screen = h.mountAs(new FollowUpsScreen);
        // Both are on the wire before either answers.
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The first load asks for the today filter.
        QCOMPARE(h.waitForRequest("GET", "/api/vendor/follow-ups/list")->rawQuery, QByteArray("filter=today"));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/follow-ups/reminders"));
        // After the faults are cleared the held replies go through, as reaching the content face
        // shows.
        h.server.clearFaults();
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        // The tester watches the model from here on, checking its signals and indexes stay
        // consistent with its data.
        QAbstractItemModelTester tester(screen->model());
        QVERIFY(screen->banner()->isVisibleTo(screen));
        // The banner's text ends with the overdue count in brackets.
        QVERIFY(screen->banner()->text().endsWith(QStringLiteral("overdue).")));
    }

    void tabsLoadTheirFilter()
    {
        auto* screen = openScreen();
        h.server.clearRequests();
        // Clicks the centre of the third tab, which must request the overdue filter.
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(2).center());
        QCOMPARE(h.waitForRequest("GET", "/api/vendor/follow-ups/list")->rawQuery, QByteArray("filter=overdue"));
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        for (const FollowUpTask& t : screen->model()->records())
            QVERIFY(t.overdue);
        // No overdue tasks: the empty panel names the filter.
        h.replyWith("GET", QStringLiteral("/api/vendor/follow-ups/list"), Reply::ok(Json{{"data", Json::array()}}));
        screen->reload();
        QVERIFY(h.waitForFace(screen, DataPage::Face::empty));
        QStringList texts;
        for (QLabel* label : screen->emptyPanel()->findChildren<QLabel*>())
            texts << label->text();
        QVERIFY2(texts.contains(QStringLiteral("No OVERDUE Follow-Ups")), qPrintable(texts.join('|')));
    }

    // Only the boolean true counts as overdue (the string "true" does not), giving "2 … (1
    // overdue)". Without a reminders key the data list is counted. When reminders is not a list no
    // banner is shown, even if data is present, and the same holds for a top-level array.
    void banner_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("banner");  // empty: no banner
        QTest::newRow("two, one overdue") << R"({"reminders": [{"uid": "a", "is_overdue": true}, {"uid": "b", "is_overdue": "true"}]})"
                                          << "2 follow-up reminder(s) due within 24h (1 overdue).";
        QTest::newRow("no reminders key uses data") << R"({"data": [{"uid": "a"}]})" << "1 follow-up reminder(s) due within 24h (0 overdue).";
        QTest::newRow("reminders not a list") << R"({"reminders": {"uid": "a"}, "data": [{"uid": "b"}]})" << "";
        QTest::newRow("data not an object") << R"([1, 2])" << "";
    }
    void banner()
    {
        QFETCH(QString, reply);
        QFETCH(QString, banner);
        h.replyWith("GET", QStringLiteral("/api/vendor/follow-ups/reminders"), Reply::ok(Json::parse(reply.toStdString())));
        auto* screen = openScreen();
        QCOMPARE(screen->banner()->isVisibleTo(screen), !banner.isEmpty());
        if (!banner.isEmpty())
            QCOMPARE(screen->banner()->text(), banner);
    }

    void failuresShowTheErrorPanelWithoutBanner_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON 500") << int(DevServer::Fault::JsonServerError) << "Server Error";
        QTest::newRow("HTML 500") << int(DevServer::Fault::HtmlServerError) << "";
        // A fault value of -1 stands for a 200 reply whose reaction is 2 and which has no message;
        // the screen then shows its own fixed text.
        QTest::newRow("refusal without message") << -1 << "Failed to retrieve follow-up items.";
    }
    void failuresShowTheErrorPanelWithoutBanner()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        if (fault < 0)
            h.replyWith("GET", QStringLiteral("/api/vendor/follow-ups/list"), Reply::json(200, Json{{"reaction", 2}}));
        else
            h.server.injectFault(DevServer::Fault(fault), "/api/vendor/follow-ups/list");
        auto* screen = h.mountAs(new FollowUpsScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face::error));
        QVERIFY(!screen->errorText().isEmpty());
        // The HTML row gives no expected text, so for it only a non-empty error is checked.
        if (!message.isEmpty())
            QCOMPARE(screen->errorText(), message);
        // A failed list load leaves the reminders banner hidden.
        QVERIFY(!screen->banner()->isVisibleTo(screen));
    }

    // The failure's panel as this screen draws it: the alert in the danger red over the reason,
    // and a Retry led by its refresh icon that loads the list again.
    void errorPanelIsRedWithARefreshingRetry_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void errorPanelIsRedWithARefreshingRetry()
    {
        QFETCH(int, width);
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/follow-ups/list");
        auto* screen = h.mountAs(new FollowUpsScreen, width);
        QVERIFY(h.waitForFace(screen, DataPage::Face::error));
        StatePanel* panel = screen->errorPanel();
        QTRY_VERIFY(panel->isVisible());
        saveScreenshot(screen->window(), QStringLiteral("follow_ups_error_%1x720").arg(width));
        // Counts pixels that exactly equal each palette colour. More than 40 danger-red pixels and
        // no muted-grey ones show the alert is drawn in red.
        const QImage picture = panel->grab().toImage();
        int red = 0;
        int grey = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                red += c == Palette::danger;
                grey += c == Palette::mutedLight;
            }
        QVERIFY2(red > 40, qPrintable(QString::number(red)));
        QCOMPARE(grey, 0);
        QPushButton* retry = panel->actionButton();
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QVERIFY(!retry->icon().isNull());
        QVERIFY(retry->iconSize().width() > 0);
        // Requests and faults are both cleared first, so the Retry click must cause exactly one
        // list GET and end on content.
        h.server.clearRequests();
        h.server.clearFaults();
        WindowInput::click(retry, retry->rect().center());
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        QCOMPARE(h.countRequests("GET", "/api/vendor/follow-ups/list"), 1);
    }

    // Tasks keep their list's bytes and read their texts when first asked, after the reply's
    // document is gone: escapes and the last of duplicate keys read as in the reply.
    void textsReadAfterTheReply()
    {
        // The parsed document lives only in the inner block, so every text read below happens
        // after it is destroyed. The tasks have to hold their own copy of the bytes.
        std::vector<FollowUpTask> rows;
        {
            // Not a raw string: moc misreads one with escapes in it.
            const QByteArray reply("{\"data\": [{\"uid\": \"e1\", \"title\": \"Say \\\"hi\\\" \\u00e9\", "
                                           "\"status\": \"pending\", \"status\": \"completed\", \"contact\": {\"name\": \"A/B\"}}, "
                                           "\"skipped\", {\"uid\": 9, \"is_overdue\": true, \"notes\": \"line\\nbreak\", "
                                           "\"scheduled_at\": 1772704800}]}");
            const auto doc = cjson::Document::parse(reply);
            QVERIFY(doc);
            rows = FollowUpsRepository::readTasks(doc->root());
        }
        // The plain string element "skipped" is not an object, so only two tasks are read.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].title(), QStringLiteral("Say \"hi\" \u00e9"));
        // With duplicate status keys the last one, "completed", is the one read.
        QVERIFY(rows[0].completed);
        QCOMPARE(rows[0].status(), QStringLiteral("completed"));
        QCOMPARE(rows[0].contactName().value_or(QString()), QStringLiteral("A/B"));
        // Reading from a copy checks that a copied task still reads its texts after the reply is
        // gone.
        const FollowUpTask copy = rows[1];
        QCOMPARE(copy.uid(), QStringLiteral("9"));
        QVERIFY(copy.isOverdueFlag);
        QCOMPARE(copy.notes(), QStringLiteral("line\nbreak"));
        // A numeric scheduled_at is accepted, and the test expects the calendar day 2026-03-05
        // from it.
        QCOMPARE(rows[1].scheduledIso(), QStringLiteral("2026-03-05"));
    }

    void cardReadings()
    {
        h.replyWith("GET", QStringLiteral("/api/vendor/follow-ups/list"), Reply::ok(Json::parse(R"({"data": [
            {"uid": "c1", "title": "Done", "status": "completed", "scheduled_at": "2026-03-05T10:00:00Z"},
            {"uid": 42, "status": "overdue", "contact": {"name": "Asha"}, "lead": "not an object"},
            {"uid": {"x": 1}, "title": "No usable uid"},
            {"uid": "..", "title": "Dots"},
            7,
            {"uid": "o1", "title": "Open", "lead": {"title": "Bulk"}, "notes": "<b>plain</b>"}]})")));
        auto* screen = openScreen();
        // The bare 7 is dropped. The record without a title reads as "Follow-Up", and the rest
        // keep their titles and order.
        QCOMPARE(titles(screen), (QStringList{"Done", "Follow-Up", "No usable uid", "Dots", "Open"}));
        const auto& rows = screen->model()->records();
        QVERIFY(rows[0].completed);
        QCOMPARE(rows[0].scheduled(), QStringLiteral("05 Mar 2026"));
        // The status text "overdue" sets overdue while the task can still be completed.
        QVERIFY(rows[1].overdue && rows[1].canComplete());
        QCOMPARE(rows[1].uid(), QStringLiteral("42"));
        QCOMPARE(rows[1].contactName().value_or(QString()), QStringLiteral("Asha"));
        // A lead that is not an object gives no lead title.
        QVERIFY(!rows[1].leadTitle());
        // A uid that is an object, or the text "..", makes the task one that cannot be completed.
        QVERIFY(!rows[2].canComplete());
        QVERIFY(!rows[3].canComplete());
        QCOMPARE(rows[4].leadTitle().value_or(QString()), QStringLiteral("Bulk"));
        // Notes keep their angle brackets as plain text.
        QCOMPARE(rows[4].notes(), QStringLiteral("<b>plain</b>"));
    }

    void completesWithNotes()
    {
        auto* screen = openScreen();
        // Picks the first task that is still open and can be completed, so the check does not
        // depend on fixed data.
        const int row = screen->model()->find([](const FollowUpTask& t) { return !t.completed && t.canComplete(); });
        QVERIFY(row >= 0);
        const QString uid = screen->model()->at(row).uid();
        auto* dialog = screen->_markComplete(uid);
        dialog->notes()->setPlainText(QStringLiteral("  Agreed to a demo  "));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto request = h.waitForRequest("POST", "/api/vendor/follow-ups/complete/");
        QVERIFY(request);
        // The uid is appended to the completion path, and the notes are sent trimmed.
        QCOMPARE(request->path, QByteArray("/api/vendor/follow-ups/complete/") + uid.toUtf8());
        QCOMPARE(ScreenHarness::bodyOf(*request), Json::parse(R"({"notes": "Agreed to a demo"})"));
        QCOMPARE(h.barText(), QStringLiteral("Follow-up marked completed."));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/follow-ups/list"));
        // After success the list is fetched again, and the completed task leaves the current tab.
        QTRY_VERIFY(screen->model()->find([&](const FollowUpTask& t) { return t.uid() == uid; }) < 0);
    }

    void completionFailureKeepsTheDialog_data()
    {
        QTest::addColumn<bool>("withMessage");
        QTest::newRow("service message") << true;
        QTest::newRow("fixed text") << false;
    }
    void completionFailureKeepsTheDialog()
    {
        QFETCH(bool, withMessage);
        auto* screen = openScreen();
        // Marking the first stored follow-up completed makes the devserver refuse with its own
        // message. The other row swaps in a reply with reaction 2 and no message, so the dialog's
        // fixed text is shown.
        if (withMessage)
            h.server.data()["workspaces"]["1"]["follow_ups"][0]["status"] = "completed";
        else
            h.replyWith("POST", QStringLiteral("/api/vendor/follow-ups/complete/<uid>"), Reply::json(200, Json{{"reaction", 2}}));
        auto* dialog = screen->_markComplete(QStringLiteral("fu_7137"));
        dialog->notes()->setPlainText(QStringLiteral("typed notes"));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("formError"));
        QTRY_VERIFY(error->isVisibleTo(dialog));
        QCOMPARE(error->text(), withMessage ? QStringLiteral("This follow-up is already completed.")
                                            : QStringLiteral("Failed to complete follow-up."));
        // A failure keeps the dialog open with its notes, so the user can retry without typing
        // again.
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->notes()->toPlainText(), QStringLiteral("typed notes"));
    }

    // The computer in Asia/Kolkata (set before the program starts), the workspace east or west
    // of it: the shown day is the picked day and the body carries the workspace's wall time.
    void schedulingFollowsTheWorkspaceCalendar_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::newRow("workspace west of the computer") << "America/New_York";
        QTest::newRow("workspace east of the computer") << "Australia/Sydney";
    }
    void schedulingFollowsTheWorkspaceCalendar()
    {
        QFETCH(QString, workspace);
        QVERIFY(CorvaniTimezoneFormatter::setWorkspaceTimezone(workspace));
        h.server.data()["vendors"][0]["timezone"] = workspace.toStdString();  // the service's side of it
        // 2026-03-04 02:30:15.250 UTC: still 3 March in New York, 4 March in Kolkata.
        const QDateTime now(QDate(2026, 3, 4), QTime(2, 30, 15, 250), Qt::UTC);
        CorvaniTimezoneFormatter::setNowForTesting(now);
        const QDateTime wall = CorvaniTimezoneFormatter::toWorkspaceTime(now).addSecs(86400);
        // The expected scheduled_at: the default day's workspace wall time, milliseconds kept,
        // with no zone suffix.
        const QString untouched = wall.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));

        auto* screen = openScreen();
        auto* dialog = screen->_showCreateDialog();
        QCOMPARE(dialog->date()->date(), wall.date());
        dialog->task()->setText(QStringLiteral("  Call about the quote "));
        // Index 2 of the priority box is sent as "high". Empty notes go as an empty string, and
        // the title is trimmed.
        dialog->priority()->setCurrentIndex(2);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        auto request = h.waitForRequest("POST", "/api/vendor/follow-ups/create");
        QVERIFY(request);
        QCOMPARE(ScreenHarness::bodyOf(*request),
                 (Json{{"title", "Call about the quote"}, {"scheduled_at", untouched.toStdString()}, {"priority", "high"}, {"notes", ""}}));
        QCOMPARE(h.barText(), QStringLiteral("Follow-up scheduled."));

        // A picked day: its midnight, shown as that day on the card.
        dialog = screen->_showCreateDialog();
        dialog->task()->setText(QStringLiteral("Picked day"));
        dialog->date()->setDate(QDate(2026, 3, 6));
        QCOMPARE(dialog->date()->editor()->text(), QStringLiteral("2026-03-06"));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        request = h.waitForRequest("POST", "/api/vendor/follow-ups/create");
        QVERIFY(request);
        // A picked day is sent as that day's midnight in workspace time.
        QCOMPARE(ScreenHarness::bodyOf(*request)["scheduled_at"], Json("2026-03-06T00:00:00.000"));
        const Json& stored = h.server.data()["workspaces"]["1"]["follow_ups"].back();
        // Reading the stored record back gives the same day, whatever zone the computer is in.
        FollowUpTask task = FollowUpTask::fromJson(stored);
        QCOMPARE(task.scheduled(), QStringLiteral("06 Mar 2026"));
        QCOMPARE(task.scheduledIso(), QStringLiteral("2026-03-06"));
    }

    void schedulingRefusalsKeepTheDialog()
    {
        auto* screen = openScreen();
        auto* dialog = screen->_showCreateDialog();
        // An empty task sends nothing and shows nothing.
        dialog->task()->setText(QStringLiteral("   "));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", "/api/vendor/follow-ups/create"), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(!dialog->findChild<QLabel*>(QStringLiteral("formError"))->isVisibleTo(dialog));

        h.replyWith("POST", QStringLiteral("/api/vendor/follow-ups/create"), Reply::fail(QStringLiteral("The schedule time is invalid."), 422));
        dialog->task()->setText(QStringLiteral("Keep me"));
        dialog->notes()->setPlainText(QStringLiteral("and me"));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        auto* error = dialog->findChild<QLabel*>(QStringLiteral("formError"));
        QTRY_VERIFY(error->isVisibleTo(dialog));
        QCOMPARE(error->text(), QStringLiteral("The schedule time is invalid."));
        QCOMPARE(dialog->task()->text(), QStringLiteral("Keep me"));
        QCOMPARE(dialog->notes()->toPlainText(), QStringLiteral("and me"));

        // An HTML 500 replaces the earlier message with some other error text, and the dialog
        // stays open.
        h.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/follow-ups/create");
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTRY_VERIFY(error->text() != QStringLiteral("The schedule time is invalid."));
        QVERIFY(dialog->isVisible());
    }

    // Both dialogs can be left while their request runs. A completion that then succeeds still
    // reloads the list and says so (it is the page's request); a scheduling changes nothing.
    void dialogsLeftWhileTheirRequestRuns_data()
    {
        QTest::addColumn<bool>("completing");
        QTest::addColumn<QString>("exit");
        // Six rows: each dialog crossed with the three ways of leaving it.
        for (const bool completing : {true, false})
            for (const char* exit : {"cancel", "escape", "close"})
                QTest::addRow("%s, %s", completing ? "complete" : "schedule", exit) << completing << QString::fromLatin1(exit);
    }
    void dialogsLeftWhileTheirRequestRuns()
    {
        QFETCH(bool, completing);
        QFETCH(QString, exit);
        auto* screen = openScreen();
        const QByteArray path = completing ? "/api/vendor/follow-ups/complete/" : "/api/vendor/follow-ups/create";
        QPointer<QDialog> dialog;
        if (completing) {
            dialog = screen->_markComplete(QStringLiteral("fu_7137"));
        } else {
            ScheduleFollowUpDialog* schedule = screen->_showCreateDialog();
            schedule->task()->setText(QStringLiteral("Left while scheduling"));
            dialog = schedule;
        }
        // Submits, leaves the dialog by the named exit while the request is still running, and
        // returns false if any step fails.
        QVERIFY(DialogExits::submitAndLeave(h, dialog, path, exit));
        if (completing) {
            QCOMPARE(h.barText(), QStringLiteral("Follow-up marked completed."));
            QVERIFY(h.waitForRequest("GET", "/api/vendor/follow-ups/list"));
            return;
        }
        // For scheduling, no bar appears within 150 ms and the list is not reloaded. The devserver
        // still stores the follow-up, as the last stored title shows.
        QTest::qWait(150);
        QVERIFY(!h.bar(0));
        QCOMPARE(h.countRequests("GET", "/api/vendor/follow-ups/list"), 0);
        QCOMPARE(h.server.data()["workspaces"]["1"]["follow_ups"].back()["title"], Json("Left while scheduling"));
    }

    void heldTabLoadsReleasedInReverseShowTheSelectedTab()
    {
        auto* screen = openScreen();
        h.server.holdReplies("/api/vendor/follow-ups/list");
        // Tab 1 and then tab 3 each send a list request that is held, so the two are outstanding
        // at the same time.
        screen->tabs()->setCurrentIndex(1);
        QTRY_COMPARE(h.server.heldCount(), 1);
        screen->tabs()->setCurrentIndex(3);
        QTRY_COMPARE(h.server.heldCount(), 2);
        QVERIFY(h.server.releaseHeld(1));  // "completed" answers first
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
        QVERIFY(h.server.releaseHeld(0));  // then "upcoming", which is dropped
        QTest::qWait(150);
        // The late reply for the tab no longer selected must not replace the rows, so only
        // completed tasks remain.
        QVERIFY(!screen->model()->isEmpty());
        for (const FollowUpTask& t : screen->model()->records())
            QVERIFY(t.completed);
    }

    // Checks the devserver's own validation messages through ApiClient, with no screen mounted.
    void devserverRefusals_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown filter") << QByteArray("/api/vendor/follow-ups/list?filter=soon") << QByteArray() << "The selected filter is invalid.";
        QTest::newRow("unknown uid") << QByteArray("/api/vendor/follow-ups/complete/nope") << QByteArray("{}") << "Follow-up not found.";
        QTest::newRow("no title") << QByteArray("/api/vendor/follow-ups/create") << QByteArray(R"({"title":" ","scheduled_at":"2026-03-05T00:00:00.000"})")
                                  << "The follow-up title is required.";
        QTest::newRow("bad priority") << QByteArray("/api/vendor/follow-ups/create")
                                      << QByteArray(R"({"title":"x","scheduled_at":"2026-03-05T00:00:00.000","priority":"soon"})")
                                      << "The selected priority is invalid.";
    }
    // Defined after the class body, below the ApiClient includes it needs.
    void devserverRefusals();
};

#include "core/api/ApiClient.h"
#include "core/api/Result.h"

void TestFollowUps::devserverRefusals()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    const QString p = QString::fromUtf8(path);
    ApiResponse reply;
    bool done = false;
    // An empty body means a GET whose filter is taken from the path's query; any other body is
    // parsed and POSTed.
    auto run = [&]() -> QCoro::Task<> {
        if (body.isEmpty()) {
            // The placeholder host only lets QUrl split the path from its query; the filter is
            // passed again as a parameter.
            const QUrl url(QStringLiteral("http://x") + p);
            QueryParams q;
            q.append({QStringLiteral("filter"), QUrlQuery(url.query()).queryItemValue(QStringLiteral("filter"))});
            reply = co_await ApiClient::get(url.path(), q);
        } else {
            reply = co_await ApiClient::post(p, *cjson::parse(body));
        }
        done = true;
    };
    // The coroutine writes reply and done by reference, so this function must not return before
    // done is set. QTRY_VERIFY runs the event loop until it is.
    run();
    QTRY_VERIFY(done);
    QVERIFY(!reply.success());
    QCOMPARE(reply.message, message);
    // Requests are logged by path without the query, so the query is cut off before the lookup.
    // Finding the request proves it reached the devserver.
    const auto logged = h.server.lastRequest(path.split('?').first());
    QVERIFY(logged);
}

QTEST_MAIN(TestFollowUps)
#include "tst_followups.moc"

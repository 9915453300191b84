// The lead's profile page against the in-process devserver: the reply's nesting, the stage
// table, moves, conversion, deletion, overlapping requests, follow-ups on the workspace
// calendar and the contact's chat.
#include "support/TestEnv.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/Routes.h"
#include "features/Pages.h"
#include "features/leads/LeadDetailScreen.h"
#include "shared/controls/DateTimePicker.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "support/DialogExits.h"
#include "support/Measure.h"
#include "support/ScreenHarness.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>


// Qt Test suite for LeadDetailScreen. Each slot pushes the screen over a fresh base page through
// the harness's navigator, with routes answered by the in-process server held in h. Qt Test runs
// init before each slot and cleanup after it, so one test's routes, clock and pages do not leak
// into the next.
class TestLeadDetail : public QObject {
    Q_OBJECT

public:
    // The computer's zone, fixed before any thread reads it.
    static void initMain() { qputenv("TZ", "Asia/Kolkata"); }
    // Every test drives this one harness: its server, navigator, dialog, message bar and request
    // log. It is reset around each slot by init and cleanup.
    ScreenHarness h;
    // Default uid for open(). The request-path checks in moveAndConvert and deleteClosesThePage
    // expect it at the end of the path.
    static constexpr const char* kLead = "ld_9e3c41b7a0";  // "Bulk Millet Order", a new lead

    // The page pushed over a base page, as the pipeline pushes it, loaded.
    LeadDetailScreen* open(const QString& uid = QString::fromLatin1(kLead), DataPage::Face face = DataPage::Face::content)
    {
        // A plain QWidget becomes the navigator's first widget, so when the lead page closes there
        // is a known page to return to. deleteClosesThePage compares against widget(0).
        h.mount(new QWidget);
        auto* page = new LeadDetailScreen(uid);
        h.navigator->push(page);
        // Missing the face only warns. The page is still returned, and the caller's own
        // comparisons then report the mismatch.
        if (!h.waitForFace(page, face))
            qWarning("the lead did not reach the expected face");
        return page;
    }
    // Replaces the detail route for any uid with a fixed reply. body and status are captured by
    // value because the lambda outlives this call. cleanup re-registers all routes, so the
    // replacement lasts one test.
    void answerDetail(Json body, int status = 200)
    {
        h.server.route("GET", QStringLiteral("/api/vendor/leads/detail/<uid>"), true,
                       [body, status](const DevServer::Request&) { return Reply::json(status, body); });
    }
    // Collects, in findChildren order, the text of each QLabel with this objectName that is
    // visible relative to root. Hidden labels are skipped, so only what the page actually shows is
    // compared.
    static QStringList labels(QWidget* root, const QString& name)
    {
        QStringList out;
        for (QLabel* l : root->findChildren<QLabel*>(name))
            if (l->isVisibleTo(root))
                out << l->text();
        return out;
    }
    void confirm()
    {
        // Clicks submitButton on the harness's current dialog, which confirms the delete and
        // convert prompts.
        QDialog* dialog = h.dialog();
        QVERIFY(dialog);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    // Comma expression: the harness is initialised first, then every page factory is registered,
    // before each test. chatGetsTheContact replaces one factory after this.
    void init() { h.init(), registerAllPages(); }
    // The clock, the zone, the routes and the pages as every test starts with them.
    void cleanup()
    {
        // The fixed clock is cleared and the harness cleaned up. The workspace zone is set back to
        // the same zone initMain gives the computer. All routes are re-registered, so routes
        // replaced with answerDetail or route() don't reach the next test.
        CorvaniTimezoneFormatter::setNowForTesting(std::nullopt), h.cleanup();
        CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
        registerAllRoutes(h.server);
    }

    void replyNesting_data()
    {
        // For example, "the data itself, by uid" has no title, so the fallback "Lead Details" is
        // shown. "neither" and "data not an object" both give the empty-payload error. A missing
        // data field, or reaction 2 without a message, gives the generic load error.
        QTest::addColumn<QByteArray>("body");  // empty: an HTML 500
        QTest::addColumn<QString>("shown");    // the title, or the error text
        QTest::addColumn<bool>("loaded");
        QTest::newRow("nested under data") << QByteArray(R"({"reaction":1,"data":{"data":{"uid":"a","title":"Nested"}}})") << "Nested" << true;
        QTest::newRow("the data itself, by uid") << QByteArray(R"({"reaction":1,"data":{"uid":"a"}})") << "Lead Details" << true;
        QTest::newRow("the data itself, by title") << QByteArray(R"({"reaction":1,"data":{"title":"Flat"}})") << "Flat" << true;
        QTest::newRow("neither") << QByteArray(R"({"reaction":1,"data":{"stage":"lost"}})") << "Lead record payload was empty." << false;
        QTest::newRow("data not an object") << QByteArray(R"({"reaction":1,"data":[{"uid":"a"}]})") << "Lead record payload was empty." << false;
        QTest::newRow("no data") << QByteArray(R"({"reaction":1})") << "Failed to load lead details." << false;
        QTest::newRow("refused with a message") << QByteArray(R"({"reaction":2,"message":"Lead not found."})") << "Lead not found." << false;
        QTest::newRow("refused without one") << QByteArray(R"({"reaction":2})") << "Failed to load lead details." << false;
        QTest::newRow("HTML 500") << QByteArray() << "Server error (HTTP 500)" << false;
    }
    void replyNesting()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(bool, loaded);
        // The empty-body row gets an HTML 500 fault on the detail path prefix instead of a JSON
        // route.
        if (body.isEmpty())
            h.server.injectFault(DevServer::Fault::HtmlServerError, "/api/vendor/leads/detail/");
        else
            answerDetail(*cjson::parse(body));
        // The expected face follows from loaded, so open waits for content or for the error panel.
        LeadDetailScreen* page = open(QStringLiteral("a"), loaded ? DataPage::Face::content : DataPage::Face::error);
        if (loaded) {
            QCOMPARE(page->titleBar()->title(), shown);
            QVERIFY(page->deleteButton()->isVisibleTo(page));
            return;
        }
        // A failed load keeps the default title "Lead Profile" and hides the delete button, so
        // nothing can be deleted from an error page.
        QCOMPARE(page->titleBar()->title(), QStringLiteral("Lead Profile"));
        QCOMPARE(page->errorText(), shown);
        QVERIFY(!page->deleteButton()->isVisibleTo(page));
        // The log is cleared first, so the awaited GET can only come from the retry button, and it
        // must ask again for the same uid "a".
        h.server.clearRequests();
        QTest::mouseClick(page->errorPanel()->actionButton(), Qt::LeftButton);
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/detail/a"));
    }

    void stageTable_data()
    {
        // Absent stage reads as new_lead, with badge NEW_LEAD. An unknown stage such as
        // "negotiation" still shows uppercased as the badge but leaves every chip unselected. Only
        // a converted lead has no convert button.
        QTest::addColumn<QByteArray>("stage");  // JSON value, empty: absent
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("selected");  // empty: none
        QTest::addColumn<bool>("convert");
        QTest::newRow("listed") << QByteArray("\"qualified\"") << "QUALIFIED" << "qualified" << true;
        QTest::newRow("converted") << QByteArray("\"converted\"") << "CONVERTED" << "converted" << false;
        QTest::newRow("lost") << QByteArray("\"lost\"") << "LOST" << "lost" << true;
        QTest::newRow("absent") << QByteArray() << "NEW_LEAD" << "new_lead" << true;
        QTest::newRow("unknown") << QByteArray("\"negotiation\"") << "NEGOTIATION" << "" << true;
    }
    void stageTable()
    {
        QFETCH(QByteArray, stage);
        QFETCH(QString, badge);
        QFETCH(QString, selected);
        QFETCH(bool, convert);
        Json lead{{"uid", "a"}, {"title", "Stage test"}, {"value", 2499.5}};
        if (!stage.isEmpty())
            lead["stage"] = *cjson::parse(stage);
        answerDetail(Json{{"reaction", 1}, {"data", lead}});
        LeadDetailScreen* page = open(QStringLiteral("a"));
        QCOMPARE(page->stageBadge()->text(), badge);
        // A value of 2499.5 must show as "₹2499.5", with its one decimal kept as given.
        QCOMPARE(labels(page, QStringLiteral("leadValue")), QStringList{QStringLiteral("₹2499.5")});
        // All seven chips exist whatever the stage. The selected chip is checked and disabled, so
        // the current stage can't be posted again. Every other chip is enabled and unchecked.
        for (const char* key : {"new_lead", "contacted", "interested", "qualified", "proposal", "converted", "lost"}) {
            QPushButton* chip = page->stageChip(QLatin1String(key));
            QVERIFY2(chip, key);
            const bool isSelected = selected == QLatin1String(key);
            QCOMPARE(chip->isChecked(), isSelected);
            QCOMPARE(chip->isEnabled(), !isSelected);
            // Whole on screen, as wide as its label in the selected look's bold.
            QTRY_COMPARE(chip->visibleRegion().boundingRect(), chip->rect());
            QVERIFY2(chip->width() >= Measure::boldLabelWidth(chip), key);
        }
        QCOMPARE(page->convertButton() != nullptr, convert);
    }

    void moveAndConvert()
    {
        LeadDetailScreen* page = open();
        // The seeded lead kLead shows priority LOW before anything changes.
        QCOMPARE(labels(page, QStringLiteral("leadPriority")), QStringList{QStringLiteral("LOW")});
        h.server.clearRequests();
        // A chip click posts update-stage/<uid> with body {"stage": key}. The bar then names the
        // stage in upper case.
        QTest::mouseClick(page->stageChip(QStringLiteral("qualified")), Qt::LeftButton);
        auto move = h.waitForRequest("POST", "/api/vendor/leads/update-stage/");
        QVERIFY(move);
        QCOMPARE(move->path, QByteArray("/api/vendor/leads/update-stage/ld_9e3c41b7a0"));
        QCOMPARE(ScreenHarness::bodyOf(*move), (Json{{"stage", "qualified"}}));
        QTRY_COMPARE(h.barText(), QStringLiteral("Lead moved to QUALIFIED"));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // stageChip is looked up again on each retry instead of held. The check then reads
        // whichever chip the page shows after its reload.
        QTRY_VERIFY(page->stageChip(QStringLiteral("qualified")) && page->stageChip(QStringLiteral("qualified"))->isChecked());

        h.server.clearRequests();
        // Conversion asks first. Once confirmed, it posts convert/<uid> with an empty body and
        // shows a 4000 ms bar. After the reload, the convert button is gone and the converted chip
        // is checked.
        QTest::mouseClick(page->convertButton(), Qt::LeftButton);
        QCOMPARE(h.dialog()->windowTitle(), QStringLiteral("Convert Lead to Customer"));
        confirm();
        auto converted = h.waitForRequest("POST", "/api/vendor/leads/convert/");
        QVERIFY(converted);
        QCOMPARE(converted->path, QByteArray("/api/vendor/leads/convert/ld_9e3c41b7a0"));
        QVERIFY(converted->body.isEmpty());
        QTRY_COMPARE(h.barText(), QStringLiteral("Lead converted to active customer."));
        QCOMPARE(h.bar()->durationMs(), 4000);
        QTRY_VERIFY(page->face() == DataPage::Face::content && !page->convertButton());
        QVERIFY(page->stageChip(QStringLiteral("converted"))->isChecked());
    }

    void actionFailures_data()
    {
        QTest::addColumn<bool>("isMove");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        // Each refusal arrives as HTTP 200 with reaction 2. The failure therefore comes from the
        // body, and a missing message falls back to an action-specific text.
        QTest::newRow("move refused") << true << QByteArray(R"({"reaction":2,"message":"Stage locked."})") << "Stage locked.";
        QTest::newRow("move, no message") << true << QByteArray(R"({"reaction":2})") << "Failed to update lead stage.";
        QTest::newRow("convert refused") << false << QByteArray(R"({"reaction":2,"message":"Lead is already converted."})") << "Lead is already converted.";
        QTest::newRow("convert, no message") << false << QByteArray(R"({"reaction":2})") << "Failed to convert lead.";
    }
    void actionFailures()
    {
        QFETCH(bool, isMove);
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        const Json body = *cjson::parse(reply);
        // Only the tested action's route is replaced. The other action and the detail route keep
        // their registered replies.
        h.server.route("POST", isMove ? QStringLiteral("/api/vendor/leads/update-stage/<uid>") : QStringLiteral("/api/vendor/leads/convert/<uid>"),
                       true, [body](const DevServer::Request&) { return Reply::json(200, body); });
        LeadDetailScreen* page = open();
        h.server.clearRequests();
        if (isMove) {
            // The page's action methods are called directly instead of through chips. Converting
            // still stops at its confirmation dialog, so confirm() must follow.
            page->_updateStage(QStringLiteral("proposal"));
        } else {
            page->_convertToCustomer();
            confirm();
        }
        // A failed action shows a danger-toned bar and leaves the page on its content face. The
        // zero count of detail GETs shows it does not reload.
        MessageBar* bar = h.bar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), text);
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::danger));
        QCOMPARE(page->face(), DataPage::Face::content);
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/detail/"), 0);
    }

    // Confirmed, the page closes whatever the service says.
    void deleteClosesThePage_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("accepted") << false;
        QTest::newRow("refused") << true;
    }
    void deleteClosesThePage()
    {
        QFETCH(bool, refused);
        // The refused row makes the delete path answer with a JSON server error.
        if (refused)
            h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/leads/delete/");
        // QPointer turns null once the page is destroyed. That is how the close is detected at
        // QTRY_VERIFY(!page).
        QPointer<LeadDetailScreen> page = open();
        QWidget* base = h.navigator->widget(0);
        QTest::mouseClick(page->deleteButton(), Qt::LeftButton);
        QCOMPARE(h.dialog()->windowTitle(), QStringLiteral("Delete Lead"));
        confirm();
        const auto sent = h.waitForRequest("POST", "/api/vendor/leads/delete/ld_9e3c41b7a0");
        QVERIFY(sent);
        QVERIFY(sent->body.isEmpty());
        QTRY_VERIFY(!page);
        QCOMPARE(h.navigator->current(), base);
        // The lead record is still in the server's leads collection only in the refused row, even
        // though the page closed in both rows.
        QCOMPARE(DevServer::findRecord(h.server.collection(1, "leads"), "uid", QString::fromLatin1(kLead)) != nullptr, refused);
    }

    // Nothing waits for another action; of overlapping loads only the latest applies.
    void overlappingRequests()
    {
        LeadDetailScreen* page = open();
        // Move replies are held, so the second chip click happens while the first move is still
        // unanswered. Two POSTs prove the second click was not blocked.
        h.server.holdReplies("/api/vendor/leads/update-stage/");
        h.server.clearRequests();
        QTest::mouseClick(page->stageChip(QStringLiteral("qualified")), Qt::LeftButton);
        QTest::mouseClick(page->stageChip(QStringLiteral("proposal")), Qt::LeftButton);
        QTRY_COMPARE(h.countRequests("POST", "/api/vendor/leads/update-stage/"), 2);
        h.server.clearFaults();
        // Each accepted move reloads; both reloads settle before the next part.
        QTRY_COMPARE(h.countRequests("GET", "/api/vendor/leads/detail/"), 2);
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // The short wait lets events from the settled reloads finish before the detail route is
        // swapped.
        QTest::qWait(100);

        // The counter is shared through a shared_ptr, so every copy of the lambda numbers the same
        // sequence of titles "Load N".
        auto calls = std::make_shared<int>(0);
        h.server.route("GET", QStringLiteral("/api/vendor/leads/detail/<uid>"), true, [calls](const DevServer::Request&) {
            return Reply::ok(Json{{"data", {{"uid", "a"}, {"title", "Load " + std::to_string(++*calls)}}}});
        });
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        h.server.holdReplies("/api/vendor/leads/detail/");
        page->reload();
        page->reload();
        // Two reloads are issued back to back and both are held at the server.
        QTRY_COMPARE(h.server.heldCount(), 2);
        // The later request is released first. Comparing against *calls at check time makes the
        // expectation hold whether the handler counted on arrival ("Load 2") or on release ("Load
        // 1").
        QVERIFY(h.server.releaseHeld(1));
        QTRY_COMPARE(page->titleBar()->title(), QStringLiteral("Load %1").arg(*calls));
        const QString latest = page->titleBar()->title();
        // The older reply is released afterwards. The title must keep the latest load's value, so
        // the earlier-issued reply is discarded.
        QVERIFY(h.server.releaseHeld(0));
        QTest::qWait(100);
        QCOMPARE(page->titleBar()->title(), latest);
    }

    // The computer in Asia/Kolkata, the workspace in New York: untouched, the follow-up is due
    // 24 hours from now on the workspace clock; a picked day is its midnight and shows as itself.
    void followUpOnTheWorkspaceCalendar()
    {
        QVERIFY(CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("America/New_York")));
        h.server.data()["vendors"][0]["timezone"] = "America/New_York";
        // Now is 2026-03-04 02:30:15.250 UTC. That is 2026-03-03 21:30:15.250 in New York (UTC−5
        // before the March change) and 08:00:15.250 on the 4th in Kolkata. Due 24 hours later on
        // the workspace clock gives 2026-03-04 21:30:15.250, so the date shows 2026-03-04.
        // Computer-zone arithmetic would give a date of 2026-03-05.
        CorvaniTimezoneFormatter::setNowForTesting(QDateTime(QDate(2026, 3, 4), QTime(2, 30, 15, 250), Qt::UTC));
        LeadDetailScreen* page = open();
        h.server.clearRequests();
        QTest::mouseClick(page->findChild<QPushButton*>(QStringLiteral("addFollowUpButton")), Qt::LeftButton);
        auto* dialog = qobject_cast<LeadFollowUpDialog*>(h.dialog());
        QVERIFY(dialog);
        QCOMPARE(dialog->day()->date()->editor()->text(), QStringLiteral("2026-03-04"));
        // Surrounding spaces are trimmed, so "  Call back " is sent as "Call back". Empty notes
        // are sent as "".
        dialog->title()->setText(QStringLiteral("  Call back "));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        auto sent = h.waitForRequest("POST", "/api/vendor/follow-ups/create");
        QVERIFY(sent);
        // scheduled_at is workspace wall-clock time with milliseconds and no offset.
        QCOMPARE(ScreenHarness::bodyOf(*sent), (Json{{"title", "Call back"}, {"lead_uid", kLead},
                                                     {"scheduled_at", "2026-03-04T21:30:15.250"}, {"notes", ""}}));
        QTRY_COMPARE(h.barText(), QStringLiteral("Follow-up scheduled."));
        QCOMPARE(h.bar()->durationMs(), 4000);

        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        // The second dialog is opened directly once the reload has settled.
        dialog = page->_showAddFollowUpDialog();
        dialog->title()->setText(QStringLiteral("Picked day"));
        dialog->notes()->setPlainText(QStringLiteral(" bring samples "));
        // A picked day is sent as that day's midnight, "2026-03-05T00:00:00.000". The list shows
        // it as 05 Mar 2026, not moved by the Kolkata offset. Notes are trimmed like the title.
        dialog->day()->date()->setDate(QDate(2026, 3, 5));
        QCOMPARE(dialog->day()->date()->editor()->text(), QStringLiteral("2026-03-05"));
        h.server.clearRequests();
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        sent = h.waitForRequest("POST", "/api/vendor/follow-ups/create");
        QVERIFY(sent);
        QCOMPARE(ScreenHarness::bodyOf(*sent)["scheduled_at"], Json("2026-03-05T00:00:00.000"));
        QCOMPARE(ScreenHarness::bodyOf(*sent)["notes"], Json("bring samples"));
        QVERIFY(h.waitForFace(page, DataPage::Face::content));
        QTRY_VERIFY(labels(page, QStringLiteral("followUpWhen")).contains(QStringLiteral("Scheduled: 05 Mar 2026")));
    }

    void followUpFailureKeepsTheDialog_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("with a message") << QByteArray(R"({"reaction":2,"message":"The schedule time is invalid."})") << "The schedule time is invalid.";
        QTest::newRow("without one") << QByteArray(R"({"reaction":2})") << "Failed to schedule follow-up.";
    }
    void followUpFailureKeepsTheDialog()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        const Json body = *cjson::parse(reply);
        // The refusal comes as HTTP 200 with reaction 2. The dialog must stay open, show formError
        // with the message or the fallback, and keep the typed title.
        h.server.route("POST", QStringLiteral("/api/vendor/follow-ups/create"), true,
                       [body](const DevServer::Request&) { return Reply::json(200, body); });
        LeadDetailScreen* page = open();
        QPointer<LeadFollowUpDialog> dialog = page->_showAddFollowUpDialog();
        dialog->title()->setText(QStringLiteral("Keep me"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("submitButton")), Qt::LeftButton);
        QTRY_VERIFY(dialog->findChild<QLabel*>(QStringLiteral("formError"))->isVisibleTo(dialog));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("formError"))->text(), text);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->title()->text(), QStringLiteral("Keep me"));
    }

    // Left while its save runs, the dialog does not come back, and the answer reloads nothing
    // and shows nothing.
    void followUpLeftWhileSaving_data() { DialogExits::addRows(); }
    void followUpLeftWhileSaving()
    {
        // DialogExits supplies the exit column: the different ways the dialog is left after
        // submitting.
        QFETCH(QString, exit);
        LeadDetailScreen* page = open();
        QPointer<LeadFollowUpDialog> dialog = page->_showAddFollowUpDialog();
        dialog->title()->setText(QStringLiteral("Left while saving"));
        // Submits, then leaves the dialog by the row's exit while the create request is still
        // pending.
        QVERIFY(DialogExits::submitAndLeave(h, dialog, "/api/vendor/follow-ups/create", exit));
        // The wait gives the create reply time to arrive. Afterwards there must be no bar, no
        // reopened dialog and no detail reload.
        QTest::qWait(150);
        QVERIFY(!h.bar(0));
        QVERIFY(!h.dialog(0));
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/detail/"), 0);
    }

    void chatGetsTheContact_data()
    {
        QTest::addColumn<QByteArray>("contact");
        // A contact with only a uid opens chat with name "Contact" and an empty phone. Without a
        // uid, the click opens nothing.
        QTest::addColumn<QStringList>("args");  // uid, name, phone; empty: nothing opens
        QTest::newRow("full") << QByteArray(R"({"uid":"ct_1","name":"Rahul","phone":"9198"})") << QStringList{"ct_1", "Rahul", "9198"};
        QTest::newRow("uid only") << QByteArray(R"({"uid":"ct_1"})") << QStringList{"ct_1", "Contact", ""};
        QTest::newRow("no uid") << QByteArray(R"({"name":"Walk-in","phone":"9198"})") << QStringList{};
    }
    void chatGetsTheContact()
    {
        QFETCH(QByteArray, contact);
        QFETCH(QStringList, args);
        answerDetail(Json{{"reaction", 1}, {"data", {{"uid", "a"}, {"title", "Chat"}, {"contact", *cjson::parse(contact)}}}});
        // The replacement factory records the Args the page passes when it opens the chat route.
        // It is shared through a shared_ptr so the test can inspect it after the click.
        auto opened = std::make_shared<std::optional<Routes::Args>>();
        Routes::registerPage(Routes::name::whatsAppChat, [opened](const Routes::Args& a) -> QWidget* {
            *opened = a;
            return new QWidget;
        });
        LeadDetailScreen* page = open(QStringLiteral("a"));
        QVERIFY(page->chatButton());
        QCOMPARE(page->chatButton()->toolTip(), QStringLiteral("Open WhatsApp Chat"));
        QTest::mouseClick(page->chatButton(), Qt::LeftButton);
        // Pending events are processed, so any navigation the click queued has run before the
        // checks.
        QCoreApplication::processEvents();
        if (args.isEmpty()) {
            // With no uid, the factory is never called and the lead page stays current.
            QVERIFY(!opened->has_value());
            QVERIFY(h.navigator->current() == page);
            return;
        }
        QVERIFY(opened->has_value());
        QCOMPARE(opened->value().value("contactUid").toString(), args[0]);
        QCOMPARE(opened->value().value("contactName").toString(), args[1]);
        QCOMPARE(opened->value().value("phoneNumber").toString(), args[2]);
        // Every row that opens a chat passes isWindowOpen as true.
        QCOMPARE(opened->value().value("isWindowOpen").toBool(), true);
    }
};

// QTEST_MAIN calls initMain before the QApplication is created, so TZ is set before any code reads
// the computer's zone.
QTEST_MAIN(TestLeadDetail)
#include "tst_leaddetail.moc"

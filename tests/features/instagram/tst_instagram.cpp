// The Instagram page against the devserver: the link state and what it lets load, the DM and
// rule readers, the rule switch by id, and the tab bar's own reloads.
#include "devserver/Routes.h"
#include "features/instagram/InstagramScreen.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/list/RecordList.h"
#include "features/SaveScreenshot.h"
#include "support/ScreenHarness.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QStackedWidget>
#include <QTest>

namespace {
// Service paths the tests wait on, count, delay and fault. kToggle ends in a slash, so it stands
// for a toggle of any rule wherever a delay, wait or count should match every id; counting one
// rule's toggles spells out the full path instead.
const QByteArray kInstagramStatus = "/api/vendor/instagram/status";
const QByteArray kInstagramConversations = "/api/vendor/instagram/conversations";
const QByteArray kRules = "/api/vendor/instagram/rules";
const QByteArray kToggle = "/api/vendor/instagram/rule/toggle/";
}  // namespace

// Each test runs on a fresh mount through the harness. init registers the Instagram routes after
// the harness's own init on every test, so a route that one test replaces, as
// listFailureKeepsTheList does, is the seeded one again for the next.
class InstagramTest : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Workspace 1 as the devserver holds it, by reference: edits made before open() shape the
    // first load, and edits made later shape the next request.
    Json& ws() { return h.server.workspace(1); }

    // The DM list is the inbox's Instagram conversations.
    int dmCount()
    {
        // A thread without a channel reads as the empty string and so is not counted.
        const Json& threads = ws()["inbox_threads"];
        return int(std::count_if(threads.begin(), threads.end(), [](const Json& t) { return t.value("channel", "") == "instagram"; }));
    }
    void dropDms(int count)
    {
        Json& threads = ws()["inbox_threads"];
        // erase returns the following element, so the iterator only advances in the else branch.
        // The loop stops after count removals or at the end: a count above the number of DMs
        // removes them all, and zero or less removes none.
        for (auto it = threads.begin(); it != threads.end() && count > 0;)
            if (it->value("channel", "") == "instagram") {
                it = threads.erase(it);
                --count;
            } else {
                ++it;
            }
    }

    InstagramScreen* open(int width = 1280)
    {
        // The wait's result is dropped: a page that never reaches its content face is still
        // returned, and the caller's own checks report it.
        auto* page = h.mountAs(new InstagramScreen, width);
        (void)h.waitForFace(page, DataPage::Face::content);
        return page;
    }

    static QString face(InstagramScreen* page, const char* tab)
    {
        // Each tab keeps its panels in a QStackedWidget named after the tab plus Faces, so "inbox"
        // gives "inboxFaces". The current panel's object name tells which one shows, such as
        // conversationList, inboxEmpty, inboxError or inboxNotConnected.
        return page->findChild<QStackedWidget*>(QLatin1String(tab) + QStringLiteral("Faces"))->currentWidget()->objectName();
    }

    // Clicks a tab on the bar, as the user does.
    void pickTab(InstagramScreen* page, int index)
    {
        TabStrip* tabs = page->tabs();
        // A click at the centre of the tab's rectangle goes through the bar's mouse handling.
        // setCurrentIndex does not, and tabPickReloadsAnEmptyList uses it for a change made by
        // code.
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(index).center());
    }


private slots:
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        registerInstagramRoutes(h.server);
    }
    void cleanup() { h.cleanup(); }

    void connectedAccountLoadsBothLists()
    {
        InstagramScreen* page = open();
        // The heading, chip and the two detail labels come from the seeded status.
        QCOMPARE(h.find<QLabel>("accountHeading")->text(), QStringLiteral("@sunriseorganics"));
        QCOMPARE(h.find<QLabel>("accountChip")->text(), QStringLiteral("META GRAPH API CONNECTED"));
        QCOMPARE(h.find<QLabel>("detail_AI DM Response")->text(), QStringLiteral("Enabled"));
        QCOMPARE(h.find<QLabel>("detail_Comment-to-DM")->text(), QStringLiteral("Disabled"));
        // The lists load after the content face shows, so these comparisons retry. The DM count is
        // taken from the workspace rather than fixed.
        QTRY_COMPARE(page->conversationModel()->size(), dmCount());
        // The seed holds six rules.
        QTRY_COMPARE(int(page->rules().size()), 6);
        // The tester lives to the end of the test and checks the model's signals and indexes
        // against Qt's model rules, reporting failures through QtTest.
        QAbstractItemModelTester tester(page->conversationModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Newest first; the day alone of "yyyy-MM-dd HH:mm:ss".
        QCOMPARE(page->conversationModel()->at(0).username, QStringLiteral("ananya.cooks"));
        // The shown date must parse as a plain ISO date.
        QVERIFY(QDate::fromString(page->conversationModel()->at(0).date, Qt::ISODate).isValid());
        // Index 1 is the inbox tab and index 2 the rules tab.
        pickTab(page, 1);
        QCOMPARE(face(page, "inbox"), QStringLiteral("conversationList"));
        pickTab(page, 2);
        QCOMPARE(face(page, "rules"), QStringLiteral("rulesList"));
    }

    void notConnected_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("note");
        // The first row switches the seed's link off and leaves the status route as it is. The
        // others replace the status reply, giving is_connected as the number 1 and as the text
        // "true", neither of them a JSON true, and they get a different note.
        QTest::newRow("seed switch") << "" << "No Instagram Professional account is linked to Sunrise Organics yet. Link one from the Web Command Center.";
        QTest::newRow("is_connected 1") << R"({"is_connected": 1, "account": {"username": "x"}})"
                                        << "No Instagram Professional Account connected. Connect your Meta account in the Corvani OS Web Command Center.";
        QTest::newRow("is_connected text true") << R"({"is_connected": "true"})"
                                                << "No Instagram Professional Account connected. Connect your Meta account in the Corvani OS Web Command Center.";
    }
    // Only a JSON true is a link: anything else shows the three not-connected panels and asks
    // for no list.
    void notConnected()
    {
        QFETCH(QString, status);
        // An empty status picks the seed switch; any other replaces the status the service sends.
        if (status.isEmpty())
            ws()["instagram_linked"] = false;
        else
            ws()["instagram_status"] = Json::parse(status.toStdString());
        InstagramScreen* page = open();
        QCOMPARE(h.find<QLabel>("accountHeading")->text(), QStringLiteral("No Account Linked"));
        QCOMPARE(h.find<QLabel>("accountChip")->text(), QStringLiteral("REQUIRES META SETUP"));
        QTEST(h.find<QLabel>("accountNote")->text(), "note");
        pickTab(page, 1);
        QCOMPARE(face(page, "inbox"), QStringLiteral("inboxNotConnected"));
        pickTab(page, 2);
        QCOMPARE(face(page, "rules"), QStringLiteral("rulesNotConnected"));
        // The short wait gives any list request time to be sent before the count checks that none
        // was.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", kInstagramConversations) + h.countRequests("GET", kRules), 0);

        // The title-bar refresh on Rules still asks; the tab keeps its panel.
        QTest::keyClick(page, Qt::Key_F5);
        // The rules tab is current here, so F5 asks for the rules even without a link.
        QVERIFY(h.waitForRequest("GET", kRules));
        QTest::qWait(100);
        QCOMPARE(face(page, "rules"), QStringLiteral("rulesNotConnected"));
    }

    void statusFailure_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("text");
        // Each fault gives its own message: a JSON 500 shows the service's text, an HTML 500 a
        // generic text with the code, and a list body the envelope's shape error.
        QTest::newRow("json 500") << int(DevServer::Fault::JsonServerError) << "Server Error";
        QTest::newRow("html 500") << int(DevServer::Fault::HtmlServerError) << "Server error (HTTP 500)";
        QTest::newRow("list body") << int(DevServer::Fault::JsonList) << "Unexpected server response format";
    }
    void statusFailure()
    {
        QFETCH(int, fault);
        // Only the status path fails; the list routes still answer.
        h.server.injectFault(DevServer::Fault(fault), kInstagramStatus);
        InstagramScreen* page = open();
        auto* error = page->findChild<StatePanel*>("accountError");
        QVERIFY(error->isVisible());
        QTEST(error->message(), "text");
        // A status never read says nothing of the link: the list tells the failure too.
        QCOMPARE(face(page, "inbox"), QStringLiteral("inboxError"));
        QVERIFY(h.click("accountRetry"));
        // The heading label may not exist while the error panel shows, so the check guards against
        // null and retries until the account view is back.
        QTRY_COMPARE(h.find<QLabel>("accountHeading") ? h.find<QLabel>("accountHeading")->text() : QString(),
                     QStringLiteral("@sunriseorganics"));
    }

    void listFailureKeepsTheList()
    {
        InstagramScreen* page = open();
        QTRY_COMPARE(page->conversationModel()->size(), dmCount());
        pickTab(page, 1);
        // After a good load, the conversations route answers every later request with 200 and
        // reaction 2, a failure envelope.
        h.server.route("GET", QString::fromLatin1(kInstagramConversations), true,
                       [](const DevServer::Request&) { return DevServer::Reply::json(200, Json{{"reaction", 2}}); });
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(face(page, "inbox"), QStringLiteral("inboxError"));
        QCOMPARE(page->findChild<StatePanel*>("inboxError")->message(), QStringLiteral("Failed to load Instagram direct messages."));
        // The rows loaded before stay in the model under the error panel.
        QCOMPARE(page->conversationModel()->size(), dmCount());
        // Registering the routes again puts back the seeded handler, so the retry loads.
        registerInstagramRoutes(h.server);
        QVERIFY(h.click("inboxRetry"));
        QTRY_COMPARE(face(page, "inbox"), QStringLiteral("conversationList"));
    }

    void readers_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QStringList>("shown");
        // Conversations: title, avatar, preview, date.
        QTest::newRow("dm full") << R"({"sender_username": "kavya", "last_incoming_text": "Hi", "last_outgoing_text": "Hello",
            "last_message_at": "2026-11-30 18:42:10"})" << QStringList{"@kavya", "K", "Hi", "2026-11-30"};
        // With no sender, the title falls back to @User and the avatar to its initial U. With no
        // incoming text, the preview is the outgoing one. In the full row the incoming text wins,
        // and the date is cut to its day.
        QTest::newRow("dm defaults") << R"({"last_outgoing_text": "Sent", "last_message_at": "2026-11-30"})"
                                     << QStringList{"@User", "U", "Sent", "2026-11-30"};
        // An empty sender gives a bare @ title, yet the avatar falls back to IG rather than an
        // initial.
        QTest::newRow("dm empty name") << R"({"sender_username": ""})" << QStringList{"@", "IG", "", ""};
        // Rules: id, title, trigger, keywords, on.
        QTest::newRow("rule list keywords") << R"({"_id": 11, "name": "A", "title": "B", "keywords": ["price", "cost"], "is_active": 1})"
                                            << QStringList{"11", "A", "Trigger: Keyword", "[price, cost]", "on"};
        QTest::newRow("rule text keywords") << R"({"_id": 12, "title": "B", "trigger_type": "DM", "keywords": "a, b", "is_active": true})"
                                            << QStringList{"12", "B", "Trigger: DM", "a, b", "on"};
        // Without _id, the numeric id is read.
        QTest::newRow("rule id only") << R"({"id": 14, "is_active": false})"
                                      << QStringList{"14", "Rule", "Trigger: Keyword", "", "off"};
        // A text _id gives no id even beside a numeric id, and the text "1" counts as on.
        QTest::newRow("rule text _id") << R"({"_id": "15", "id": 15, "keywords": "", "is_active": "1"})"
                                       << QStringList{"none", "Rule", "Trigger: Keyword", "", "on"};
        // A text such as "yes" counts as off.
        QTest::newRow("rule no id") << R"({"name": "X", "is_active": "yes"})"
                                    << QStringList{"none", "X", "Trigger: Keyword", "", "off"};
    }
    void readers()
    {
        QFETCH(QString, record);
        QFETCH(QStringList, shown);
        const Json json = Json::parse(record.toStdString());
        // The data tag's prefix chooses which reader the row tests.
        if (QString::fromLatin1(QTest::currentDataTag()).startsWith(QLatin1String("dm"))) {
            const IgConversation c = IgConversation::fromJson(json);
            QCOMPARE((QStringList{c.title(), c.avatar(), c.preview, c.date}), shown);
        } else {
            const IgRule r{json};
            // id() is optional; an empty one prints as none.
            const QString id = r.id() ? QString::number(*r.id()) : QStringLiteral("none");
            QCOMPARE((QStringList{id, r.title(), QStringLiteral("Trigger: ") + r.trigger(), r.keywords(),
                                  r.active() ? QStringLiteral("on") : QStringLiteral("off")}),
                     shown);
        }
    }

    // Two quick changes send two toggles, and each success flips the rule once more.
    void quickChangesSendTheirOwnToggles()
    {
        InstagramScreen* page = open();
        QTRY_COMPARE(int(page->rules().size()), 6);
        pickTab(page, 2);
        // The 300 ms delay on every toggle path holds the first reply while the second click goes
        // out.
        h.server.setPathDelayMs(kToggle, 300);
        h.server.clearRequests();
        QVERIFY(h.click("ruleSwitch_11"));
        // The switch stays enabled while its toggle is in flight, so the second click is taken.
        QVERIFY(h.find<QCheckBox>("ruleSwitch_11")->isEnabled());  // no busy state
        QVERIFY(h.click("ruleSwitch_11"));
        QTRY_COMPARE(h.countRequests("POST", "/api/vendor/instagram/rule/toggle/11"), 2);
        // The first request after clearRequests is the toggle. Its body is empty, so the id
        // travels only in the path.
        QVERIFY(h.server.requests().constFirst().body.isEmpty());
        // Rule 11 is seeded on. The first success flips it off and the second on again, so the bar
        // ends on Rule activated. and the record's is_active is true.
        QTRY_COMPARE(h.barText(), QStringLiteral("Rule activated."));
        QVERIFY((page->rules().front().record["is_active"]) == (Json(true)));
        QTRY_VERIFY(h.find<QCheckBox>("ruleSwitch_11") && h.find<QCheckBox>("ruleSwitch_11")->isChecked());
    }

    // A success flips the rule of its id in the list as it is now, reloaded and reordered.
    void toggleFindsTheRuleByIdAfterAReload()
    {
        InstagramScreen* page = open();
        QTRY_COMPARE(int(page->rules().size()), 6);
        pickTab(page, 2);
        // The 500 ms toggle delay lets the reload below answer before the toggle does.
        h.server.setPathDelayMs(kToggle, 500);
        h.server.clearRequests();
        QVERIFY(h.click("ruleSwitch_11"));
        QVERIFY(h.waitForRequest("POST", kToggle));  // the service has flipped 11 off
        // Reversing the seeded rules moves 11 from first to last and 16 from last to first in the
        // reload.
        Json& rules = ws()["instagram_rules"];
        std::reverse(rules.begin(), rules.end());
        QTest::keyClick(page, Qt::Key_F5);
        QTRY_COMPARE(page->rules().front().id(), std::optional<int>(16));
        // The reloaded list shows 11 off, as the service now has it.
        QVERIFY(!page->rules().back().active());
        // The toggle's answer then arrives, and the page flips rule 11 by its id at the back of
        // the list, leaving the front one alone.
        QTRY_COMPARE(h.barText(), QStringLiteral("Rule paused."));
        QVERIFY(page->rules().back().active());   // 11, flipped where it is now
        QVERIFY(page->rules().front().active());  // 16, first where 11 was, untouched
    }

    void toggleFailureChangesNothing()
    {
        InstagramScreen* page = open();
        QTRY_COMPARE(int(page->rules().size()), 6);
        pickTab(page, 2);
        // With the first rule's id changed to 99, the service has no rule 11, so the toggle fails.
        ws()["instagram_rules"][0]["_id"] = 99;  // the service no longer knows rule 11
        QVERIFY(h.click("ruleSwitch_11"));
        QCOMPARE(h.barText(), QStringLiteral("Rule not found."));
        // A failure shows in the danger tone.
        QCOMPARE(h.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // The switch returns to checked, and the record stays active.
        QTRY_VERIFY(h.find<QCheckBox>("ruleSwitch_11") && h.find<QCheckBox>("ruleSwitch_11")->isChecked());
        QVERIFY(page->rules().front().active());
    }

    void ruleWithoutIdSendsNothing()
    {
        // One rule has no id and one has a text _id, which the reader treats as none, as the
        // readers rows show.
        ws()["instagram_rules"] = Json::parse(R"([{"name": "Loose", "is_active": true}, {"_id": "7", "name": "Text id"}])");
        InstagramScreen* page = open();
        QTRY_COMPARE(int(page->rules().size()), 2);
        pickTab(page, 2);
        h.server.clearRequests();
        // Switches of id-less rules carry the bare name ruleSwitch, so the exact-name lookup finds
        // both. Each must be disabled, and clicking it must send nothing.
        for (QCheckBox* box : page->findChildren<QCheckBox*>("ruleSwitch")) {
            QVERIFY(!box->isEnabled());
            QTest::mouseClick(box, Qt::LeftButton);
        }
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", kToggle), 0);
    }

    // Picking a tab on the bar reloads its empty list; a change made by code, or clicking the
    // selected tab, does not.
    void tabPickReloadsAnEmptyList()
    {
        // With every DM dropped, the inbox opens on its empty panel.
        dropDms(dmCount());
        InstagramScreen* page = open();
        QTRY_COMPARE(face(page, "inbox"), QStringLiteral("inboxEmpty"));
        h.server.clearRequests();
        // Moving the current index by code, there and back, must not reload.
        page->tabs()->setCurrentIndex(1);
        page->tabs()->setCurrentIndex(0);
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", kInstagramConversations), 0);
        pickTab(page, 1);
        QVERIFY(h.waitForRequest("GET", kInstagramConversations));
        // A click on the tab already selected changes nothing, so the count stays at one.
        pickTab(page, 1);  // already selected
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", kInstagramConversations), 1);
        // The keyboard picks too.
        page->tabs()->setFocus();
        // Left picks the tab before and Right picks the inbox again; this is a user pick, so it
        // sends the second request.
        QTest::keyClick(page->tabs(), Qt::Key_Left);
        QTest::keyClick(page->tabs(), Qt::Key_Right);
        QTRY_COMPARE(h.countRequests("GET", kInstagramConversations), 2);
    }

    void overtakenListLoadIsIgnored()
    {
        InstagramScreen* page = open();
        const int all = dmCount();
        QTRY_COMPARE(page->conversationModel()->size(), all);
        pickTab(page, 1);
        // The 600 ms delay holds the first reload, whose answer still lists every DM.
        h.server.setPathDelayMs(kInstagramConversations, 600);
        QTest::keyClick(page, Qt::Key_F5);  // held, answers with all of them
        QVERIFY(h.waitForRequest("GET", kInstagramConversations));
        // Dropping one DM and clearing the delay makes the second load answer at once with one
        // fewer.
        dropDms(1);
        h.server.setPathDelayMs(kInstagramConversations, 0);
        // Whether the retry button shows depends on the inbox's panel. When it is absent, the
        // comma expression sends F5 and still yields true.
        QVERIFY(h.click("inboxRetry") || (QTest::keyClick(page, Qt::Key_F5), true));
        QTRY_COMPARE(page->conversationModel()->size(), all - 1);
        // 800 ms outlasts the held reply, so the stale answer has arrived by now and must not
        // replace the newer list.
        QTest::qWait(800);
        QCOMPARE(page->conversationModel()->size(), all - 1);
    }

    void screenshots()
    {
        // The test runs only when a screenshot directory is given.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        // For each width it shoots the three tabs while linked, then remounts unlinked. The seed
        // is set linked again at the end, so the next width starts as seeded.
        for (int width : {1280, 700}) {
            InstagramScreen* page = open(width);
            QTRY_COMPARE(int(page->rules().size()), 6);
            saveScreenshot(h.window.get(), QStringLiteral("instagram_account_%1x720").arg(width));
            pickTab(page, 1);
            // The short wait lets the picked tab paint before the shot.
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("instagram_inbox_%1x720").arg(width));
            pickTab(page, 2);
            QTest::qWait(50);
            saveScreenshot(h.window.get(), QStringLiteral("instagram_rules_%1x720").arg(width));
            // cleanup unmounts the page before the unlinked mount.
            h.cleanup();
            ws()["instagram_linked"] = false;
            open(width);
            saveScreenshot(h.window.get(), QStringLiteral("instagram_unlinked_%1x720").arg(width));
            h.cleanup();
            ws()["instagram_linked"] = true;
        }
    }
};

// QTEST_MAIN builds the main function. The moc include is needed because the Q_OBJECT class lives
// in this file.
QTEST_MAIN(InstagramTest)
#include "tst_instagram.moc"

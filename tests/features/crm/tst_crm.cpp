// The CRM page's frame and Contacts tab against the in-process devserver: what each search and
// filter sends, how replies of every shape fill the list and the tab label, failures and
// Retry, overlapping loads, the tabs and the floating button.
#include "CrmFixture.h"
#include "support/HalfSurrogates.h"
#include "support/WindowInput.h"

#include "core/api/ApiClient.h"
#include "features/crm/CrmRecords.h"
#include "shared/controls/Chips.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/list/RecordList.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QAction>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrlQuery>
#include <QToolButton>

using crm::CrmContact;

namespace {
// Builds n minimal contact objects for canned replies. For example, rows(2) gives uid ct_0 named
// "Row 0" and uid ct_1 named "Row 1".
Json rows(int n)
{
    Json out = Json::array();
    for (int i = 0; i < n; ++i)
        out.push_back(Json{{"uid", "ct_" + std::to_string(i)}, {"full_name", "Row " + std::to_string(i)}});
    return out;
}
}  // namespace

// Every slot shares one CrmFixture. init and cleanup reset it around each slot, and each test then
// mounts its own screen through open or mountAs.
class CrmTest : public QObject {
    Q_OBJECT
    CrmFixture f;

    // The workspace's contacts, shared with the WhatsApp data of the seed.
    int seeded() { return int(f.server.collection(1, "contacts").size()); }

    // A value of the last contacts request's query.
    QString lastQueryItem(const QString& name) const
    {
        return QUrlQuery(QString::fromLatin1(f.lastContactsQuery())).queryItemValue(name);
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup()
    {
        // Restores the normal timeouts before the fixture's cleanup, because the stall case in
        // failureThenRetry shortens them. A failed check returns from the test early, but cleanup
        // still runs.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        f.cleanup();
    }

    void firstLoadFillsListLabelsAndChips()
    {
        CrmScreen* screen = f.open();
        // The tester watches the model for the rest of the slot and reports any broken model
        // invariant as a test failure.
        QAbstractItemModelTester tester(screen->contactModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(screen->contactModel()->size(), seeded());
        QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Contacts (%1)").arg(seeded()));
        // The group and tag counts are those served by the registered CRM routes. The Contacts
        // count is read from the server's collection instead.
        QCOMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (5)"));
        QCOMPARE(screen->tabs()->tabText(2), QStringLiteral("Tags (8)"));
        QCOMPARE(screen->tabs()->tabText(3), QStringLiteral("Custom Fields"));
        QCOMPARE(screen->tabs()->tabText(4), QStringLiteral("Analytics"));
        // With no filter chosen, All Contacts is the checked chip.
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_all"))->isChecked());
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_group_2"))->text(), QStringLiteral("Group: Bulk Buyers"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_tag_1"))->text(), QStringLiteral("Tag: VIP"));
        // Markup in a name stays text in the row's accessible summary and the delegate's paint.
        const int ravi = CrmFixture::rowOf(screen, QStringLiteral("<b>Ravi</b> Shetty"));
        QVERIFY(ravi >= 0);
        QCOMPARE(screen->contactModel()->data(screen->contactModel()->index(ravi, 0), Qt::DisplayRole).toString(),
                 QStringLiteral("<b>Ravi</b> Shetty"));
        QVERIFY(f.find<QToolButton>(QStringLiteral("importContactsButton"))->isEnabled());
        QVERIFY(f.find<QToolButton>(QStringLiteral("exportContactsButton"))->isEnabled());
        auto* fab = f.find<QPushButton>(QStringLiteral("floatingActionButton"));
        QCOMPARE(fab->text(), QStringLiteral("New Contact"));
        QVERIFY(fab->isEnabled());
    }

    // Each step: "type:<text>" (no Enter), "enter:<text>" (typed and submitted), "chip:<key>",
    // "clear" (the field's ×), "refresh" (F5), "retry".
    void querySent_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QByteArray>("query");
        // open() clears the recorded requests, so an empty step list reloads by hand at the end to
        // have a request to inspect.
        QTest::newRow("opening sends no query") << QStringList{} << QByteArray("");
        // Text that is only spaces is trimmed to nothing, so no search item is sent.
        QTest::newRow("spaces only send no search") << QStringList{"enter:   "} << QByteArray("");
        QTest::newRow("search trimmed") << QStringList{"enter: priya "} << QByteArray("search=priya");
        QTest::newRow("search, group, tag in order")
            << QStringList{"type:shop", "chip:group_4", "chip:tag_8"} << QByteArray("search=shop&group_id=4&tag_id=8");
        // Clicking the selected group chip again deselects it and leaves the tag filter in place.
        QTest::newRow("selected group again drops only group_id")
            << QStringList{"chip:group_2", "chip:tag_1", "chip:group_2"} << QByteArray("tag_id=1");
        QTest::newRow("another group replaces the first")
            << QStringList{"chip:group_2", "chip:group_3"} << QByteArray("group_id=3");
        QTest::newRow("All Contacts clears both filters")
            << QStringList{"chip:group_2", "chip:tag_1", "chip:all"} << QByteArray("");
        // The field's clear action drops the search and reloads with the filters kept.
        QTest::newRow("clear button drops the search, keeps filters")
            << QStringList{"chip:tag_2", "enter:priya", "clear"} << QByteArray("tag_id=2");
        // F5 reads the field's current text, trimmed, even though Enter was never pressed.
        QTest::newRow("refresh sends the field's text")
            << QStringList{"type:  Meena ", "refresh"} << QByteArray("search=Meena");
    }
    void querySent()
    {
        QFETCH(QStringList, steps);
        QFETCH(QByteArray, query);
        CrmScreen* screen = f.open();
        for (const QString& step : steps) {
            // section(':', 1) takes everything after the first colon, so "enter: priya " passes "
            // priya " with its spaces intact.
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step.startsWith(QLatin1String("type:")) || step.startsWith(QLatin1String("enter:"))) {
                QVERIFY(f.type(QStringLiteral("contactSearch"), arg));
                if (step.startsWith(QLatin1String("enter:")))
                    QVERIFY(f.key(QStringLiteral("contactSearch"), Qt::Key_Return));
            } else if (step.startsWith(QLatin1String("chip:"))) {
                QVERIFY(f.click(QStringLiteral("chip_") + arg));
            } else if (step == QLatin1String("clear")) {
                screen->contacts()->search()->clearAction()->trigger();
            } else if (step == QLatin1String("refresh")) {
                QTest::keyClick(screen, Qt::Key_F5);
            }
            // A filtered load may yield no rows. The empty face is tried with a 10 ms wait only
            // after the content wait has failed.
            QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content)
                    || f.waitForFace(screen->contacts(), DataPage::Face::empty, 10));
        }
        if (!steps.isEmpty())
            QVERIFY(f.waitForRequest("GET", CrmFixture::kContacts).has_value());
        else
            screen->contacts()->reload();
        // The last request may still be in flight, so the comparison retries until it matches or
        // times out.
        QTRY_COMPARE(f.lastContactsQuery(), query);
        // Typing alone never searches.
        if (steps == QStringList{"type:shop", "chip:group_4", "chip:tag_8"})
            QCOMPARE(f.countRequests("GET", CrmFixture::kContacts), 2);
    }

    void searchAndFiltersNarrowTheList()
    {
        CrmScreen* screen = f.open();
        QVERIFY(f.type(QStringLiteral("contactSearch"), QStringLiteral(" priya ")));
        QVERIFY(f.key(QStringLiteral("contactSearch"), Qt::Key_Return));
        // Waits for both conditions together, so a list that is still loading, or still the old
        // full list, does not pass.
        QTRY_VERIFY(screen->contactModel()->size() < seeded() && screen->contacts()->face() == DataPage::Face::content);
        for (const CrmContact& c : screen->contactModel()->records())
            QVERIFY2(cjson::dumpText(c.row()).contains(QLatin1String("priya"), Qt::CaseInsensitive), qPrintable(c.fullName));
        // The tab label follows the filtered count, not the seeded total.
        QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Contacts (%1)").arg(screen->contactModel()->size()));

        screen->contacts()->search()->clearAction()->trigger();
        QTRY_COMPARE(screen->contactModel()->size(), seeded());

        QVERIFY(f.click(QStringLiteral("chip_group_2")));
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        const int inGroup = screen->contactModel()->size();
        QVERIFY(f.click(QStringLiteral("chip_tag_1")));
        // Adding the tag narrows the group's rows further. Priya Sharma must be in both the group
        // and the tag.
        QTRY_VERIFY(screen->contactModel()->size() < inGroup);
        QVERIFY(CrmFixture::rowOf(screen, QStringLiteral("Priya Sharma")) >= 0);
        QVERIFY(!f.find<QPushButton>(QStringLiteral("chip_all"))->isChecked());
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_group_2"))->isChecked());
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_tag_1"))->isChecked());
        // The group chip again keeps only the tag.
        QVERIFY(f.click(QStringLiteral("chip_group_2")));
        QTRY_VERIFY(!f.find<QPushButton>(QStringLiteral("chip_group_2"))->isChecked());
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_tag_1"))->isChecked());
        // All Contacts while selected changes nothing and sends nothing.
        QVERIFY(f.click(QStringLiteral("chip_tag_1")));
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("chip_all")));
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_all"))->isChecked());
        // Gives any request that the click might send time to reach the server before the zero
        // count is checked.
        QTest::qWait(50);
        QCOMPARE(f.countRequests("GET", CrmFixture::kContacts), 0);
    }

    // Replies of every shape the service might send.
    void replyShapes_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("label");
        QTest::newRow("total given") << cjson::dump(Json{{"data", rows(20)}, {"total", 250}}) << 20 << "Contacts (250)";
        QTest::newRow("no total") << cjson::dump(Json{{"data", rows(3)}}) << 3 << "Contacts (3)";
        QTest::newRow("total not an integer") << cjson::dump(Json{{"data", rows(3)}, {"total", "250"}}) << 3 << "Contacts (3)";
        // Of the four entries only the object is a contact; 1, "x" and null are skipped.
        QTest::newRow("rows that are not objects skipped")
            << cjson::dump(Json{{"data", Json::array({1, rows(1)[0], "x", nullptr})}}) << 1 << "Contacts (1)";
        QTest::newRow("no inner data") << cjson::dump(Json{{"total", 0}}) << 0 << "Contacts (0)";
        QTest::newRow("inner data not a list") << cjson::dump(Json{{"data", Json{{"a", 1}}}}) << 0 << "Contacts (0)";
    }
    void replyShapes()
    {
        QFETCH(QByteArray, reply);
        QFETCH(int, shown);
        QFETCH(QString, label);
        CrmScreen* screen = f.open();
        // The reply was serialised for the data table, so it is parsed back here to a Json for the
        // route's handler.
        const Json data = *cjson::parse(reply);
        f.server.route("GET", QStringLiteral("/api/vendor/crm/contacts"), true, [data](const DevServer::Request&) {
            return DevServer::Reply::ok(data);
        });
        // F5 reloads through the replaced route, and the label is the first thing that shows the
        // new reply was applied.
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(screen->tabs()->tabText(0), label);
        QCOMPARE(screen->contactModel()->size(), shown);
        // Zero rows gives the empty face and its panel, not the content face with a blank list.
        QCOMPARE(screen->contacts()->face(), shown ? DataPage::Face::content : DataPage::Face::empty);
        if (!shown)
            QVERIFY(f.find(QStringLiteral("emptyPanel")));
        // Puts the normal contacts route back for the rest of this slot's fixture.
        f.restoreRoutes();
    }

    void failureThenRetry_data()
    {
        // Each kind is handled by the switch below: 0 to 2 replace the route with a failing reply,
        // and 3 to 5 inject a server fault.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON 500 with a message") << 0 << "Contacts are being re-indexed.";
        QTest::newRow("refusal without a message") << 1 << "Failed to retrieve CRM contacts.";
        // An ok reply that carries no data is treated as a failure, with the same generic message
        // as a refusal.
        QTest::newRow("success without data") << 2 << "Failed to retrieve CRM contacts.";
        QTest::newRow("HTML 500") << 3 << "Server error (HTTP 500)";
        QTest::newRow("JSON list") << 4 << "Unexpected server response format";
        QTest::newRow("stall") << 5 << "Connection timed out. Server is taking too long to respond.";
    }
    void failureThenRetry()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        CrmScreen* screen = f.open();
        const QString pattern = QStringLiteral("/api/vendor/crm/contacts");
        switch (kind) {
        case 0:
            f.server.route("GET", pattern, true, [message](const DevServer::Request&) {
                return DevServer::Reply::fail(message, 500);
            });
            break;
        case 1:
            f.server.route("GET", pattern, true, [](const DevServer::Request&) { return DevServer::Reply::fail({}); });
            break;
        case 2:
            f.server.route("GET", pattern, true, [](const DevServer::Request&) { return DevServer::Reply::ok(); });
            break;
        case 3: f.server.injectFault(DevServer::Fault::HtmlServerError, CrmFixture::kContacts); break;
        case 4: f.server.injectFault(DevServer::Fault::JsonList, CrmFixture::kContacts); break;
        case 5:
            // Timeouts of 300 ms make the stalled request fail quickly. The next step and cleanup
            // set the long timeouts again.
            ApiClient::setTimeoutsForTesting(300, 300);
            f.server.injectFault(DevServer::Fault::Stall, CrmFixture::kContacts);
            break;
        }
        QTest::keyClick(screen, Qt::Key_F5);
        // F5 with the fault in place must end in the error face, whose text is the message
        // expected for this kind.
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::error));
        QCOMPARE(screen->contacts()->errorText(), message);
        // The earlier rows and count stay in memory behind the error.
        QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Contacts (%1)").arg(seeded()));

        f.restoreRoutes();
        // The retried load is answered, however late a busy machine makes it.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        // Retry reloads through the restored route, and the full seeded list must come back.
        QVERIFY(f.click(QStringLiteral("retryButton")));
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        QCOMPARE(screen->contactModel()->size(), seeded());
    }

    // Two overlapping loads: only the newer one's reply is applied, whatever order they come in.
    void newestLoadWins_data()
    {
        // The flag sets which held reply is released first. Either way the final list must match
        // the newer filter.
        QTest::addColumn<bool>("newerFirst");
        QTest::newRow("newer answers first") << true;
        QTest::newRow("older answers first") << false;
    }
    void newestLoadWins()
    {
        QFETCH(bool, newerFirst);
        CrmScreen* screen = f.open();
        // Held contacts replies wait until they are released. heldCount confirms each click's
        // request reached the server before the next one is made.
        f.server.holdReplies(CrmFixture::kContacts);
        QVERIFY(f.click(QStringLiteral("chip_group_2")));  // older: the group only
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.click(QStringLiteral("chip_tag_8")));  // newer: group and tag
        QTRY_COMPARE(f.server.heldCount(), 2);
        // Index 1 is the newer request (group and tag) and index 0 the older (group only).
        QVERIFY(f.server.releaseHeld(newerFirst ? 1 : 0));
        if (newerFirst) {
            QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content)
                    || screen->contacts()->face() == DataPage::Face::empty);
        } else {
            // The older reply must be dropped. The page stays on loading because the newer load is
            // still pending.
            QTest::qWait(150);
            QCOMPARE(screen->contacts()->face(), DataPage::Face::loading);  // the spinner waits for the newer
        }
        // Whichever reply is still held is now index 0.
        QVERIFY(f.server.releaseHeld(0));
        QTRY_VERIFY(screen->contacts()->face() != DataPage::Face::loading);
        // Leaves time for a dropped reply to be applied, so the check below would catch one that
        // wrongly was.
        QTest::qWait(150);
        for (const CrmContact& c : screen->contactModel()->records()) {
            // Every row shown belongs to both group 2 and tag 8, so only the newer filter's reply
            // is on screen.
            QVERIFY(cjson::dumpText(c.row()["groups"]).contains(QLatin1String("\"id\":2")));
            QVERIFY(cjson::dumpText(c.row()["tags"]).contains(QLatin1String("\"id\":8")));
        }
        QCOMPARE(screen->tabs()->tabText(0), QStringLiteral("Contacts (%1)").arg(screen->contactModel()->size()));
    }

    // Each row is a raw contact object and what CrmContact::fromJson reads from it: the stage, the
    // tags shown on the row, the avatar text and the full name.
    void rowReading_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QString>("avatar");
        QTest::addColumn<QString>("name");
        QTest::newRow("lead stage over lead_stage")
            << QByteArray("{\"full_name\":\"asha\",\"lead\":{\"stage\":\"proposal\"},\"lead_stage\":\"contacted\"}") << "PROPOSAL"
            << QStringList{} << "A" << "asha";
        QTest::newRow("lead not an object") << QByteArray("{\"full_name\":\"B\",\"lead\":\"x\",\"lead_stage\":\"qualified\"}")
                                            << "QUALIFIED" << QStringList{} << "B" << "B";
        // A numeric stage is read as its digits.
        QTest::newRow("stage as a number") << QByteArray("{\"full_name\":\"C\",\"lead_stage\":3}") << "3" << QStringList{}
                                           << "C" << "C";
        QTest::newRow("no stage") << QByteArray("{\"full_name\":\"D\",\"lead\":{\"owner\":1}}") << "" << QStringList{} << "D"
                                  << "D";
        // At most three tag titles are kept for the row.
        QTest::newRow("three of five tags")
            << QByteArray("{\"full_name\":\"E\",\"tags\":[{\"title\":\"a\"},{\"title\":\"b\"},{\"title\":\"c\"},{\"title\":\"d\"},{\"title\":\"e\"}]}")
            << "" << QStringList{"a", "b", "c"} << "E" << "E";
        // Text tags are used as they are, an object without a title gives an empty title, and a
        // number gives its digits.
        QTest::newRow("text tags and a tag without title")
            << QByteArray("{\"full_name\":\"F\",\"tags\":[\"walk-in\",{\"bg_color\":\"#000000\"},7]}") << ""
            << QStringList{"walk-in", "", "7"} << "F" << "F";
        QTest::newRow("tags not a list") << QByteArray("{\"full_name\":\"G\",\"tags\":\"vip\"}") << "" << QStringList{} << "G"
                                         << "G";
        // An empty name, or one that is not text, gets "#" as its avatar and an empty name.
        QTest::newRow("empty name") << QByteArray("{\"full_name\":\"\"}") << "" << QStringList{} << "#" << "";
        QTest::newRow("name not text") << QByteArray("{\"full_name\":{\"first\":\"H\"}}") << "" << QStringList{} << "#" << "";
        // The avatar keeps the whole joined emoji sequence, not just its first code point.
        QTest::newRow("emoji kept whole") << QByteArray("{\"full_name\":\"👩‍🌾 Asha\"}") << "" << QStringList{}
                                          << "👩‍🌾" << "👩‍🌾 Asha";
        // The avatar is taken from the raw text, so markup gives "<" and is not rendered.
        QTest::newRow("markup as text") << QByteArray("{\"full_name\":\"<b>Ravi</b>\"}") << "" << QStringList{} << "<"
                                        << "<b>Ravi</b>";
    }
    void rowReading()
    {
        QFETCH(QByteArray, row);
        const CrmContact c = CrmContact::fromJson(*cjson::parse(row));
        QTEST(c.stage, "stage");
        QTEST(c.rowTags, "tags");
        QTEST(c.avatar, "avatar");
        QTEST(c.fullName, "name");
    }

    // Only '#' followed by exactly six hex digits, in either case, is used. Every other form here
    // falls back to 0xFF0D9488.
    void tagColour_data()
    {
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QRgb>("colour");
        QTest::newRow("six digits") << QByteArray("{\"bg_color\":\"#7C3AED\"}") << QRgb(0xFF7C3AED);
        QTest::newRow("lower case") << QByteArray("{\"bg_color\":\"#dc2626\"}") << QRgb(0xFFDC2626);
        QTest::newRow("no colour") << QByteArray("{\"title\":\"VIP\"}") << QRgb(0xFF0D9488);
        QTest::newRow("three digits") << QByteArray("{\"bg_color\":\"#abc\"}") << QRgb(0xFF0D9488);
        QTest::newRow("colour name") << QByteArray("{\"bg_color\":\"red\"}") << QRgb(0xFF0D9488);
        QTest::newRow("with alpha") << QByteArray("{\"bg_color\":\"#807C3AED\"}") << QRgb(0xFF0D9488);
        QTest::newRow("trailing space") << QByteArray("{\"bg_color\":\"#7C3AED \"}") << QRgb(0xFF0D9488);
        QTest::newRow("plain text tag") << QByteArray("\"VIP\"") << QRgb(0xFF0D9488);
    }
    void tagColour()
    {
        QFETCH(QByteArray, tag);
        // Compares rgba(), so the colour must also be fully opaque.
        QTEST(crm::tagColour(*cjson::parse(tag)).rgba(), "colour");
    }

    void noGroupsOrTagsHidesTheChips()
    {
        for (const char* path : {"/api/vendor/crm/groups", "/api/vendor/crm/tags"})
            f.server.route("GET", QString::fromLatin1(path), true,
                           [](const DevServer::Request&) { return DevServer::Reply::ok(Json{{"data", Json::array()}}); });
        // Mounted without open(), which would wait for groups and tags that this route never
        // provides.
        CrmScreen* screen = f.mountAs(new CrmScreen);
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        // Once the tags request is seen, the short wait lets both empty replies be applied before
        // the checks.
        QTRY_COMPARE(f.countRequests("GET", "/api/vendor/crm/tags"), 1);
        QTest::qWait(50);
        // Checked relative to the screen, so the result does not depend on the window itself being
        // shown.
        QVERIFY(!screen->contacts()->chipRow()->isVisibleTo(screen));
        QCOMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (0)"));
        f.restoreRoutes();
    }

    // One group whose title holds half a surrogate pair costs no other group its chip: each
    // shows, that one with U+FFFD. A groups reply that cannot be read is told on the contacts
    // tab, where its chips would be, and the tags' chips stay.
    void groupChipsKeepEveryRecord_data() { addHalfSurrogateRows(); }
    void groupChipsKeepEveryRecord()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, shown);
        // The escaped title goes into the body without any change, so the reply carries the broken
        // escape exactly as it is given.
        const QByteArray reply = "{\"reaction\":1,\"message\":\"\",\"data\":{\"data\":[{\"id\":2,\"title\":\"Bulk Buyers\"},"
                                 "{\"id\":3,\"title\":\"" + escaped + "\"},{\"id\":4,\"title\":\"Walk-ins\"}]}}";
        f.server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true, [reply](const DevServer::Request&) {
            return DevServer::Reply::bytes(reply, "application/json");
        });
        CrmScreen* screen = f.open();
        QTRY_COMPARE(screen->groups().size(), size_t(3));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_group_2"))->text(), QStringLiteral("Group: Bulk Buyers"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_group_3"))->text(), QStringLiteral("Group: ") + shown);
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_group_4"))->text(), QStringLiteral("Group: Walk-ins"));
        QCOMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (3)"));
        // The bad title must not be reported as an unreadable reply.
        QVERIFY(!MessageBar::current(screen));
        f.restoreRoutes();
    }

    // Thousands of groups become chips the row builds as it shows them: opening the CRM builds
    // about a screenful; Tab walks on chip by chip past those first built, the scroll bar brings
    // more into reach of the mouse, and a chip reached so filters the list by its group.
    void manyGroupsBuildTheChipsShown_data()
    {
        QTest::addColumn<int>("groups");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("width");
        QTest::newRow("10,000 groups of 20 characters, wide") << 10000 << 20 << 1280;
        QTest::newRow("1,000 groups of 1,000 characters, narrow") << 1000 << 1000 << 700;
    }
    void manyGroupsBuildTheChipsShown()
    {
        QFETCH(int, groups);
        QFETCH(int, length);
        QFETCH(int, width);
        Json all = Json::array();
        // Titles are "Group i " padded with "wholesale " and cut to the length. With length 20 and
        // i = 1, this gives "Group 1 wholesale wh".
        for (int i = 1; i <= groups; ++i) {
            std::string title = "Group " + std::to_string(i) + " ";
            while (int(title.size()) < length)
                title += "wholesale ";
            title.resize(size_t(length));
            all.push_back(Json{{"id", i}, {"title", title}});
        }
        const QByteArray reply = QByteArray::fromStdString(Json{{"reaction", 1}, {"message", ""}, {"data", Json{{"data", all}}}}.dump());
        f.server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true,
                       [reply](const DevServer::Request&) { return DevServer::Reply::bytes(reply, "application/json"); });
        CrmScreen* screen = f.open(width);
        QTRY_COMPARE(screen->groups().size(), size_t(groups));
        QWidget* row = screen->contacts()->chipRow();
        // Counts the chip buttons built so far under the row, so the checks below measure how many
        // exist, not how many groups there are.
        auto chips = [row] {
            QList<QPushButton*> found;
            for (QPushButton* b : row->findChildren<QPushButton*>())
                if (b->objectName().startsWith(QStringLiteral("chip_")))
                    found.append(b);
            return found;
        };
        QTRY_VERIFY(chips().size() > 3);
        // Far fewer chips than groups are built at first, which shows they are built as shown.
        QVERIFY2(chips().size() < 100, qPrintable(QStringLiteral("%1 chips built").arg(chips().size())));
        const int built = int(chips().size());

        // Tab from "All Contacts" reaches, in order, groups past the first built.
        auto* all_ = f.find<QPushButton>(QStringLiteral("chip_all"));
        QVERIFY(all_);
        all_->setFocus(Qt::TabFocusReason);
        // One Tab press per chip starting from All Contacts, with group ids from 1 in order, lands
        // on chip_group_<steps>. That is ten past the last chip built at first.
        const int steps = built + 10;
        for (int i = 0; i < steps; ++i)
            WindowInput::key(all_, Qt::Key_Tab);
        const QString reached = QStringLiteral("chip_group_%1").arg(steps);
        QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(), reached);
        // The chip that takes focus has been scrolled into view.
        QVERIFY(!QApplication::focusWidget()->visibleRegion().isEmpty());
        // Building stays near the chips actually reached, not all the groups.
        QVERIFY2(chips().size() < steps + 100, qPrintable(QStringLiteral("%1 chips built").arg(chips().size())));

        // The mouse pages the row on; a chip brought into view filters by its group.
        auto* strip = qobject_cast<QScrollArea*>(row);
        QVERIFY(strip);
        QScrollBar* bar = strip->horizontalScrollBar();
        QTRY_VERIFY(bar->isVisible());
        const int before = int(chips().size());
        for (int i = 0; i < 6; ++i)
            WindowInput::click(bar, QPoint(bar->width() - 20, bar->height() / 2));
        QTRY_VERIFY(chips().size() > before);
        QPushButton* far = nullptr;
        // Keeps the last group chip with any visible part.
        for (QPushButton* b : chips())
            if (!b->visibleRegion().isEmpty() && b->objectName().startsWith(QStringLiteral("chip_group_")))
                far = b;
        QVERIFY(far);
        const QString id = far->objectName().mid(QStringLiteral("chip_group_").size());
        // The chip reached lies beyond those built at first.
        QVERIFY(id.toInt() > built);
        // Clicks the middle of the visible part, because the chip may be cut off at the row's
        // edge.
        WindowInput::click(far, far->visibleRegion().boundingRect().center());
        QTRY_COMPARE(lastQueryItem("group_id"), id);
        QVERIFY(far->isChecked());
        f.saveScreenshot(f.window.get(), QStringLiteral("crm_many_groups_%1x720").arg(width));
        f.restoreRoutes();
    }

    void unreadableGroupsAreTold_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 700;
    }
    void unreadableGroupsAreTold()
    {
        QFETCH(int, width);
        // Injects the HtmlOk fault on the groups path before mounting, so the very first groups
        // load hits it.
        f.server.injectFault(DevServer::Fault::HtmlOk, "/api/vendor/crm/groups");
        CrmScreen* screen = f.mountAs(new CrmScreen, width);
        QVERIFY(f.waitForFace(screen->contacts(), DataPage::Face::content));
        QTRY_COMPARE(f.countRequests("GET", "/api/vendor/crm/tags"), 1);
        QTRY_VERIFY(!screen->tags().empty());
        QVERIFY(f.bar());
        QVERIFY(!f.barText().isEmpty());
        // The bar uses the danger tone.
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // The tags' chips stay; no group has a chip.
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_tag_1")));
        QVERIFY(!f.find<QPushButton>(QStringLiteral("chip_group_2")));
        // The page stays on the Contacts tab, where the groups' chips would be.
        QCOMPARE(screen->tabs()->currentIndex(), int(CrmScreen::contactsTab));
        f.saveScreenshot(f.window.get(), QStringLiteral("crm_groups_unreadable_%1x720").arg(width));
    }

    void tabsLoadWhenChosenAndFollowTheButton()
    {
        CrmScreen* screen = f.open();
        auto* fab = f.find<QPushButton>(QStringLiteral("floatingActionButton"));
        CrmFixture::clickTab(screen->tabs(), CrmScreen::tagsTab);
        QCOMPARE(screen->tabs()->currentIndex(), int(CrmScreen::tagsTab));
        QVERIFY(fab->isVisible());
        // The floating button follows the tab: "New Tag" on Tags.
        QCOMPARE(fab->text(), QStringLiteral("New Tag"));
        CrmFixture::clickTab(screen->tabs(), CrmScreen::groupsTab);
        // The Groups tab hides the floating button.
        QVERIFY(!fab->isVisible());
        QTest::qWait(50);
        QCOMPARE(f.countRequests("GET", "/api/vendor/crm/"), 0);  // both lists were loaded already
        // On the Groups tab, F5 reloads groups only, and the contacts list is left alone.
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/groups"));
        QCOMPARE(f.countRequests("GET", CrmFixture::kContacts), 0);
        // The keyboard chooses tabs too.
        screen->tabs()->setFocus();
        // Left from Groups, at index 1, selects Contacts, and no contacts reload follows.
        QTest::keyClick(screen->tabs(), Qt::Key_Left);
        QCOMPARE(screen->tabs()->currentIndex(), int(CrmScreen::contactsTab));
        QVERIFY(fab->isVisible());
        QCOMPARE(fab->text(), QStringLiteral("New Contact"));
        QCOMPARE(f.countRequests("GET", CrmFixture::kContacts), 0);

        // Groups chosen while the list is still empty loads it.
        f.server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail(QStringLiteral("down"), 500); });
        f.cleanup();
        f.init();
        screen = f.mountAs(new CrmScreen);
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/groups"));
        // Gives the failed reply time to be applied before the normal route returns.
        QTest::qWait(100);
        f.restoreRoutes();
        f.server.clearRequests();
        // Choosing Groups while its list is empty loads it again, now through the normal route.
        CrmFixture::clickTab(screen->tabs(), CrmScreen::groupsTab);
        QVERIFY(f.waitForRequest("GET", "/api/vendor/crm/groups"));
        QTRY_COMPARE(screen->tabs()->tabText(1), QStringLiteral("Groups (5)"));
    }

    void viewGroupLoadsWithoutTheSearch()
    {
        CrmScreen* screen = f.open();
        CrmFixture::clickTab(screen->tabs(), CrmScreen::tagsTab);
        screen->contacts()->search()->setText(QStringLiteral("priya"));
        // viewTag switches to Contacts and loads by that tag alone. The search text is left out of
        // the query but kept in the field.
        screen->viewTag(1);
        QCOMPARE(screen->tabs()->currentIndex(), int(CrmScreen::contactsTab));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("floatingActionButton"))->text(), QStringLiteral("New Contact"));
        QVERIFY(f.waitForRequest("GET", CrmFixture::kContacts));
        QCOMPARE(f.lastContactsQuery(), QByteArray("tag_id=1"));
        QCOMPARE(screen->searchText(), QStringLiteral("priya"));  // the field keeps its text
        QVERIFY(f.find<QPushButton>(QStringLiteral("chip_tag_1"))->isChecked());
    }

    void screenshots()
    {
        // Runs only when the screenshot directory variable is set.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            CrmScreen* screen = f.open(width);
            QVERIFY(screen);
            QTest::qWait(100);
            f.saveScreenshot(f.window.get(), QStringLiteral("crm_contacts_%1x720").arg(width));
            // cleanup and init between widths, so the next open() mounts a new screen at the new
            // width.
            f.cleanup();
            f.init();
        }
    }
};

// Creates the application and runs every private slot. The moc include is needed for the Q_OBJECT
// class in this .cpp file.
QTEST_MAIN(CrmTest)
#include "tst_crm.moc"

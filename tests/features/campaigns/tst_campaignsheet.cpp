// The create-campaign sheet: its lists, placeholder fields, the request body on the computer's
// clock, validation, the service's refusals and the campaign list after a success.
#include "support/TestEnv.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/Routes.h"
#include "features/Pages.h"
#include "features/campaigns/CampaignsScreen.h"
#include "features/campaigns/CreateCampaignSheet.h"
#include "shared/controls/MessageBar.h"
#include "shared/list/TextMeasure.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTest>
#include <QTimeEdit>



namespace {
// The application's style, counting the list items it is asked to size.
class ItemCountingStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    // Mutable because sizeFromContents is const; it counts every item-size request from any widget
    // drawn with this style, not only the sheet's boxes.
    mutable qint64 itemsSized = 0;
    // Counts only CT_ItemViewItem requests, then passes every request to the wrapped style so the
    // sizes themselves are unchanged.
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size, const QWidget* widget) const override
    {
        if (type == CT_ItemViewItem)
            ++itemsSized;
        return QProxyStyle::sizeFromContents(type, option, size, widget);
    }
};
}  // namespace

namespace {
// Three templates in different shapes: "template_name" with "language", "name" only, and "uid"
// with "message" in place of "_uid" and "body_text". The first body repeats {{2}} and names it
// before {{1}}, which listsAndPlaceholders expects to see as fields "2" then "1".
const char* kTemplates = R"({"data": [
    {"_uid": "t_two", "template_name": "two_vars", "language": "en", "status": "APPROVED", "body_text": "{{2}} then {{1}} and {{2}}"},
    {"_uid": "t_none", "name": "plain", "status": "APPROVED", "body_text": "No placeholders here"},
    {"uid": "t_uid", "name": "by_uid", "message": "Hi {{1}}"}]})";
}  // namespace

class TestCampaignSheet : public QObject {
    Q_OBJECT

public:
    // The computer's zone, fixed before any thread reads it.
    static void initMain() { qputenv("TZ", "Asia/Kolkata"); }

    // One harness for the whole class; init() and cleanup() reset it around each test function.
    ScreenHarness h;

    CampaignsScreen* openScreen() { return h.mountLoaded(new CampaignsScreen, "the campaigns"); }

    // A timeout only warns, so the caller's own checks report what is missing. The second wait is
    // skipped when the lists never loaded.
    CreateCampaignSheet* openSheet(CampaignsScreen* screen)
    {
        CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
        if (!QTest::qWaitFor([&] { return sheet->isLoaded(); }, kEventWaitMs) || !h.waitFor(QStringLiteral("submitButton")))
            qWarning("the sheet's lists did not load");
        return sheet;
    }

    // Replaces the template and group routes for the current test. The second group has only a
    // "uid" and no "title", which the sheet lists as "Group: Group".
    void serveTemplates()
    {
        h.server.route("GET", QStringLiteral("/api/vendor/templates"), true,
                       [](const DevServer::Request&) { return Reply::ok(Json::parse(kTemplates)); });
        h.server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true, [](const DevServer::Request&) {
            return Reply::ok(Json{{"data", Json::array({Json{{"id", 12}, {"title", "Twelve"}}, Json{{"uid", "g_u"}}})}});
        });
    }

    // Numbers come back as strings in the sheet's field order, so a failed QCOMPARE prints them
    // readably.
    static QStringList fieldNumbers(CreateCampaignSheet* sheet)
    {
        QStringList out;
        for (const auto& [n, field] : sheet->placeholderFields())
            out << QString::number(n);
        return out;
    }

    // setCurrentIndex alone emits only currentIndexChanged, and nothing when the index is
    // unchanged. Emitting activated as well stands in for a pick by the user, so choosing the
    // current template again still reaches the sheet.
    static void choose(QComboBox* box, int index)
    {
        box->setCurrentIndex(index);
        emit box->activated(index);
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    // Restores the devserver's default routes, so routes replaced by one test never reach the
    // next.
    void cleanup() { h.cleanup(registerAllRoutes); }

    // Serves kTemplates and the two groups, then checks how each list reads its entries and how
    // placeholder fields follow the chosen template.
    void listsAndPlaceholders()
    {
        serveTemplates();
        auto* sheet = openSheet(openScreen());
        // All three templates are listed, including the one with no status and the one keyed by
        // "uid".
        QCOMPARE(sheet->templateBox()->count(), 3);
        QCOMPARE(sheet->templateBox()->itemText(0), QStringLiteral("two_vars (en)"));
        QCOMPARE(sheet->groupBox()->itemText(0), QStringLiteral("All Opted-in Contacts (Full CRM Audience)"));
        QCOMPARE(sheet->groupBox()->itemText(1), QStringLiteral("Group: Twelve"));
        QCOMPARE(sheet->groupBox()->itemText(2), QStringLiteral("Group: Group"));
        QCOMPARE(fieldNumbers(sheet), (QStringList{"2", "1"}));
        // The chosen template again empties its fields.
        sheet->placeholderFields()[0].second->setText(QStringLiteral("typed"));
        // Re-selecting index 0 changes no index, so only activated fires; the field typed into
        // above must come back empty.
        choose(sheet->templateBox(), 0);
        QCOMPARE(sheet->placeholderFields()[0].second->text(), QString());
        choose(sheet->templateBox(), 1);
        QVERIFY(sheet->placeholderFields().empty());
        // With no placeholders the body has no "parameters" key at all, not an empty object.
        QVERIFY(!sheet->requestBody().contains("parameters"));
        choose(sheet->templateBox(), 2);
        QCOMPARE(fieldNumbers(sheet), QStringList{"1"});  // "message" is read before "body"
        // With no "_uid", the template's "uid" is sent as template_uid.
        QCOMPARE(sheet->requestBody()["template_uid"], Json("t_uid"));
    }

    // Thousands of groups open the sheet measured by a sample of their first characters, show
    // capped, and the one picked by keys is sent with its whole identifier.
    void manyLongGroups_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("10,000 of 20 characters") << 20;
        QTest::newRow("10,000 of 1,000 characters") << 1000;
    }
    void manyLongGroups()
    {
        QFETCH(int, length);
        constexpr int kGroups = 10000;
        // For example, i = 3 with "Buyers" and length 20 gives "Buyers 3 " (9 characters), then
        // one "festive buyers " (24), cut to "Buyers 3 festive buy".
        auto textOf = [](int i, const char* kind, int length) {
            QString text = QStringLiteral("%1 %2 ").arg(QLatin1String(kind)).arg(i);
            while (text.size() < length)
                text += QStringLiteral("festive buyers ");
            return text.left(length);
        };
        // The last group's identifier is longer than an item may show.
        const QString lastUid = textOf(kGroups - 1, "g", 3000);
        Json groups = Json::array();
        for (int i = 0; i < kGroups; ++i)
            groups.push_back(Json{{"uid", i == kGroups - 1 ? lastUid.toStdString() : "g_" + std::to_string(i)},
                                  {"title", textOf(i, "Buyers", length).toStdString()}});
        h.server.route("GET", QStringLiteral("/api/vendor/templates"), true,
                       [](const DevServer::Request&) { return Reply::ok(Json::parse(kTemplates)); });
        h.server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true,
                       [groups](const DevServer::Request&) { return Reply::ok(Json{{"data", groups}}); });
        CampaignsScreen* screen = openScreen();
        // The style is installed after the screen is mounted but before the sheet opens, so its
        // counter sees the sheet's boxes being sized.
        auto* counting = new ItemCountingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QApplication::setStyle(counting);  // the application owns it from here
        // The counter is read only while the style still exists; the QPointer clears if the
        // application deletes it.
        const QPointer<QStyle> alive(counting);
        // A baseline, so only characters measured after this point count against the bound below.
        const qint64 before = TextMeasure::measuredChars();
        CreateCampaignSheet* sheet = screen->_showCreateCampaignSheet();
        // Megabytes of reply under the sanitizers take longer than a small list.
        QVERIFY(QTest::qWaitFor([&] { return sheet->isLoaded(); }, 60000));
        QVERIFY(h.waitFor(QStringLiteral("submitButton")));
        QComboBox* box = sheet->groupBox();
        // One extra item for the whole-audience entry at index 0.
        QCOMPARE(box->count(), kGroups + 1);
        QTRY_VERIFY(box->isVisible() && box->width() > 0);
        // A hundred items of each box, by their first characters, a few times over at most.
        const qint64 measured = TextMeasure::measuredChars() - before;
        // Measuring every title in full would take 10,000 × 1,000 = 10,000,000 characters in the
        // 1,000-character row. The bound of 100,000 only allows a sample.
        QVERIFY2(measured < 100000, qPrintable(QString::number(measured)));
        // Nor are the lists' items sized one by one.
        QVERIFY(alive);
        // There are 10,001 group items, so fewer than 1,000 size requests means the items are not
        // sized one at a time.
        QVERIFY2(counting->itemsSized < 1000, qPrintable(QString::number(counting->itemsSized)));
        QVERIFY(box->width() <= sheet->width());
        // The shown text is at most one character longer than kMaxServiceTextChars, though the
        // last group's identifier is 3000 characters long.
        QVERIFY(box->itemText(kGroups).size() <= kMaxServiceTextChars + 1);

        sheet->titleField()->setText(QStringLiteral("Festive"));
        for (const auto& [n, field] : sheet->placeholderFields())
            field->setText(QStringLiteral("A"));
        // Key_End goes to the box only once it has focus, so focus is awaited first.
        box->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(box->hasFocus());
        WindowInput::key(box, Qt::Key_End);
        QCOMPARE(box->currentIndex(), kGroups);
        // A 422 refusal keeps the sheet open, and the test reads only the request that was sent.
        h.server.route("POST", QStringLiteral("/api/vendor/campaigns/create"), true,
                       [](const DevServer::Request&) { return Reply::fail(QStringLiteral("Held for the test."), 422); });
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto request = h.waitForRequest("POST", "/api/vendor/campaigns/create");
        QVERIFY(request);
        // The full 3000-character identifier is sent, not the capped text shown in the item.
        QCOMPARE(QString::fromStdString(h.bodyOf(*request)["contact_group"].get<std::string>()), lastUid);
    }

    // The body on the computer's clock, whatever the workspace zone.
    void body_data()
    {
        QTest::addColumn<QString>("workspace");
        QTest::addColumn<bool>("now");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("expected");
        QTest::newRow("immediately, whole audience") << "Asia/Kolkata" << true << 0
            << R"({"title":"Festive","template_uid":"t_two","contact_group":"all","schedule_now":1,"parameters":{"field_2":"B","field_1":"A"}})";
        QTest::newRow("scheduled, Kolkata") << "Asia/Kolkata" << false << 1
            << R"({"title":"Festive","template_uid":"t_two","contact_group":"12","schedule_now":0,"schedule_at":"2026-03-07T09:05:00","parameters":{"field_2":"B","field_1":"A"}})";
        QTest::newRow("scheduled, New York") << "America/New_York" << false << 2
            << R"({"title":"Festive","template_uid":"t_two","contact_group":"g_u","schedule_now":0,"schedule_at":"2026-03-07T09:05:00","parameters":{"field_2":"B","field_1":"A"}})";
    }
    void body()
    {
        QFETCH(QString, workspace);
        QFETCH(bool, now);
        QFETCH(int, group);
        QFETCH(QString, expected);
        QVERIFY(CorvaniTimezoneFormatter::setWorkspaceTimezone(workspace));
        // A fixed now of 1 March 08:00 UTC puts 7 March 09:05 in the future whichever zone is
        // read.
        CorvaniTimezoneFormatter::setNowForTesting(QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC));
        serveTemplates();
        auto* sheet = openSheet(openScreen());
        sheet->titleField()->setText(QStringLiteral("  Festive "));
        sheet->placeholderFields()[0].second->setText(QStringLiteral(" B "));
        sheet->placeholderFields()[1].second->setText(QStringLiteral("A"));
        sheet->groupBox()->setCurrentIndex(group);
        sheet->sendNow()->setChecked(now);
        // The date field is shown only when "send now" is off.
        QCOMPARE(sheet->dateEdit()->isVisibleTo(sheet), !now);
        sheet->dateEdit()->setDate(QDate(2026, 3, 7));
        sheet->timeEdit()->setTime(QTime(9, 5));
        h.server.route("POST", QStringLiteral("/api/vendor/campaigns/create"), true,
                       [](const DevServer::Request&) { return Reply::fail(QStringLiteral("Held for the test."), 422); });
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto request = h.waitForRequest("POST", "/api/vendor/campaigns/create");
        QVERIFY(request);
        // The bytes are compared exactly, so key order and spacing in the body matter.
        QCOMPARE(request->body, QByteArray(expected.toUtf8()));
        // The refusal's message from the 422 reply appears in the sheet's error label.
        QTRY_COMPARE(sheet->errorLabel()->text(), QStringLiteral("Held for the test."));
    }

    void initialDateJustBeforeMidnight()
    {
        // The computer is in Kolkata: 23:30 on 6 March there: one hour on is 00:30 on the 7th.
        CorvaniTimezoneFormatter::setNowForTesting(QDateTime(QDate(2026, 3, 6), QTime(18, 0), Qt::UTC));
        auto* sheet = openSheet(openScreen());
        sheet->sendNow()->setChecked(false);
        QCOMPARE(sheet->dateEdit()->date(), QDate(2026, 3, 7));
        QCOMPARE(sheet->timeEdit()->time(), QTime(0, 30));
        // The earliest date is the computer's current day, 6 March. The latest, 4 June, is 90 days
        // after it (25 + 30 + 31 + 4).
        QCOMPARE(sheet->dateEdit()->minimumDate(), QDate(2026, 3, 6));
        QCOMPARE(sheet->dateEdit()->maximumDate(), QDate(2026, 6, 4));
    }

    void validationComesFirst()
    {
        // A failing template list leaves no template to pick, so the template note must appear on
        // every submit.
        h.server.route("GET", QStringLiteral("/api/vendor/templates"), true,
                       [](const DevServer::Request&) { return Reply::fail(QStringLiteral("down"), 500); });
        auto* sheet = openSheet(openScreen());
        QCOMPARE(sheet->templateBox()->count(), 0);  // a failed list is silent and empty
        // A title of spaces only counts as empty.
        sheet->titleField()->setText(QStringLiteral("   "));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(sheet->titleNote()->text(), QStringLiteral("Campaign title is required."));
        QCOMPARE(sheet->templateNote()->text(), QStringLiteral("Please select a Meta approved template."));
        // Field notes are shown and the general error label stays hidden when no request is made.
        QVERIFY(sheet->errorLabel()->isHidden());
        sheet->titleField()->setText(QStringLiteral("Title"));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        // The title note clears once the title is valid, but the template note stays and still no
        // POST goes out.
        QTRY_COMPARE(sheet->titleNote()->text(), QString());
        QCOMPARE(sheet->templateNote()->text(), QStringLiteral("Please select a Meta approved template."));
        QCOMPARE(h.countRequests("POST", "/api/vendor/campaigns/create"), 0);
    }

    // The devserver's refusals reach the sheet's error panel with everything kept.
    void refusalsKeepTheSheet_data()
    {
        QTest::addColumn<QString>("templateUid");
        QTest::addColumn<QString>("fill");
        QTest::addColumn<QString>("message");
        // These uids are in the devserver's default templates, restored by cleanup; each row's
        // message is that server's own refusal text.
        QTest::newRow("empty placeholder") << "tpl_a0b1c2d3e4" << "" << "Placeholder {{1}} needs a value.";
        QTest::newRow("pending template") << "tpl_c2d3e4f5a6" << "x" << "Only approved templates can be broadcast.";
        QTest::newRow("lower-case approved") << "tpl_e4f5a6b7c8" << "x" << "Only approved templates can be broadcast.";
    }
    void refusalsKeepTheSheet()
    {
        QFETCH(QString, templateUid);
        QFETCH(QString, fill);
        QFETCH(QString, message);
        auto* screen = openScreen();
        auto* sheet = openSheet(screen);
        sheet->titleField()->setText(QStringLiteral("Keep me"));
        const int index = sheet->templateBox()->findData(templateUid);
        QVERIFY(index >= 0);
        choose(sheet->templateBox(), index);
        for (const auto& [n, field] : sheet->placeholderFields())
            field->setText(fill);
        // The screen's first load already requested the campaign list; clearing makes the count
        // below cover only what follows the submit.
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(sheet->errorLabel()->text(), message);
        QVERIFY(sheet->isVisible());
        QCOMPARE(sheet->titleField()->text(), QStringLiteral("Keep me"));
        // A refused create leaves the campaign list unreloaded.
        QCOMPARE(h.countRequests("GET", "/api/vendor/campaigns/list"), 0);
    }

    void pastScheduleIsRefused()
    {
        auto* sheet = openSheet(openScreen());
        sheet->titleField()->setText(QStringLiteral("Late"));
        for (const auto& [n, field] : sheet->placeholderFields())
            field->setText(QStringLiteral("v"));
        sheet->sendNow()->setChecked(false);
        // Midnight on the earliest allowed day is earlier than the current time on that day, so
        // the schedule lies in the past.
        sheet->timeEdit()->setTime(QTime(0, 0));
        sheet->dateEdit()->setDate(sheet->dateEdit()->minimumDate());
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(sheet->errorLabel()->text(), QStringLiteral("The schedule time must be in the future."));
    }

    void successClosesAndReloads()
    {
        auto* screen = openScreen();
        auto* sheet = openSheet(screen);
        sheet->titleField()->setText(QStringLiteral("Weekend Millet Offer"));
        const int index = sheet->templateBox()->findData(QStringLiteral("tpl_a0b1c2d3e4"));
        choose(sheet->templateBox(), index);
        // This default template has three placeholders, filled below as v1, v2 and v3.
        QCOMPARE(fieldNumbers(sheet), (QStringList{"1", "2", "3"}));
        for (const auto& [n, field] : sheet->placeholderFields())
            field->setText(QStringLiteral("v%1").arg(n));
        sheet->groupBox()->setCurrentIndex(2);
        // The guard becomes null once the sheet is deleted after the success.
        QPointer<CreateCampaignSheet> guard(sheet);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QCOMPARE(h.barText(), QStringLiteral("Broadcast campaign scheduled successfully!"));
        QTRY_VERIFY(!guard);
        QVERIFY(h.waitForRequest("GET", "/api/vendor/campaigns/list"));
        // The new campaign is expected first in the reloaded list; an empty model reads as an
        // empty title until the reload lands.
        QTRY_COMPARE(screen->model()->size() > 0 ? screen->model()->at(0).titleOr({}) : QString(), QStringLiteral("Weekend Millet Offer"));
    }

    void closingDuringTheRequestDropsTheOutcome()
    {
        auto* screen = openScreen();
        auto* sheet = openSheet(screen);
        sheet->titleField()->setText(QStringLiteral("Closed early"));
        choose(sheet->templateBox(), sheet->templateBox()->findData(QStringLiteral("tpl_4d5e6f7a8b")));
        // The create reply is held so the sheet can be closed while its request is still pending.
        h.server.holdReplies("/api/vendor/campaigns/create");
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QTRY_COMPARE(h.server.heldCount(), 1);
        QVERIFY(h.click(QStringLiteral("closeSheetButton")));
        QVERIFY(h.server.releaseHeld(0));
        // The released reply gets 200 ms to arrive. It must show no message and trigger no list
        // reload, since its sheet is gone.
        QTest::qWait(200);
        QVERIFY(!MessageBar::current(screen));
        QCOMPARE(h.countRequests("GET", "/api/vendor/campaigns/list"), 0);
    }
};

QTEST_MAIN(TestCampaignSheet)
#include "tst_campaignsheet.moc"

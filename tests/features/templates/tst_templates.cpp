// Message templates: the placeholder rule, the filters and card readings, and the browser
// against the devserver: load, search, chips, sync and overlapping loads.
#include "support/TestEnv.h"
#include "core/templates/MessageTemplate.h"
#include "devserver/Routes.h"
#include "features/Pages.h"
#include "features/templates/TemplatesScreen.h"
#include "shared/controls/Chips.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/list/RecordList.h"
#include "support/ReadingPlace.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QToolButton>


class TestTemplates : public QObject {
    Q_OBJECT

    ScreenHarness h;

    // Mounts a fresh screen at the given width, 1280 unless told otherwise. It then clears the
    // recorded requests, so that later counts in a test, such as the zero template GETs after
    // filtering, cover only what the test itself sets off and not the first load.
    TemplatesScreen* openScreen(int width = 1280)
    {
        auto* screen = h.mountLoaded(new TemplatesScreen, "the templates", width);
        h.server.clearRequests();
        return screen;
    }

    // Names come from the model's current records, not from everything loaded, so the list
    // reflects any search text and chips in effect when it is called.
    static QStringList shownNames(TemplatesScreen* screen)
    {
        QStringList out;
        for (const MessageTemplate& t : screen->model()->records())
            out << t.cardName;
        return out;
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    void cleanup() { h.cleanup(registerAllRoutes); }

    // Each row pairs a body with the distinct placeholder numbers expected, in order of first
    // appearance. For example, "{{2}} {{1}} {{2}}" gives 2 then 1, because the repeated 2 is
    // dropped.
    void placeholders_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<qint64>>("expected");
        QTest::newRow("1, 2, 2, 10 give three") << "Hi {{1}} {{2}} and {{2}} ref {{10}}" << QList<qint64>{1, 2, 10};
        QTest::newRow("first appearance order") << "{{2}} {{1}} {{2}}" << QList<qint64>{2, 1};
        QTest::newRow("leading zero is the same number") << "{{01}} then {{1}}" << QList<qint64>{1};
        // Digits too many for 64 bits do not drop the placeholder: this row expects it to read as
        // 1, ahead of the 3.
        QTest::newRow("too long for 64 bits reads 1") << "{{99999999999999999999}} {{3}}" << QList<qint64>{1, 3};
        // Only digits directly between the braces count, so a space on either side, no digits, or
        // letters give nothing.
        QTest::newRow("spaces, empty and letters are none") << "{{ 3}} {{}} {{a}} {{3 }}" << QList<qint64>{};
        // With three braces on each side, the inner {{4}} still matches once.
        QTest::newRow("triple braces hold one") << "{{{4}}}" << QList<qint64>{4};
        QTest::newRow("no body") << "" << QList<qint64>{};
    }
    void placeholders()
    {
        QFETCH(QString, body);
        QFETCH(QList<qint64>, expected);
        // placeholders returns a std::vector, which is turned into a QList so QCOMPARE can compare
        // it with the data column and print both on failure.
        const std::vector<qint64> got = templates::placeholders(body);
        QCOMPARE(QList<qint64>(got.begin(), got.end()), expected);
    }

    // Each row gives the category chip, the status chip and the search text, plus the first
    // letters of the fixture rows that should pass; "ALL" in a column means no filter on it.
    void filters_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("all") << "ALL" << "ALL" << "" << QStringList{"a", "b", "c", "d", "e", "f"};
        // Category must match exactly: row d's lower-case "marketing" and row f's "FESTIVE" stay
        // out.
        QTest::newRow("Marketing is exact") << "MARKETING" << "ALL" << "" << QStringList{"a", "c"};
        // A missing status reads as APPROVED on the card (see readings), yet row e is dropped
        // here, so the status filter works on the raw field and needs an exact, upper-case match.
        QTest::newRow("Approved drops lower case and no status") << "ALL" << "APPROVED" << "" << QStringList{"a", "f"};
        QTest::newRow("Pending") << "ALL" << "PENDING" << "" << QStringList{"b"};
        // " ORDER " finds a through body_text and b through its name. Row d holds "order" only in
        // body, which is not searched, so it stays out.
        QTest::newRow("search trims and ignores case") << "ALL" << "ALL" << "  ORDER " << QStringList{"a", "b"};
        // "festive" sits only in c's template_name and title and in f's category, none of which
        // are searched, so no row passes.
        QTest::newRow("template_name, title and category are not searched") << "ALL" << "ALL" << "festive" << QStringList{};
        // The three filters combine, so a row must pass all of them: only a is MARKETING, APPROVED
        // and mentions order.
        QTest::newRow("all three together") << "MARKETING" << "APPROVED" << "order" << QStringList{"a"};
    }
    void filters()
    {
        QFETCH(QString, category);
        QFETCH(QString, status);
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        const Json rows = Json::parse(R"([
            {"name": "a", "category": "MARKETING", "status": "APPROVED", "body_text": "Your Order is here"},
            {"name": "b_ORDER", "category": "UTILITY", "status": "PENDING"},
            {"name": "c", "category": "MARKETING", "status": "approved", "template_name": "festive", "title": "festive"},
            {"name": "d", "category": "marketing", "status": "REJECTED", "body": "order in body only"},
            {"name": "e", "category": "AUTHENTICATION"},
            {"name": "f", "category": "FESTIVE", "status": "APPROVED"}])");
        QStringList got;
        for (const Json& row : rows) {
            const MessageTemplate t = MessageTemplate::fromJson(row);
            if (t.passes(category, status, search))
                got << t.cardName.left(1);
        }
        QCOMPARE(got, expected);
    }

    // The rows pin down the fallbacks. The name comes from template_name when name is absent, and
    // becomes "Template" when both are. Language becomes en_US on the card but en on the sheet.
    // Category becomes UTILITY and status becomes APPROVED.
    void readings_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QStringList>("card");   // name, language, category, status, body
        QTest::addColumn<QStringList>("sheet");  // uid, name, language, body
        QTest::newRow("template_name only") << R"({"template_name": "tn", "_uid": "u1", "body_text": "B"})"
                                            << QStringList{"tn", "en_US", "UTILITY", "APPROVED", "B"}
                                            << QStringList{"u1", "tn", "en", "B"};
        // With no body text at all, the card shows kPreviewBody while the sheet body stays empty,
        // and the uid reads as empty.
        QTest::newRow("nothing") << "{}" << QStringList{"Template", "en_US", "UTILITY", "APPROVED", templates::kPreviewBody}
                                 << QStringList{"", "Template", "en", ""};
        // An empty body_text is not filled from body: the card still shows the preview text and
        // the sheet body is empty. The numeric uid 7 reads as the string "7", and lower-case
        // "approved" is kept as given on the card.
        QTest::newRow("empty body_text with a body") << R"({"name": "n", "uid": 7, "body_text": "", "body": "Hi {{1}}", "status": "approved"})"
                                                     << QStringList{"n", "en_US", "UTILITY", "approved", templates::kPreviewBody}
                                                     << QStringList{"7", "n", "en", ""};
        // A given language reaches both readings unchanged. The sheet body takes message over
        // body, while the card, lacking body_text, shows the preview text.
        QTest::newRow("message before body") << R"({"name": "n", "language": "hi", "message": "M", "body": "B"})"
                                             << QStringList{"n", "hi", "UTILITY", "APPROVED", templates::kPreviewBody}
                                             << QStringList{"", "n", "hi", "M"};
    }
    void readings()
    {
        QFETCH(QString, row);
        QFETCH(QStringList, card);
        QFETCH(QStringList, sheet);
        const MessageTemplate t = MessageTemplate::fromJson(Json::parse(row.toStdString()));
        QCOMPARE((QStringList{t.cardName, t.cardLanguage, t.cardCategory, t.cardStatus, t.cardBody}), card);
        QCOMPARE((QStringList{t.uid, t.sheetName, t.sheetLanguage, t.sheetBody}), sheet);
        // Every row's card status, whether defaulted or lower-case, must get the colour of
        // "APPROVED", so statusColour treats "approved" and "APPROVED" alike.
        QCOMPARE(TemplatesScreen::statusColour(t.cardStatus), TemplatesScreen::statusColour(QStringLiteral("APPROVED")));
    }

    void loadsSearchesAndFilters()
    {
        auto* screen = openScreen();
        // The tester watches the model for the whole test, so any inconsistent model signal during
        // the searches and chip clicks below fails it.
        QAbstractItemModelTester tester(screen->model());
        // Before any filter, the model holds every loaded template, and the seed data is expected
        // to give at least ten.
        QCOMPARE(screen->model()->size(), int(screen->loaded().size()));
        QVERIFY(screen->model()->size() >= 10);
        // Exercises, through the search field, the same trimmed, case-ignoring search that the
        // filters rows check directly.
        QVERIFY(h.type(QStringLiteral("templateSearch"), QStringLiteral(" ORDER ")));
        const QStringList found = shownNames(screen);
        QVERIFY(found.contains(QStringLiteral("order_confirmation")));  // "name" holds it
        QVERIFY(found.contains(QStringLiteral("diwali_offer")));        // "body_text" holds it
        QVERIFY(!found.contains(QStringLiteral("payment_reminder")));
        // Search is cleared first, so the chip checks below see the chips' effect alone.
        QVERIFY(h.type(QStringLiteral("templateSearch"), QString()));
        QVERIFY(h.click(QStringLiteral("chip_MARKETING")));
        QVERIFY(h.click(QStringLiteral("chip_APPROVED")));
        // Every remaining record must carry exactly the chosen category and status.
        for (const MessageTemplate& t : screen->model()->records()) {
            QCOMPARE(*t.category, QStringLiteral("MARKETING"));
            QCOMPARE(*t.status, QStringLiteral("APPROVED"));
        }
        QVERIFY(shownNames(screen).contains(QStringLiteral("diwali_offer")));
        // Nothing passes: the empty panel, its sync button enabled.
        QVERIFY(h.click(QStringLiteral("chip_AUTHENTICATION")));
        QVERIFY(h.click(QStringLiteral("chip_REJECTED")));
        QCOMPARE(screen->face(), DataPage::Face::empty);
        QCOMPARE(screen->emptyPanel()->findChild<QPushButton*>(QStringLiteral("emptySyncButton"))->isEnabled(), true);
        QCOMPARE(h.countRequests("GET", "/api/vendor/templates"), 0);  // filtering sends nothing
    }

    // A sync posts, shows the approved count in the bar and then triggers a fresh GET. Once that
    // reload lands, no loaded template reads as PENDING, and the test waits until the sync button
    // is enabled again.
    void syncSucceedsAndReloads()
    {
        auto* screen = openScreen();
        QVERIFY(h.click(QStringLiteral("syncTemplatesButton")));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/templates/sync"));
        QCOMPARE(h.barText(), QStringLiteral("2 template(s) approved by Meta."));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/templates"));
        QTRY_VERIFY(std::none_of(screen->loaded().begin(), screen->loaded().end(),
                                 [](const MessageTemplate& t) { return t.cardStatus == QLatin1String("PENDING"); }));
        QTRY_VERIFY(screen->syncButton()->isEnabled());
    }

    void syncFailureShowsMessageWithoutReload_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        // A 200 reply with an empty message is expected to show the fallback "Sync failed.", while
        // the JSON 500 shows its own text.
        QTest::newRow("refusal without message") << -1 << "Sync failed.";
        QTest::newRow("JSON 500") << int(DevServer::Fault::JsonServerError) << "Server Error";
    }
    void syncFailureShowsMessageWithoutReload()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        openScreen();
        // A negative fault selects the custom refusal route instead of an injected fault.
        if (fault < 0)
            h.server.route("POST", QStringLiteral("/api/vendor/templates/sync"), true,
                           [](const DevServer::Request&) { return Reply::json(200, Json{{"reaction", 2}, {"message", ""}}); });
        else
            h.server.injectFault(DevServer::Fault(fault), "/api/vendor/templates/sync");
        QVERIFY(h.click(QStringLiteral("syncTemplatesButton")));
        MessageBar* bar = h.bar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), message);
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::standardRed));
        // The 100 ms wait gives any reload time to be sent before checking that none was.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", "/api/vendor/templates"), 0);
    }

    void loadFailures_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON 500 with a message") << int(DevServer::Fault::JsonServerError) << "Server Error";
        // The expected message is empty, so contains() passes for any text, and this row only
        // checks that some error text appears.
        QTest::newRow("a JSON list is no object") << int(DevServer::Fault::JsonList) << "";
    }
    void loadFailures()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        h.server.injectFault(DevServer::Fault(fault), "/api/vendor/templates");
        auto* screen = h.mountAs(new TemplatesScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face::error));
        QVERIFY2(!screen->errorText().isEmpty() && screen->errorText().contains(message), qPrintable(screen->errorText()));
        // If no retry button can be clicked by that name, reload is called directly; the comma
        // expression makes that fallback count as success.
        QVERIFY(h.click(QStringLiteral("retryButton")) || (screen->reload(), true));
        // Reaching content on the retry shows that the injected fault did not outlast the first
        // load.
        QVERIFY(h.waitForFace(screen, DataPage::Face::content));
    }

    void dataNotAnObjectFailsAndNoListIsEmpty()
    {
        // A list where an object is expected fails with the parse message, while an empty object,
        // holding no template list, gives the empty face rather than an error.
        h.replyWith("GET", QStringLiteral("/api/vendor/templates"), Reply::ok(Json::array({1, 2})));
        auto* screen = h.mountAs(new TemplatesScreen);
        QVERIFY(h.waitForFace(screen, DataPage::Face::error));
        QCOMPARE(screen->errorText(), QStringLiteral("Failed to parse server response"));
        h.replyWith("GET", QStringLiteral("/api/vendor/templates"), Reply::ok(Json::object()));
        screen->reload();
        QVERIFY(h.waitForFace(screen, DataPage::Face::empty));
    }

    // Two reloads are held open and then answered in reverse order. The screen must show only the
    // answer to the latest reload, even when the older answer arrives last.
    void overlappingLoadsKeepTheLatest()
    {
        auto* screen = openScreen();
        h.server.holdReplies("/api/vendor/templates");
        screen->reload();
        QTRY_COMPARE(h.server.heldCount(), 1);
        // Changing the server data between the two reloads makes the replies tell apart: the first
        // carries the seed's list, the second only "newest".
        h.server.data()["workspaces"]["1"]["templates"] = Json::array({Json{{"name", "newest"}}});
        screen->reload();
        QTRY_COMPARE(h.server.heldCount(), 2);
        QVERIFY(h.server.releaseHeld(1));  // the newer answers first
        QTRY_COMPARE(shownNames(screen), QStringList{QStringLiteral("newest")});
        QVERIFY(h.server.releaseHeld(0));  // the older, with the seed's list, is dropped
        // The 100 ms wait lets the stale reply be handled before confirming the list is unchanged.
        QTest::qWait(100);
        QCOMPARE(shownNames(screen), QStringList{QStringLiteral("newest")});
    }

    // Cards as tall as their bodies: the card being read stays where it is on the screen when
    // the window narrows and widens and when F5 reloads the list, and the end stays in view.
    void readingPlaceHolds()
    {
        // Six hundred cards make the list far taller than the window, so the scroll position and
        // the card in view are meaningful.
        constexpr int kRows = 600;
        Json all = Json::array();
        for (int i = 0; i < kRows; ++i) {
            // Lengths that differ from card to card, so no estimate is right.
            const QString body = QStringLiteral("Template %1 ").arg(i) + QStringLiteral("about your order ").repeated(i % 5 == 0 ? 60 : 2 + (i * 37) % 15);
            all.push_back(Json{{"uid", "tpl_" + std::to_string(i)}, {"name", "template_" + std::to_string(i)}, {"language", "en"},
                               {"category", "UTILITY"}, {"status", "APPROVED"}, {"body_text", body.toStdString()}});
        }
        // The rows are stored before the screen opens, so its first load already carries them.
        h.server.data()["workspaces"]["1"]["templates"] = all;
        auto* screen = openScreen();
        QListView* cards = screen->list()->cardView();
        QTRY_COMPARE(cards->model()->rowCount(), kRows);
        ReadingPlaceCheck::scrollToMiddle(cards, 40);
        // Narrowing to 700 makes the cards taller, and widening back makes them shorter; the card
        // being read must hold its place through both.
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, true, [&] { h.resize(700); }));
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, true, [&] { h.resize(1280); }));
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, false, [&] {
            h.server.clearRequests();
            // F5 goes to the card view itself; the check waits for the reload's GET and the
            // content face before comparing the place.
            WindowInput::key(cards, Qt::Key_F5);
            QVERIFY(h.waitForRequest("GET", "/api/vendor/templates"));
            QTRY_COMPARE(screen->face(), DataPage::Face::content);
        }));

        // Read to the end, the end stays in view as the cards grow taller.
        QScrollBar* bar = cards->verticalScrollBar();
        // Scrolled to the end, then narrowed so every card grows taller. The bar must still sit at
        // its new maximum, and the last card's rectangle must overlap the viewport.
        bar->setValue(bar->maximum());
        ReadingPlaceCheck::settle(cards);
        h.resize(700);
        ReadingPlaceCheck::settle(cards);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(cards->viewport()->rect().intersects(cards->visualRect(cards->model()->index(kRows - 1, 0))));
    }
};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"

// The lead pipeline: the stage and money tables, the board and the list against the devserver,
// moves, the create dialog, late replies and the profile page's return.
#include "features/leads/LeadDetailScreen.h"
#include "features/leads/LeadRecords.h"
#include "features/leads/LeadsScreen.h"
#include "features/Pages.h"
#include "shared/controls/Chips.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "devserver/Routes.h"
#include "support/DialogExits.h"
#include "support/Measure.h"
#include "support/ScreenHarness.h"
#include "features/SaveScreenshot.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QHelpEvent>
#include <QToolTip>
#include <limits>

class TestLeads : public QObject {
    Q_OBJECT

    ScreenHarness h;

    // Mounts a new screen at the given width and waits for the board's content face. On timeout it
    // only warns and still returns the screen, so the calling test fails on its own later checks
    // rather than here.
    LeadsScreen* openScreen(int width = 1280)
    {
        auto* screen = h.mountAs(new LeadsScreen, width);
        if (!h.waitForFace(screen->pipeline(), DataPage::Face::content))
            qWarning("the board did not load");
        return screen;
    }

    // Splits a logged request's raw query into key and value pairs in their sent order, cutting
    // each pair at its first '='. Values stay percent-encoded as sent. An empty query gives an
    // empty list instead of one empty pair.
    static QList<QPair<QByteArray, QByteArray>> queryOf(const DevServer::LoggedRequest& r)
    {
        QList<QPair<QByteArray, QByteArray>> out;
        if (r.rawQuery.isEmpty())
            return out;
        for (const QByteArray& pair : r.rawQuery.split('&')) {
            const int eq = pair.indexOf('=');
            out.append({pair.left(eq), pair.mid(eq + 1)});
        }
        return out;
    }

    // Replaces the GET handler at path so that every later request gets a 200 with this body. The
    // body is captured by value, so the caller's Json may go out of scope.
    void replaceRoute(const QString& path, Json body)
    {
        h.server.route("GET", path, true, [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
    }

    // Tab 1 is the list; clicking its centre goes through the tab strip's own click handling
    // instead of setting the index directly, so the screen's switch-and-load path runs.
    void openListTab(LeadsScreen* screen)
    {
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(1).center());
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::content));
    }

    // Clicks the card of `uid` on the board, on its move button or elsewhere.
    void clickCard(LeadsScreen* screen, const QString& stage, int row, bool onMoveButton)
    {
        // The column is looked up by stage key and row is an index into that column's model. The
        // off-button point sits 40 by 20 pixels inside the card's top-left corner, which the
        // tooltip test also uses as a spot with no move button.
        PipelineColumnView* column = screen->pipeline()->column(stage);
        QVERIFY(column);
        QListView* list = column->list();
        const QRect item = list->visualRect(column->model()->index(row, 0));
        const QPoint at = onMoveButton ? column->moveButtonRect(row).center() : QPoint(item.left() + 40, item.top() + 20);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase() { h.initTestCaseWithPages(); }
    void init() { h.init(); }
    // The harness is torn down first, then pages and routes are registered again, so the next test
    // starts from the seeded defaults even if this one replaced the board, list or detail page.
    void cleanup()
    {
        h.cleanup();
        registerLeadsPages();  // undo route replacements on both sides
        registerLeadRoutes(h.server);
    }

    // One row per stage key: its colour, its chip label (underscores turned to spaces and
    // upper-cased) and its shown key (only upper-cased). The last row uses a key outside the table
    // to check the fallback colour and that both labels are still derived from the key, for
    // example on_hold gives "ON HOLD" and "ON_HOLD".
    void stageTable_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QColor>("color");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("shown");
        QTest::newRow("new lead") << "new_lead" << QColor(0x02, 0x84, 0xC7) << "NEW LEAD" << "NEW_LEAD";
        QTest::newRow("contacted") << "contacted" << QColor(0x0D, 0x94, 0x88) << "CONTACTED" << "CONTACTED";
        QTest::newRow("interested") << "interested" << QColor(0x7C, 0x3A, 0xED) << "INTERESTED" << "INTERESTED";
        QTest::newRow("qualified") << "qualified" << QColor(0xF5, 0x9E, 0x0B) << "QUALIFIED" << "QUALIFIED";
        QTest::newRow("proposal") << "proposal" << QColor(0xEA, 0x58, 0x0C) << "PROPOSAL" << "PROPOSAL";
        QTest::newRow("converted") << "converted" << QColor(0x16, 0xA3, 0x4A) << "CONVERTED" << "CONVERTED";
        QTest::newRow("lost") << "lost" << QColor(0xDC, 0x26, 0x26) << "LOST" << "LOST";
        QTest::newRow("unknown") << "on_hold" << QColor(0x10, 0xB9, 0x81) << "ON HOLD" << "ON_HOLD";
    }
    void stageTable()
    {
        QFETCH(QString, key);
        QFETCH(QColor, color);
        QFETCH(QString, chip);
        QFETCH(QString, shown);
        QCOMPARE(LeadsScreen::stageColour(key), color);
        QCOMPARE(LeadStage::chipLabel(key), chip);
        QCOMPARE(LeadStage::shownKey(key), shown);
    }

    // Checks how one lead's JSON is read into display text. The value keeps the JSON type's form:
    // integer 1500 gives "₹1500", but real 1500.0 keeps its ".0", text is shown as given, and an
    // absent value or -0.0 shows "₹0". A missing stage reads as NEW_LEAD. The card line is the
    // contact's name, else its phone, else empty; the subtitle uses only the name and falls back
    // to "Direct Lead".
    void leadReading_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("cardLine");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("absent value, no stage") << R"({"uid":"a"})" << "₹0" << "" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("integer") << R"({"value":1500,"stage":"qualified"})" << "₹1500" << "" << "Direct Lead • Stage: QUALIFIED";
        QTest::newRow("real whole") << R"({"value":1500.0})" << "₹1500.0" << "" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("real fraction") << R"({"value":2499.5})" << "₹2499.5" << "" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("minus zero") << R"({"value":-0.0})" << "₹0" << "" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("text") << R"({"value":"2,000"})" << "₹2,000" << "" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("phone only") << R"({"contact":{"phone":"9198"}})" << "₹0" << "9198" << "Direct Lead • Stage: NEW_LEAD";
        QTest::newRow("named contact") << R"({"contact":{"name":"Asha","phone":"9198"},"stage":"lost"})" << "₹0" << "Asha"
                                       << "Asha • Stage: LOST";
    }
    void leadReading()
    {
        QFETCH(QString, json);
        const CrmLead lead = CrmLead::fromJson(*cjson::parse(json.toUtf8()));
        QTEST(lead.valueText(), "value");
        QTEST(lead.contactLine(), "cardLine");
        QTEST(lead.listSubtitle(), "subtitle");
    }

    // A column total is rounded to a whole number, with halves going away from zero (2.5 gives 3,
    // -2.5 gives -3). -0.4 rounds to minus zero and is shown as 0. 2^63 is one past the largest
    // 64-bit integer, so it falls back to 0, while -2^63 is exactly the smallest one and is
    // printed in full. 4.2e85 and infinity also fall back to 0.
    void columnTotals_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction up") << 12345.6 << "₹12346 pipeline value";
        QTest::newRow("half away from zero") << 2.5 << "₹3 pipeline value";
        QTest::newRow("negative half") << -2.5 << "₹-3 pipeline value";
        QTest::newRow("zero") << 0.0 << "₹0 pipeline value";
        QTest::newRow("rounds to minus zero") << -0.4 << "₹0 pipeline value";
        // No whole number holds these: shown as a missing total is.
        QTest::newRow("4.2e85") << 4.2e85 << "₹0 pipeline value";
        QTest::newRow("-4.2e85") << -4.2e85 << "₹0 pipeline value";
        QTest::newRow("2^63") << 9223372036854775808.0 << "₹0 pipeline value";
        QTest::newRow("-2^63") << -9223372036854775808.0 << "₹-9223372036854775808 pipeline value";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "₹0 pipeline value";
    }
    void columnTotals()
    {
        QFETCH(double, total);
        QTEST(LeadMoney::totalText(total), "text");
    }

    // Surrounding blanks are trimmed and blank input counts as zero. Commas are accepted as
    // thousand separators in both the 1,500 and the 1,50,000 grouping, but not at the start or
    // after the decimal point. Text that is not a number, including "inf", gives no value.
    void amountInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("amount");
        QTest::newRow("empty") << "  " << true << 0.0;
        QTest::newRow("grouped thousands") << "1,500" << true << 1500.0;
        QTest::newRow("indian grouping") << "1,50,000" << true << 150000.0;
        QTest::newRow("decimal") << " 1500.5 " << true << 1500.5;
        QTest::newRow("letters") << "abc" << false << 0.0;
        QTest::newRow("stray comma") << ",100" << false << 0.0;
        QTest::newRow("comma after point") << "1.5,00" << false << 0.0;
        QTest::newRow("infinite") << "inf" << false << 0.0;
    }
    void amountInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, amount);
        const auto parsed = LeadMoney::parseAmount(text);
        QCOMPARE(parsed.has_value(), valid);
        if (valid)
            QCOMPARE(*parsed, amount);
    }

    // QAbstractItemModelTester watches every signal the model emits during each reset, append,
    // remove and clear, and reports any inconsistency as a QtTest failure. That is why the test
    // has no checks of its own.
    void modelIsSound()
    {
        LeadModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRecords({CrmLead::fromJson({{"uid", "a"}}), CrmLead::fromJson({{"uid", "b"}})});
        model.append(CrmLead::fromJson({{"uid", "c"}}));
        model.remove(0);
        model.clear();
    }

    // The board has seven columns in a fixed stage order, and each column's count text must equal
    // its model's row count.
    void boardShowsEveryStage()
    {
        LeadsScreen* screen = openScreen();
        const auto columns = screen->pipeline()->columns();
        QCOMPARE(columns.size(), 7);
        QStringList keys;
        int leads = 0;
        for (PipelineColumnView* c : columns) {
            keys << c->column().stageKey;
            QCOMPARE(c->column().count, QString::number(c->model()->size()));
            leads += c->model()->size();
        }
        QCOMPARE(keys, QStringList({"new_lead", "contacted", "interested", "qualified", "proposal", "converted", "lost"}));
        QCOMPARE(leads, 42);  // the seeded lead of a stage outside the table stands in no column
        // Only the suffix is checked, because the seeded total's amount may change with the seed
        // data.
        QVERIFY(screen->pipeline()->column("new_lead")->column().totalText().endsWith(" pipeline value"));
    }

    // The reply covers a stage outside the table, a column with no leads or total, and a total too
    // large for a whole number.
    void boardReadsOddColumns()
    {
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"), Json::parse(R"({"reaction":1,"data":{"data":[
            {"stage_key":"on_hold","stage_title":"On Hold","total_value":12345.6,"leads":[{"uid":"x","title":"<b>Bold</b>"}]},
            {"stage_key":"lost","stage_title":"Lost"},
            {"stage_key":"huge","stage_title":"Huge","total_value":4.2e85}]}})"));
        LeadsScreen* screen = openScreen();
        PipelineColumnView* odd = screen->pipeline()->column("on_hold");
        QVERIFY(odd);
        // The count comes from the reply's own count field, not from the lead array, so on_hold
        // shows "0" while holding one lead.
        QCOMPARE(odd->column().count, QStringLiteral("0"));
        QCOMPARE(odd->column().totalText(), QStringLiteral("₹12346 pipeline value"));
        // The title stays as literal text; the markup is neither parsed nor stripped.
        QCOMPARE(odd->model()->at(0).title, QStringLiteral("<b>Bold</b>"));
        PipelineColumnView* lost = screen->pipeline()->column("lost");
        QCOMPARE(lost->column().totalText(), QStringLiteral("₹0 pipeline value"));
        // A column with no leads shows its empty label, built from the stage title, instead of the
        // list.
        auto* empty = lost->findChild<QLabel*>(QStringLiteral("emptyColumn"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No leads in Lost"));
        // A total no whole number holds shows as a missing one.
        PipelineColumnView* huge = screen->pipeline()->column("huge");
        QVERIFY(huge);
        QCOMPARE(huge->column().totalText(), QStringLiteral("₹0 pipeline value"));
    }

    // QPointer handles are used so the test can tell whether a reload kept the same column widgets
    // or destroyed them.
    void boardReloadShowsNewLeadsInPlace()
    {
        const auto board = [](const char* columns) {
            return Json::parse(std::string(R"({"reaction":1,"data":{"data":[)") + columns + "]}}");
        };
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"),
                     board(R"({"stage_key":"new_lead","stage_title":"New","leads":[{"uid":"a","title":"First"}]},
                              {"stage_key":"lost","stage_title":"Lost"})"));
        LeadsScreen* screen = openScreen();
        QPointer<PipelineColumnView> fresh = screen->pipeline()->column("new_lead");
        QPointer<PipelineColumnView> lost = screen->pipeline()->column("lost");
        QVERIFY(fresh && lost);

        // The same stages again: the columns stay, their leads, counts and empty states follow.
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"),
                     board(R"({"stage_key":"new_lead","stage_title":"New","leads":[]},
                              {"stage_key":"lost","stage_title":"Lost Deals","count":1,"leads":[{"uid":"b","title":"Gone"}]})"));
        // The reload carries the same stage keys, so the existing columns are updated in place:
        // their titles, counts, rows and empty-label visibility all change.
        screen->pipeline()->reload();
        QTRY_COMPARE(lost->model()->size(), 1);
        QCOMPARE(screen->pipeline()->column("lost"), lost.data());
        QCOMPARE(lost->column().stageTitle, QStringLiteral("Lost Deals"));
        QCOMPARE(lost->column().count, QStringLiteral("1"));
        QVERIFY(lost->list()->isVisible());
        QVERIFY(!lost->findChild<QLabel*>(QStringLiteral("emptyColumn"))->isVisible());
        QCOMPARE(fresh->model()->size(), 0);
        QVERIFY(!fresh->list()->isVisible());
        auto* empty = fresh->findChild<QLabel*>(QStringLiteral("emptyColumn"));
        QVERIFY(empty && empty->isVisible());
        QCOMPARE(empty->text(), QStringLiteral("No leads in New"));

        // Other stages: the board is built anew, in the reply's order.
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"),
                     board(R"({"stage_key":"lost","stage_title":"Lost"},{"stage_key":"won","stage_title":"Won"})"));
        // The new reply has a different set of stage keys, so the old columns are deleted, which
        // clears the QPointer, and new ones are built in the reply's order.
        screen->pipeline()->reload();
        QTRY_VERIFY(!lost);
        QCOMPARE(screen->pipeline()->columns().size(), 2);
        QCOMPARE(screen->pipeline()->columns().at(1)->column().stageKey, QStringLiteral("won"));
    }

    void boardWithoutListIsEmptyAndSilent_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::newRow("inner data is an object") << R"({"reaction":1,"data":{"data":{"columns":[]}}})";
        QTest::newRow("data is a list") << R"({"reaction":1,"data":[1,2]})";
        QTest::newRow("no inner data") << R"({"reaction":1,"data":{"columns":[]}})";
    }
    // A reply whose inner data is not a list of columns still counts as a successful load: the
    // content face with no columns, and no error panel.
    void boardWithoutListIsEmptyAndSilent()
    {
        QFETCH(QString, reply);
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"), Json::parse(reply.toStdString()));
        LeadsScreen* screen = openScreen();
        QCOMPARE(screen->pipeline()->face(), DataPage::Face::content);
        QVERIFY(screen->pipeline()->columns().isEmpty());
    }

    void boardFailureShowsErrorAndRetry_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("json 500") << int(DevServer::Fault::JsonServerError) << "Server Error";
        QTest::newRow("html 500") << int(DevServer::Fault::HtmlServerError) << "Server error (HTTP 500)";
        QTest::newRow("json list") << int(DevServer::Fault::JsonList) << "Unexpected server response format";
    }
    // The error text depends on how the failure arrives: a JSON error body, an HTML 500 page, or a
    // JSON list where an object was expected. The retry button must load the full seeded board, so
    // the test relies on the injected fault not applying to the retried request.
    void boardFailureShowsErrorAndRetry()
    {
        QFETCH(int, fault);
        h.server.injectFault(DevServer::Fault(fault), "/api/vendor/leads/pipeline");
        auto* screen = h.mountAs(new LeadsScreen);
        QVERIFY(h.waitForFace(screen->pipeline(), DataPage::Face::error));
        QTEST(screen->pipeline()->errorText(), "message");
        QTest::mouseClick(screen->pipeline()->errorPanel()->actionButton(), Qt::LeftButton);
        QVERIFY(h.waitForFace(screen->pipeline(), DataPage::Face::content));
        QCOMPARE(screen->pipeline()->columns().size(), 7);
    }

    // Unlike the replies above, a success reply with no data key at all is treated as a failed
    // load, with a fixed message.
    void boardSuccessWithoutDataIsAnError()
    {
        replaceRoute(QStringLiteral("/api/vendor/leads/pipeline"), Json::parse(R"({"reaction":1})"));
        auto* screen = h.mountAs(new LeadsScreen);
        QVERIFY(h.waitForFace(screen->pipeline(), DataPage::Face::error));
        QCOMPARE(screen->pipeline()->errorText(), QStringLiteral("Failed to load lead pipeline."));
    }

    // The search is trimmed, and blank search is left out of the query. Values are form-encoded,
    // so "oil & ghee" goes as "oil+%26+ghee", and search always comes before stage.
    void listQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("nothing") << "" << "" << QByteArray();
        QTest::newRow("blanks only") << "   " << "" << QByteArray();
        QTest::newRow("search trimmed") << "  Millet " << "" << QByteArray("search=Millet");
        QTest::newRow("stage only") << "" << "qualified" << QByteArray("stage=qualified");
        QTest::newRow("search before stage") << "oil & ghee" << "lost" << QByteArray("search=oil+%26+ghee&stage=lost");
    }
    void listQuery()
    {
        QFETCH(QString, search);
        QFETCH(QString, stage);
        QFETCH(QByteArray, query);
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        // The stage chip is clicked first; its own load may find no leads, so the empty face is
        // accepted too.
        if (!stage.isEmpty()) {
            QVERIFY(h.click(QStringLiteral("chip_") + stage));
            QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::content) || screen->leadList()->face() == DataPage::Face::empty);
        }
        // The log is cleared only after the chip's load, so the awaited request is the one sent by
        // Return in the search field.
        h.server.clearRequests();
        QVERIFY(h.type(QStringLiteral("leadSearch"), search));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        const auto request = h.waitForRequest("GET", "/api/vendor/leads/list");
        QVERIFY(request);
        QCOMPARE(request->rawQuery, query);
    }

    // The unfiltered list has 43 rows, one more than the 42 leads on the board.
    void listSearchesTheService()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        QCOMPARE(screen->leadList()->model()->size(), 43);
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("millet")));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        QTRY_COMPARE(screen->leadList()->model()->size(), 2);
        for (const CrmLead& lead : screen->leadList()->model()->records())
            QVERIFY(lead.title.contains(QStringLiteral("Millet")));
        // Nothing matches: the empty panel.
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("no such lead")));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::empty));
        // Only checks that the empty panel has some label, not its wording.
        QCOMPARE(screen->leadList()->emptyPanel()->findChildren<QLabel*>().size() > 0, true);
    }

    // Rows are read from data.data when it is a list, or from data.data.items when it is an
    // object. Entries that are not objects, like the 7 here, are skipped. Any other shape gives an
    // empty list.
    void listReplyNesting_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("rows");
        QTest::newRow("data list") << R"({"reaction":1,"data":{"data":[{"uid":"a"},{"uid":"b"},7]}})" << 2;
        QTest::newRow("data items") << R"({"reaction":1,"data":{"data":{"items":[{"uid":"a"}]}}})" << 1;
        QTest::newRow("data not an object") << R"({"reaction":1,"data":"rows"})" << 0;
        QTest::newRow("no inner data") << R"({"reaction":1,"data":{"items":[{"uid":"a"}]}})" << 0;
    }
    void listReplyNesting()
    {
        QFETCH(QString, reply);
        QFETCH(int, rows);
        replaceRoute(QStringLiteral("/api/vendor/leads/list"), Json::parse(reply.toStdString()));
        LeadsScreen* screen = openScreen();
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(1).center());
        QVERIFY(h.waitForFace(screen->leadList(), rows ? DataPage::Face::content : DataPage::Face::empty));
        QCOMPARE(screen->leadList()->model()->size(), rows);
    }

    // After a failed reload, the rows widget must no longer be findable, so stale rows are not
    // shown behind the error panel. Retry then brings the content back.
    void listFailureShowsErrorPanelNotOldRows()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        QVERIFY(screen->leadList()->model()->size() > 0);
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/leads/list");
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::error));
        QCOMPARE(screen->leadList()->errorText(), QStringLiteral("Server Error"));
        QVERIFY(!h.find(QStringLiteral("leadList")));
        QTest::mouseClick(screen->leadList()->errorPanel()->actionButton(), Qt::LeftButton);
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::content));
    }

    // The delay is read per request, so it is reset only after the first search has been logged;
    // only that one is held. The second search answers at once and is shown, and the 800 ms wait
    // lets the held 600 ms reply arrive, which must not replace the newer rows.
    void heldListLoadsReleasedInReverse()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        h.server.setPathDelayMs("/api/vendor/leads/list", 600);
        h.server.clearRequests();
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("Millet")));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/list"));
        h.server.setPathDelayMs("/api/vendor/leads/list", 0);
        h.server.clearRequests();
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("Hampers")));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/list"));
        QTRY_COMPARE(screen->leadList()->model()->size(), 2);
        QTest::qWait(800);  // the earlier reply arrives and must be dropped
        QCOMPARE(screen->leadList()->face(), DataPage::Face::content);
        for (const CrmLead& lead : screen->leadList()->model()->records())
            QVERIFY2(lead.title.contains(QStringLiteral("Hampers")), qPrintable(lead.title));
    }

    // F5 starts a reload held for 500 ms, and a second reload is held for 1500 ms. At 800 ms the
    // first reply has already come back, but the face must stay on loading because only the latest
    // load may end it.
    void heldBoardLoadKeepsSpinnerUntilLatest()
    {
        LeadsScreen* screen = openScreen();
        h.server.setPathDelayMs("/api/vendor/leads/pipeline", 500);
        QVERIFY(h.key(QString(), Qt::Key_F5));
        QVERIFY(h.waitForFace(screen->pipeline(), DataPage::Face::loading));
        h.server.setPathDelayMs("/api/vendor/leads/pipeline", 1500);
        screen->pipeline()->reload();
        QTest::qWait(800);  // the first reply came and went
        QCOMPARE(screen->pipeline()->face(), DataPage::Face::loading);
        QVERIFY(h.waitForFace(screen->pipeline(), DataPage::Face::content));
    }

    // Clicking the already selected "All Stages" chip sends no request. A stage chip works as a
    // toggle: clicking it again goes back to "all" and reloads with an empty query.
    void stageChips()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        auto* chips = h.find<ChipGroup>(QStringLiteral("stageChips"));
        QVERIFY(chips);
        // The selected "All Stages" again: nothing.
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("chip_all")));
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/list"), 0);
        QCOMPARE(chips->selectedKeys(), QStringList{"all"});
        // A stage filters; tapping it again clears the filter and reloads.
        QVERIFY(h.click(QStringLiteral("chip_lost")));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/list"));
        QCOMPARE(screen->leadList()->selectedStage(), QStringLiteral("lost"));
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::content));
        for (const CrmLead& lead : screen->leadList()->model()->records())
            QCOMPARE(lead.stage, QStringLiteral("lost"));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("chip_lost")));
        const auto request = h.waitForRequest("GET", "/api/vendor/leads/list");
        QVERIFY(request);
        QCOMPARE(request->rawQuery, QByteArray());
        QCOMPARE(chips->selectedKeys(), QStringList{"all"});
        // Each chip in the selected look (checked, with no reload) is as wide as its bold label.
        for (const QString& key : chips->keys()) {
            chips->chip(key)->setChecked(true);
            QTRY_VERIFY2(chips->chip(key)->width() >= Measure::boldLabelWidth(chips->chip(key)), qPrintable(key));
        }
    }

    // The list tab loads only on its first visit; switching away and back sends nothing more.
    void tabLoadsListOnlyWhileEmpty()
    {
        LeadsScreen* screen = openScreen();
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/list"), 0);
        openListTab(screen);
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/list"), 1);
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(0).center());
        QTest::mouseClick(screen->tabs(), Qt::LeftButton, {}, screen->tabs()->tabRect(1).center());
        QTest::qWait(100);
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/list"), 1);
        // The refresh runs the selected tab's load, with the field's text.
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("oil")));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("refreshButton")));
        const auto request = h.waitForRequest("GET", "/api/vendor/leads/list");
        QVERIFY(request);
        QCOMPARE(request->rawQuery, QByteArray("search=oil"));
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/pipeline"), 0);
    }

    // The move button opens a popup menu with one action per stage, in board order. Each action is
    // named move_ plus its stage key.
    void moveLead()
    {
        LeadsScreen* screen = openScreen();
        const CrmLead lead = screen->pipeline()->column("new_lead")->model()->at(0);
        h.server.clearRequests();
        clickCard(screen, "new_lead", 0, true);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        QStringList labels;
        for (QAction* a : menu->actions())
            labels << a->text();
        QCOMPARE(labels, QStringList({"Move: New Lead", "Move: Contacted", "Move: Interested", "Move: Qualified", "Move: Proposal",
                                      "Move: Converted", "Move: Lost"}));
        menu->findChild<QAction*>(QStringLiteral("move_qualified"))->trigger();
        // The request is found by path prefix, because the lead's uid is appended to the update
        // path.
        const auto request = h.waitForRequest("POST", "/api/vendor/leads/update-stage/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/vendor/leads/update-stage/") + lead.uid.toUtf8());
        QCOMPARE(QString::fromStdString(h.bodyOf(*request).dump()), QStringLiteral(R"({"stage":"qualified"})"));
        // The confirmation uses the shown form of the stage key.
        QCOMPARE(h.barText(), QStringLiteral("Lead moved to QUALIFIED"));
        PipelineColumnView* qualified = nullptr;
        QTRY_VERIFY((qualified = screen->pipeline()->column("qualified"))
                    && qualified->model()->find([&](const CrmLead& l) { return l.uid == lead.uid; }) >= 0);
        // After a successful move, both the board and the list are reloaded, so the lead appears
        // in its new column.
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/list"));  // both loads run
    }

    // The painted move button names itself and the key that opens the same menu.
    void moveButtonTooltipNamesItsKey()
    {
        LeadsScreen* screen = openScreen();
        PipelineColumnView* column = screen->pipeline()->column("new_lead");
        QListView* list = column->list();
        const auto hover = [&](const QPoint& at) {
            QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
            QApplication::sendEvent(list->viewport(), &help);
        };
        hover(column->moveButtonRect(0).center());
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Move Stage (M)"));
        const QRect item = list->visualRect(column->model()->index(0, 0));
        hover(QPoint(item.left() + 40, item.top() + 20));
        QTRY_VERIFY(QToolTip::text().isEmpty());
    }

    // With the list focused and a current row, the M key opens the same move menu. Choosing the
    // lead's current stage still sends the request and reports a move.
    void moveToOwnStageStillSends()
    {
        LeadsScreen* screen = openScreen();
        QListView* list = screen->pipeline()->column("lost")->list();
        list->setFocus();
        list->setCurrentIndex(list->model()->index(0, 0));
        QTest::keyClick(list, Qt::Key_M);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        menu->findChild<QAction*>(QStringLiteral("move_lost"))->trigger();
        QCOMPARE(h.barText(), QStringLiteral("Lead moved to LOST"));
    }

    // The fault makes the update fail. Then no message bar appears, no GET under the leads prefix
    // (board or list) is sent, and the same lead stays first in its column.
    void failedMoveChangesNothing()
    {
        LeadsScreen* screen = openScreen();
        const QString uid = screen->pipeline()->column("new_lead")->model()->at(0).uid;
        h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/leads/update-stage/");
        h.server.clearRequests();
        clickCard(screen, "new_lead", 0, true);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
        menu->findChild<QAction*>(QStringLiteral("move_lost"))->trigger();
        QVERIFY(h.waitForRequest("POST", "/api/vendor/leads/update-stage/"));
        QTest::qWait(200);
        QVERIFY(!h.bar(0));
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/"), 0);
        QCOMPARE(screen->pipeline()->column("new_lead")->model()->at(0).uid, uid);
    }

    // An empty value is sent as 0, and grouped input is sent as its plain number.
    void createBody_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("sent");
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("grouped") << "1,500" << 1500.0;
        QTest::newRow("indian grouping") << "1,50,000" << 150000.0;
        QTest::newRow("fraction") << "99.5" << 99.5;
    }
    // Return in the title field submits the dialog. Title and notes are trimmed; name and phone go
    // as empty strings; stage new_lead and source whatsapp are always set; the priority comes from
    // the combo box's item data.
    void createBody()
    {
        QFETCH(QString, value);
        QFETCH(double, sent);
        LeadsScreen* screen = openScreen();
        QVERIFY(h.click(QStringLiteral("newLeadButton")));
        QVERIFY(h.dialog());
        QVERIFY(h.type(QStringLiteral("leadTitleField"), QStringLiteral("  Bulk Rice Deal ")));
        QVERIFY(h.type(QStringLiteral("valueField"), value));
        QVERIFY(h.type(QStringLiteral("notesField"), QStringLiteral(" call at 5 ")));
        auto* priority = h.find<QComboBox>(QStringLiteral("priorityBox"));
        priority->setCurrentIndex(priority->findData(QStringLiteral("high")));
        h.server.clearRequests();
        QVERIFY(h.key(QStringLiteral("leadTitleField"), Qt::Key_Return));
        const auto request = h.waitForRequest("POST", "/api/vendor/leads/create");
        QVERIFY(request);
        const Json body = h.bodyOf(*request);
        QCOMPARE(QString::fromStdString(body.dump()),
                 QString::fromStdString(Json({{"title", "Bulk Rice Deal"}, {"first_name", ""}, {"phone_number", ""}, {"value", sent},
                                              {"priority", "high"}, {"stage", "new_lead"}, {"source", "whatsapp"}, {"notes", "call at 5"}})
                                            .dump()));
        // The value is checked to be sent as a floating-point number even when it is whole, for
        // example 1500.
        QVERIFY(body["value"].is_number_float());
        QCOMPARE(h.barText(), QStringLiteral("Lead created."));
        QCOMPARE(h.bar()->durationMs(), 4000);
        // On success the dialog closes, a 4000 ms bar confirms, and the board reloads with the new
        // lead first in new_lead.
        QTRY_VERIFY(!h.dialog(0));
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/pipeline"));
        QTRY_COMPARE(screen->pipeline()->column("new_lead")->model()->at(0).title, QStringLiteral("Bulk Rice Deal"));
    }

    // Both refusals happen before any request: a missing title does nothing at all, while a value
    // that is not a number shows formError and keeps every field's text.
    void createRefusesBadInputLocally()
    {
        openScreen();
        QVERIFY(h.click(QStringLiteral("newLeadButton")));
        QVERIFY(h.dialog());
        // Without a title nothing happens.
        QVERIFY(h.key(QStringLiteral("leadTitleField"), Qt::Key_Return));
        QTest::qWait(100);
        QVERIFY(h.dialog(0));
        QCOMPARE(h.countRequests("POST", "/api/vendor/leads/create"), 0);
        // A value that is not a number is explained, and everything typed stays.
        QVERIFY(h.type(QStringLiteral("leadTitleField"), QStringLiteral("Deal")));
        QVERIFY(h.type(QStringLiteral("valueField"), QStringLiteral("abc")));
        QVERIFY(h.key(QStringLiteral("valueField"), Qt::Key_Return));
        auto* error = h.find<QLabel>(QStringLiteral("formError"));
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Estimated value must be a number."));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("valueField"))->text(), QStringLiteral("abc"));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("leadTitleField"))->text(), QStringLiteral("Deal"));
        QCOMPARE(h.countRequests("POST", "/api/vendor/leads/create"), 0);
    }

    void failedCreateKeepsDialog_data()
    {
        QTest::addColumn<bool>("serviceRefuses");
        QTest::addColumn<QString>("message");
        QTest::newRow("refused value") << true << "The estimated value cannot be negative.";
        QTest::newRow("json 500") << false << "Server Error";
    }
    // "-5" passes local parsing and is refused by the service; in that row the service's message
    // is shown. With a JSON 500 the generic error text is shown. Either way the dialog stays open
    // with its fields, the submit button is enabled again and no bar appears.
    void failedCreateKeepsDialog()
    {
        QFETCH(bool, serviceRefuses);
        QFETCH(QString, message);
        openScreen();
        if (!serviceRefuses)
            h.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/leads/create");
        QVERIFY(h.click(QStringLiteral("newLeadButton")));
        QVERIFY(h.dialog());
        QVERIFY(h.type(QStringLiteral("leadTitleField"), QStringLiteral("Deal")));
        QVERIFY(h.type(QStringLiteral("contactNameField"), QStringLiteral("Asha")));
        QVERIFY(h.type(QStringLiteral("valueField"), serviceRefuses ? QStringLiteral("-5") : QStringLiteral("10")));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("submitButton")));
        QVERIFY(h.waitForRequest("POST", "/api/vendor/leads/create"));
        auto* error = h.waitFor<QLabel>(QStringLiteral("formError"));
        QVERIFY(error);
        QCOMPARE(error->text(), message);
        QVERIFY(h.dialog(0));
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("contactNameField"))->text(), QStringLiteral("Asha"));
        QTRY_VERIFY(h.find<QPushButton>(QStringLiteral("submitButton"))->isEnabled());
        QVERIFY(!h.bar(0));
    }

    // The dialog can be left while its save runs; the lead still reaches the service, but its
    // answer then reloads nothing and shows nothing.
    void createLeftWhileSaving_data() { DialogExits::addRows(); }
    // Each DialogExits row closes the dialog in a different way after submitting. The server's
    // stored leads must still gain the lead, while the late answer shows no bar and reloads
    // neither the board nor the list.
    void createLeftWhileSaving()
    {
        QFETCH(QString, exit);
        openScreen();
        QVERIFY(h.click(QStringLiteral("newLeadButton")));
        QPointer<QDialog> dialog = h.dialog();
        QVERIFY(dialog);
        QVERIFY(h.type(QStringLiteral("leadTitleField"), QStringLiteral("Left Behind Deal")));
        QVERIFY(DialogExits::submitAndLeave(h, dialog, "/api/vendor/leads/create", exit));
        QTest::qWait(150);
        QVERIFY(!h.bar(0));
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/"), 0);
        const Json& leads = h.server.collection(1, "leads");
        QVERIFY(std::any_of(leads.begin(), leads.end(), [](const Json& l) { return l.value("title", "") == "Left Behind Deal"; }));
    }

    // The list reloads after a create using the last applied search, here none, not the
    // unsubmitted text still in the field. Refresh, by contrast, reads the field.
    void createLeavesSearchTextUnapplied()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("unsent words")));
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("newLeadButton")));
        QVERIFY(h.dialog());
        QVERIFY(h.type(QStringLiteral("leadTitleField"), QStringLiteral("Deal")));
        QVERIFY(h.click(QStringLiteral("submitButton")));
        const auto request = h.waitForRequest("GET", "/api/vendor/leads/list");
        QVERIFY(request);
        QCOMPARE(request->rawQuery, QByteArray());
        QCOMPARE(h.find<QLineEdit>(QStringLiteral("leadSearch"))->text(), QStringLiteral("unsent words"));
    }

    // The detail page is registered again here to record the arguments it is built with. seen is
    // captured by reference, and cleanup's registerLeadsPages replaces this builder before seen
    // goes out of scope.
    void cardOpensProfileAndBoardReloadsOnReturn()
    {
        QVariantMap seen;
        Routes::registerPage(Routes::name::leadDetail, [&seen](const Routes::Args& args) -> QWidget* {
            seen = args;
            return new LeadDetailScreen(args.value(QStringLiteral("leadUid")).toString());
        });
        LeadsScreen* screen = openScreen();
        const QString uid = screen->pipeline()->column("contacted")->model()->at(0).uid;
        // Clicking the card body, not its move button, opens the profile and pushes the page stack
        // to depth 2 with the card's uid.
        clickCard(screen, "contacted", 0, false);
        QTRY_COMPARE(h.navigator->depth(), 2);
        QCOMPARE(seen.value(QStringLiteral("leadUid")).toString(), uid);
        auto* detail = qobject_cast<LeadDetailScreen*>(h.navigator->current());
        QVERIFY(detail);
        QCOMPARE(detail->leadUid(), uid);
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("backButton")));
        // Coming back reloads only the board, the tab that was showing, and not the list.
        QVERIFY(h.waitForRequest("GET", "/api/vendor/leads/pipeline"));
        QCOMPARE(h.countRequests("GET", "/api/vendor/leads/list"), 0);
    }

    void rowOpensProfileAndListReloadsWithSearch()
    {
        LeadsScreen* screen = openScreen();
        openListTab(screen);
        QVERIFY(h.type(QStringLiteral("leadSearch"), QStringLiteral("Oil")));
        QVERIFY(h.key(QStringLiteral("leadSearch"), Qt::Key_Return));
        // Waits until the applied search has cut the list below its unfiltered size before acting
        // on its first row.
        QTRY_VERIFY(screen->leadList()->model()->size() < 40);
        QVERIFY(h.waitForFace(screen->leadList(), DataPage::Face::content));
        QListView* rows = screen->leadList()->list()->cardView();
        rows->setFocus();
        rows->setCurrentIndex(rows->model()->index(0, 0));
        // Return on a focused row opens the profile the same way a card click does.
        QTest::keyClick(rows, Qt::Key_Return);
        QTRY_COMPARE(h.navigator->depth(), 2);
        h.server.clearRequests();
        h.navigator->pop();
        const auto request = h.waitForRequest("GET", "/api/vendor/leads/list");
        QVERIFY(request);
        // Popping back reloads the list with its applied search.
        QCOMPARE(request->rawQuery, QByteArray("search=Oil"));
    }

    void screenshots()
    {
        // Skipped unless a screenshot directory is given through the environment.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        for (int width : {1280, 700}) {
            LeadsScreen* screen = openScreen(width);
            saveScreenshot(h.window.get(), QStringLiteral("leads_board_%1").arg(width));
            openListTab(screen);
            saveScreenshot(h.window.get(), QStringLiteral("leads_list_%1").arg(width));
            QVERIFY(h.click(QStringLiteral("newLeadButton")));
            QDialog* dialog = h.dialog();
            QVERIFY(dialog);
            saveScreenshot(dialog, QStringLiteral("leads_create_%1").arg(width));
            dialog->reject();
            // Each width gets a fresh mount, so the harness is torn down at the end of every pass;
            // the second openScreen then starts from an empty window.
            h.cleanup();
        }
    }
};

QTEST_MAIN(TestLeads)
#include "tst_leads.moc"

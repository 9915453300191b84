// The commerce hub against the in-process devserver: what opening, tabs, filters and refresh
// send; the catalogue's counts, layouts and stock bands; the product form's bodies; the
// product sheet and the stock dialog; late and failed replies; and the devserver's store.
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "support/HalfSurrogates.h"

#include "core/api/ApiClient.h"
#include "devserver/Routes.h"
#include "features/commerce/CommerceRecords.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/ProductDetailSheet.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/commerce/dialogs/StockAdjustDialog.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/SegmentedFilter.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "shared/media/ImageLoader.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <qcoro/qcorotask.h>

using namespace commerce;

namespace {
// Request paths the tests wait for, count and compare against. Tests compare whole paths with
// these, while other calls below pass only the leading part of a path, such as
// "/api/vendor/commerce/product/", to catch any product action.
const QByteArray kProducts = "/api/vendor/commerce/products";
const QByteArray kDashboard = "/api/vendor/commerce/dashboard";
const QByteArray kCategories = "/api/vendor/commerce/categories";

// Builds a complete product row and then writes each key of `fields` over it, so
// product({{"stock", 3}}) is the default row with stock 3. A key the defaults lack, such as
// "image_url", is added. Every row made here shares uid "prd_t1" unless `fields` sets another.
Json product(Json fields)
{
    Json p{{"uid", "prd_t1"}, {"title", "Test Oil"}, {"sku", "T-1"}, {"category_id", 1},
           {"category_name", "Cold-Pressed Oils"}, {"price", 100}, {"mrp", 120}, {"stock", 10},
           {"description", "Plain."}, {"listing_status", "ACTIVE"}, {"variants", Json::array()}};
    // Later writes win, so a key in `fields` replaces the default of the same name rather than
    // being kept beside it.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        p[it.key()] = it.value();
    return p;
}
}  // namespace

// Each test mounts a fresh hub through the harness `f`. init() puts the devserver's commerce
// routes back first, so a route one test replaced never reaches the next.
class CommerceTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Returns a reference into the devserver's store. Pushing, clearing or editing through it
    // changes what the products route serves on its next request.
    Json& products() { return f.server.collection(1, "commerce_products"); }

    // Mounts the hub at `width` pixels and returns once the categories GET has reached the
    // devserver. Opening sends the dashboard request and then this one, so waiting for the second
    // means both have been sent. Their replies may still be pending.
    CommerceScreen* open(int width = 1280)
    {
        auto* hub = f.mountAs(new CommerceScreen, width);
        f.waitForRequest("GET", kCategories);
        return hub;
    }

    // Opens the hub on its Catalog tab with the catalogue loaded.
    CommerceScreen* openCatalog(int width = 1280)
    {
        // Selecting the Catalog tab is what starts the catalogue load, because opening fetches
        // only the figures and the categories.
        CommerceScreen* hub = open(width);
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        // A load that never settles only logs a warning here and does not stop the test. The
        // test's own checks then fail on the missing rows.
        if (!f.waitForFace(hub->catalog(), DataPage::Face::content))
            qWarning("the catalogue did not load");
        return hub;
    }

    // Serves the catalogue with `data` as the reply's data.
    void serveProducts(Json data)
    {
        // Replaces the products route for the rest of this test only. The lambda keeps its own
        // copy of `data`, so every GET gets the same reply whatever the store holds, until init()
        // registers the routes again.
        f.server.route("GET", QString::fromLatin1(kProducts), true,
                       [data](const DevServer::Request&) { return DevServer::Reply::ok(data); });
    }

    int rowOf(CommerceScreen* hub, const QString& uid)
    {
        // Gives the row index of the product with `uid` in the hub's catalogue model, or a
        // negative value when there is none. archiveAsksFirst expects exactly -1 for a removed
        // row.
        return hub->catalogueModel()->find([&](const Product& p) { return p.uid() == uid; });
    }

    // Saves the open product form and returns the body that reached the service.
    Json saveForm(ProductFormDialog* form, const QByteArray& pathPrefix)
    {
        // Clearing first makes waitForRequest return this save's POST and not one sent earlier in
        // the test.
        f.server.clearRequests();
        form->submitRow()->submit();
        const auto request = f.waitForRequest("POST", pathPrefix);
        // When no POST arrives in time this returns an empty Json, so the caller's comparison
        // fails instead of dereferencing an empty request.
        return request ? ScreenHarness::bodyOf(*request) : Json();
    }

    ProductFormDialog* formFor(CommerceScreen* hub, std::optional<Product> p)
    {
        // The empty callback means a save made through this form triggers no reload.
        // lateSaveStillReloads passes one that does.
        auto* form = new ProductFormDialog(hub, std::move(p), [] {});
        form->open();
        QSignalSpy loaded(form, &ProductFormDialog::categoriesLoaded);
        // The wait's result is ignored, so a form whose categories fail to load is still returned.
        // unreadableCategoriesAreTold relies on getting that form.
        loaded.wait(kEventWaitMs);
        return form;
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        // The harness is reset before the routes are registered again, so the fresh routes are the
        // ones in force for the test.
        f.init();
        registerCommerceRoutes(f.server);  // undo a test's replaced route
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup() { f.cleanup(); }

    // Opening fetches only the figures and the categories. The catalogue stays unfetched, which is
    // why its tab reads "Catalog (0)" and exactly two requests are seen, in that order.
    void openingSendsOnlyTheFiguresAndTheCategories()
    {
        CommerceScreen* hub = open();
        QVERIFY(f.waitForFace(hub->overview(), DataPage::Face::content));
        // The devserver's store holds six categories. The count is awaited because the categories
        // reply may land after the overview has shown.
        QTRY_COMPARE(hub->categories().size(), size_t(6));
        QCOMPARE(f.server.requests().size(), 2);
        QCOMPARE(f.server.requests().at(0).path, kDashboard);
        QCOMPARE(f.server.requests().at(1).path, kCategories);
        QCOMPARE(hub->tabs()->tabText(CommerceScreen::catalogTab), QStringLiteral("Catalog (0)"));
        // Figures worked out from the store: delivered orders' totals, all orders, listed products.
        QCOMPARE(f.find<QLabel>(QStringLiteral("figure1"))->text(), QStringLiteral("24"));
        QCOMPARE(f.find<QLabel>(QStringLiteral("figure2"))->text(), QStringLiteral("40"));
        // Only the currency sign is checked here, since the figure's digits depend on the store's
        // order totals.
        QVERIFY(f.find<QLabel>(QStringLiteral("figure0"))->text().startsWith(QStringLiteral("₹")));
    }

    void overviewFailureShowsTheMessageUntilFiguresExist()
    {
        // The last argument limits the fault to one reply. The first dashboard load fails, and the
        // Retry below gets the normal figures.
        f.server.injectFault(DevServer::Fault::JsonServerError, kDashboard, 1);
        CommerceScreen* hub = open();
        QVERIFY(f.waitForFace(hub->overview(), DataPage::Face::error));
        QCOMPARE(hub->overview()->errorText(), QStringLiteral("Server Error"));
        hub->overview()->errorPanel()->actionButton()->click();  // Retry
        QVERIFY(f.waitForFace(hub->overview(), DataPage::Face::content));
        // A failed reload keeps the figures on screen and says nothing.
        f.server.injectFault(DevServer::Fault::HtmlServerError, kDashboard, 1);
        f.server.clearRequests();
        // The overview is still the selected tab, so refresh reloads the figures. The HTML error
        // page it gets back leaves the earlier figures showing with no error face.
        hub->refreshButton()->click();
        QVERIFY(f.waitForRequest("GET", kDashboard));
        QVERIFY(f.waitForFace(hub->overview(), DataPage::Face::content));
        QCOMPARE(f.find<QLabel>(QStringLiteral("figure1"))->text(), QStringLiteral("24"));
    }

    // Each row gives the filters in force when a search is submitted and the exact query string
    // expected. The order is search, then stock_status, then category_id. The search text is
    // trimmed and form-encoded, so a space becomes "+" and a "+" becomes "%2B". A blank search,
    // stock "all" and category 0 each add nothing, and with all three at their defaults the query
    // is empty.
    void catalogueQuery_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<qint64>("category");  // 0: none
        QTest::addColumn<QByteArray>("query");
        QTest::newRow("all three") << "tea" << "low_stock" << qint64(7) << QByteArray("search=tea&stock_status=low_stock&category_id=7");
        QTest::newRow("space") << "green tea" << "all" << qint64(0) << QByteArray("search=green+tea");
        QTest::newRow("plus") << "a+b" << "all" << qint64(0) << QByteArray("search=a%2Bb");
        QTest::newRow("surrounding spaces") << "  oil  " << "all" << qint64(0) << QByteArray("search=oil");
        QTest::newRow("blanks") << "   " << "all" << qint64(0) << QByteArray();
        QTest::newRow("defaults") << "" << "all" << qint64(0) << QByteArray();
    }
    void catalogueQuery()
    {
        QFETCH(QString, search);
        QFETCH(QString, stock);
        QFETCH(qint64, category);
        QFETCH(QByteArray, query);
        CommerceScreen* hub = openCatalog();
        if (category)
            products().push_back(product({{"uid", "prd_q"}, {"sku", "Q-1"}}));  // category 7 need not exist
        // The combo entry is found by its item data, "all" or "low_stock", not by its shown text.
        const int index = hub->catalog()->stockFilter()->findData(stock);
        // setCurrentIndex alone does not emit activated(), so no load starts here. For "all"
        // nothing is sent and nothing is awaited, while other choices emit activated() below as a
        // user's choice would.
        hub->catalog()->stockFilter()->setCurrentIndex(index);
        f.server.clearRequests();
        if (stock != QLatin1String("all")) {
            emit hub->catalog()->stockFilter()->activated(index);
            QVERIFY(f.waitForRequest("GET", kProducts));
        }
        if (category) {
            // The chip of category 7 is offered once the list holds it.
            f.server.collection(1, "commerce_categories").push_back(Json{{"id", 7}, {"name", "Tea"}});
            hub->_loadCategories();
            QTRY_VERIFY(hub->catalog()->categoryChips()->chip(QStringLiteral("7")));
            // Clearing again drops the category reload's request, so the GET awaited next is the
            // one the chip's click sends.
            f.server.clearRequests();
            hub->catalog()->categoryChips()->chip(QStringLiteral("7"))->click();
            QVERIFY(f.waitForRequest("GET", kProducts));
        }
        // The search's request carries whatever stock and category filters were set above, which
        // is how the "all three" row gets all three keys.
        f.server.clearRequests();
        QVERIFY(f.type(QStringLiteral("catalogSearch"), search));
        f.key(QStringLiteral("catalogSearch"), Qt::Key_Return);
        const auto request = f.waitForRequest("GET", kProducts);
        QVERIFY(request);
        QCOMPARE(request->rawQuery, query);
        // With any text submitted, the clear button shows.
        QCOMPARE(hub->catalog()->search()->clearAction()->isVisible(), !search.isEmpty());
    }

    // Searching narrows the list to rows whose title holds "oil" in any case or whose SKU holds
    // "OIL". Triggering the clear action then reloads with an empty query and gets back the same
    // number of rows as before the search.
    void clearingTheSearchRestoresTheList()
    {
        CommerceScreen* hub = openCatalog();
        const int all = hub->catalogueModel()->size();
        f.type(QStringLiteral("catalogSearch"), QStringLiteral("oil"));
        f.key(QStringLiteral("catalogSearch"), Qt::Key_Return);
        // Both bounds are needed: the search must drop some rows and still keep at least one for
        // the check below to mean anything.
        QTRY_VERIFY(hub->catalogueModel()->size() < all && hub->catalogueModel()->size() > 0);
        for (const Product& p : hub->catalogueModel()->records())
            QVERIFY(p.title().contains(QStringLiteral("oil"), Qt::CaseInsensitive) || p.sku().contains(QStringLiteral("OIL")));
        f.server.clearRequests();
        hub->catalog()->search()->clearAction()->trigger();
        const auto request = f.waitForRequest("GET", kProducts);
        QVERIFY(request);
        QVERIFY(request->rawQuery.isEmpty());
        QTRY_COMPARE(hub->catalogueModel()->size(), all);
    }

    // The list was loaded for "": clearing text typed without Return changes nothing to reload.
    void clearingUnsearchedTextSendsNothing()
    {
        CommerceScreen* hub = openCatalog();
        SearchField* search = hub->catalog()->search();
        // Looks up the tool button that carries the search field's clear action, so the test can
        // click it as a user would instead of triggering the action directly.
        QToolButton* clear = nullptr;
        for (QToolButton* b : search->findChildren<QToolButton*>())
            if (b->defaultAction() == search->clearAction())
                clear = b;
        QVERIFY(clear);
        QVERIFY(!clear->isVisible());
        f.server.clearRequests();
        QVERIFY(f.type(QStringLiteral("catalogSearch"), QStringLiteral("oil")));
        // The clear button shows as soon as there is text, even though Return was never pressed.
        QTRY_VERIFY(clear->isVisible());
        // A real click on the button's centre, so the press takes the widget's own input path.
        WindowInput::click(clear, clear->rect().center());
        QVERIFY(search->text().isEmpty());
        QVERIFY(!clear->isVisible());
        // Gives any reload the clear could start time to be sent before the count of zero is
        // checked.
        QTest::qWait(150);
        QCOMPARE(f.countRequests("GET", kProducts), 0);
    }

    // The first click on chip "3" sets the category filter and loads only that category's rows. A
    // second click on the same chip removes the filter and the selection falls back to the "all"
    // chip.
    void categoryChipTogglesItsFilter()
    {
        CommerceScreen* hub = openCatalog();
        QTRY_VERIFY(hub->catalog()->categoryChips()->chip(QStringLiteral("3")));
        ChipGroup* chips = hub->catalog()->categoryChips();
        f.server.clearRequests();
        chips->chip(QStringLiteral("3"))->click();
        QCOMPARE(hub->filters().categoryId, std::optional<qint64>(3));
        QCOMPARE(f.waitForRequest("GET", kProducts)->rawQuery, QByteArray("category_id=3"));
        QVERIFY(f.waitForFace(hub->catalog(), DataPage::Face::content));
        QVERIFY(hub->catalogueModel()->size() > 0);
        for (const Product& p : hub->catalogueModel()->records())
            QCOMPARE(p.categoryId, std::optional<qint64>(3));
        chips->chip(QStringLiteral("3"))->click();  // again: the filter goes
        QVERIFY(!hub->filters().categoryId);
        QCOMPARE(chips->selectedKeys(), QStringList{QStringLiteral("all")});
    }

    // Selecting the Catalog tab loads only when the model is empty, and refresh reloads only the
    // selected tab. The second half shows that a catalogue that loaded empty is fetched again the
    // next time its tab is selected.
    void tabsLoadOnlyWhenEmptyAndRefreshTheSelectedTab()
    {
        CommerceScreen* hub = openCatalog();
        hub->tabs()->setCurrentIndex(CommerceScreen::overviewTab);
        f.server.clearRequests();
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);  // has rows: nothing sent
        // Lets pending events run, so a request the tab switch started would already be counted.
        QTest::qWait(0);
        QCOMPARE(f.countRequests("GET", kProducts), 0);
        hub->refreshButton()->click();
        QVERIFY(f.waitForRequest("GET", kProducts));
        QCOMPARE(f.countRequests("GET", kDashboard), 0);
        QCOMPARE(f.countRequests("GET", kCategories), 0);

        // A catalogue that came back empty loads again on the next selection.
        products().clear();
        hub->refreshButton()->click();
        QTRY_VERIFY(hub->catalogueModel()->isEmpty());
        hub->tabs()->setCurrentIndex(CommerceScreen::overviewTab);
        f.server.clearRequests();
        hub->tabs()->setCurrentIndex(CommerceScreen::catalogTab);
        QVERIFY(f.waitForRequest("GET", kProducts));
    }

    // The tab count prefers the reply's "total" over the rows it holds. With 20 rows and total 42
    // it reads "Catalog (42)", and with no total the 20 rows give "Catalog (20)".
    void countsAndReplyShapes()
    {
        Json rows = Json::array();
        for (int i = 0; i < 20; ++i)
            rows.push_back(product({{"uid", QStringLiteral("p%1").arg(i).toStdString()}}));
        serveProducts(Json{{"data", rows}, {"total", 42}});
        CommerceScreen* hub = openCatalog();
        QCOMPARE(hub->tabs()->tabText(CommerceScreen::catalogTab), QStringLiteral("Catalog (42)"));
        QCOMPARE(hub->catalogueModel()->size(), 20);

        serveProducts(Json{{"data", rows}});
        hub->refreshButton()->click();
        QTRY_COMPARE(hub->tabs()->tabText(CommerceScreen::catalogTab), QStringLiteral("Catalog (20)"));

        // Here "data" is an object rather than an array. Even with total 3, the catalogue shows
        // its empty face once the model holds nothing.
        serveProducts(Json{{"data", Json{{"uid", "x"}}}, {"total", 3}});
        // Emptying the model first means no earlier rows stay on screen to keep the content face.
        hub->catalogueModel()->clear();
        hub->refreshButton()->click();
        QVERIFY(f.waitForFace(hub->catalog(), DataPage::Face::empty));
    }

    // A failed reload keeps the rows already shown, with no error face. Only a failure with an
    // empty model shows the error face and the server's message.
    void failedLoadKeepsRowsOrShowsTheMessage()
    {
        CommerceScreen* hub = openCatalog();
        const int rows = hub->catalogueModel()->size();
        // The fault covers just the next products reply, so a later load in this test is served
        // normally.
        f.server.injectFault(DevServer::Fault::JsonServerError, kProducts, 1);
        hub->refreshButton()->click();
        QVERIFY(f.waitForRequest("GET", kProducts));
        QVERIFY(f.waitForFace(hub->catalog(), DataPage::Face::content));
        QCOMPARE(hub->catalogueModel()->size(), rows);

        hub->catalogueModel()->clear();
        f.server.injectFault(DevServer::Fault::JsonServerError, kProducts, 1);
        hub->refreshButton()->click();
        QVERIFY(f.waitForFace(hub->catalog(), DataPage::Face::error));
        QCOMPARE(hub->catalog()->errorText(), QStringLiteral("Server Error"));
    }

    // At 767 pixels wide the list shows its narrow layout, and from 768 it shows the table.
    void tableFromTheBreakpoint()
    {
        CommerceScreen* hub = openCatalog(767);
        QVERIFY(!hub->catalog()->list()->showsTable());
        f.resize(768);
        QTRY_VERIFY(hub->catalog()->list()->showsTable());
        // Constructing the tester runs its consistency checks on the catalogue model as it stands,
        // and any problem is reported as a QtTest failure.
        QAbstractItemModelTester tester(hub->catalogueModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // Each row gives one stock count and what each view shows for it: the table pill, the card
    // line, the sheet pill and the projection colour. Above 5 every view is normal. From 5 down to
    // 1 the texts mark low stock. At 0 and below the sheet says "OUT OF STOCK" and the table turns
    // red. The card line and the projection turn red from 5 downward. For example, 5 gives the
    // table "5 units (Low)" in amber but the card "Stock: 5 units (Low Stock)" in red.
    void stockBands_data()
    {
        QTest::addColumn<qint64>("stock");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QColor>("tableColour");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QColor>("cardColour");
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QColor>("sheetColour");
        QTest::addColumn<QColor>("projection");
        const QColor green = Palette::accent, amber = Palette::warning, red = Palette::danger, ok = Palette::confirm;
        // The normal band's table and card texts end in a space, which the comparison includes.
        QTest::newRow("6") << qint64(6) << "6 units " << green << "Stock: 6 units " << ok << "6 IN STOCK" << green << ok;
        QTest::newRow("5") << qint64(5) << "5 units (Low)" << amber << "Stock: 5 units (Low Stock)" << red << "5 LOW STOCK" << amber << red;
        QTest::newRow("1") << qint64(1) << "1 units (Low)" << amber << "Stock: 1 units (Low Stock)" << red << "1 LOW STOCK" << amber << red;
        QTest::newRow("0") << qint64(0) << "0 units (Low)" << red << "Stock: 0 units (Low Stock)" << red << "OUT OF STOCK" << red << red;
        QTest::newRow("-3") << qint64(-3) << "-3 units (Low)" << red << "Stock: -3 units (Low Stock)" << red << "OUT OF STOCK" << red << red;
    }
    void stockBands()
    {
        QFETCH(qint64, stock);
        QFETCH(QString, table);
        QFETCH(QColor, tableColour);
        QFETCH(QString, card);
        QFETCH(QColor, cardColour);
        QFETCH(QString, sheet);
        QFETCH(QColor, sheetColour);
        QFETCH(QColor, projection);
        QCOMPARE(tableStockPill(stock).text, table);
        QCOMPARE(tableStockPill(stock).colour, tableColour);
        QCOMPARE(cardStockLine(stock).text, card);
        QCOMPARE(cardStockLine(stock).colour, cardColour);
        QCOMPARE(sheetStockPill(stock).text, sheet);
        QCOMPARE(sheetStockPill(stock).colour, sheetColour);
        QCOMPARE(projectionColour(stock), projection);
    }

    void stockThatIsNotAnIntegerCountsAsZero()
    {
        // A stock sent as text, such as "12", or as a fraction, such as 2.5, is read as 0 rather
        // than converted.
        QCOMPARE(Product::fromJson(product({{"stock", "12"}})).stock, qint64(0));
        QCOMPARE(Product::fromJson(product({{"stock", 2.5}})).stock, qint64(0));
        // A stock no whole number holds reads as an absent one, and shows as one.
        for (const Json& huge : {Json(4.2e85), Json(-4.2e85), Json(std::uint64_t(1) << 63)}) {
            const Product p = Product::fromJson(product({{"stock", huge}}));
            QCOMPARE(p.stock, qint64(0));
            QCOMPARE(tableStockPill(p.stock).text, QStringLiteral("0 units (Low)"));
        }
        // A row with no stock key at all also reads as 0.
        QCOMPARE(Product::fromJson(Json::object()).stock, qint64(0));
        // A uid sent as the number 42 is read as the text "42".
        QCOMPARE(Product::fromJson(product({{"uid", 42}})).uid(), QStringLiteral("42"));
    }

    // A page's products share its list's bytes and read their texts when first asked, after the
    // reply's document is gone: escapes, the last of duplicate keys and the stored variants as sent.
    void productTextsReadAfterTheReply()
    {
        // The page is declared outside the block so that it outlives the parsed document built
        // inside it.
        ListPage<Product> page;
        {
            // Not a raw string: moc misreads one with escapes in it.
            const QByteArray reply("{\"data\": [{\"uid\": \"p1\", \"title\": \"Ghee \\\"A2\\\" \\u00e9\", \"stock\": 3, "
                                   "\"stock\": 9, \"listing_status\": \"active\", \"price\": 499, \"mrp\": 499.0, "
                                   "\"variants\": [ {\"name\": \"Size\", \"value\": \"1\\/2 L\", \"extra\": {\"k\": [1]}} ]}, "
                                   "null, {\"uid\": 7, \"title\": null}], \"total\": 42}");
            // The reply holds three entries, one of them null, two "stock" keys in one row,
            // escaped quotes and a unicode escape, an MRP written as 499.0, and a variant with a
            // nested object.
            const auto doc = cjson::Document::parse(reply);
            QVERIFY(doc);
            page = listPageOf<Product>(doc->root());
        }
        QCOMPARE(page.total, qint64(42));
        // The null entry is dropped, so three entries give two rows.
        QCOMPARE(page.rows.size(), size_t(2));
        const Product first = page.rows[0];
        QCOMPARE(first.title(), QStringLiteral("Ghee \"A2\" \u00e9"));
        // Of the two "stock" keys the last one, 9, wins.
        QCOMPARE(first.stock, qint64(9));
        QCOMPARE(first.stockText(), QStringLiteral("9"));
        // "active" in lower case still counts as an active listing, since the comparison ignores
        // case.
        QVERIFY(first.active);
        // The MRP text keeps the form the reply used, "499.0", and is not reformatted from the
        // number.
        QCOMPARE(first.mrpText(), QStringLiteral("499.0"));
        // The variants come back as sent, nested "extra" object included, with the escaped slash
        // read as a plain "/".
        QCOMPARE(cjson::dump(first.variants()), QByteArray(R"([{"name":"Size","value":"1/2 L","extra":{"k":[1]}}])"));
        QCOMPARE(page.rows[1].uid(), QStringLiteral("7"));
        // A null title counts as absent, so titleOr returns the fallback given.
        QVERIFY(!page.rows[1].hasTitle);
        QCOMPARE(page.rows[1].titleOr(QStringLiteral("Product")), QStringLiteral("Product"));
        // A row without variants reads them as an empty array.
        QCOMPARE(page.rows[1].variants(), Json::array());
    }

    // The pill shows (mrp - price) / mrp as a whole percentage, with halves rounded away from
    // zero: 87.5 against 100 gives 12.5, shown as "13% OFF". An empty price counts as 0 and gives
    // "100% OFF". A missing, zero, unreadable or infinite MRP, or a price at or above the MRP,
    // gives no pill at all.
    void discountPill_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mrp");
        QTest::addColumn<QString>("pill");
        QTest::newRow("half rounds away") << "87.5" << "100" << "13% OFF";
        QTest::newRow("quarter") << "75" << "100" << "25% OFF";
        QTest::newRow("equal") << "100" << "100" << "";
        QTest::newRow("no price") << "" << "100" << "100% OFF";
        QTest::newRow("no mrp") << "100" << "" << "";
        QTest::newRow("zero mrp") << "0" << "0" << "";
        QTest::newRow("mrp below") << "120" << "100" << "";
        QTest::newRow("unreadable mrp") << "10" << "1,299" << "";
        QTest::newRow("infinite") << "10" << "inf" << "";
    }
    void discountPill()
    {
        QFETCH(QString, price);
        QFETCH(QString, mrp);
        QFETCH(QString, pill);
        QCOMPARE(commerce::discountPill(price, mrp), pill);
    }

    // A listing is active when listing_status equals ACTIVE in any case. Failing that, a status of
    // 1 or "1" counts. is_active counts only as boolean true, so is_active 1 alone is inactive,
    // and a row with none of these keys is inactive.
    void listingState_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("active");
        QTest::newRow("ACTIVE") << QByteArray(R"({"listing_status":"ACTIVE"})") << true;
        QTest::newRow("any case") << QByteArray(R"({"listing_status":"aCtIvE"})") << true;
        QTest::newRow("inactive") << QByteArray(R"({"listing_status":"INACTIVE"})") << false;
        QTest::newRow("status 1") << QByteArray(R"({"status":1})") << true;
        QTest::newRow("status text 1") << QByteArray(R"({"status":"1"})") << true;
        QTest::newRow("is_active true") << QByteArray(R"({"is_active":true})") << true;
        QTest::newRow("is_active 1 alone") << QByteArray(R"({"is_active":1})") << false;
        QTest::newRow("nothing") << QByteArray("{}") << false;
    }
    void listingState()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, active);
        QCOMPARE(isActiveListing(Json::parse(row.toStdString())), active);
    }

    // Each row describes the product being edited, if any, what is typed into stock, and whether a
    // variant is added, with the exact body expected. A stock of "-" leaves the field as the form
    // filled it. An added variant is the small dialog's default, Size: Regular.
    void productFormBodies_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QByteArray>("stored");   // the product row edited
        QTest::addColumn<QString>("stock");       // typed into the stock field ("-" keeps it)
        QTest::addColumn<bool>("addVariant");
        QTest::addColumn<QByteArray>("expected");
        // category_id is stored here as the text "7". The edit rows expect it sent as the number
        // 7.
        const QByteArray withVariant =
            R"({"uid":"prd_1001oil","title":"Oil","sku":"S-1","category_id":"7","price":420,"mrp":480,"stock":64,)"
            R"("variants":[{"name":"Size","value":"1 L","extra":{"k":1}}]})";
        // Adding with no category chosen sends the form's first category, id 1.
        QTest::newRow("add") << false << QByteArray() << "5" << false
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"stock":5,"category_id":1,"description":"","image_url":"","variants":[]})");
        // On a new product a blank stock is sent as 0.
        QTest::newRow("add blank stock") << false << QByteArray() << "" << true
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"stock":0,"category_id":1,"description":"","image_url":"","variants":[{"name":"Size","value":"Regular"}]})");
        // On an edit the untouched stock, 64, and the stored variants are left out of the body.
        QTest::newRow("edit keeps stock and variants out") << true << withVariant << "-" << false
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"category_id":7,"description":"","image_url":""})");
        QTest::newRow("edit sends a changed stock") << true << withVariant << "-2" << false
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"stock":-2,"category_id":7,"description":"","image_url":""})");
        // Adding a variant on an edit sends the stored variants, their "extra" included, followed
        // by the new one.
        QTest::newRow("edit adds a variant to the stored ones") << true << withVariant << "-" << true
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"category_id":7,"description":"","image_url":"",)"
                          R"("variants":[{"name":"Size","value":"1 L","extra":{"k":1}},{"name":"Size","value":"Regular"}]})");
        // A category_id that is not a number, here "tea", leaves the key out of the body entirely.
        QTest::newRow("edit without a readable category") << true
            << QByteArray(R"({"uid":"prd_1001oil","title":"Oil","sku":"S-1","category_id":"tea","price":1,"stock":3})") << "-" << false
            << QByteArray(R"({"title":"Jar","sku":"J-1","price":87.5,"mrp":100.0,"description":"","image_url":""})");
    }
    void productFormBodies()
    {
        QFETCH(bool, editing);
        QFETCH(QByteArray, stored);
        QFETCH(QString, stock);
        QFETCH(bool, addVariant);
        QFETCH(QByteArray, expected);
        CommerceScreen* hub = open();
        std::optional<Product> p;
        if (editing)
            p = Product::fromJson(Json::parse(stored.toStdString()));
        ProductFormDialog* form = formFor(hub, p);
        form->titleField()->setText(QStringLiteral("Jar"));
        form->skuField()->setText(QStringLiteral("J-1"));
        form->priceField()->setText(QStringLiteral("87.5"));
        form->mrpField()->setText(QStringLiteral("100"));
        // The discount follows the typed price and MRP: 87.5 against 100 rounds 12.5% up to 13%.
        QTRY_COMPARE(form->discount()->text(), QStringLiteral("13% OFF"));
        if (stock != QLatin1String("-"))
            form->stockField()->setText(stock);
        if (addVariant) {
            // _addVariant returns the small variant dialog. Submitting it unchanged adds its
            // default variant.
            QDialog* small = form->_addVariant();
            qobject_cast<FormDialog*>(small)->submitRow()->submit();
        }
        // An edit posts to the update path with the product's uid after it, so only the leading
        // part of the path is matched.
        const Json body = saveForm(form, editing ? "/api/vendor/commerce/product/update/" : "/api/vendor/commerce/product/create");
        // Both sides are dumped from Json, so the texts agree only when every key and value
        // matches.
        QCOMPARE(QByteArray::fromStdString(body.dump()), QByteArray::fromStdString(Json::parse(expected.toStdString()).dump()));
        // Price and MRP go as floating-point numbers even when typed as whole numbers, as MRP
        // "100" being sent as 100.0 shows.
        QVERIFY(body["price"].is_number_float() && body["mrp"].is_number_float());
    }

    // Each row names the field that must show an error and the message it shows, with no request
    // sent. An empty price is "Price required", while an empty MRP is accepted. Infinity, values
    // written with an exponent (even 1e308), grouped digits, negatives, and fractional or word
    // stock are all "Invalid number". An emptied stock is refused on an edit, although a blank
    // stock on a new product is sent as 0.
    void productFormRefusesBadNumbers_data()
    {
        QTest::addColumn<bool>("editing");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mrp");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("message");
        QTest::newRow("no price") << false << "" << "" << "0" << "productPrice" << "Price required";
        QTest::newRow("infinite price") << false << "inf" << "" << "0" << "productPrice" << "Invalid number";
        QTest::newRow("huge price") << false << "1e999" << "" << "0" << "productPrice" << "Invalid number";
        QTest::newRow("grouped mrp") << false << "10" << "1,299" << "0" << "productMrp" << "Invalid number";
        QTest::newRow("fraction stock") << false << "10" << "" << "2.5" << "productStock" << "Invalid number";
        QTest::newRow("word stock") << false << "10" << "" << "abc" << "productStock" << "Invalid number";
        QTest::newRow("emptied stock on edit") << true << "10" << "" << "" << "productStock" << "Invalid number";
        QTest::newRow("negative price") << false << "-10" << "" << "0" << "productPrice" << "Invalid number";
        QTest::newRow("negative mrp") << false << "10" << "-12.5" << "0" << "productMrp" << "Invalid number";
        QTest::newRow("negative price on edit") << true << "-0.01" << "" << "3" << "productPrice" << "Invalid number";
        QTest::newRow("exponent price") << false << "1e308" << "" << "0" << "productPrice" << "Invalid number";
    }

    // "-0" is no price below zero: it is sent as 0, without a sign.
    void minusZeroPriceIsSentAsZero()
    {
        CommerceScreen* hub = open();
        ProductFormDialog* form = formFor(hub, std::nullopt);
        form->titleField()->setText(QStringLiteral("Jar"));
        form->skuField()->setText(QStringLiteral("J-1"));
        form->priceField()->setText(QStringLiteral("-0"));
        form->mrpField()->setText(QStringLiteral("-0.00"));
        form->stockField()->setText(QStringLiteral("1"));
        const Json body = saveForm(form, "/api/vendor/commerce/product/create");
        // The dump is "0.0" and not "-0.0", so the minus sign is gone from the body.
        QCOMPARE(QByteArray::fromStdString(body["price"].dump()), QByteArray("0.0"));
        QCOMPARE(QByteArray::fromStdString(body["mrp"].dump()), QByteArray("0.0"));
    }
    void productFormRefusesBadNumbers()
    {
        QFETCH(bool, editing);
        QFETCH(QString, price);
        QFETCH(QString, mrp);
        QFETCH(QString, stock);
        QFETCH(QString, field);
        QFETCH(QString, message);
        CommerceScreen* hub = open();
        std::optional<Product> p;
        // Editing starts from the default test product, so the form opens with its stored values
        // before the typed ones replace them.
        if (editing)
            p = Product::fromJson(product({}));
        ProductFormDialog* form = formFor(hub, p);
        form->titleField()->setText(QStringLiteral("Jar"));
        form->priceField()->setText(price);
        form->mrpField()->setText(mrp);
        form->stockField()->setText(stock);
        f.server.clearRequests();
        form->submitRow()->submit();
        // The message sits in a child label named "fieldError" inside the named text field.
        auto* error = form->findChild<CorvaniTextField*>(field)->findChild<QLabel*>(QStringLiteral("fieldError"));
        QTRY_COMPARE(error->text(), message);
        QVERIFY(form->isVisible());
        // The prefix covers both the create and the update paths, so neither a new product nor an
        // edit reached the devserver.
        QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/product"), 0);
    }

    // One category whose name holds half a surrogate pair costs no other its chip or its place
    // in the product form: each shows, that one with U+FFFD.
    void categoriesKeepEveryRecord_data() { addHalfSurrogateRows(); }
    // Each data row supplies an escaped name holding half a surrogate pair, and the text the chip
    // should show for it.
    void categoriesKeepEveryRecord()
    {
        QFETCH(QByteArray, escaped);
        QFETCH(QString, shown);
        // The reply is built as raw bytes rather than through Json, so the escape reaches the
        // client exactly as written. Its nested data.data array is the category list.
        const QByteArray reply = "{\"reaction\":1,\"message\":\"\",\"data\":{\"data\":[{\"id\":1,\"name\":\"Tea\"},"
                                 "{\"id\":2,\"name\":\"" + escaped + "\"},{\"id\":3,\"name\":\"Rice\"}]}}";
        f.server.route("GET", QString::fromLatin1(kCategories), true, [reply](const DevServer::Request&) {
            return DevServer::Reply::bytes(reply, "application/json");
        });
        CommerceScreen* hub = openCatalog();
        QTRY_COMPARE(hub->categories().size(), size_t(3));
        ChipGroup* chips = hub->catalog()->categoryChips();
        // Category 2 keeps its place between 1 and 3, after the "all" chip.
        QCOMPARE(chips->keys(), QStringList({"all", "1", "2", "3"}));
        QCOMPARE(chips->chip(QStringLiteral("2"))->label(), shown);
        QCOMPARE(chips->chip(QStringLiteral("3"))->label(), QStringLiteral("Rice"));
        // No message bar shows, so the odd name is not reported as a failure.
        QVERIFY(!MessageBar::current(hub));

        ProductFormDialog* form = formFor(hub, std::nullopt);
        // The form's box lists only the three categories, with no placeholder entry, which puts
        // category 2 at index 1.
        QCOMPARE(form->categoryBox()->count(), 3);
        QCOMPARE(form->categoryBox()->itemData(1).toLongLong(), 2);
        QCOMPARE(form->categoryBox()->itemText(1), shown);
        QVERIFY(form->submitRow()->errorLabel()->text().isEmpty());
        form->close();
    }

    // A categories reply that is not JSON is told, on the hub and in the product form; the
    // chips keep the list they had.
    void unreadableCategoriesAreTold()
    {
        CommerceScreen* hub = openCatalog();
        QTRY_COMPARE(hub->categories().size(), size_t(6));
        // The categories route now answers with an HTML page, which the hub reports on a red
        // message bar.
        f.server.injectFault(DevServer::Fault::HtmlOk, kCategories);
        hub->_loadCategories();
        QTRY_VERIFY(MessageBar::current(hub));
        const QString told = f.barText();
        QVERIFY(!told.isEmpty());
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        // Seven keys are "all" plus the six categories loaded earlier, kept although the reload
        // failed.
        QCOMPARE(hub->catalog()->categoryChips()->keys().size(), 7);

        f.server.injectFault(DevServer::Fault::HtmlOk, kCategories);
        ProductFormDialog* form = formFor(hub, std::nullopt);
        // The form opened while the fault is in force gets no categories, and its error label
        // repeats the hub's message word for word.
        QCOMPARE(form->categoryBox()->count(), 0);
        QVERIFY(form->submitRow()->errorLabel()->isVisible());
        QCOMPARE(form->submitRow()->errorLabel()->text(), told);
        form->close();
    }

    // With no categories in the store, a new product's body has no category_id. That leaves eight
    // keys: title, sku, price, mrp, stock, description, image_url and variants.
    void newProductWithoutCategoriesLeavesTheKeyOut()
    {
        f.server.collection(1, "commerce_categories").clear();
        CommerceScreen* hub = open();
        ProductFormDialog* form = formFor(hub, std::nullopt);
        form->titleField()->setText(QStringLiteral("Jar"));
        form->priceField()->setText(QStringLiteral("10"));
        const Json body = saveForm(form, "/api/vendor/commerce/product/create");
        QVERIFY(body.is_object());
        QVERIFY(!body.contains("category_id"));
        QCOMPARE(body.size(), size_t(8));
    }

    // The store already holds SKU SRO-OIL-001, so the first save is refused with the devserver's
    // message. The form stays open with its typed title and its variant. A second save with a
    // fresh SKU succeeds and the catalogue reloads to include it.
    void refusedSaveKeepsTheFormAndAddedOneAppears()
    {
        CommerceScreen* hub = openCatalog();
        // Opened through the hub, this form gets the hub's reload as its after-save callback,
        // which formFor's empty callback does not give.
        ProductFormDialog* form = hub->_openAddProductDialog();
        QSignalSpy loaded(form, &ProductFormDialog::categoriesLoaded);
        QVERIFY(loaded.wait(kEventWaitMs));
        form->titleField()->setText(QStringLiteral("Copy"));
        form->skuField()->setText(QStringLiteral("SRO-OIL-001"));
        form->priceField()->setText(QStringLiteral("10"));
        form->addVariant(QStringLiteral("Size"), QStringLiteral("XL"));
        form->submitRow()->submit();
        QTRY_COMPARE(f.barText(), QStringLiteral("The SKU SRO-OIL-001 is already in use."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QVERIFY(form->isVisible());
        QCOMPARE(form->titleField()->text(), QStringLiteral("Copy"));
        QCOMPARE(form->variantLabels(), QStringList{QStringLiteral("Size: XL")});

        form->skuField()->setText(QStringLiteral("NEW-1"));
        f.server.clearRequests();
        form->submitRow()->submit();
        // The new row must come from the reloaded list, carrying its SKU, with no row lacking a
        // uid.
        QTRY_VERIFY(rowOf(hub, QString()) < 0 && hub->catalogueModel()->find([](const Product& p) {
                        return p.sku() == QLatin1String("NEW-1");
                    }) >= 0);
        // Products, overview and categories reload, in that order.
        QTRY_COMPARE(f.countRequests("GET", kCategories), 1);
        QStringList order;
        for (const auto& r : f.server.requests())
            if (r.method == "GET")
                order << QString::fromLatin1(r.path);
        QCOMPARE(order, (QStringList{QString::fromLatin1(kProducts), QString::fromLatin1(kDashboard),
                                     QString::fromLatin1(kCategories)}));
    }

    void lateSaveStillReloads()
    {
        CommerceScreen* hub = openCatalog();
        ProductFormDialog* form = formFor(hub, std::nullopt);
        // Only this form's callback reloads the hub. The first form is closed, so any reload seen
        // must come from `late`.
        auto* late = new ProductFormDialog(hub, std::nullopt, [hub] { hub->fullReload(); });
        late->open();
        form->close();
        late->titleField()->setText(QStringLiteral("Late"));
        late->priceField()->setText(QStringLiteral("10"));
        // Replies on the create path are held, so the save stays pending while the form is closed.
        f.server.holdReplies("/api/vendor/commerce/product/create");
        late->submitRow()->submit();
        QTRY_COMPARE(f.server.heldCount(), 1);
        // A QPointer becomes null if the dialog is deleted, so the check below holds whether
        // closing hides it or deletes it.
        QPointer<ProductFormDialog> closing(late);
        auto* close = late->findChild<QToolButton*>(QStringLiteral("closeButton"));
        // The close button must be visible, enabled and inside the dialog's bounds, so the click
        // is one a user could make.
        QVERIFY(close->isVisible() && close->isEnabled() && late->rect().contains(close->geometry()));
        close->click();  // closes while saving
        QTRY_VERIFY(!closing || !closing->isVisible());
        // Clearing before the held reply is released makes the awaited GET the reload that the
        // save's callback starts.
        f.server.clearRequests();
        f.server.releaseHeld();
        QVERIFY(f.waitForRequest("GET", kProducts));
        // The product saved after its form closed still appears, so the callback ran once the
        // reply arrived.
        QTRY_VERIFY(hub->catalogueModel()->find([](const Product& p) { return p.title() == QLatin1String("Late"); }) >= 0);
    }

    void sheetShowsTheStruckMrpByText()
    {
        CommerceScreen* hub = openCatalog();
        // prd_1021001 is a product in the devserver's store whose MRP is shown struck through.
        const int honey = rowOf(hub, QStringLiteral("prd_1021001"));
        QVERIFY(honey >= 0);
        ProductDetailSheet* sheet = hub->_openProductDetail(honey);
        QVERIFY(sheet->mrpLabel());
        QCOMPARE(sheet->mrpLabel()->text(), QStringLiteral("₹499.0"));
        QVERIFY(sheet->mrpLabel()->font().strikeOut());
        sheet->dismiss();
        // With a null MRP the sheet creates no MRP label at all, so mrpLabel() returns null rather
        // than an empty label.
        auto* plain = new ProductDetailSheet(hub, Product::fromJson(product({{"mrp", nullptr}})), [] {});
        plain->open();
        QVERIFY(!plain->mrpLabel());
    }

    void failedToggleKeepsTheSwitch()
    {
        CommerceScreen* hub = openCatalog();
        // The toggle route now answers with a 422 refusal carrying the given message. "<uid>"
        // stands for any product identifier in the route's path.
        f.replyWith("POST", QStringLiteral("/api/vendor/commerce/product/toggle-status/<uid>"),
                    DevServer::Reply::fail(QStringLiteral("Listing is locked."), 422));
        ProductDetailSheet* sheet = hub->_openProductDetail(0);
        const bool before = sheet->isActive();
        sheet->listingSwitch()->click();
        QTRY_COMPARE(f.barText(), QStringLiteral("Listing is locked."));
        // A refused toggle puts the sheet's state and its switch back where they were.
        QCOMPARE(sheet->isActive(), before);
        QCOMPARE(sheet->listingSwitch()->isChecked(), before);
        const auto request = f.waitForRequest("POST", "/api/vendor/commerce/product/toggle-status/");
        // The body asks for the opposite of the state the sheet had before the click.
        QCOMPARE(ScreenHarness::bodyOf(*request), (Json{{"status", !before}}));
    }

    // A successful toggle hides the product, reports it on the bar and leaves the sheet open. The
    // products, the figures and the categories then reload, in that order.
    void changeInTheSheetReloadsInOrder()
    {
        CommerceScreen* hub = openCatalog();
        const int row = rowOf(hub, QStringLiteral("prd_1001001"));
        ProductDetailSheet* sheet = hub->_openProductDetail(row);
        QVERIFY(sheet->isActive());
        f.server.clearRequests();
        sheet->listingSwitch()->click();
        QTRY_COMPARE(f.barText(), QStringLiteral("Product is now hidden from your storefront."));
        QVERIFY(!sheet->isActive());
        // The categories request is the last reload, so waiting for it means all three have been
        // sent.
        QTRY_COMPARE(f.countRequests("GET", kCategories), 1);
        QStringList order;
        for (const auto& r : f.server.requests())
            if (r.path.startsWith("/api/"))  // the thumbnail is fetched too
                order << QString::fromLatin1(r.method + ' ' + r.path);
        // The first /api/ request is the toggle POST itself, so the order is checked from the
        // second one on.
        QCOMPARE(order.mid(1), (QStringList{"GET " + QString::fromLatin1(kProducts), "GET " + QString::fromLatin1(kDashboard),
                                            "GET " + QString::fromLatin1(kCategories)}));
        QVERIFY(sheet->isVisible());
        // The store's first product now has listing_status INACTIVE.
        QCOMPARE(f.server.collection(1, "commerce_products")[0]["listing_status"], Json("INACTIVE"));
    }

    // Archiving asks for confirmation first. Cancelling sends nothing, while confirming archives
    // the product, closes the sheet and drops its row from the catalogue.
    void archiveAsksFirst()
    {
        CommerceScreen* hub = openCatalog();
        ProductDetailSheet* sheet = hub->_openProductDetail(0);
        f.server.clearRequests();
        sheet->_archiveProduct();
        QDialog* ask = f.dialog();
        QVERIFY(qobject_cast<ConfirmDialog*>(ask));
        qobject_cast<ConfirmDialog*>(ask)->cancelButton()->click();
        // Lets pending events run, so a delete request the cancel started would already be
        // counted.
        QTest::qWait(0);
        QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/product/delete/"), 0);

        // The uid is read before confirming, because the row it comes from is removed afterwards.
        const QString uid = hub->catalogueModel()->at(0).uid();
        sheet->_archiveProduct();
        ask = f.dialog();
        qobject_cast<ConfirmDialog*>(ask)->confirmButton()->click();
        QPointer<ProductDetailSheet> closing(sheet);
        QTRY_COMPARE(f.barText(), QStringLiteral("Product archived successfully."));
        QTRY_VERIFY(!closing || !closing->isVisible());
        QTRY_COMPARE(rowOf(hub, uid), -1);
    }

    // Each row gives a uid as JSON and the exact toggle path expected, or nothing. Slashes are
    // percent-encoded, so "a/../b" stays a single path segment. ".." and an empty text are
    // refused. An integer or a whole real becomes its digits, 7.0 giving "7". A boolean, a
    // fraction and an object count as no identifier.
    void identifiersTravelAsOneSegment_data()
    {
        QTest::addColumn<QByteArray>("uid");   // JSON
        QTest::addColumn<QByteArray>("path");  // empty: nothing is sent
        QTest::newRow("slashes") << QByteArray(R"("a/../b")") << QByteArray("/api/vendor/commerce/product/toggle-status/a%2F..%2Fb");
        QTest::newRow("dot dot") << QByteArray(R"("..")") << QByteArray();
        QTest::newRow("empty") << QByteArray(R"("")") << QByteArray();
        // An identifier is a text or a whole number; anything else is none.
        QTest::newRow("integer") << QByteArray("7") << QByteArray("/api/vendor/commerce/product/toggle-status/7");
        QTest::newRow("whole real") << QByteArray("7.0") << QByteArray("/api/vendor/commerce/product/toggle-status/7");
        QTest::newRow("boolean") << QByteArray("true") << QByteArray();
        QTest::newRow("fraction") << QByteArray("1.5") << QByteArray();
        QTest::newRow("object") << QByteArray(R"({"id":1})") << QByteArray();
    }
    void identifiersTravelAsOneSegment()
    {
        QFETCH(QByteArray, uid);
        QFETCH(QByteArray, path);
        CommerceScreen* hub = open();
        // The data rows all hold valid JSON, so the parse result is dereferenced without a check.
        auto* sheet = new ProductDetailSheet(hub, Product::fromJson(product({{"uid", *cjson::parse(uid)}})), [] {});
        sheet->open();
        f.server.clearRequests();
        sheet->listingSwitch()->click();
        QVERIFY(f.bar());
        // A red bar shows in every row, whether or not a request was sent.
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        if (path.isEmpty()) {
            QCOMPARE(f.barText(), QStringLiteral("This record has no identifier."));
            // A refused identifier sends nothing on any product path.
            QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/product/"), 0);
        } else {
            const auto request = f.waitForRequest("POST", "/api/vendor/commerce/product/");
            QVERIFY(request);
            QCOMPARE(request->path, path);
        }
    }

    // An image URL using the file: scheme starts no load and shows no image. An image on the
    // devserver's own origin loads and shows in the thumbnail.
    void fileImageMakesNoRequest()
    {
        CommerceScreen* hub = open();
        auto* sheet = new ProductDetailSheet(hub, Product::fromJson(product({{"image_url", "file:///etc/passwd"}})), [] {});
        sheet->open();
        QVERIFY(!ImageLoader::instance()->isLoading(QStringLiteral("file:///etc/passwd")));
        QVERIFY(!sheet->thumbnail()->showsImage());
        const QString url = f.server.origin() + QStringLiteral("/storage/products/honey.png");
        auto* pictured = new ProductDetailSheet(hub, Product::fromJson(product({{"image_url", url.toStdString()}})), [] {});
        pictured->open();
        QTRY_VERIFY(pictured->thumbnail()->showsImage());
    }

    // The product starts with 3 in stock. Each row gives the mode, the quantity typed, the
    // projection the dialog works out and the field error, if any. "abc" projects 0 and -1
    // projects -1, and both are refused. A blank quantity is "Enter quantity". Setting 0 passes.
    // Subtracting 5 clamps the projection at 0 but is still sent. Adding 4 gives 3 + 4 = 7.
    void stockDialogValidatesAndSends_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<qint64>("projected");
        QTest::addColumn<QString>("error");
        QTest::newRow("set abc") << "set" << "abc" << qint64(0) << "Enter a valid non-negative number";
        QTest::newRow("set -1") << "set" << "-1" << qint64(-1) << "Enter a valid non-negative number";
        QTest::newRow("empty") << "set" << " " << qint64(0) << "Enter quantity";
        QTest::newRow("set 0") << "set" << "0" << qint64(0) << "";
        QTest::newRow("subtract clamps") << "subtract" << "5" << qint64(0) << "";
        QTest::newRow("add") << "add" << "4" << qint64(7) << "";
    }
    void stockDialogValidatesAndSends()
    {
        QFETCH(QString, mode);
        QFETCH(QString, quantity);
        QFETCH(qint64, projected);
        QFETCH(QString, error);
        CommerceScreen* hub = open();
        // The product is added to the store so the adjust route finds it. Its stock of 3 matches
        // the count given to the dialog.
        products().push_back(product({{"uid", "prd_three"}, {"sku", "THREE"}, {"stock", 3}}));
        int done = 0;
        auto* dialog = new StockAdjustDialog(hub, QStringLiteral("prd_three"), QStringLiteral("Three"), 3, [&done] { ++done; });
        dialog->open();
        dialog->modes()->setCurrent(mode);
        dialog->quantity()->setText(quantity);
        QCOMPARE(dialog->_calculateProjectedStock(), projected);
        QCOMPARE(dialog->projection()->text(), QString::number(projected));
        // The projection turns green only above 5, so here only the add row's 7 gets the confirm
        // colour.
        QCOMPARE(dialog->projection()->color(), projected > 5 ? Palette::confirm : Palette::danger);
        f.server.clearRequests();
        dialog->submitRow()->submit();
        if (!error.isEmpty()) {
            QTRY_COMPARE(dialog->quantity()->findChild<QLabel*>(QStringLiteral("fieldError"))->text(), error);
            QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/inventory/adjust/"), 0);
            return;
        }
        const auto request = f.waitForRequest("POST", "/api/vendor/commerce/inventory/adjust/prd_three");
        QVERIFY(request);
        // Each row's quantity reaches here as a whole number, 0, 5 or 4. The reason was left
        // blank, so the dialog sends its default reason.
        const Json expected{{"adjustment_type", mode.toStdString()}, {"quantity", quantity.toLongLong()},
                            {"reason", "Manual inventory restock"}};
        QCOMPARE(ScreenHarness::bodyOf(*request).dump(), expected.dump());
        if (mode == QLatin1String("subtract")) {
            // The service refuses; the dialog keeps its input.
            QTRY_COMPARE(f.barText(), QStringLiteral("Cannot subtract 5 units: only 3 in stock."));
            QVERIFY(dialog->isVisible());
            QCOMPARE(dialog->quantity()->text(), quantity);
            QCOMPARE(done, 0);
        } else {
            QPointer<StockAdjustDialog> closing(dialog);
            // A successful adjustment calls the callback exactly once and closes the dialog.
            QTRY_COMPARE(done, 1);
            QTRY_VERIFY(!closing || !closing->isVisible());
        }
    }

    // A stock adjustment is stored as an ADJUSTMENT movement with the change, the stock before and
    // after (3 + 4 = 7), and the reason trimmed of its surrounding spaces.
    void adjustmentIsRecordedAsAMovement()
    {
        CommerceScreen* hub = open();
        products().push_back(product({{"uid", "prd_mv"}, {"sku", "MV"}, {"stock", 3}}));
        auto* dialog = new StockAdjustDialog(hub, QStringLiteral("prd_mv"), QStringLiteral("Mv"), 3, [] {});
        dialog->open();
        dialog->modes()->setCurrent(QStringLiteral("add"));
        dialog->quantity()->setText(QStringLiteral("4"));
        dialog->reason()->setText(QStringLiteral("  Restock  "));
        QPointer<StockAdjustDialog> closing(dialog);
        dialog->submitRow()->submit();
        QTRY_VERIFY(!closing || !closing->isVisible());
        // Reads the movement most recently appended to the store.
        const Json& last = f.server.collection(1, "commerce_movements").back();
        QCOMPARE(last["movement_type"], Json("ADJUSTMENT"));
        QCOMPARE(last["quantity_change"], Json(4));
        QCOMPARE(last["previous_stock"], Json(3));
        QCOMPARE(last["new_stock"], Json(7));
        QCOMPARE(last["notes"], Json("Restock"));
    }

    // Two searches are held, and the later one, "honey", is released first. When the earlier "oil"
    // reply arrives afterwards it is dropped, and the list keeps only Honey rows.
    void lateSearchReplyIsDropped()
    {
        CommerceScreen* hub = openCatalog();
        f.server.holdReplies(kProducts);
        f.type(QStringLiteral("catalogSearch"), QStringLiteral("oil"));
        f.key(QStringLiteral("catalogSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.type(QStringLiteral("catalogSearch"), QStringLiteral("honey"));
        f.key(QStringLiteral("catalogSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 2);
        // releaseHeld takes the index of a held reply in the order it was held, so 1 is the
        // "honey" search.
        QVERIFY(f.server.releaseHeld(1));  // the later search answers first
        QTRY_VERIFY(hub->catalog()->face() == DataPage::Face::content);
        const int honey = hub->catalogueModel()->size();
        QVERIFY(honey > 0);
        QVERIFY(f.server.releaseHeld(0));
        // Gives the late "oil" reply time to be applied, if it were going to be, before the count
        // is checked.
        QTest::qWait(50);
        QCOMPARE(hub->catalogueModel()->size(), honey);
        for (const Product& p : hub->catalogueModel()->records())
            QVERIFY(p.title().contains(QStringLiteral("Honey"), Qt::CaseInsensitive));
    }

    // Each row posts a body straight to the devserver and expects its refusal message. The SKU row
    // reuses a SKU from the store. The uid row names a product that does not exist. The category
    // row names category 99, which is not in the store. The last row subtracts 5 from a product
    // holding 0.
    void devserverRefusals_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("title") << "/api/vendor/commerce/product/create" << QByteArray(R"({"sku":"X"})") << "The title field is required.";
        QTest::newRow("sku") << "/api/vendor/commerce/product/create" << QByteArray(R"({"title":"X","sku":"SRO-OIL-001"})")
                             << "The SKU SRO-OIL-001 is already in use.";
        QTest::newRow("uid") << "/api/vendor/commerce/product/update/nope" << QByteArray(R"({"title":"X"})") << "Product not found.";
        QTest::newRow("category") << "/api/vendor/commerce/product/create" << QByteArray(R"({"title":"X","category_id":99})")
                                  << "The selected category is invalid.";
        QTest::newRow("below zero") << "/api/vendor/commerce/inventory/adjust/prd_1004004"
                                    << QByteArray(R"({"adjustment_type":"subtract","quantity":5,"reason":""})")
                                    << "Cannot subtract 5 units: only 0 in stock.";
    }
    void devserverRefusals()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // The hub is mounted first and its result is not used. The POST below goes through
        // ApiClient and bypasses every screen.
        open();
        // waitFor runs an event loop until the client's coroutine finishes and then returns its
        // response.
        const ApiResponse reply = QCoro::waitFor(ApiClient::post(path, Json::parse(body.toStdString())));
        QVERIFY(!reply.success());
        QCOMPARE(reply.message, message);
    }

    // An update carrying only a title renames the product and leaves its stock, its two variants
    // and its SKU as they were stored.
    void devserverUpdateKeepsWhatIsLeftOut()
    {
        open();
        const ApiResponse reply =
            QCoro::waitFor(ApiClient::post(QStringLiteral("/api/vendor/commerce/product/update/prd_1001001"), Json{{"title", "Renamed"}}));
        QVERIFY(reply.success());
        // findRecord returns a pointer into the store's products collection, and the checks below
        // read the stored row through it.
        const Json* p = DevServer::findRecord(products(), "uid", QStringLiteral("prd_1001001"));
        QCOMPARE((*p)["title"], Json("Renamed"));
        QCOMPARE((*p)["stock"], Json(64));
        QCOMPARE((*p)["variants"].size(), size_t(2));
        QCOMPARE((*p)["sku"], Json("SRO-OIL-001"));
    }
};

// QTEST_MAIN creates the application object and runs the private slots as tests. The moc include
// is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(CommerceTest)
#include "tst_commerce.moc"

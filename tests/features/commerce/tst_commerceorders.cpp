// The hub's orders, payments and invoices, the master catalogue with its listing dialog, the
// review queue with the submission dialog, new categories and the movements sheet, against
// the in-process devserver.
#include "support/ReadingPlace.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"

#include "core/api/ApiClient.h"
#include "devserver/Routes.h"
#include "features/commerce/CommerceRecords.h"
#include "features/commerce/CommerceScreen.h"
#include "features/commerce/dialogs/CatalogueDialogs.h"
#include "features/commerce/dialogs/CommerceSheets.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/SearchField.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemModelTester>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

using namespace commerce;

namespace {
// Route paths the devserver answers and the tests match recorded requests against; kListFromMaster
// ends in a slash because the master item's id is appended to it, as the listing test checks with
// kListFromMaster + path.
const QByteArray kOrders = "/api/vendor/commerce/orders";
const QByteArray kOrdersDashboard = "/api/vendor/commerce/dashboard";
const QByteArray kOrdersCategories = "/api/vendor/commerce/categories";
const QByteArray kCatalogue = "/api/vendor/commerce/catalogue";
const QByteArray kListFromMaster = "/api/vendor/commerce/products/list-from-master/";

// Collects the paths of every recorded GET under /api/, in the order the server received them;
// callers sort the result when several requests go out together and their arrival order is not
// fixed.
QStringList apiGets(const DevServer& server)
{
    QStringList out;
    for (const auto& r : server.requests())
        if (r.method == "GET" && r.path.startsWith("/api/"))
            out << QString::fromLatin1(r.path);
    return out;
}
}  // namespace

// Each test mounts a fresh CommerceScreen through the harness f, drives it by its controls or its
// underscore-prefixed entry points, and then checks what the devserver recorded and what the
// screen shows.
class CommerceOrdersTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Mounts the hub, waits for its categories request and then for the categories to arrive,
    // switches to the tab and waits for that page to show content. The wait on categories is
    // discarded, and a page that never loads only logs a warning, so the caller's own checks are
    // what fail.
    CommerceScreen* openTab(int tab)
    {
        auto* hub = f.mountAs(new CommerceScreen);
        f.waitForRequest("GET", kOrdersCategories);
        (void)QTest::qWaitFor([&] { return !hub->categories().empty(); }, kEventWaitMs);
        hub->tabs()->setCurrentIndex(tab);
        if (!f.waitForFace(hub->tabPage(tab), DataPage::Face::content))
            qWarning("tab %d did not load", tab);
        return hub;
    }

    // Row of the order with this number, as the model's find reports it; callers use the row
    // directly, so the number must be one the devserver seeds.
    int orderRow(CommerceScreen* hub, const QString& number)
    {
        return hub->orderModel()->find([&](const Order& o) { return o.orderNumber == number; });
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    // Routes are registered after the harness's per-test setup, so every test starts from the
    // commerce data as seeded, and the client's timeouts are set to their test values before any
    // screen is mounted.
    void init()
    {
        f.init();
        registerCommerceRoutes(f.server);
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup() { f.cleanup(); }

    // Every field as received: texts, numbers written as text, and the defaults where a member
    // is missing or null.
    void orderFields_data()
    {
        // Each row pairs one raw order object with the seven fields expected back, in the order
        // the next column's comment lists them.
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("fields");  // uid, number, buyer, phone, total, status, payment
        QTest::newRow("texts") << QByteArray(R"({"uid":"o-7","order_number":"SO-10482","buyer_name":"Ananya Iyer",)"
                                             R"("buyer_phone":"+91 98200 11223","total_amount":"1499.00","status":"shipped","payment_status":"paid"})")
                               << QStringList{"o-7", "SO-10482", "Ananya Iyer", "+91 98200 11223", "1499.00", "shipped", "paid"};
        // 9007199254740993 is 2^53 + 1, which a double cannot hold exactly, so the uid must keep
        // every digit; numbers become text as written (249.5 stays "249.5"), and an absent status
        // and payment status default to pending and unpaid.
        QTest::newRow("numbers") << QByteArray(R"({"uid":9007199254740993,"order_number":-15,"total_amount":249.5})")
                                 << QStringList{"9007199254740993", "-15", "", "", "249.5", "pending", "unpaid"};
        // A null member counts as missing: a null order_number falls back to "Order", while the
        // next row shows an empty string kept as empty.
        QTest::newRow("missing and null") << QByteArray(R"({"order_number":null,"buyer_name":null,"status":null})")
                                          << QStringList{"", "Order", "", "", "", "pending", "unpaid"};
        // Multi-byte UTF-8 in the buyer name must come through unchanged, and a status outside the
        // known words, such as "On hold", is kept as sent rather than replaced by the default.
        QTest::newRow("not ASCII, empty, odd state")
            << QByteArray("{\"buyer_name\":\"Zo\xc3\xab \xe6\x9d\x8e \xf0\x9f\x9b\x8d\",\"order_number\":\"\",\"status\":\"On hold\"}")
            << QStringList{"", "", QString::fromUtf8("Zo\xc3\xab \xe6\x9d\x8e \xf0\x9f\x9b\x8d"), "", "", "On hold", "unpaid"};
    }
    void orderFields()
    {
        QFETCH(QByteArray, row);
        QFETCH(QStringList, fields);
        const Order o = Order::fromJson(Json::parse(row.toStdString()));
        QCOMPARE((QStringList{o.uid, o.orderNumber, o.buyerName, o.buyerPhone, o.total, o.status, o.paymentStatus}), fields);
    }

    void statusPill_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Matching ignores case and the pill shows the status upper-cased: delivered and fulfilled
        // take the accent, shipped and confirmed the info colour, cancelled danger, and a missing
        // status reads PENDING in the warning colour.
        QTest::newRow("Delivered") << QByteArray(R"({"status":"Delivered"})") << "DELIVERED" << Palette::accent;
        QTest::newRow("fulfilled") << QByteArray(R"({"status":"fulfilled"})") << "FULFILLED" << Palette::accent;
        QTest::newRow("SHIPPED") << QByteArray(R"({"status":"SHIPPED"})") << "SHIPPED" << Palette::info;
        QTest::newRow("confirmed") << QByteArray(R"({"status":"confirmed"})") << "CONFIRMED" << Palette::info;
        QTest::newRow("cancelled") << QByteArray(R"({"status":"cancelled"})") << "CANCELLED" << Palette::danger;
        QTest::newRow("missing") << QByteArray("{}") << "PENDING" << Palette::warning;
    }
    void statusPill()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        const Shown pill = commerce::statusPill(Order::fromJson(Json::parse(row.toStdString())).status);
        QCOMPARE(pill.text, text);
        QCOMPARE(pill.colour, colour);
        // Payments and invoices share the rule: their own words show amber.
        QCOMPARE(commerce::statusPill(Payment::fromJson(Json::parse(R"({"status":"paid"})")).status).colour, Palette::warning);
        QCOMPARE(commerce::statusPill(CommerceInvoice::fromJson(Json::object()).status).text, QStringLiteral("ISSUED"));
    }

    void paymentAndInvoiceLabels()
    {
        const auto pay = [](const char* json) { return Payment::fromJson(Json::parse(json)); };
        // The label prefers the nested order's number, then "Order #" with order_id, then "Direct
        // Payment"; reference_id wins over gateway_reference, and a missing method reads ONLINE.
        QCOMPARE(pay("{}").orderLabel(), QStringLiteral("Direct Payment"));
        QCOMPARE(pay(R"({"order_id":15})").orderLabel(), QStringLiteral("Order #15"));
        QCOMPARE(pay(R"({"order":{"order_number":"SO-1"},"order_id":15})").orderLabel(), QStringLiteral("SO-1"));
        QCOMPARE(pay(R"({"gateway_reference":"pay_X"})").reference, QStringLiteral("pay_X"));
        QCOMPARE(pay(R"({"reference_id":"R1","gateway_reference":"pay_X"})").reference, QStringLiteral("R1"));
        QCOMPARE(pay("{}").method, QStringLiteral("ONLINE"));
        const auto inv = [](const char* json) { return CommerceInvoice::fromJson(Json::parse(json)); };
        // With an id the card shows INV-12 and the sheet "Invoice #12"; without an order_id the
        // card's order line is empty while the sheet says N/A, and with no id at all the card
        // title is "Invoice".
        QCOMPARE(inv(R"({"id":12})").cardTitle(), QStringLiteral("INV-12"));
        QCOMPARE(inv(R"({"id":12})").sheetTitle(), QStringLiteral("Invoice #12"));
        QCOMPARE(inv(R"({"id":12})").cardOrderLine(), QString());
        QCOMPARE(inv(R"({"id":12})").sheetOrderReference(), QStringLiteral("N/A"));
        QCOMPARE(inv(R"({"order_id":7})").sheetOrderReference(), QStringLiteral("#7"));
        QCOMPARE(inv(R"({"order_id":7})").cardOrderLine(), QStringLiteral("Order #7"));
        // A numeric total becomes text as written: 500 shows as "500", with no decimals added.
        QCOMPARE(inv(R"({"total_amount":500})").billed, QStringLiteral("500"));
        QCOMPARE(inv("{}").cardTitle(), QStringLiteral("Invoice"));

        // The service may report a payment made without an order.
        f.server.collection(1, "commerce_payments")
            .push_back(Json{{"id", 399}, {"payment_method", "upi"}, {"amount", 350}, {"reference_id", "UPI420591330026"},
                            {"status", "paid"}, {"created_at", "2026-01-31T09:15:00.000000Z"}});
        CommerceScreen* hub = openTab(CommerceScreen::paymentsTab);
        const int direct = hub->paymentModel()->find([](const Payment& p) { return p.orderLabel() == QLatin1String("Direct Payment"); });
        QVERIFY(direct >= 0);
        // Opening the detail for that row must still build the reference label even though no
        // order is attached.
        BottomSheet* sheet = hub->_showPaymentDetail(direct);
        QVERIFY(sheet->findChild<QLabel*>(QStringLiteral("paymentReference")));
        sheet->dismiss();
        // Switching tabs starts the invoices load, so the test waits for that page's content
        // before searching it.
        hub->tabs()->setCurrentIndex(CommerceScreen::invoicesTab);
        QVERIFY(f.waitForFace(hub->tabPage(CommerceScreen::invoicesTab), DataPage::Face::content));
        // Ids are held as text, so the seeded invoice 12 is matched against the string "12".
        const int twelve = hub->invoiceModel()->find([](const CommerceInvoice& v) { return v.id == QLatin1String("12"); });
        QVERIFY(twelve >= 0);
        QCOMPARE(hub->invoiceModel()->at(twelve).cardTitle(), QStringLiteral("INV-12"));
        BottomSheet* invoice = hub->_showInvoiceDetail(twelve);
        QCOMPARE(invoice->findChild<QLabel*>(QStringLiteral("sheetHeading"))->text(), QStringLiteral("Invoice #12"));
    }

    void fulfilSendsDeliveredAndReloadsInOrder()
    {
        CommerceScreen* hub = openTab(CommerceScreen::ordersTab);
        // The tester checks the model's signals and counts for consistency through the refresh and
        // the reload after fulfilment, failing the test on any breach.
        QAbstractItemModelTester tester(hub->orderModel(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A uid with a space and a slash makes the status path need percent-encoding: "ord a/b"
        // must reach the server as ord%20a%2Fb.
        f.server.collection(1, "commerce_orders")[0]["uid"] = "ord a/b";
        hub->refreshButton()->click();
        QTRY_COMPARE(hub->orderModel()->at(0).uid, QStringLiteral("ord a/b"));
        OrderSheet* sheet = hub->_showOrderDetail(0);
        // Clearing here leaves only the requests the fulfil button causes.
        f.server.clearRequests();
        sheet->fulfilButton()->click();
        const auto post = f.waitForRequest("POST", "/api/vendor/commerce/order/update-status/");
        QVERIFY(post);
        QCOMPARE(post->path, QByteArray("/api/vendor/commerce/order/update-status/ord%20a%2Fb"));
        QCOMPARE(ScreenHarness::bodyOf(*post), (Json{{"order_status", "delivered"}}));
        // The categories reload is one of the three sent after a successful update; waiting until
        // it has arrived once lets the recorded GETs be compared as a set.
        QTRY_COMPARE(f.countRequests("GET", kOrdersCategories), 1);
        // The three reloads go out at once, on connections of their own: the order they reach the
        // server in is the machine's, not the client's.
        QStringList gets = apiGets(f.server);
        // Both lists are sorted so that only which paths were requested matters, not the order
        // they arrived in.
        gets.sort();
        QStringList expected{QString::fromLatin1(kOrders), QString::fromLatin1(kOrdersDashboard),
                             QString::fromLatin1(kOrdersCategories)};
        expected.sort();
        QCOMPARE(gets, expected);
        // The new status reaches the row only through the reload, so this waits for the orders
        // list to come back.
        QTRY_COMPARE(hub->orderModel()->at(0).status, QStringLiteral("delivered"));
    }

    void refusedStatusChange_data()
    {
        // The refusal text the server sends, shown verbatim in the bar, including an empty one.
        QTest::addColumn<QString>("message");
        QTest::newRow("with a message") << "A cancelled order cannot be fulfilled.";
        QTest::newRow("empty message") << "";
    }
    void refusedStatusChange()
    {
        QFETCH(QString, message);
        CommerceScreen* hub = openTab(CommerceScreen::ordersTab);
        // The status route is made to answer 422 with the row's message for the next update.
        f.replyWith("POST", QStringLiteral("/api/vendor/commerce/order/update-status/<uid>"),
                    DevServer::Reply::fail(message, 422));
        f.server.clearRequests();
        // Called directly, with "delivered", which does not ask for confirmation first.
        hub->_updateOrderStatus(hub->orderModel()->at(0).uid, QStringLiteral("delivered"));
        MessageBar* bar = f.bar();
        QVERIFY(bar);
        QCOMPARE(bar->text(), message);
        QCOMPARE(bar->background(), MessageBar::colour(MessageBar::Tone::danger));
        // One turn of the event loop lets any reload that a failure might queue go out before the
        // requests are counted.
        QTest::qWait(0);
        QCOMPARE(f.countRequests("GET", ""), 0);  // no reload
    }

    void cancelledOrderCannotBeFulfilledOnTheService()
    {
        CommerceScreen* hub = openTab(CommerceScreen::ordersTab);
        const int row = orderRow(hub, QStringLiteral("SO-10477"));  // seeded cancelled
        QCOMPARE(hub->orderModel()->at(row).status, QStringLiteral("cancelled"));
        OrderSheet* sheet = hub->_showOrderDetail(row);
        QVERIFY(sheet->confirmButton() && sheet->cancelOrderButton());  // every action on every status
        sheet->fulfilButton()->click();
        // The sheet offers fulfil even on a cancelled order, so the refusal must come from the
        // devserver and its message reach the bar.
        QTRY_COMPARE(f.barText(), QStringLiteral("A cancelled order cannot be fulfilled."));
    }

    // Cancelling goes through a confirm dialog whether it starts from the sheet's button or from
    // _updateOrderStatus itself, and nothing is posted until the dialog is confirmed.
    void cancellingAsksFirst()
    {
        CommerceScreen* hub = openTab(CommerceScreen::ordersTab);
        OrderSheet* sheet = hub->_showOrderDetail(0);
        f.server.clearRequests();
        sheet->cancelOrderButton()->click();
        auto* ask = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(ask);
        ask->cancelButton()->click();
        // Lets a post, if one were sent on cancel, reach the server before the count.
        QTest::qWait(0);
        QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/order/"), 0);
        hub->_updateOrderStatus(hub->orderModel()->at(0).uid, QStringLiteral("cancelled"));
        qobject_cast<ConfirmDialog*>(f.dialog())->confirmButton()->click();
        const auto post = f.waitForRequest("POST", "/api/vendor/commerce/order/update-status/");
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post), (Json{{"order_status", "cancelled"}}));
    }

    void replyAfterTheHubClosedDoesNothing()
    {
        CommerceScreen* hub = openTab(CommerceScreen::ordersTab);
        // Replies on the order routes are held, so the update is still waiting for an answer when
        // the screen is torn down.
        f.server.holdReplies("/api/vendor/commerce/order/");
        hub->_updateOrderStatus(hub->orderModel()->at(0).uid, QStringLiteral("confirmed"));
        // Waits until the request is really held, so the reply is pending when cleanup destroys
        // the hub.
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.cleanup();  // the hub and its window go
        f.server.clearRequests();
        QVERIFY(f.server.releaseHeld());
        QTest::qWait(100);
        // Releasing the reply must not trigger a reload or a message from the hub that is gone: no
        // request is recorded and no bar exists anywhere.
        QCOMPARE(f.server.requests().size(), 0);
        QVERIFY(!MessageBar::current(nullptr));
    }

    // Posts "delivered" twice straight through ApiClient and checks the devserver's stock rule:
    // stock drops by the order's quantity once and one ORDER movement is added, so with stock 40
    // and quantity 2 it ends at 38, not 36.
    void deliveryCountsOnce()
    {
        f.mountAs(new CommerceScreen);
        f.waitForRequest("GET", kOrdersCategories);
        Json& orders = f.server.collection(1, "commerce_orders");
        Json* order = DevServer::findRecord(orders, "uid", QStringLiteral("ord_10482"));
        // The order's product uid is read from the seeded record, so the test follows whatever
        // product the seed links to this order.
        const QString product = QString::fromStdString((*order)["product_uid"].get<std::string>());
        const Json* p = DevServer::findRecord(f.server.collection(1, "commerce_products"), "uid", product);
        const qint64 before = (*p)["stock"].get<qint64>();
        const size_t movements = f.server.collection(1, "commerce_movements").size();
        for (int i = 0; i < 2; ++i) {
            const ApiResponse reply = QCoro::waitFor(ApiClient::post(
                QStringLiteral("/api/vendor/commerce/order/update-status/ord_10482"), Json{{"order_status", "delivered"}}));
            QVERIFY(reply.success());
        }
        // The product is looked up afresh after the posts, so the stock read comes from the
        // collection's current record.
        p = DevServer::findRecord(f.server.collection(1, "commerce_products"), "uid", product);
        QCOMPARE((*p)["stock"].get<qint64>(), before - (*order)["quantity"].get<qint64>());
        QCOMPARE(f.server.collection(1, "commerce_movements").size(), movements + 1);
        QCOMPARE(f.server.collection(1, "commerce_movements").back()["movement_type"], Json("ORDER"));
        // A status outside the known set is refused with a message, not stored.
        const ApiResponse bad = QCoro::waitFor(ApiClient::post(
            QStringLiteral("/api/vendor/commerce/order/update-status/ord_10482"), Json{{"order_status", "lost"}}));
        QCOMPARE(bad.message, QStringLiteral("Invalid order status."));
    }

    // On the first visit to the master tab the catalogue is requested with no query string at all,
    // and the full seeded page of 30 items is shown.
    void masterFirstSelectionSendsNoQuery()
    {
        auto* hub = f.mountAs(new CommerceScreen);
        f.waitForRequest("GET", kOrdersCategories);
        f.server.clearRequests();
        hub->tabs()->setCurrentIndex(CommerceScreen::masterTab);
        const auto get = f.waitForRequest("GET", kCatalogue);
        QVERIFY(get);
        QVERIFY(get->rawQuery.isEmpty());
        QVERIFY(f.waitForFace(hub->tabPage(CommerceScreen::masterTab), DataPage::Face::content));
        QCOMPARE(hub->masterModel()->size(), 30);
    }

    // Two searches are held at the server and answered in reverse order; the later search's result
    // must win and the earlier reply, arriving last, must be dropped.
    void lateMasterSearchIsDropped()
    {
        CommerceScreen* hub = openTab(CommerceScreen::masterTab);
        f.server.holdReplies(kCatalogue);
        f.type(QStringLiteral("masterSearch"), QStringLiteral("tea"));
        f.key(QStringLiteral("masterSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 1);
        f.type(QStringLiteral("masterSearch"), QStringLiteral("honey"));
        f.key(QStringLiteral("masterSearch"), Qt::Key_Return);
        QTRY_COMPARE(f.server.heldCount(), 2);
        // Releases the second held reply, the "honey" search, before the first.
        QVERIFY(f.server.releaseHeld(1));
        QVERIFY(f.waitForFace(hub->tabPage(CommerceScreen::masterTab), DataPage::Face::content));
        const int honey = hub->masterModel()->size();
        // The "tea" reply arrives now, after the newer result is already shown.
        QVERIFY(f.server.releaseHeld(0));
        QTest::qWait(50);
        QCOMPARE(hub->masterModel()->size(), honey);
        // Every row still matching Honey shows the late reply did not replace the list.
        for (const MasterItem& m : hub->masterModel()->records())
            QVERIFY(m.title.contains(QStringLiteral("Honey"), Qt::CaseInsensitive));
    }

    // The price field takes selling_price before base_price and falls back to mrp; the path takes
    // id, else _id, else "0".
    void listingStartsAndSends_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("mrp");
        QTest::addColumn<QByteArray>("path");
        QTest::newRow("id, mrp only") << QByteArray(R"({"id":9001,"mrp":250,"title":"A"})") << "250" << "250" << QByteArray("9001");
        QTest::newRow("_id, selling first") << QByteArray(R"({"_id":"m-7","selling_price":90,"base_price":80,"mrp":120})")
                                            << "90" << "120" << QByteArray("m-7");
        QTest::newRow("no id, no prices") << QByteArray(R"({"name":"B"})") << "" << "" << QByteArray("0");
    }
    void listingStartsAndSends()
    {
        QFETCH(QByteArray, row);
        QFETCH(QString, price);
        QFETCH(QString, mrp);
        QFETCH(QByteArray, path);
        auto* hub = f.mountAs(new CommerceScreen);
        // The dialog is given a do-nothing completion callback; only the request it sends is
        // checked.
        auto* dialog = new ListFromMasterDialog(hub, Json::parse(row.toStdString()), [] {});
        dialog->open();
        QCOMPARE(dialog->priceField()->text(), price);
        QCOMPARE(dialog->mrpField()->text(), mrp);
        // Stock starts at 10 whatever the row holds.
        QCOMPARE(dialog->stockField()->text(), QStringLiteral("10"));
        // The price is overwritten and the MRP cleared, so the body shows that a blank MRP is
        // omitted.
        dialog->priceField()->setText(QStringLiteral("99.5"));
        dialog->mrpField()->setText(QString());
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto post = f.waitForRequest("POST", kListFromMaster);
        QVERIFY(post);
        QCOMPARE(post->path, kListFromMaster + path);
        // A blank MRP, SKU and display title are left out.
        const Json body = ScreenHarness::bodyOf(*post);
        // The display title may be prefilled from the row; custom_title is expected only when that
        // field is not empty.
        const bool titled = !dialog->titleField()->text().isEmpty();
        Json expected{{"selling_price", 99.5}, {"stock_quantity", 10}};
        if (titled)
            expected["custom_title"] = dialog->titleField()->text().toStdString();
        // Comparing dumps checks the exact set of keys and that 99.5 and 10 keep their numeric
        // kinds.
        QCOMPARE(body.dump(), expected.dump());
    }

    // The price fields carry "₹ " as a prefix beside the value (never a placeholder, never in the
    // text sent), the descriptions their hints, and the dialogs their header icon, close control
    // and button icon.
    void dialogFieldsAndHeaders_data()
    {
        // Which of the three dialogs to open; an empty hint means the row has no description to
        // check.
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("hint");  // the description's, when the dialog has one
        QTest::newRow("product form") << "form" << "Provide product highlights, specifications, or sizing info...";
        QTest::newRow("listing") << "listing" << "";
        QTest::newRow("submission") << "submission" << "Key features, ingredients, or specifications...";
    }
    void dialogFieldsAndHeaders()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, hint);
        auto* hub = f.mountAs(new CommerceScreen);
        FormDialog* shown = nullptr;
        QList<CorvaniTextField*> prices;
        if (dialog == QLatin1String("form")) {
            // The add-product form comes back already opened; its two price fields are the ones
            // checked.
            auto* form = hub->_openAddProductDialog();
            prices = {form->priceField(), form->mrpField()};
            shown = form;
        } else if (dialog == QLatin1String("listing")) {
            auto* listing = new ListFromMasterDialog(hub, Json{{"id", 9001}, {"title", "Tea"}, {"mrp", 250}}, [] {});
            listing->open();
            prices = {listing->priceField(), listing->mrpField()};
            shown = listing;
        } else {
            // The submission dialog's price fields are not collected, so the prefix loop does
            // nothing for this row.
            auto* submission = new ProductSubmissionDialog(hub, {}, [] {});
            submission->open();
            shown = submission;
        }
        // Waiting for the window to be exposed makes visibility and widths real before they are
        // measured.
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        for (CorvaniTextField* field : prices) {
            field->setText(QStringLiteral("250"));
            QCOMPARE(field->text(), QStringLiteral("250"));
            // The prefix is a separate label: the editor's placeholder stays empty and the text
            // holds only the digits typed.
            QCOMPARE(field->controller()->placeholderText(), QString());
            QVERIFY(field->prefixLabel() && field->prefixLabel()->isVisible());
            QCOMPARE(field->prefixLabel()->text(), QStringLiteral("₹ "));
            // The typed value starts where the prefix ends.
            QVERIFY(field->prefixLabel()->width() > 0);
            // The editor's left text margin equals the prefix label's width, so the typed value
            // begins where "₹ " ends.
            QCOMPARE(field->controller()->textMargins().left(), field->prefixLabel()->width());
        }
        if (!hint.isEmpty()) {
            const auto* description = shown->findChild<QPlainTextEdit*>(
                dialog == QLatin1String("form") ? QStringLiteral("productDescription") : QStringLiteral("submissionDescription"));
            QVERIFY(description);
            QCOMPARE(description->placeholderText(), hint);
        }
        // The form and the listing dialogs must carry a header icon; the listing and submission
        // dialogs must carry an icon on their submit button.
        if (dialog != QLatin1String("submission"))
            QVERIFY(shown->findChild<QLabel*>(QStringLiteral("dialogIcon")));
        if (dialog != QLatin1String("form"))
            QVERIFY(!shown->submitRow()->submitButton()->icon().isNull());
        // Guarded because closing may delete the dialog; either a deleted or a hidden dialog
        // passes.
        QPointer<FormDialog> open(shown);
        QToolButton* close = shown->closeControl();
        QVERIFY(close && close->isVisible());
        QTest::mouseClick(close, Qt::LeftButton);
        QTRY_VERIFY(!open || !open->isVisible());
    }

    // Client-side checks come first: a fractional stock of 4.5 is refused as "Invalid number" and
    // an MRP of "1,299" with a comma as "Invalid price", and neither submission posts anything.
    void listingNumbers()
    {
        auto* hub = f.mountAs(new CommerceScreen);
        auto* dialog = new ListFromMasterDialog(hub, Json{{"id", 9002}, {"title", "Flaxseed Oil"}, {"base_price", 290}}, [] {});
        dialog->open();
        dialog->stockField()->setText(QStringLiteral("4.5"));
        f.server.clearRequests();
        dialog->submitRow()->submit();
        QTRY_COMPARE(dialog->stockField()->findChild<QLabel*>(QStringLiteral("fieldError"))->text(), QStringLiteral("Invalid number"));
        dialog->mrpField()->setText(QStringLiteral("1,299"));
        dialog->stockField()->setText(QStringLiteral("2"));
        dialog->submitRow()->submit();
        QTRY_COMPARE(dialog->mrpField()->findChild<QLabel*>(QStringLiteral("fieldError"))->text(), QStringLiteral("Invalid price"));
        QCOMPARE(f.countRequests("POST", kListFromMaster), 0);

        dialog->mrpField()->setText(QStringLiteral("320"));
        // A negative stock passes the client's checks and is sent as -4; the devserver refuses it,
        // the bar uses the dark danger tone, and the dialog stays open with the value the user
        // typed.
        dialog->stockField()->setText(QStringLiteral("-4"));
        dialog->submitRow()->submit();
        const auto post = f.waitForRequest("POST", kListFromMaster);
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post)["stock_quantity"], Json(-4));
        QTRY_COMPARE(f.barText(), QStringLiteral("Stock cannot be negative."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::dangerDark));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->stockField()->text(), QStringLiteral("-4"));
    }

    void listedProductAppearsInTheCatalogue()
    {
        CommerceScreen* hub = openTab(CommerceScreen::masterTab);
        // Finds the seeded master item by its SKU and opens its listing dialog with the prefilled
        // values, submitted unchanged.
        const int row = hub->masterModel()->find([](const MasterItem& m) { return m.sku == QLatin1String("MC-TEA-502"); });
        ListFromMasterDialog* dialog = hub->_openListFromMaster(row);
        QVERIFY(dialog);
        QPointer<ListFromMasterDialog> closing(dialog);
        dialog->submitRow()->submit();
        // A successful listing closes the dialog and reloads the catalogue, where the product must
        // then appear.
        QTRY_VERIFY(!closing || !closing->isVisible());
        QTRY_VERIFY(hub->catalogueModel()->find([](const Product& p) { return p.title().startsWith(QStringLiteral("Chamomile")); }) >= 0);
        // A second listing of the same product is refused.
        dialog = hub->_openListFromMaster(row);
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto again = f.waitForRequest("POST", kListFromMaster);
        QVERIFY(again);
        // The refusal shows over the dialog, which stays open.
        QTRY_COMPARE(MessageBar::current(dialog) ? MessageBar::current(dialog)->text() : QString(),
                     QStringLiteral("This product is already listed in your store."));
        QVERIFY(dialog->isVisible());
    }

    void submissionDialog()
    {
        f.mountAs(new CommerceScreen);
        f.waitForRequest("GET", kOrdersCategories);
        f.server.clearRequests();
        // The submission dialog loads its own categories: one categories GET after the clear, and
        // the first category, id 1, is selected.
        auto* dialog = new ProductSubmissionDialog(f.window.get(), {}, [] {});
        dialog->open();
        QSignalSpy loaded(dialog, &ProductSubmissionDialog::categoriesLoaded);
        QVERIFY(loaded.wait(kEventWaitMs));
        QCOMPARE(f.countRequests("GET", kOrdersCategories), 1);
        QCOMPARE(dialog->selectedCategory(), std::optional<qint64>(1));
        // The title is sent trimmed, blank optional fields go as empty strings rather than being
        // omitted, and the price goes as the number 890.0.
        dialog->titleField()->setText(QStringLiteral("  Ghee  "));
        dialog->priceField()->setText(QStringLiteral("890"));
        dialog->submitRow()->submit();
        const auto post = f.waitForRequest("POST", "/api/vendor/commerce/submissions/submit-custom");
        QVERIFY(post);
        QCOMPARE(ScreenHarness::bodyOf(*post).dump(),
                 Json({{"title", "Ghee"}, {"brand", ""}, {"sku", ""}, {"barcode", ""}, {"categories__id", 1},
                       {"selling_price", 890.0}, {"description", ""}}).dump());
        QTRY_COMPARE(f.barText(), QStringLiteral("Custom product submitted to moderation review queue!"));

        // Emptying the vendor's categories makes the second dialog load none, so it has nothing
        // selected.
        f.server.collection(1, "commerce_categories").clear();
        auto* none = new ProductSubmissionDialog(f.window.get(), {}, [] {});
        none->open();
        QSignalSpy noneLoaded(none, &ProductSubmissionDialog::categoriesLoaded);
        QVERIFY(noneLoaded.wait(kEventWaitMs));
        none->titleField()->setText(QStringLiteral("Ghee"));
        none->priceField()->setText(QStringLiteral("10"));
        f.server.clearRequests();
        none->submitRow()->submit();
        // With no category the submission is refused locally with a bar on the dialog, and nothing
        // is posted to any submissions route.
        QTRY_COMPARE(MessageBar::current(none) ? MessageBar::current(none)->text() : QString(),
                     QStringLiteral("Please select a product category."));
        QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/submissions"), 0);
    }

    void reviewQueueFilters()
    {
        CommerceScreen* hub = openTab(CommerceScreen::reviewTab);
        // The All chip's count follows the list that is loaded: 6 seeded submissions at first,
        // then 3 once the pending filter has reloaded.
        QCOMPARE(hub->reviewChips()->chip(QStringLiteral("all"))->text(), QStringLiteral("All Submissions (6)"));
        f.server.clearRequests();
        hub->reviewChips()->chip(QStringLiteral("pending"))->click();
        const auto get = f.waitForRequest("GET", "/api/vendor/commerce/submissions");
        // The filter is applied by the server through status=pending, and a row whose status is
        // Pending_Review is among the results.
        QCOMPARE(get->rawQuery, QByteArray("status=pending"));
        QVERIFY(f.waitForFace(hub->tabPage(CommerceScreen::reviewTab), DataPage::Face::content));
        QCOMPARE(hub->submissionModel()->size(), 3);
        QVERIFY(hub->submissionModel()->find([](const ProductSubmission& s) { return s.status == QLatin1String("Pending_Review"); }) >= 0);
        QCOMPARE(hub->reviewChips()->chip(QStringLiteral("all"))->text(), QStringLiteral("All Submissions (3)"));
    }

    // Cards as tall as their moderators' feedback: the card being read stays where it is on the
    // screen when the window narrows and widens and when the queue is refreshed.
    void reviewQueueKeepsTheReadingPlace()
    {
        // Enough rows for the list to scroll well past a screen's height in both directions.
        constexpr int kRows = 400;
        // The queue holds every vendor's submissions: these are the signed-in vendor's.
        Json vendor;
        // The queue lists only the signed-in vendor's submissions, so each row carries that
        // vendor's vendor_id, found by the harness's email.
        for (const Json& user : f.server.data()["users"])
            if (user.value("email", std::string()) == ScreenHarness::kVendorEmail)
                vendor = user.value("vendor_id", Json());
        QVERIFY(!vendor.is_null());
        Json& all = f.server.data()["product_submissions"];
        // Replaces every seeded submission with the generated ones.
        all = Json::array();
        for (int i = 0; i < kRows; ++i) {
            // Lengths that differ from card to card, so no estimate is right.
            const QString feedback = QStringLiteral("Card %1: ").arg(i) + QStringLiteral("the photos need a plain background ").repeated(i % 4 == 0 ? 40 : 1 + (i * 37) % 9);
            all.push_back(Json{{"id", i + 1}, {"vendor_id", vendor}, {"submitted_title", "Custom product " + std::to_string(i)},
                               {"review_status", "REJECTED"}, {"admin_feedback", feedback.toStdString()}});
        }
        CommerceScreen* hub = openTab(CommerceScreen::reviewTab);
        // The checks run on the review tab's card view, the widget that scrolls.
        QListView* cards = hub->cardsTab(CommerceScreen::reviewTab)->list()->cardView();
        QTRY_COMPARE(cards->model()->rowCount(), kRows);
        ReadingPlaceCheck::scrollToMiddle(cards, 30);
        // The card being read must stay in place when the window narrows to 700, widens to 1280
        // and when the queue is refreshed.
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, true, [&] { f.resize(700); }));
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, true, [&] { f.resize(1280); }));
        QVERIFY(ReadingPlaceCheck::keptThrough(cards, false, [&] {
            f.server.clearRequests();
            // The refresh button is clicked through real window input, a few pixels inside its
            // corner.
            WindowInput::click(hub->findChild<QToolButton*>(QStringLiteral("refreshSubmissions")), QPoint(5, 5));
            QVERIFY(f.waitForRequest("GET", "/api/vendor/commerce/submissions"));
            QTRY_COMPARE(hub->tabPage(CommerceScreen::reviewTab)->face(), DataPage::Face::content);
        }));
    }

    void reviewPill_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        // Any status containing approved takes the accent, REJECTED a fixed red, anything else the
        // warning colour; the text is upper-cased with its spaces kept, and an empty status reads
        // PENDING.
        QTest::newRow("APPROVED") << "APPROVED" << "APPROVED" << Palette::accent;
        QTest::newRow("approved_new") << "approved_new" << "APPROVED_NEW" << Palette::accent;
        QTest::newRow("REJECTED") << "REJECTED" << "REJECTED" << QColor(0xEF, 0x44, 0x44);
        QTest::newRow("under review") << "under review" << "UNDER REVIEW" << Palette::warning;
        QTest::newRow("missing") << "" << "PENDING" << Palette::warning;
    }
    void reviewPill()
    {
        QFETCH(QString, status);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QCOMPARE(commerce::reviewPill(status).text, text);
        QCOMPARE(commerce::reviewPill(status).colour, colour);
        ProductSubmission s = ProductSubmission::fromJson(Json{{"review_status", status.toStdString()}});
        // "all" lets every status through; "approved" lets through exactly the statuses that
        // contain approved, in any case.
        QCOMPARE(passesReviewFilter(s, QStringLiteral("all")), true);
        QCOMPARE(passesReviewFilter(s, QStringLiteral("approved")), status.toLower().contains(QLatin1String("approved")));
        // Feedback made only of spaces counts as none, and a missing price shows as "0.00".
        QVERIFY(!ProductSubmission::fromJson(Json{{"admin_feedback", "   "}}).hasFeedback);
        QCOMPARE(ProductSubmission::fromJson(Json::object()).price, QStringLiteral("0.00"));
    }

    void createCategory()
    {
        CommerceScreen* hub = openTab(CommerceScreen::catalogTab);
        CreateCategoryDialog* dialog = hub->_openAddCategoryDialog();
        // A name of spaces is refused locally: nothing is posted and the dialog stays open.
        dialog->nameField()->setText(QStringLiteral("   "));
        f.server.clearRequests();
        dialog->submitRow()->submit();
        QTest::qWait(20);
        QCOMPARE(f.countRequests("POST", "/api/vendor/commerce/categories/create"), 0);
        QVERIFY(dialog->isVisible());

        dialog->nameField()->setText(QStringLiteral("Spices"));
        dialog->descriptionField()->setPlainText(QStringLiteral("  whole  "));
        dialog->submitRow()->submit();
        // A duplicate name is refused by the devserver; the dialog stays open with both fields
        // exactly as typed, the description's spaces included.
        QTRY_COMPARE(f.barText(), QStringLiteral("A category named Spices already exists."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Spices"));
        QCOMPARE(dialog->descriptionField()->toPlainText(), QStringLiteral("  whole  "));

        dialog->nameField()->setText(QStringLiteral("Dry Fruits"));
        // A description of spaces is sent as an empty string, while the name goes as typed.
        dialog->descriptionField()->setPlainText(QStringLiteral("   "));
        f.server.clearRequests();
        QPointer<CreateCategoryDialog> closing(dialog);
        dialog->submitRow()->submit();
        const auto post = f.waitForRequest("POST", "/api/vendor/commerce/categories/create");
        QCOMPARE(ScreenHarness::bodyOf(*post), (Json{{"name", "Dry Fruits"}, {"description", ""}}));
        QTRY_VERIFY(!closing || !closing->isVisible());
        // After the dialog closes, the catalog's category chips are rebuilt to include the new
        // category.
        QTRY_VERIFY(hub->catalog()->categoryChips()->keys().size() == 8);
    }

    void movements_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<bool>("increase");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");
        // increase is true for any change of zero or more, so 0 shows as "+0"; text digits are
        // read as numbers, and an unreadable change is shown as sent and counts as a decrease.
        QTest::newRow("-3") << QByteArray(R"({"quantity_change":-3,"product_title":"Oil"})") << false << "-3" << "Oil";
        QTest::newRow("0") << QByteArray(R"({"quantity_change":0,"product_title":"Oil"})") << true << "+0" << "Oil";
        // Without a product title the row reads "Product SKU " followed by the SKU, which is empty
        // when absent.
        QTest::newRow("text 5") << QByteArray(R"({"quantity_change":"5","product_sku":"S-1"})") << true << "+5" << "Product SKU S-1";
        QTest::newRow("text -3") << QByteArray(R"({"quantity_change":"-3"})") << false << "-3" << "Product SKU ";
        QTest::newRow("unreadable") << QByteArray(R"({"quantity_change":"lots"})") << false << "lots" << "Product SKU ";
    }
    void movements()
    {
        QFETCH(QByteArray, row);
        QFETCH(bool, increase);
        QFETCH(QString, change);
        QFETCH(QString, title);
        const Movement m = Movement::fromJson(Json::parse(row.toStdString()));
        QCOMPARE(m.increase, increase);
        QCOMPARE(m.change, change);
        QCOMPARE(m.title, title);
    }

    void movementsSheetShowsTheLatestAdjustment()
    {
        CommerceScreen* hub = openTab(CommerceScreen::catalogTab);
        (void)QCoro::waitFor(ApiClient::post(QStringLiteral("/api/vendor/commerce/inventory/adjust/prd_1001001"),
                                             Json{{"adjustment_type", "add"}, {"quantity", 6}, {"reason", "Festive restock"}}));
        f.server.clearRequests();
        MovementsSheet* sheet = hub->_openInventoryMovementsSheet();
        QVERIFY(f.waitForFace(sheet->page(), DataPage::Face::content));
        QCOMPARE(f.countRequests("GET", "/api/vendor/commerce/inventory/movements"), 1);
        // The newest movement heads the list: +6, its type, the stock before and after (64 + 6 =
        // 70) and the reason.
        const Movement& top = sheet->model()->at(0);
        QCOMPARE(top.change, QStringLiteral("+6"));
        QCOMPARE(top.subtitle, QStringLiteral("ADJUSTMENT • 64 → 70 • Festive restock"));

        // Only the next movements request fails, with a JSON server error, so the reopened sheet
        // shows its error face and the server's "Server Error" text.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/commerce/inventory/movements", 1);
        sheet->dismiss();
        MovementsSheet* failed = hub->_openInventoryMovementsSheet();
        QVERIFY(f.waitForFace(failed->page(), DataPage::Face::error));
        QCOMPARE(failed->page()->errorText(), QStringLiteral("Server Error"));
    }
};

// Builds the application object and runs every private slot above, with the data rows of those
// that have them.
QTEST_MAIN(CommerceOrdersTest)
#include "tst_commerceorders.moc"

// The vendor's billing against the in-process devserver: the figures the screens compute
// (checkout amounts, quotas, invoice amounts, the plan a payment buys), the checkout's steps,
// the offline report's exact body, the subscription screen's loads and the billing history.
#include "support/TestEnv.h"
#include "support/ScreenHarness.h"

#include "features/SaveScreenshot.h"

#include "core/api/ApiClient.h"
#include "devserver/Routes.h"
#include "features/billing/BillingHistoryScreen.h"
#include "features/billing/BillingRecords.h"
#include "features/billing/CashfreeCheckoutDialog.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "features/billing/SubscriptionScreen.h"
#include "shared/controls/Badge.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/QuotaGauge.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/format/Money.h"
#include "shared/platform/Clipboard.h"
#include "support/Pixels.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <limits>
#include <qpa/qwindowsysteminterface.h>


// How QCOMPARE writes a state that differs.
char* toString(CheckoutState state) { return qstrdup(qPrintable(checkoutStateName(state))); }

namespace {
// Empty text gives a default Json, which the data rows use to mean a missing value; any other text
// is parsed as JSON.
Json parsed(const QByteArray& text) { return text.isEmpty() ? Json() : Json::parse(text.toStdString()); }

// A plan with its own uid, so nothing has to be derived from the name. Its price of 1499 gives a
// total of 1768.82.
const Json kGrowth{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", 1499}};

// A left click at the widget's centre, as the window system delivers it.
void systemClick(QWidget* widget)
{
    // Press and release go through the window system interface to the top-level window, with
    // positions in that window's coordinates and on the screen. The widget must be in a shown
    // window, since that window's handle receives the events.
    QWidget* top = widget->window();
    const QPointF centre = QRectF(widget->rect()).center();
    const QPointF local = widget->mapTo(top, centre);
    const QPointF global = widget->mapToGlobal(centre);
    using Sync = QWindowSystemInterface::SynchronousDelivery;
    QWindowSystemInterface::handleMouseEvent<Sync>(top->windowHandle(), local, global, Qt::LeftButton, Qt::LeftButton,
                                                   QEvent::MouseButtonPress);
    // On release no button is held any more, while LeftButton is still the button that changed.
    QWindowSystemInterface::handleMouseEvent<Sync>(top->windowHandle(), local, global, Qt::NoButton, Qt::LeftButton,
                                                   QEvent::MouseButtonRelease);
    // Runs what the click queued, such as closing a sheet, before the caller checks the result.
    QCoreApplication::processEvents();
}
}  // namespace

// Tests of the billing figures, the two payment dialogs and the two screens. Each dialog is opened
// over host, a fresh plain widget.
class BillingTest : public QObject {
    Q_OBJECT
    ScreenHarness f;
    // Parent of the dialogs opened by the helpers. A click on it at (5, 5) stands for a click
    // beside the dialog.
    QWidget* host = nullptr;

    // A missing label gives a "<missing name>" text instead of a null dereference, so a comparison
    // names the absent label.
    QString labelText(const QString& name) const
    {
        auto* label = f.find<QLabel>(name);
        return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
    }

    // When given, successes counts how often the dialog's success callback runs. host is replaced
    // by a newly mounted widget on each call.
    CashfreeCheckoutDialog* openCheckout(const Json& plan, int* successes = nullptr)
    {
        host = f.mount(new QWidget);
        auto* dialog = new CashfreeCheckoutDialog(plan, [successes] { if (successes) ++*successes; }, host);
        dialog->show();
        return dialog;
    }

    // Waits for the dialog's first load of the payment details, ignoring whether the load ended in
    // time. Tests then check whatever the dialog shows.
    OfflinePaymentDialog* openOffline(const Json& plan, int* submitted = nullptr)
    {
        host = f.mount(new QWidget);
        auto* dialog = new OfflinePaymentDialog(plan, [submitted] { if (submitted) ++*submitted; }, host);
        dialog->show();
        (void)QTest::qWaitFor([dialog] { return !dialog->isLoading(); }, kEventWaitMs);
        return dialog;
    }

    void serve(const QByteArray& method, const char* path, Json data)
    {
        // The route answers with a success carrying data until init registers the billing routes
        // again.
        f.replyWith(method, QString::fromLatin1(path), Reply::ok(std::move(data)));
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        f.init();
        registerBillingRoutes(f.server);  // undo a test's replaced route
        // Long limits so that a slow machine never times out; checkoutStalls shortens them for its
        // stalled request alone.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        // A short pause before the status check keeps the tests quick;
        // checkoutClosedDuringWaitSendsNothing lengthens it.
        CashfreeCheckoutDialog::setVerifyDelayForTesting(20);
        // A fixed "today", so the transfer date field shows a known value.
        OfflinePaymentDialog::setTodayForTesting(QDate(2025, 3, 7));
    }
    void cleanup()
    {
        // Cleared before cleanup, so the fixed date does not outlive the test.
        OfflinePaymentDialog::setTodayForTesting({});
        f.cleanup();
        host = nullptr;
    }

    // ---- figures

    void checkoutAmounts_data()
    {
        QTest::addColumn<QByteArray>("price");  // JSON; empty = missing
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("gst");
        QTest::addColumn<QString>("total");
        const QString r = QStringLiteral("\u20B9");
        const QString d = QStringLiteral("\u2014");
        // The rows imply GST at 18%: 1499 × 0.18 = 269.82, and 1499 + 269.82 = 1768.82.
        QTest::newRow("1499") << QByteArray("1499") << r + "1499.00" << r + "269.82" << r + "1768.82";
        // 10.05 × 0.18 = 1.809, shown as 1.81. The total adds the unrounded parts, 10.05 + 1.809 =
        // 11.859, shown as 11.86.
        QTest::newRow("10.05: total of unrounded parts") << QByteArray("10.05") << r + "10.05" << r + "1.81" << r + "11.86";
        // A price given as text is trimmed and read as a number: 4999 gives 899.82 and 5898.82.
        QTest::newRow("decimal text with blanks") << QByteArray("\" 4999.00 \"") << r + "4999.00" << r + "899.82" << r + "5898.82";
        // A missing, null, non-finite or non-numeric price shows a dash on all three lines.
        QTest::newRow("missing") << QByteArray() << d << d << d;
        QTest::newRow("null") << QByteArray("null") << d << d << d;
        QTest::newRow("NaN text") << QByteArray("\"NaN\"") << d << d << d;
        QTest::newRow("inf text") << QByteArray("\"inf\"") << d << d << d;
        QTest::newRow("words") << QByteArray("\"free\"") << d << d << d;
        // Minus zero shows as 0.00, with no minus sign.
        QTest::newRow("minus zero") << QByteArray("-0.0") << r + "0.00" << r + "0.00" << r + "0.00";
    }
    void checkoutAmounts()
    {
        QFETCH(QByteArray, price);
        Json plan{{"name", "Growth"}};
        // The price key is added only when the row gives text, so the "missing" row has no price
        // key at all.
        if (!price.isEmpty())
            plan["price"] = parsed(price);
        const Billing::CheckoutAmounts a = Billing::checkoutAmounts(plan);
        QTEST(a.base, "base");
        QTEST(a.gst, "gst");
        QTEST(a.total, "total");
    }

    void formatAmount_data()
    {
        QTest::addColumn<QByteArray>("amount");
        QTest::addColumn<QByteArray>("currency");
        QTest::addColumn<QString>("shown");
        const QString r = QStringLiteral("\u20B9");
        // INR shows the rupee sign with no space. Other known codes show their own sign, whichever
        // case they are written in.
        QTest::newRow("1499 INR") << QByteArray("1499") << QByteArray("\"INR\"") << r + "1499.00";
        QTest::newRow("text 12.5 usd") << QByteArray("\"12.5\"") << QByteArray("\"usd\"") << "$12.50";
        QTest::newRow("blanks around text") << QByteArray("\" 12.5 \"") << QByteArray("\"eur\"") << QStringLiteral("\u20AC12.50");
        // A code without a known sign shows as the code, a space and the amount.
        QTest::newRow("AED") << QByteArray("100") << QByteArray("\"AED\"") << "AED 100.00";
        QTest::newRow("lower-case gbp") << QByteArray("3") << QByteArray("\"gbp\"") << QStringLiteral("\u00A33.00");
        // An amount that is missing or not a number shows as zero.
        QTest::newRow("missing amount") << QByteArray() << QByteArray("\"USD\"") << "$0.00";
        QTest::newRow("NaN text") << QByteArray("\"NaN\"") << QByteArray("\"INR\"") << r + "0.00";
        // A missing, null or structured currency falls back to rupees.
        QTest::newRow("missing currency") << QByteArray("7") << QByteArray() << r + "7.00";
        // 0.125 is exact in binary and rounds up to 0.13. 1.005 and 2.675 are stored just below
        // their ties, so they round down to 1.00 and 2.67.
        QTest::newRow("tie rounds up") << QByteArray("0.125") << QByteArray("\"USD\"") << "$0.13";
        QTest::newRow("below a tie in binary") << QByteArray("1.005") << QByteArray("\"USD\"") << "$1.00";
        QTest::newRow("2.675 below a tie") << QByteArray("2.675") << QByteArray("\"USD\"") << "$2.67";
        // A numeric code shows as its JSON text, "840" or "840.0", and true shows as "TRUE".
        QTest::newRow("numeric code") << QByteArray("100") << QByteArray("840") << "840 100.00";
        QTest::newRow("numeric code as a real") << QByteArray("100") << QByteArray("840.0") << "840.0 100.00";
        QTest::newRow("code as a boolean") << QByteArray("1") << QByteArray("true") << "TRUE 1.00";
        QTest::newRow("structured code") << QByteArray("1") << QByteArray("{\"code\":\"USD\"}") << r + "1.00";
        QTest::newRow("null code") << QByteArray("1") << QByteArray("null") << r + "1.00";
        QTest::newRow("minus zero") << QByteArray("-0.0") << QByteArray("\"INR\"") << r + "0.00";
    }
    void formatAmount()
    {
        QFETCH(QByteArray, amount);
        QFETCH(QByteArray, currency);
        QTEST(Money::withCurrency(parsed(amount), parsed(currency)), "shown");
    }

    void quotaFigures_data()
    {
        QTest::addColumn<qint64>("used");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("text");
        // fill is used / limit, 6482 / 10000 = 0.6482, and remaining is 10000 − 6482 = 3518.
        QTest::newRow("part used") << qint64(6482) << qint64(10000) << 0.6482 << "6482 / 10000 (3518 remaining)";
        // fill stops at 1 and remaining at 0 once used passes the limit.
        QTest::newRow("used above limit") << qint64(12) << qint64(10) << 1.0 << "12 / 10 (0 remaining)";
        // A zero limit gives a fill of 0 rather than a division by zero.
        QTest::newRow("limit 0") << qint64(3) << qint64(0) << 0.0 << "3 / 0 (0 remaining)";
        // A negative limit drops the remaining part from the text.
        QTest::newRow("negative limit") << qint64(3) << qint64(-5) << 0.0 << "3 / -5";
        // A negative used figure gives a fill of 0, and remaining is capped at the limit: 10
        // rather than 13.
        QTest::newRow("negative used") << qint64(-3) << qint64(10) << 0.0 << "-3 / 10 (10 remaining)";
        constexpr qint64 max = std::numeric_limits<qint64>::max(), min = std::numeric_limits<qint64>::min();
        // limit − used would overflow qint64 here. Remaining shows the limit itself, as it does in
        // the row above.
        QTest::newRow("used at the bottom of the range")
            << min << max << 0.0 << QStringLiteral("%1 / %2 (%2 remaining)").arg(min).arg(max);
        QTest::newRow("both at the top") << max << max << 1.0 << QStringLiteral("%1 / %1 (0 remaining)").arg(max);
    }
    void quotaFigures()
    {
        QFETCH(qint64, used);
        QFETCH(qint64, limit);
        const Billing::QuotaFigures q = Billing::quotaFigures(used, limit);
        QFETCH(double, fill);
        // fill is a double, so it is compared within 1e-9.
        QVERIFY(qAbs(q.fill - fill) < 1e-9);
        QTEST(q.text, "text");
        // With no used figure the text is a dash, whatever the limit.
        QCOMPARE(Billing::quotaFigures(std::nullopt, limit).text, QStringLiteral("\u2014"));
    }

    void purchaseUid_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("uid");  // empty: cannot be bought
        QTest::newRow("own uid") << QByteArray(R"({"uid":"plan_x","name":"Starter"})") << "plan_x";
        // A numeric uid is taken as its text.
        QTest::newRow("numeric uid") << QByteArray(R"({"uid":7,"name":"Pro"})") << "7";
        // A blank uid is ignored and the name decides, so "Starter Plan" gives plan_starter.
        QTest::newRow("blank uid, name") << QByteArray(R"({"uid":"  ","name":"Starter Plan"})") << "plan_starter";
        // Names are matched without regard to case.
        QTest::newRow("GROWTH") << QByteArray(R"({"name":"GROWTH"})") << "plan_growth";
        // A name containing both words gives plan_starter, so starter is looked for before growth.
        QTest::newRow("starter before growth") << QByteArray(R"({"name":"Starter to Growth"})") << "plan_starter";
        QTest::newRow("enterprise") << QByteArray(R"({"name":"Enterprise Annual"})") << "plan_enterprise";
        // A name with none of starter, growth or enterprise, or no name at all, gives no uid, and
        // the dialogs then refuse to buy.
        QTest::newRow("Pro") << QByteArray(R"({"name":"Pro"})") << QString();
        QTest::newRow("no name") << QByteArray(R"({})") << QString();
    }
    void purchaseUid()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, uid);
        QCOMPARE(Billing::purchaseUid(parsed(plan)).value_or(QString()), uid);
    }

    void detailsConfigured_data()
    {
        QTest::addColumn<QByteArray>("details");
        QTest::addColumn<bool>("configured");
        // A blank UPI id does not count. A non-blank bank_instructions or account_number does,
        // while a holder and bank name alone do not.
        QTest::newRow("blank upi only") << QByteArray(R"({"upi_id":"   "})") << false;
        QTest::newRow("bank_instructions only") << QByteArray(R"({"bank_instructions":"Pay at branch"})") << true;
        QTest::newRow("holder and bank only") << QByteArray(R"({"account_holder":"A","bank_name":"B"})") << false;
        // The account number may be a JSON number rather than text.
        QTest::newRow("account number") << QByteArray(R"({"account_number":50200061234987})") << true;
        QTest::newRow("empty") << QByteArray("{}") << false;
    }
    void detailsConfigured()
    {
        QFETCH(QByteArray, details);
        QTEST(Billing::detailsConfigured(parsed(details)), "configured");
    }

    void invoiceShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("list") << QByteArray(R"([{"invoice_number":"A"},{"invoice_number":"B"}])") << QStringList{"A", "B"};
        // An object's list under "data" or under "invoices" is taken, with "data" used when both
        // are present.
        QTest::newRow("data.data") << QByteArray(R"({"data":[{"invoice_number":"A"}]})") << QStringList{"A"};
        QTest::newRow("data.invoices") << QByteArray(R"({"invoices":[{"invoice_number":"I"}]})") << QStringList{"I"};
        QTest::newRow("data wins over invoices") << QByteArray(R"({"invoices":[{"invoice_number":"I"}],"data":[{"invoice_number":"D"}]})")
                                                 << QStringList{"D"};
        // Only objects are kept. {"id":42} is numbered by its id, and the empty object gets "INV".
        QTest::newRow("mixed list keeps objects") << QByteArray(R"([1,"x",{"id":42},null,[2],{}])") << QStringList{"42", "INV"};
        // A "data" key holding an object instead of a list yields no invoices.
        QTest::newRow("unexpected shape") << QByteArray(R"({"data":{"invoice_number":"A"}})") << QStringList{};
    }
    void invoiceShapes()
    {
        QFETCH(QByteArray, data);
        QStringList numbers;
        for (const Json& invoice : Billing::invoicesOf(parsed(data)))
            numbers << Billing::invoiceNumber(invoice, {});
        QTEST(numbers, "numbers");
    }

    // ---- checkout

    void checkoutPaysAndVerifies()
    {
        int successes = 0;
        // 4999 × 0.18 = 899.82, and 4999 + 899.82 = 5898.82, fill the three summary lines.
        auto* dialog = openCheckout(Json{{"uid", "plan_enterprise"}, {"name", "Enterprise"}, {"price", 4999}}, &successes);
        QCOMPARE(labelText("summaryBase"), QStringLiteral("\u20B94999.00"));
        QCOMPARE(labelText("summaryGst"), QStringLiteral("\u20B9899.82"));
        QCOMPARE(labelText("summaryTotal"), QStringLiteral("\u20B95898.82"));
        // The session request is held so the initiating state can be seen before its reply.
        f.server.holdReplies("/api/vendor/billing/create-checkout-session");
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::initiating);
        // The close button is hidden while a request is in flight and shows again in the sandbox
        // step.
        QVERIFY(!dialog->closeButton()->isVisible());
        // The busy text shows whole: its box as tall as the text needs at its width.
        auto* busy = f.find<QLabel>(QStringLiteral("busyText"));
        QVERIFY(busy);
        QTRY_VERIFY2(busy->height() >= busy->heightForWidth(busy->width()),
                     qPrintable(QStringLiteral("%1x%2 needs %3").arg(busy->width()).arg(busy->height()).arg(busy->heightForWidth(busy->width()))));
        // Released only once the request has reached the devserver.
        QTRY_COMPARE(f.server.heldCount(), 1);
        QVERIFY(f.server.releaseHeld());
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        QVERIFY(dialog->closeButton()->isVisible());
        // The same text that toString gives QCOMPARE for a differing state.
        QCOMPARE(checkoutStateName(dialog->state()), QStringLiteral("CheckoutState.sandboxPayment"));
        const QString order = dialog->orderId();
        QVERIFY(order.startsWith(QLatin1String("order_")));
        QCOMPARE(labelText("sandboxOrder"), "Order: " + order);
        QVERIFY(f.click("method_card"));  // the highlight only
        QCOMPARE(dialog->sandboxMethod(), QStringLiteral("card"));
        // Cleared so that the status request found below is this click's.
        f.server.clearRequests();
        QVERIFY(f.click("simulateSuccess"));
        // The state changes at the click itself, before the status request goes out.
        QCOMPARE(dialog->state(), CheckoutState::verifyingServer);
        QVERIFY(!dialog->closeButton()->isVisible());
        const auto status = f.waitForRequest("GET", "/api/vendor/billing/payment-status/");
        QVERIFY(status);
        QCOMPARE(status->path, "/api/vendor/billing/payment-status/" + order.toUtf8());
        // The simulated outcome travels only as a query parameter.
        QCOMPARE(status->rawQuery, QByteArray("simulate_status=success"));
        QTRY_COMPARE(dialog->state(), CheckoutState::success);
        QCOMPARE(successes, 1);
        QCOMPARE(labelText("successAmount"), QStringLiteral("\u20B95898.82"));
        // The service switched the plan and listed an invoice.
        QCOMPARE(f.server.workspace(1)["subscription"]["plan_title"], Json("Enterprise"));
        // The newest invoice row names this order.
        QCOMPARE(f.server.collection(1, "billing_invoices").front()["order_id"], Json(order.toStdString()));
        // In the success state the primary action closes the dialog, and the callback is not
        // called again.
        QVERIFY(f.click("primaryAction"));
        QTRY_VERIFY(f.find<CashfreeCheckoutDialog>(QStringLiteral("CashfreeCheckoutDialog")) == nullptr);
        QCOMPARE(successes, 1);
    }

    // Only the service's "paid" (any case) counts; the simulated outcome is only a request.
    void checkoutVerdicts_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("paid");
        QTest::addColumn<QString>("failure");
        const QString declined = QStringLiteral("Server verification: Payment was declined or cancelled by bank.");
        // payment_status is read from data or from data.data, and "PAID" counts the same as
        // "paid".
        QTest::newRow("paid") << QByteArray(R"({"reaction":1,"data":{"payment_status":"paid"}})") << true << QString();
        QTest::newRow("PAID") << QByteArray(R"({"reaction":1,"data":{"data":{"payment_status":"PAID"}}})") << true << QString();
        // "success" and a missing status both count as a decline.
        QTest::newRow("success is no payment") << QByteArray(R"({"reaction":1,"data":{"payment_status":"success"}})") << false << declined;
        QTest::newRow("missing") << QByteArray(R"({"reaction":1,"data":{}})") << false << declined;
        // A refusal shows the service's message, or a fixed text when it has none.
        QTest::newRow("refused with message") << QByteArray(R"({"reaction":2,"message":"Order expired."})") << false << "Order expired.";
        QTest::newRow("refused without message") << QByteArray(R"({"reaction":2})") << false
                                                 << "Server-side payment verification failed.";
    }
    void checkoutVerdicts()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, paid);
        QFETCH(QString, failure);
        f.replyWith("POST", QStringLiteral("/api/vendor/billing/create-checkout-session"),
                    Reply::ok(Json{{"data", {{"order_id", "ORD_1"}, {"payment_session_id", "S_1"}}}}));
        // Every status request gets this row's reply, whatever the order id.
        f.replyWith("GET", QStringLiteral("/api/vendor/billing/payment-status/<order>"), Reply::json(200, parsed(reply)));
        int successes = 0;
        auto* dialog = openCheckout(kGrowth, &successes);
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        // The failure button is pressed in every row; the reply alone decides the outcome.
        QVERIFY(f.click("simulateFailure"));
        const auto status = f.waitForRequest("GET", "/api/vendor/billing/payment-status/");
        QVERIFY(status);
        QCOMPARE(status->path, QByteArray("/api/vendor/billing/payment-status/ORD_1"));
        QCOMPARE(status->rawQuery, QByteArray("simulate_status=failed"));
        QTRY_VERIFY(dialog->state() == CheckoutState::success || dialog->state() == CheckoutState::failure);
        QCOMPARE(dialog->state() == CheckoutState::success, paid);
        QCOMPARE(successes, paid ? 1 : 0);
        QCOMPARE(dialog->failureMessage(), failure);
    }

    void checkoutSessionFailures_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QByteArray>("reply");  // empty: the devserver's own
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("sessionRequests");
        // A blank order_id makes the session unusable, even though the reply is a success.
        QTest::newRow("blank order id") << QByteArray(R"({"uid":"plan_growth"})")
                                        << QByteArray(R"({"reaction":1,"data":{"order_id":"  ","payment_session_id":"S"}})")
                                        << "Server returned an incomplete payment session payload." << 1;
        // The devserver refuses an unknown plan with its own message.
        QTest::newRow("refused") << QByteArray(R"({"uid":"plan_unknown","name":"Growth"})") << QByteArray()
                                 << "Unknown subscription plan." << 1;
        QTest::newRow("refused without message") << QByteArray(R"({"uid":"x"})") << QByteArray(R"({"reaction":2})")
                                                 << "Failed to create payment session." << 1;
        // "Pro" yields no uid, so the dialog refuses before sending any session request.
        QTest::newRow("name says no plan") << QByteArray(R"({"name":"Pro","price":99})") << QByteArray()
                                           << "This plan cannot be purchased right now." << 0;
    }
    void checkoutSessionFailures()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QByteArray, reply);
        if (!reply.isEmpty())
            f.replyWith("POST", QStringLiteral("/api/vendor/billing/create-checkout-session"), Reply::json(200, parsed(reply)));
        auto* dialog = openCheckout(parsed(plan));
        // Cleared after opening, so only requests caused by the click are counted.
        f.server.clearRequests();
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::failure);
        QTEST(dialog->failureMessage(), "failure");
        QTEST(f.countRequests("POST", "/api/vendor/billing/create-checkout-session"), "sessionRequests");
    }

    // A total below zero or past the largest number cannot be paid: the summary says why and
    // its button stays disabled, so nothing is sent.
    void unpayableTotals_data()
    {
        QTest::addColumn<QByteArray>("price");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("why");  // empty: payable
        const QString r = QStringLiteral("\u20B9");
        const QString below = QStringLiteral("This plan's total is below zero, so it cannot be paid.");
        // -4999 × 1.18 = -5898.82.
        QTest::newRow("negative") << QByteArray("-4999") << r + "-5898.82" << below;
        // The text "-1" is read as -1, giving -1.18.
        QTest::newRow("negative text") << QByteArray("\"-1\"") << r + "-1.18" << below;
        // 1.7e308 × 1.18 goes past the largest double, so the total shows a dash.
        QTest::newRow("past the largest number") << QByteArray("1.7e308") << QStringLiteral("\u2014")
                                                 << QStringLiteral("This plan's total is too large to be paid.");
        // Zero and minus zero are both payable.
        QTest::newRow("free") << QByteArray("0") << r + "0.00" << QString();
        QTest::newRow("minus zero") << QByteArray("-0.0") << r + "0.00" << QString();
    }
    void unpayableTotals()
    {
        QFETCH(QByteArray, price);
        QFETCH(QString, why);
        auto* dialog = openCheckout(Json{{"uid", "plan_growth"}, {"name", "Growth"}, {"price", parsed(price)}});
        f.server.clearRequests();
        QTEST(labelText("summaryTotal"), "total");
        auto* proceed = f.find<QPushButton>(QStringLiteral("primaryAction"));
        QVERIFY(proceed);
        QCOMPARE(proceed->isEnabled(), why.isEmpty());
        QCOMPARE(f.find<QLabel>(QStringLiteral("unpayableTotal")) != nullptr, !why.isEmpty());
        if (why.isEmpty())
            return;
        QCOMPARE(labelText("unpayableTotal"), why);
        // The click lands on a disabled button. The short wait gives any request time to show in
        // the count.
        QTest::mouseClick(proceed, Qt::LeftButton);
        QTest::qWait(50);
        QCOMPARE(dialog->state(), CheckoutState::summary);
        QCOMPARE(f.countRequests("POST", "/api/vendor/billing/create-checkout-session"), 0);
    }

    void checkoutRetryReplacesSession()
    {
        // With no uid, plan_growth is derived from the name, as the body check below shows.
        auto* dialog = openCheckout(Json{{"name", "growth monthly"}, {"price", 1499}});
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        const auto first = f.server.lastRequest("/api/vendor/billing/create-checkout-session");
        QCOMPARE(ScreenHarness::bodyOf(*first), Json({{"plan_uid", "plan_growth"}}));  // derived from the name
        const QString firstOrder = dialog->orderId();
        // The status check now fails, so the dialog ends in the failure state.
        f.replyWith("GET", QStringLiteral("/api/vendor/billing/payment-status/<order>"), Reply::fail(QStringLiteral("Gateway timeout.")));
        QVERIFY(f.click("simulateSuccess"));
        QTRY_COMPARE(dialog->state(), CheckoutState::failure);
        QCOMPARE(dialog->orderId(), firstOrder);  // kept through the failure
        QVERIFY(f.click("primaryAction"));        // "Retry Payment"
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        // The retry asks for a new session, which brings a new order id.
        QVERIFY(dialog->orderId() != firstOrder);
    }

    void checkoutClosedDuringWaitSendsNothing()
    {
        // The pause before the status check outlasts the close below.
        CashfreeCheckoutDialog::setVerifyDelayForTesting(400);
        int successes = 0;
        QPointer<CashfreeCheckoutDialog> dialog = openCheckout(kGrowth, &successes);
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        QVERIFY(f.click("simulateSuccess"));
        // Busy: a click beside the dialog does nothing; then the dialog is closed by the program.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(dialog && dialog->isVisible());
        // Closed while the status check is still waiting to be sent.
        dialog->done(0);
        // Cleared after the close, so only a status request sent later would be counted.
        f.server.clearRequests();
        QTest::qWait(600);  // past the sandbox's pause: nothing may be asked
        QCOMPARE(f.countRequests("GET", "/api/vendor/billing/payment-status/"), 0);
        QCOMPARE(successes, 0);
    }

    // A request that never answers ends in the client's time-out, shown as the failure.
    void checkoutStalls_data()
    {
        QTest::addColumn<QByteArray>("stalled");
        QTest::newRow("session") << QByteArray("/api/vendor/billing/create-checkout-session");
        QTest::newRow("status") << QByteArray("/api/vendor/billing/payment-status/");
    }
    void checkoutStalls()
    {
        QFETCH(QByteArray, stalled);
        f.server.injectFault(DevServer::Fault::Stall, stalled);
        auto* dialog = openCheckout(kGrowth);
        // The limit is shortened for the stalled request alone, which is never answered: one
        // that is answered late on a busy machine must still arrive.
        const auto shortenLimit = [] { ApiClient::setTimeoutsForTesting(300, 60000); };
        // The status path ends in '/' and is matched as a prefix. The status stall is reached only
        // after a session has been created.
        if (stalled.endsWith('/')) {
            QVERIFY(f.click("primaryAction"));
            QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
            shortenLimit();
            QVERIFY(f.click("simulateSuccess"));
        } else {
            // For the session stall, the limit is shortened before the first request.
            shortenLimit();
            QVERIFY(f.click("primaryAction"));
        }
        QTRY_COMPARE(dialog->state(), CheckoutState::failure);
        QCOMPARE(dialog->failureMessage(), QStringLiteral("Connection timed out. Server is taking too long to respond."));
        // The close button shows again once nothing is in flight.
        QVERIFY(dialog->closeButton()->isVisible());
    }

    // An accepted report that arrives after the dialog closed calls nobody back.
    void offlineReplyAfterCloseIsDropped()
    {
        int submitted = 0;
        QPointer<OfflinePaymentDialog> dialog = openOffline(kGrowth, &submitted);
        QVERIFY(f.type("utrField", QStringLiteral("UTR-LATE-1")));
        // The reply is delayed so that it arrives after the dialog is closed below.
        f.server.setPathDelayMs("/api/vendor/billing/submit-offline-payment", 300);
        QVERIFY(f.click("submitOffline"));
        QVERIFY(f.waitForRequest("POST", "/api/vendor/billing/submit-offline-payment"));
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));  // busy: stays
        QVERIFY(dialog && dialog->isVisible());
        // While the report is in flight the close button is hidden, and a click beside the dialog
        // leaves it open.
        QVERIFY(!dialog->closeButton()->isVisible());
        dialog->done(0);
        QTest::qWait(600);  // past the reply
        QCOMPARE(submitted, 0);
        // Neither the callback nor a message bar follows the late reply.
        QCOMPARE(MessageBar::current(host), nullptr);
    }

    void checkoutClickOutsideCloses()
    {
        QPointer<CashfreeCheckoutDialog> dialog = openCheckout(kGrowth);
        QVERIFY(dialog->isVisible());
        // Not busy, so a click beside the dialog closes it; the QPointer may be null afterwards.
        QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    // The two simulated outcomes stand at the two ends of one row, their words whole: the red
    // outlined failure on the left, the green success on the right.
    void checkoutOutcomesShareOneRow()
    {
        auto* dialog = openCheckout(kGrowth);
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        auto* fail = f.find<QPushButton>(QStringLiteral("simulateFailure"));
        auto* ok = f.find<QPushButton>(QStringLiteral("simulateSuccess"));
        QVERIFY(fail && ok);
        QCOMPARE(fail->text(), QStringLiteral("Simulate Bank Failure"));
        QCOMPARE(ok->text(), QStringLiteral("Simulate Successful Payment"));
        QCOMPARE(fail->parentWidget(), ok->parentWidget());
        QCOMPARE(fail->geometry().center().y(), ok->geometry().center().y());
        // Failure starts at the row's left edge, and success ends at its right edge.
        QCOMPARE(fail->x(), 0);
        QCOMPARE(ok->geometry().right(), ok->parentWidget()->width() - 1);
        // Each button is at least as wide as its text needs, so neither text is cut.
        for (QPushButton* button : {fail, ok})
            QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
        QCOMPARE(Pixels::fill(ok), Palette::accent);
        // The failure button's left edge has the danger colour while its fill does not, which is
        // what makes it outlined.
        QCOMPARE(Pixels::at(fail, QPoint(0, fail->height() / 2)), Palette::danger);
        QVERIFY(Pixels::fill(fail) != Palette::danger);
    }

    void orderIdIsOneSegment()
    {
        f.replyWith("POST", QStringLiteral("/api/vendor/billing/create-checkout-session"),
                    Reply::ok(Json{{"order_id", "A/B?x"}, {"payment_session_id", "S"}}));
        auto* dialog = openCheckout(kGrowth);
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        QVERIFY(f.click("simulateSuccess"));
        const auto status = f.waitForRequest("GET", "/api/vendor/billing/payment-status/");
        QVERIFY(status);
        // '/' and '?' are percent-encoded, so the id stays one path segment and adds nothing to
        // the query.
        QCOMPARE(status->path, QByteArray("/api/vendor/billing/payment-status/A%2FB%3Fx"));
        QCOMPARE(status->rawQuery, QByteArray("simulate_status=success"));
    }

    // ---- offline payment

    void offlineBodyIsExact()
    {
        int submitted = 0;
        auto* dialog = openOffline(Json{{"uid", "plan_enterprise"}, {"name", "Enterprise"}, {"price", 4999}}, &submitted);
        // The plan price shows without decimals and with "/ mo".
        QCOMPARE(labelText("offlinePlanPrice"), QStringLiteral("\u20B94999 / mo"));
        // Taken from the devserver's offline payment details.
        QCOMPARE(labelText("detail_account_number"), QStringLiteral("50200061234987"));
        QVERIFY(f.click("copy_account_number"));
        QCOMPARE(Clipboard::text(), QStringLiteral("50200061234987"));
        QCOMPARE(f.barText(), QStringLiteral("Account Number copied to clipboard!"));
        QVERIFY(f.click("methodBank"));
        // Selecting the method that is already selected keeps it selected.
        QVERIFY(f.click("methodBank"));  // stays selected
        QCOMPARE(dialog->method(), QStringLiteral("bank_transfer"));
        QCOMPARE(f.find<QDateEdit>(QStringLiteral("transferDate"))->text(), QStringLiteral("Date: 2025-03-07"));
        // The reference and the remarks are trimmed before sending, the remarks' newline included.
        QVERIFY(f.type("utrField", QStringLiteral("  IMPS492810 ")));
        f.find<QPlainTextEdit>(QStringLiteral("remarksField"))->setPlainText(QStringLiteral(" from HDFC 4821 \n"));
        f.server.clearRequests();
        QVERIFY(f.click("submitOffline"));
        const auto sent = f.waitForRequest("POST", "/api/vendor/billing/submit-offline-payment");
        QVERIFY(sent);
        // Compared as bytes, so the key order and spacing of the sent JSON are fixed.
        QCOMPARE(sent->body, QByteArray(R"({"plan_uid":"plan_enterprise","payment_method":"bank_transfer","txn_reference":"IMPS492810",)"
                                        R"("txn_date":"2025-03-07","remarks":"from HDFC 4821"})"));
        QTRY_COMPARE(submitted, 1);
        // The report joins the devserver's manual payment queue as pending.
        const Json& queue = f.server.data()["central"]["manual_payments"];
        QCOMPARE(queue.back()["payment_reference"], Json("IMPS492810"));
        QCOMPARE(queue.back()["status"], Json("pending"));
    }

    void offlineRefusals_data()
    {
        QTest::addColumn<QByteArray>("plan");
        QTest::addColumn<QString>("reference");
        QTest::addColumn<QString>("bar");
        QTest::addColumn<int>("sent");
        // Told at its field, with no bar (tst_themefit).
        QTest::newRow("blank reference") << QByteArray(R"({"uid":"plan_growth"})") << "   " << "" << 0;
        // No uid can be derived from the name, so nothing is sent.
        QTest::newRow("name gives no plan") << QByteArray(R"({"name":"Pro"})") << "UTR1"
                                            << "This plan cannot be purchased right now." << 0;
        // An unknown uid is sent once and refused by the service.
        QTest::newRow("service refuses the plan") << QByteArray(R"({"uid":"plan_gold"})") << "UTR1" << "Unknown subscription plan." << 1;
    }
    void offlineRefusals()
    {
        QFETCH(QByteArray, plan);
        QFETCH(QString, reference);
        int submitted = 0;
        QPointer<OfflinePaymentDialog> dialog = openOffline(parsed(plan), &submitted);
        QVERIFY(f.type("utrField", reference));
        // The remarks are set so the test can see that a refusal keeps them.
        f.find<QPlainTextEdit>(QStringLiteral("remarksField"))->setPlainText(QStringLiteral("kept"));
        f.server.clearRequests();
        QVERIFY(f.click("submitOffline"));
        QTEST(f.barText(), "bar");
        QTEST(f.countRequests("POST", "/api/vendor/billing/submit-offline-payment"), "sent");
        // After each refusal the dialog stays open with both texts kept and calls nothing back.
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(f.find<QLineEdit>(QStringLiteral("utrField"))->text(), reference);
        QCOMPARE(f.find<QPlainTextEdit>(QStringLiteral("remarksField"))->toPlainText(), QStringLiteral("kept"));
        QCOMPARE(submitted, 0);
    }

    void offlineDerivedUidAndDuplicate()
    {
        openOffline(Json{{"name", "Starter Plan"}});
        QVERIFY(f.type("utrField", QStringLiteral("UPI/777")));
        QVERIFY(f.click("submitOffline"));
        const auto sent = f.waitForRequest("POST", "/api/vendor/billing/submit-offline-payment");
        QVERIFY(sent);
        QCOMPARE(ScreenHarness::bodyOf(*sent)["plan_uid"], Json("plan_starter"));
        // No method is chosen in this test, so upi is the default.
        QCOMPARE(ScreenHarness::bodyOf(*sent)["payment_method"], Json("upi"));
        QTRY_COMPARE(f.barText(), QStringLiteral("Payment details received. Our team will verify the transfer within 24 hours."));
        // The same reference again is refused and the dialog keeps it.
        QPointer<OfflinePaymentDialog> again = openOffline(Json{{"uid", "plan_growth"}});
        // The same reference in a different case is refused as already submitted.
        QVERIFY(f.type("utrField", QStringLiteral("upi/777")));
        QVERIFY(f.click("submitOffline"));
        QTRY_COMPARE(f.barText(), QStringLiteral("This transaction reference has already been submitted."));
        QVERIFY(again && again->isVisible());
    }

    void offlineUnavailable_data()
    {
        QTest::addColumn<QByteArray>("details");  // empty: a failure reply
        QTest::addColumn<QString>("error");
        // A blank UPI id and an unrelated key leave the details unconfigured.
        QTest::newRow("not configured") << QByteArray(R"({"upi_id":"  ","branch":"MG Road"})")
                                        << "Offline bank/UPI payment details are not configured on the server yet.";
        // The injected server error supplies the message.
        QTest::newRow("request failed") << QByteArray() << "Server Error";
    }
    void offlineUnavailable()
    {
        QFETCH(QByteArray, details);
        if (details.isEmpty())
            f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/billing/offline-payment-details");
        else
            serve("GET", "/api/vendor/billing/offline-payment-details", parsed(details));
        auto* dialog = openOffline(kGrowth);
        QTEST(dialog->errorText(), "error");
        QTEST(labelText("recipientError"), "error");
        QCOMPARE(Pixels::fill(f.find(QStringLiteral("recipientUnavailable"))), Palette::toneDanger.fill);
        // Submitting stays disabled while no details are available.
        QVERIFY(!f.find<QPushButton>(QStringLiteral("submitOffline"))->isEnabled());
        // Routes are restored so the retry gets the devserver's configured details.
        registerBillingRoutes(f.server);
        QVERIFY(f.click("retryDetails"));
        QTRY_VERIFY(dialog->errorText().isEmpty() && !dialog->isLoading());
        QVERIFY(f.find<QPushButton>(QStringLiteral("submitOffline"))->isEnabled());
        // Configured details: the recipient card turns green.
        QCOMPARE(Pixels::fill(f.find(QStringLiteral("recipientCard"))), Palette::toneSuccess.fill);
    }

    // ---- subscription screen

    void statusShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("contacts");
        const QString d = QStringLiteral("\u2014");
        // The contacts text comes from contacts_used and contacts_limit under quotas.
        QTest::newRow("direct") << QByteArray(R"({"plan_title":"Growth","days_remaining":12,"quotas":{"contacts_used":5,"contacts_limit":10}})")
                                << "Growth" << "12 Days Remaining" << "5 / 10 (5 remaining)";
        // A status nested in data.data is read too, and days given as the text "3" count.
        QTest::newRow("data.data") << QByteArray(R"({"data":{"plan_title":"Starter","days_remaining":"3"}})") << "Starter"
                                   << "3 Days Remaining" << d;
        // With nothing to show, the title and figures are dashes, and the days line keeps its
        // words.
        QTest::newRow("nothing") << QByteArray("{}") << d << d + " Days Remaining" << d;
        // A number no whole number can hold shows as a missing one, never a wrapped figure.
        QTest::newRow("huge figures") << QByteArray(R"({"plan_title":"Growth","days_remaining":4.2e85,"quotas":{"contacts_used":5,"contacts_limit":4.2e85}})")
                                      << "Growth" << d + " Days Remaining" << d;
        QTest::newRow("huge negative used") << QByteArray(R"({"plan_title":"Growth","days_remaining":-4.2e85,"quotas":{"contacts_used":-4.2e85,"contacts_limit":10}})")
                                            << "Growth" << d + " Days Remaining" << d;
        // 2^63 is one past the largest qint64.
        QTest::newRow("2^63 as an integer") << QByteArray(R"({"plan_title":"Growth","days_remaining":9223372036854775808,"quotas":{"contacts_used":1,"contacts_limit":9223372036854775808}})")
                                            << "Growth" << d + " Days Remaining" << d;
        // Reals with no fraction count as whole numbers.
        QTest::newRow("whole reals") << QByteArray(R"({"plan_title":"Growth","days_remaining":12.0,"quotas":{"contacts_used":5.0,"contacts_limit":10.0}})")
                                     << "Growth" << "12 Days Remaining" << "5 / 10 (5 remaining)";
    }
    void statusShapes()
    {
        QFETCH(QByteArray, data);
        // Served before mounting, so the screen's first load gets it.
        serve("GET", "/api/vendor/subscription/status", parsed(data));
        f.mount(new SubscriptionScreen);
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("planTitle")));
        QTEST(labelText("planTitle"), "title");
        QTEST(labelText("daysRemaining"), "days");
        QTEST(labelText("quotaText_contacts_used"), "contacts");
    }

    void usageFromDevserver()
    {
        f.mount(new SubscriptionScreen);
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("planTitle")));
        QCOMPARE(labelText("planTitle"), QStringLiteral("Growth"));
        // Taken from the devserver's own status data.
        QCOMPARE(labelText("quotaText_agent_seats_used"), QStringLiteral("6 / 10 (4 remaining)"));
        // Only the start is checked, because the date itself comes from the devserver.
        QVERIFY(labelText("renewsLine").startsWith(QLatin1String("Renews automatically on 20")));
    }

    void firstLoadErrorThenRetry()
    {
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/vendor/subscription/status");
        auto* page = f.mountAs(new SubscriptionScreen);
        auto* panel = f.waitFor<StatePanel>(QStringLiteral("statusError"));
        QVERIFY(panel);
        QCOMPARE(panel->message(), QStringLiteral("Server Error"));
        // After the failed first load the screen holds no status.
        QVERIFY(!page->status());
        panel->actionButton()->click();
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("planTitle")));
        // A failed reload keeps what was shown.
        f.server.injectFault(DevServer::Fault::HtmlOk, "/api/vendor/subscription/status");
        page->reload();
        QVERIFY(f.waitForRequest("GET", "/api/vendor/subscription/status"));
        QTRY_VERIFY(f.find<QLabel>(QStringLiteral("planTitle")));
        QCOMPARE(labelText("planTitle"), QStringLiteral("Growth"));
    }

    void tabsLoadOnFirstSelectionAndRefreshOnlyTheirOwn()
    {
        auto* page = f.mountAs(new SubscriptionScreen);
        QTRY_VERIFY(page->status());
        f.server.clearRequests();
        // An empty list of plans for the first selection of the tab.
        serve("GET", "/api/vendor/billing/plans", Json{{"data", Json::array()}});
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QVERIFY(f.waitForRequest("GET", "/api/vendor/billing/plans"));
        page->tabs()->setCurrentIndex(SubscriptionScreen::usageTab);
        registerBillingRoutes(f.server);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);  // came back empty: asked again
        QTRY_COMPARE(f.countRequests("GET", "/api/vendor/billing/plans"), 2);
        // The devserver's own route lists three plans.
        QTRY_COMPARE(int(page->plans().size()), 3);
        page->tabs()->setCurrentIndex(SubscriptionScreen::usageTab);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);  // listed: not again
        QTest::qWait(100);
        QCOMPARE(f.countRequests("GET", "/api/vendor/billing/plans"), 2);
        QVERIFY(f.find(QStringLiteral("recommendedBadge")));
        // The plan price shows without decimals.
        QCOMPARE(labelText("planPrice"), QStringLiteral("\u20B9499"));

        page->tabs()->setCurrentIndex(SubscriptionScreen::invoicesTab);
        QTRY_COMPARE(int(page->invoices().size()), 12);
        f.server.clearRequests();
        // F5 reloads the current tab, the invoices, and nothing else.
        QTest::keyClick(page, Qt::Key_F5);
        QVERIFY(f.waitForRequest("GET", "/api/vendor/billing/invoices"));
        QTest::qWait(100);
        QCOMPARE(f.countRequests("GET", "/api/vendor/billing/plans"), 0);
        QCOMPARE(f.countRequests("GET", "/api/vendor/subscription/status"), 0);
    }

    void plansRowAtBreakpoint_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("row");
        // Plans stack below 768 pixels wide and stand in a row from 768.
        QTest::newRow("767") << 767 << false;
        QTest::newRow("768") << 768 << true;
    }
    void plansRowAtBreakpoint()
    {
        QFETCH(int, width);
        auto* page = f.mountAs(new SubscriptionScreen, width);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        QTEST(page->plansInRow(), "row");
    }

    // Side by side the cards are equally wide whatever their content, the recommended one's
    // badge whole beside or under its name; stacked they all take the page's width.
    void planCardsAreEquallyWide_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("stacked") << 700;
        QTest::newRow("row at the breakpoint") << 768;
        QTest::newRow("row") << 1000;
        QTest::newRow("wide") << 1280;
    }
    void planCardsAreEquallyWide()
    {
        QFETCH(int, width);
        auto* page = f.mountAs(new SubscriptionScreen, width);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        QList<QWidget*> cards;
        for (const char* name : {"planCard_Starter", "planCard_Growth", "planCard_Enterprise"})
            cards << f.find(QLatin1String(name));
        QVERIFY(!cards.contains(nullptr));
        const auto widths = [&cards] {
            return QStringLiteral("%1 %2 %3").arg(cards[0]->width()).arg(cards[1]->width()).arg(cards[2]->width());
        };
        const auto equal = [&cards] {
            // Widths within one pixel count as equal, allowing for rounding in the layout.
            return qAbs(cards[0]->width() - cards[1]->width()) <= 1 && qAbs(cards[1]->width() - cards[2]->width()) <= 1;
        };
        QTRY_VERIFY2(equal(), qPrintable(QStringLiteral("widths ") + widths()));
        auto* badge = page->findChild<StatusPill*>(QStringLiteral("recommendedBadge"));
        QVERIFY(badge);
        // At its size hint, the badge's text is shown whole.
        QCOMPARE(badge->width(), badge->sizeHint().width());
        // cards[2] is the Enterprise card, which carries the recommended badge and must hold all
        // of it.
        QVERIFY(cards[2]->rect().contains(QRect(badge->mapTo(cards[2], QPoint()), badge->size())));
    }

    // The fourth quota in violet; "Upgrade Plan" dark on an ordinary plan, green on the
    // recommended one.
    void usageAndPlanColours()
    {
        auto* page = f.mountAs(new SubscriptionScreen);
        QTRY_VERIFY(f.find(QStringLiteral("quotaBar_ai_automations_used")));
        QCOMPARE(f.find<QuotaGauge>(QStringLiteral("quotaBar_ai_automations_used"))->colour(), Palette::violet);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        // Starter and Growth get the dark button; Enterprise, the recommended plan, gets the green
        // one.
        const QPair<const char*, QColor> buttons[] = {
            {"upgrade_Starter", Palette::ink}, {"upgrade_Growth", Palette::ink}, {"upgrade_Enterprise", Palette::accent}};
        for (const auto& [name, colour] : buttons) {
            auto* button = f.find<QPushButton>(QLatin1String(name));
            QVERIFY2(button, name);
            QCOMPARE(button->text(), QStringLiteral("Upgrade Plan"));
            QCOMPARE(Pixels::fill(button), colour);
        }
    }

    // The payment-method sheet's close button stands on the title's line and closes the sheet.
    void paymentSheetClosesFromTheTitleLine()
    {
        auto* page = f.mountAs(new SubscriptionScreen);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        QVERIFY(f.click("upgrade_Growth"));
        BottomSheet* sheet = f.sheet();
        QVERIFY(sheet);
        auto* title = sheet->findChild<QLabel*>(QStringLiteral("sheetTitle"));
        auto* close = sheet->findChild<QToolButton*>(QStringLiteral("sheetClose"));
        QVERIFY(title && close);
        QCOMPARE(title->text(), QStringLiteral("Choose Payment Method"));
        const QRect line(title->mapTo(sheet, QPoint()), title->size());
        const QRect button(close->mapTo(sheet, QPoint()), close->size());
        // The button's centre lies within the title's vertical span, and the button sits to the
        // title's right.
        QVERIFY2(button.center().y() >= line.top() && button.center().y() <= line.bottom(), "the close button is not on the title's line");
        QVERIFY(button.left() >= line.right());
        // Sent through the window system, so the close is handled as a real click would be.
        systemClick(close);
        QTRY_VERIFY(!BottomSheet::current(page));
    }

    void verifiedPaymentReloadsStatusThenInvoices()
    {
        CashfreeCheckoutDialog::setVerifyDelayForTesting(20);
        auto* page = f.mountAs(new SubscriptionScreen);
        page->tabs()->setCurrentIndex(SubscriptionScreen::plansTab);
        QTRY_COMPARE(int(page->plans().size()), 3);
        QVERIFY(f.click("upgrade_Enterprise"));
        QVERIFY(f.sheet());
        QVERIFY(f.click("payOnline"));
        auto* dialog = qobject_cast<CashfreeCheckoutDialog*>(f.dialog());
        QVERIFY(dialog);
        QVERIFY(f.click("primaryAction"));
        QTRY_COMPARE(dialog->state(), CheckoutState::sandboxPayment);
        f.server.clearRequests();
        QVERIFY(f.click("simulateSuccess"));
        QTRY_COMPARE(dialog->state(), CheckoutState::success);
        // The invoices request comes after the status request.
        QVERIFY(f.waitForRequest("GET", "/api/vendor/billing/invoices"));
        const QList<DevServer::LoggedRequest> log = f.server.requests();
        QStringList order;
        for (const auto& r : log)
            if (r.path.startsWith("/api/vendor/subscription/status") || r.path.startsWith("/api/vendor/billing/invoices"))
                order << QString::fromUtf8(r.path);
        // Other requests are filtered out; the status is reloaded first, then the invoices.
        QCOMPARE(order, (QStringList{"/api/vendor/subscription/status", "/api/vendor/billing/invoices"}));
        // The plans tab stays current after the payment.
        QCOMPARE(page->tabs()->currentIndex(), int(SubscriptionScreen::plansTab));
        QTRY_COMPARE(cjson::str(*page->status(), {"plan_title"}), QStringLiteral("Enterprise"));
        // The devserver's twelve invoices plus the one for this payment.
        QTRY_COMPARE(int(page->invoices().size()), 13);
    }

    void cancelAsksFirst()
    {
        auto* page = f.mountAs(new SubscriptionScreen);
        QTRY_VERIFY(page->status());
        f.server.clearRequests();
        QVERIFY(f.click("cancelPlan"));
        auto* confirm = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(confirm);
        QCOMPARE(confirm->cancelButton()->text(), QStringLiteral("Keep My Plan"));
        // "Keep My Plan" closes the question and sends nothing.
        confirm->cancelButton()->click();
        QTest::qWait(100);
        QCOMPARE(f.countRequests("POST", "/api/vendor/billing/cancel-subscription"), 0);
        QVERIFY(f.click("cancelPlan"));
        confirm = qobject_cast<ConfirmDialog*>(f.dialog());
        QVERIFY(confirm);
        confirm->confirmButton()->click();
        QTRY_COMPARE(f.barText(), QStringLiteral("Subscription cancellation initiated. Grace period active."));
        QVERIFY(f.waitForRequest("GET", "/api/vendor/subscription/status"));
        const auto cancel = f.server.lastRequest("/api/vendor/billing/cancel-subscription");
        // The cancellation goes out with an empty body, and the status is then reloaded.
        QVERIFY(cancel && cancel->body.isEmpty());
        // The cancel button is still there after the reload, so a second attempt can be made.
        QTRY_VERIFY(f.find(QStringLiteral("cancelPlan")));
        // A second cancellation is refused with the service's words.
        QVERIFY(f.click("cancelPlan"));
        qobject_cast<ConfirmDialog*>(f.dialog())->confirmButton()->click();
        QTRY_COMPARE(f.barText(), QStringLiteral("Subscription is already scheduled for cancellation."));
    }

    // ---- billing history

    void historyCards()
    {
        // "data" is used over "invoices". The number 7 in it is dropped, leaving two invoices.
        serve("GET", "/api/vendor/billing/invoices",
              Json{{"invoices", {{{"invoice_number", "X"}}}},
                   {"data",
                    {{{"invoice_number", "INV-1"}, {"status", "paid"}, {"amount", "12.5"}, {"currency", "usd"},
                      {"payment_method", "  Card  "}, {"paid_at", "2025-03-01"}},
                     7,
                     {{"id", 42}, {"status", "refunded"}}}}});
        auto* page = f.mountLoaded(new BillingHistoryScreen, "billing history");
        QCOMPARE(int(page->invoices().size()), 2);
        const QList<StatusPill*> pills = page->findChildren<StatusPill*>(QStringLiteral("historyStatus"));
        QCOMPARE(pills.size(), 2);
        QCOMPARE(pills[0]->text(), QStringLiteral("PAID"));
        QCOMPARE(pills[0]->borderColor(), Palette::toneSuccess.border);
        QCOMPARE(pills[1]->text(), QStringLiteral("REFUNDED"));
        // A refunded invoice takes the warning tone, while a paid one takes the success tone.
        QCOMPARE(pills[1]->borderColor(), Palette::toneWarning.border);
        QCOMPARE(labelText("historyAmount"), QStringLiteral("$12.50"));
        // The payment method is trimmed.
        QCOMPARE(labelText("historyMethod"), QStringLiteral("\u2022 via Card"));
        QCOMPARE(labelText("historyDate"), QStringLiteral("Date: 01 Mar 2025"));
        const QList<QLabel*> plans = page->findChildren<QLabel*>(QStringLiteral("historyPlan"));
        // The second invoice has no plan of its own, so it shows the default plan text.
        QCOMPARE(plans[1]->text(), QStringLiteral("Corvani OS Subscription"));
        // The receipt button only reports that receipts are unavailable.
        page->findChildren<QPushButton*>(QStringLiteral("historyReceipt"))[1]->click();
        QCOMPARE(f.barText(), QStringLiteral("Receipt export is not available in the desktop client."));
    }

    void historyErrors_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error") << int(DevServer::Fault::JsonServerError) << "Server Error";
        // An HTML reply gives the parse failure message.
        QTest::newRow("html page") << int(DevServer::Fault::HtmlOk) << "Failed to parse server response";
    }
    void historyErrors()
    {
        QFETCH(int, fault);
        f.server.injectFault(DevServer::Fault(fault), "/api/vendor/billing/invoices");
        auto* page = f.mountAs(new BillingHistoryScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QTEST(page->errorText(), "message");
        // The retry then loads the devserver's twelve invoices.
        page->errorPanel()->actionButton()->click();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QCOMPARE(int(page->invoices().size()), 12);
    }

    void historyEmpty()
    {
        // "data" holds an object, not a list, so there are no invoices and the screen shows its
        // empty face.
        serve("GET", "/api/vendor/billing/invoices", Json{{"data", {{"invoice_number", "A"}}}});
        auto* page = f.mountAs(new BillingHistoryScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::empty));
    }

    // The dialogs in their states, over the screen, when pictures are asked for.
    void dialogPictures()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("pictures only for scripts/screenshots");
        const Json enterprise{{"uid", "plan_enterprise"}, {"name", "Enterprise"}, {"price", 4999}};
        // Each width gets its own fresh setup and its own cleanup.
        for (const int width : {1280, 700}) {
            const QString size = QStringLiteral("_%1x720").arg(width);
            f.init();
            auto* page = f.mountAs(new SubscriptionScreen, width);
            QTRY_VERIFY(page->status());
            auto* checkout = new CashfreeCheckoutDialog(enterprise, {}, page);
            checkout->show();
            QTest::qWait(50);
            saveScreenshot(checkout, "checkout_summary" + size);
            QVERIFY(f.click("primaryAction"));
            QTRY_COMPARE(checkout->state(), CheckoutState::sandboxPayment);
            saveScreenshot(checkout, "checkout_sandbox" + size);
            QVERIFY(f.click("simulateSuccess"));
            QTRY_COMPARE(checkout->state(), CheckoutState::success);
            saveScreenshot(checkout, "checkout_success" + size);
            checkout->done(0);
            // A negative price gives the unpayable summary.
            checkout = new CashfreeCheckoutDialog(Json{{"uid", "plan_x"}, {"name", "Odd"}, {"price", -4999}}, {}, page);
            checkout->show();
            QTest::qWait(50);
            saveScreenshot(checkout, "checkout_unpayable" + size);
            checkout->done(0);
            auto* offline = new OfflinePaymentDialog(enterprise, {}, page);
            offline->show();
            QTRY_VERIFY(!offline->isLoading());
            saveScreenshot(offline, "offline_configured" + size);
            offline->done(0);
            // Turning the devserver's offline details off gives the "unavailable" picture.
            f.server.data()["offline_payment_details"]["enabled"] = false;
            offline = new OfflinePaymentDialog(enterprise, {}, page);
            offline->show();
            QTRY_VERIFY(!offline->isLoading());
            saveScreenshot(offline, "offline_unavailable" + size);
            offline->done(0);
            f.cleanup();
        }
    }

    void adminIsRefused()
    {
        // Signed in with the admin address.
        f.init(ScreenHarness::kAdminEmail);
        auto* page = f.mountAs(new BillingHistoryScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), QStringLiteral("Billing is available to vendor accounts only."));
        const auto logged = f.server.lastRequest("/api/vendor/billing/invoices");
        // The request still goes out, and the refusal is shown after it.
        QVERIFY(logged);
    }
};

QTEST_MAIN(BillingTest)
#include "tst_billing.moc"

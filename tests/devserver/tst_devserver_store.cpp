// The devserver as the one store the demo and every screen test stand on, driven the way the
// client drives it: the client's own repositories and forms send the requests, signed and with
// the bodies the screens send, and what one route changes every other route reports.
#include "support/ScreenHarness.h"

#include "core/api/ApiClient.h"
#include "core/auth/AuthRepository.h"
#include "core/auth/TokenManager.h"
#include "core/messaging/WhatsAppService.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/analytics/AnalyticsRepository.h"
#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/campaigns/CampaignsRepository.h"
#include "features/commerce/CommerceRepository.h"
#include "features/commerce/dialogs/ProductFormDialog.h"
#include "features/crm/CrmRecords.h"
#include "features/crm/CrmRepository.h"
#include "features/dashboard/DashboardService.h"
#include "features/follow_ups/FollowUpsRepository.h"
#include "features/inbox/InboxRepository.h"
#include "features/instagram/InstagramRepository.h"
#include "features/leads/LeadsRepository.h"
#include "features/notifications/NotificationsRepository.h"
#include "features/onboarding/OnboardingRepository.h"
#include "features/profile/ProfileScreen.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/console/ConsoleRepository.h"
#include "features/super_admin/governance/GovernanceRecords.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "features/team/TeamRepository.h"
#include "features/templates/TemplatesRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/dialogs/Sheets.h"

#include "devserver/Routes.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <qcoro/qcorotask.h>

using namespace commerce;

namespace {

const QString kVendorPassword = QStringLiteral("Vendor@12345");

template <typename T>
T await(QCoro::Task<T>&& task)
{
    // Runs QCoro's nested event loop until the task finishes and hands back its result, so each
    // repository coroutine can be called as one blocking step inside a test slot. The task is
    // taken by rvalue: a task started earlier must be moved in, as the suspension test does with
    // its three held requests.
    return QCoro::waitFor(std::move(task));
}

// The demo workspace's products by uid, as the catalogue reads them.
std::optional<Product> productWithUid(const QString& uid)
{
    // Only the rows of the one page returned for default catalogue filters are searched. A failed
    // request and a uid outside that page both come back as nullopt, which every caller turns into
    // a failure with QVERIFY.
    const auto page = await(CommerceRepository::products(CatalogueFilters{}));
    if (!page)
        return std::nullopt;
    for (const Product& p : page.value().rows)
        if (p.uid() == uid)
            return p;
    return std::nullopt;
}

std::optional<VendorAccount> vendorTitled(const QString& title)
{
    // The search covers every status. The result counts only when exactly one vendor matches, so a
    // title that no vendor carries and a title that several vendors match both give nullopt. It is
    // a console route, so callers sign the administrator in first.
    const auto found = await(AdminRepository::vendors(title, QStringLiteral("all")));
    if (!found || found.value().size() != 1)
        return std::nullopt;
    return found.value().front();
}


// The data of a signed GET as the client's API client reads it; null when the request failed.
Json dataAt(const QString& path)
{
    ApiResponse reply = await(ApiClient::get(path));
    // Both the success flag and a data payload are needed; anything else yields a null Json, which
    // later lookups through textAt read as empty. The request carries whatever session
    // TokenManager holds at that moment.
    return reply.success() && reply.data ? *reply.data : Json();
}

QString textAt(const Json& object, const char* key)
{
    // A value that is not an object gets end() as its iterator, so an array, a null or a scalar
    // reads as empty, just like a missing or null key.
    const auto it = object.is_object() ? object.find(key) : object.end();
    if (it == object.end() || it->is_null())
        return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QString digitsOf(QString phone)
{
    // Every non-digit is stripped, so "+91 98450 11223" becomes "919845011223". A phone written
    // with spaces, a plus or dashes then compares equal to the bare digits another route sends.
    static const QRegularExpression notDigit(QStringLiteral("\\D"));
    return phone.remove(notDigit);
}

// The opening and closing times a text names ("9:00 AM - 7:00 PM", "09:00 - 19:00", "9 AM to 7
// PM") in minutes of the day; a number without a colon or AM/PM ("24 hours") is no time.
QList<int> timesIn(const QString& text)
{
    // Captures the hour, the optional minutes and an optional AM/PM. The word boundaries stop
    // digits inside a longer number from being read as a time.
    static const QRegularExpression time(QStringLiteral(R"(\b(\d{1,2})(?::(\d{2}))?\s*(AM|PM)?\b)"),
                                         QRegularExpression::CaseInsensitiveOption);
    QList<int> out;
    for (auto it = time.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString half = m.captured(3).toUpper();
        // A bare number, such as the "24" of "24 hours", has neither minutes nor a half-day marker
        // and is skipped.
        if (m.captured(2).isEmpty() && half.isEmpty())
            continue;
        // With AM/PM the hour is taken modulo 12, so 12 AM becomes 0 and 12 PM becomes 12, and
        // "7:00 PM" gives 7 % 12 + 12 = 19. Without a marker the modulo is 24, so "19:00" stays 19
        // and "09:00" stays 9.
        int hour = m.captured(1).toInt() % (half.isEmpty() ? 24 : 12);
        if (half == QLatin1String("PM"))
            hour += 12;
        // The minutes are added to the hour: "9:30 AM" gives 9 * 60 + 30 = 570. A missing minute
        // group gives 0, because toInt of an empty capture is 0.
        out << hour * 60 + m.captured(2).toInt();
    }
    // The times keep the order in which they appear: "9:00 AM - 7:00 PM" returns {540, 1140}, so a
    // text that names the closing time first would not equal the expected list.
    return out;
}

// "Monday to Saturday", "Mon-Sat", "Mon–Sat".
bool mondayToSaturday(const QString& text)
{
    // The separator may be a hyphen, an en dash or "to", with optional spaces around it. Either
    // day may be abbreviated, and the match ignores case.
    static const QRegularExpression days(QStringLiteral("\\bMon(day)?\\s*(-|\u2013|to)\\s*Sat(urday)?\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    return days.match(text).hasMatch();
}
}  // namespace

// All slots share one harness. The helpers below replace the session TokenManager holds, so a test
// that moves between vendor and administrator must sign the right account back in before its next
// repository call.
class DevServerStoreTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Signs `email` in as the client does, keeping the store as it is.
    void signInAs(const char* email)
    {
        // The server issues the token directly, so no password is checked and no login route runs.
        // The saved record is the server's public view of the user, the same shape a real login
        // stores.
        const QString token = f.server.issueToken(QString::fromLatin1(email));
        const Json* user = f.server.findUserByLogin(QString::fromLatin1(email));
        // QVERIFY returns only from this helper. The calling test carries on after a failed
        // sign-in, although the failure is recorded.
        QVERIFY(user && !token.isEmpty());
        TokenManager::saveSession(token, f.server.publicUser(*user)).waitForFinished();
    }

    // The active mandates as the gateway's page and the console's dashboard read them; -1 for a
    // figure that is missing. Signs the administrator in.
    std::pair<qint64, qint64> mandates()
    {
        // Leaves the administrator signed in. Callers that act as a vendor afterwards call
        // signInAs again, as mandatesFollowTheSubscriptions does before its change.
        signInAs(ScreenHarness::kAdminEmail);
        const PaymentsOverview payments = await(AdminRepository::payments());
        const auto dashboard = await(ConsoleRepository::dashboard(QStringLiteral("30d")));
        // The gateway figure needs both the optional and the value it holds to be set; otherwise,
        // like a missing key, it reads -1, which the callers' positive check rejects.
        const qint64 gateway = payments.gateway && payments.gateway.value() ? payments.gateway.value()->value("active_mandates_count", qint64(-1)) : -1;
        // Reads the 30-day console dashboard. A failed request or a missing metric also gives -1
        // here.
        const qint64 console = dashboard ? dashboard.value()["metrics"].value("active_mandates", qint64(-1)) : -1;
        return {gateway, console};
    }

    // The demo vendor's desk after the console suspended the vendor: it holds its session again
    // and notes each refusal that ends it, until the desk goes.
    struct SuspendedDesk {
        // The vendor as the console lists it, set once the suspension has been sent. Tests read
        // its uid to reactivate the account later.
        std::optional<VendorAccount> vendor;
        // The access token from the vendor's real login. It is saved again after the suspension,
        // so the next vendor request carries the suspended account's session.
        QString token;
        Json record;
        // Each message passed to TokenManager's rejected handler, in the order received. The tests
        // count the entries to see that a session ends exactly once.
        QStringList endedWith;
        std::function<void(const QString&)> previous;
        // Restores the handler that was in place before. Without this, the lambda that captured
        // this desk by reference would stay installed after the desk is destroyed at the end of
        // the test.
        ~SuspendedDesk() { TokenManager::setRejectedHandler(previous); }
    };
    void suspendAtItsDesk(SuspendedDesk& desk)
    {
        // The handler is installed first, so no refusal during setup goes unrecorded. It captures
        // the desk by reference, which is why the destructor must put the old handler back.
        desk.previous = TokenManager::setRejectedHandler([&desk](const QString& message) { desk.endedWith << message; });
        // Clearing first makes the login below start from no session, so the token captured
        // afterwards is the one this login produced.
        TokenManager::clearSession().waitForFinished();
        QVERIFY(await(AuthRepository::login(QString::fromLatin1(ScreenHarness::kVendorEmail), kVendorPassword, false)));
        desk.token = *TokenManager::accessToken();
        desk.record = *TokenManager::authInfo();
        // The suspension is a console action, so the administrator signs in between the vendor's
        // login and the restore below.
        signInAs(ScreenHarness::kAdminEmail);
        desk.vendor = vendorTitled(QStringLiteral("Sunrise Organics"));
        QVERIFY(desk.vendor);
        // Status 4 is the value vendorCountsAddUp also sends to suspend a vendor;
        // suspendedVendorStopsWorking later sends 1 to reactivate it.
        QVERIFY(await(AdminRepository::setVendorStatus(desk.vendor->uid, 4)));
        // Puts the vendor's own session back without a new login, which the server would now
        // refuse. The next vendor request then meets the suspension as a working desk would.
        TokenManager::saveSession(desk.token, desk.record).waitForFinished();
    }

    Json subscriptionStatus()
    {
        const auto status = await(BillingRepository::status());
        // A failed request gives a null Json, so a missing plan title or expiry reads as an empty
        // string in the callers' comparisons.
        return status ? status.value() : Json();
    }

private slots:
    // Per-suite setup is delegated to the harness. Each test function and each data row then runs
    // between the harness's init and cleanup below.
    void initTestCase() { f.initTestCase(); }
    void init() { f.init(); }
    void cleanup() { f.cleanup(); }

    // The product form saves a demo product with its own SKU unchanged.
    void productEditKeepsItsSku_data()
    {
        QTest::addColumn<QString>("uid");
        // The three products differ in shape: one has variants, one has no MRP and one has no
        // stock. Together they cover each way the form might rebuild the SKU from the product it
        // was opened with.
        QTest::newRow("with variants") << "prd_1001001";
        QTest::newRow("without an MRP") << "prd_1003003";
        QTest::newRow("out of stock") << "prd_1004004";
    }
    void productEditKeepsItsSku()
    {
        QFETCH(QString, uid);
        const std::optional<Product> product = productWithUid(uid);
        QVERIFY(product);
        // A blank widget is mounted only so that the harness window exists to parent the dialog.
        f.mount(new QWidget);
        int saved = 0;
        // The save callback counts completed saves; QTRY_COMPARE below waits for exactly one.
        auto* form = new ProductFormDialog(f.window.get(), product, [&saved] { ++saved; });
        QSignalSpy categories(form, &ProductFormDialog::categoriesLoaded);
        form->open();
        // The form is edited only after its categories have arrived; a submit before that would
        // leave a half-filled form.
        QVERIFY(categories.wait(kEventWaitMs));
        const QString title = product->title() + QStringLiteral(" (Festive Pack)");
        form->titleField()->setText(title);
        // Earlier traffic is cleared, so waitForRequest finds the POST this submit sends and not a
        // request from loading the form.
        f.server.clearRequests();
        form->submitRow()->submit();
        const auto sent = f.waitForRequest("POST", "/api/vendor/commerce/product/update/" + uid.toUtf8());
        QVERIFY(sent);
        // The SKU is read from the request body the form sent, not from the stored product. A form
        // that changed the SKU fails here even if the server ignored the field.
        QCOMPARE(ScreenHarness::bodyOf(*sent).value("sku", std::string()), product->sku().toStdString());
        QTRY_COMPARE(saved, 1);
        // Reading back through the catalogue shows both that the new title was stored and that the
        // stored SKU is still the original.
        const std::optional<Product> stored = productWithUid(uid);
        QVERIFY(stored);
        QCOMPARE(stored->title(), title);
        QCOMPARE(stored->sku(), product->sku());
    }

    // Whatever the order goes through, its delivery takes its units from stock once.
    void orderDeliveryMovesStockOnce_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("product");
        // steps is the list of statuses sent to the order in turn. movements and stockChange are
        // the expected growth of the audit log and the change in the product's stock, both
        // measured from before the first step.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<int>("movements");
        QTest::addColumn<int>("stockChange");
        // Rahul's order is two cans.
        QTest::newRow("fulfil") << "ord_10482" << "prd_1001001" << QStringList{"delivered"} << 1 << -2;
        // Fulfilling, reopening and fulfilling again must not take the two cans twice: the result
        // is one movement and -2 stock, the same as a single fulfilment.
        QTest::newRow("fulfil, confirm, fulfil")
            << "ord_10482" << "prd_1001001" << QStringList{"delivered", "confirmed", "delivered"} << 1 << -2;
        QTest::newRow("fulfil twice") << "ord_10481" << "prd_1008002" << QStringList{"delivered", "delivered"} << 1 << -2;
        // An order already delivered in the seed has taken its units. Moving it back to confirmed
        // and delivering it again adds no movement.
        QTest::newRow("delivered in the seed, confirmed, fulfilled")
            << "ord_10479" << "prd_1022002" << QStringList{"confirmed", "delivered"} << 0 << 0;
        // A cancelled order cannot be fulfilled, so neither the log nor the stock changes.
        QTest::newRow("cancelled, then fulfil refused")
            << "ord_10482" << "prd_1001001" << QStringList{"cancelled", "delivered"} << 0 << 0;
    }
    void orderDeliveryMovesStockOnce()
    {
        QFETCH(QString, order);
        QFETCH(QString, product);
        QFETCH(QStringList, steps);
        // The log and the stock are read before any step, so the differences count only what the
        // steps caused.
        const auto before = await(CommerceRepository::movements());
        const std::optional<Product> stocked = productWithUid(product);
        QVERIFY(before && stocked);
        for (const QString& status : steps)
            (void)await(CommerceRepository::updateOrderStatus(order, status));
        const auto after = await(CommerceRepository::movements());
        QVERIFY(after);
        // QTEST compares against the data column of that name. The size difference is cast to int
        // to match the column: a log that grows from 10 rows to 11 gives 1.
        QTEST(int(after.value().size() - before.value().size()), "movements");
        const std::optional<Product> now = productWithUid(product);
        QVERIFY(now);
        // Two cans taken from a product with 30 in stock leave 28, a change of -2, as the rows
        // expect.
        QTEST(int(now->stock - stocked->stock), "stockChange");
    }

    // The audit log reads newest first: today's adjustments, then the seeded history from its
    // latest entry down to its earliest.
    void movementsComeNewestFirst()
    {
        // Two adjustments on different products are made one after the other, so the second is the
        // newest entry. The log's first row must be the product adjusted second, and its second
        // row the one adjusted first.
        QVERIFY(await(CommerceRepository::adjustStock(QStringLiteral("prd_1002002"), QStringLiteral("add"), 4,
                                                      QStringLiteral("Recount"))));
        QVERIFY(await(CommerceRepository::adjustStock(QStringLiteral("prd_1003003"), QStringLiteral("subtract"), 1,
                                                      QStringLiteral("Sample"))));
        const auto log = await(CommerceRepository::movements());
        QVERIFY(log);
        const std::vector<Movement>& rows = log.value();
        // More than four rows keeps the indexed reads below in range and ensures seeded history
        // follows the two new entries.
        QVERIFY(rows.size() > 4);
        QCOMPARE(rows[0].title, QStringLiteral("Virgin Coconut Oil 500 ml"));
        QCOMPARE(rows[1].title, QStringLiteral("Cold-Pressed Sesame Oil 1 L"));
        // The third row is the newest seeded entry and the last row the oldest, so the seeded part
        // is checked for order at both ends.
        QVERIFY2(rows[2].subtitle.contains(QLatin1String("Manual inventory restock")), qPrintable(rows[2].subtitle));
        QVERIFY2(rows.back().subtitle.contains(QLatin1String("Order SO-10471 delivered")), qPrintable(rows.back().subtitle));
    }

    // Each master product is a product of its own: listing one leaves every other listable.
    void everyMasterProductCanBeListed()
    {
        // The master catalogue is read with an empty search. More than one item is needed for the
        // test to show that listing one leaves the others listable.
        const auto catalogue = await(CommerceRepository::catalogue(QString()));
        QVERIFY(catalogue && catalogue.value().rows.size() > 1);
        for (const MasterItem& item : catalogue.value().rows) {
            // Every item is listed in turn with the same body, so a listing that took over another
            // master item would make a later call fail. The failure message carries the item's
            // title and the server's reason.
            const auto listed = await(CommerceRepository::listFromMaster(
                item.id, listingBody(QStringLiteral("120"), QStringLiteral("140"), QStringLiteral("5"), QString(), QString())));
            QVERIFY2(listed, qPrintable(item.title + QStringLiteral(": ") + listed.message()));
        }
    }

    // However the vendor pays for a plan, Home, the billing pages and the console then report it.
    // What was paid is what the invoices say: the checkout charges the price with 18% GST, the
    // transfer is the amount reported.
    void paidPlanShowsEverywhere_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<double>("paid");
        // The checkout charges the plan price plus 18% GST: 4999 × 1.18 = 5898.82, which the
        // invoice must report exactly. The transfer row expects the 4999 that was submitted.
        QTest::newRow("sandbox checkout") << true << 5898.82;
        QTest::newRow("transfer approved in the console") << false << 4999.0;
    }
    void paidPlanShowsEverywhere()
    {
        QFETCH(bool, online);
        QFETCH(double, paid);
        signInAs(ScreenHarness::kAdminEmail);
        const auto pricing = await(AdminRepository::pricing());
        QVERIFY(pricing);
        // -1 marks a plan that was not found, which the check after the loop rejects. The count is
        // read before payment, so the end of the test can expect exactly one more subscriber.
        int subscribersBefore = -1;
        for (const PlatformPlan& plan : pricing.value().plans)
            if (plan.title() == QLatin1String("Enterprise"))
                subscribersBefore = plan.raw.value("active_vendors_count", -1);
        QVERIFY(subscribersBefore >= 0);

        signInAs(ScreenHarness::kVendorEmail);
        if (online) {
            // The online path creates a checkout session and then asks for the payment status of
            // its order id, which is how the client finishes a sandbox checkout.
            const auto session = await(BillingRepository::createCheckoutSession(QStringLiteral("plan_enterprise")));
            QVERIFY(session);
            const QString order = QString::fromStdString(session.value().value("order_id", std::string()));
            const auto paid = await(BillingRepository::paymentStatus(order, true));
            QVERIFY(paid);
        } else {
            // A UPI transfer dated yesterday, with a reference that the console's queue is
            // searched by below.
            const Json payment = Billing::offlinePayment(QStringLiteral("plan_enterprise"), QStringLiteral("upi"),
                                                         QStringLiteral("UPI/550044332211"),
                                                         QDate::currentDate().addDays(-1), QString());
            QVERIFY(await(BillingRepository::submitOfflinePayment(payment)));
            signInAs(ScreenHarness::kAdminEmail);
            const PaymentsOverview queue = await(AdminRepository::payments());
            Json id;
            // The queue row is found by its payment reference. Its id is kept as Json, whatever
            // its type, because that is what approvePayment takes.
            for (const Json& p : queue.payments.value())
                if (p.value("payment_reference", std::string()) == "UPI/550044332211")
                    id = p.value("id", Json());
            QVERIFY(!id.is_null());
            QVERIFY(await(AdminRepository::approvePayment(id)));
            // After the approval the vendor signs in again, so both branches reach the checks
            // below as the vendor.
            signInAs(ScreenHarness::kVendorEmail);
        }

        const auto home = await(DashboardService::fetchSummary());
        QVERIFY(home);
        QCOMPARE(home.value().planTitle, QStringLiteral("Enterprise"));
        QVERIFY(home.value().subscriptionActive);
        const Json status = subscriptionStatus();
        QCOMPARE(status.value("plan_title", std::string()), "Enterprise");
        // The quota is read from the subscription status, so the plan's contact limit must have
        // been applied, not only its title.
        QCOMPARE(status["quotas"].value("contacts_limit", 0), 100000);
        const auto invoices = await(BillingRepository::invoices());
        QVERIFY(invoices && !invoices.value().empty());
        // The first invoice is taken as the one for this payment, and its amount must equal the
        // figure paid, compared as Json numbers.
        QCOMPARE(invoices.value()[0].value("amount", Json()), Json(paid));

        signInAs(ScreenHarness::kAdminEmail);
        const std::optional<VendorAccount> vendor = vendorTitled(QStringLiteral("Sunrise Organics"));
        QVERIFY(vendor);
        QCOMPARE(vendor->planName, QStringLiteral("Enterprise"));
        const auto profile = await(AdminRepository::vendorProfile(vendor->uid));
        QVERIFY(profile);
        QVERIFY(profile.value().hasSubscription);
        QCOMPARE(profile.value().planTitle, QStringLiteral("Enterprise"));
        // The console profile's expiry must be the exact text that the vendor's subscription
        // status reports.
        QCOMPARE(profile.value().expiresAt, QString::fromStdString(status.value("expires_at", std::string())));
        QVERIFY(!profile.value().payments.empty());
        QCOMPARE(profile.value().payments.front().amount, Json(paid));
        QCOMPARE(profile.value().payments.front().status, QStringLiteral("paid"));
        // The console's payments page lists invoices across all vendors. Its first row must belong
        // to the demo vendor and name the plan just paid for.
        const PaymentsOverview payments = await(AdminRepository::payments());
        QVERIFY(!payments.invoices.value().empty());
        QCOMPARE(payments.invoices.value()[0].value("vendor_title", std::string()), "Sunrise Organics");
        QCOMPARE(payments.invoices.value()[0].value("plan_name", std::string()), "Enterprise");
        const auto after = await(AdminRepository::pricing());
        QVERIFY(after);
        // Only the plan with the matching title is compared, and it must have gained exactly one
        // active vendor since the start of the test.
        for (const PlatformPlan& plan : after.value().plans)
            if (plan.title() == QLatin1String("Enterprise"))
                QCOMPARE(plan.raw.value("active_vendors_count", -1), subscribersBefore + 1);
    }

    // Vendors buy from the plans the console prices: the same plans at the same prices, before
    // and after the console changes one.
    void onePlanCatalogue()
    {
        signInAs(ScreenHarness::kAdminEmail);
        const auto pricing = await(AdminRepository::pricing());
        QVERIFY(pricing && pricing.value().plans.size() > 1);
        // The second plan in the console's pricing is the one changed. Its save body is built from
        // the plan as listed, with the new prices.
        const PlatformPlan growth = pricing.value().plans[1];
        const std::optional<Json> body = planSaveBody(growth, 1599, 15990);
        QVERIFY(body);
        QVERIFY(await(AdminRepository::savePlan(*body)));
        // The console's pricing is read again after the save, so the comparison uses the stored
        // plans and not the list from before the change.
        const auto console = await(AdminRepository::pricing());
        QVERIFY(console);

        signInAs(ScreenHarness::kVendorEmail);
        const auto offered = await(BillingRepository::plans());
        QVERIFY(offered);
        // Both lists must have the same length and the same order, since the loop compares them
        // index by index.
        QCOMPARE(offered.value().size(), console.value().plans.size());
        for (size_t i = 0; i < console.value().plans.size(); ++i) {
            const Json& sold = console.value().plans[i].raw;
            const Json& seen = offered.value()[i];
            QCOMPARE(seen.value("uid", std::string()), sold.value("uid", std::string()));
            // The billing route names the plan "name" where the console calls it "title"; the
            // vendor's price is the console's monthly price.
            QCOMPARE(seen.value("name", std::string()), sold.value("title", std::string()));
            QCOMPARE(seen.value("price", 0.0), sold.value("monthly_price", 0.0));
            // A plan without a currency reads as INR through the default, so only an explicit
            // other currency fails.
            QCOMPARE(sold.value("currency", std::string("INR")), "INR");
        }
        // The changed plan sits at the same index on the vendor's side and carries its new price.
        QCOMPARE(offered.value()[1].value("price", 0.0), 1599.0);
    }

    // Home, the CRM, the team page and the subscription's quotas count the same records, also
    // after a page adds to them.
    void figuresCountTheRecords_data()
    {
        QTest::addColumn<QString>("change");
        // Each row makes at most one change before the counts are read; the empty change checks
        // the seeded store as it is.
        QTest::newRow("as seeded") << "";
        QTest::newRow("contact created") << "contact";
        QTest::newRow("member invited") << "member";
        QTest::newRow("order placed") << "order";
        QTest::newRow("order delivered") << "delivered";
        QTest::newRow("message received") << "message";
    }
    void figuresCountTheRecords()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("contact")) {
            crm::NewContact contact;
            contact.firstName = QStringLiteral("Farida");
            contact.lastName = QStringLiteral("Merchant");
            // The phone is given with spaces, the way the screen's field would send it.
            contact.phone = QStringLiteral("+91 98450 11223");
            QVERIFY(await(crm::CrmRepository::createContact(contact)));
        } else if (change == QLatin1String("member")) {
            QVERIFY(await(TeamRepository::invite(QStringLiteral("irfan@sunriseorganics.test"), QStringLiteral("3"))));
        } else if (change == QLatin1String("order")) {
            // The last argument picks a step of the live demo: 0 places an order and 2 brings a
            // message, as the rows of notificationsMatchTheirRecords show. The 1 is the vendor the
            // step is for.
            addDemoNotification(f.server, 1, 0);
        } else if (change == QLatin1String("delivered")) {
            QVERIFY(await(CommerceRepository::updateOrderStatus(QStringLiteral("ord_10482"), QStringLiteral("delivered"))));
        } else if (change == QLatin1String("message")) {
            addDemoNotification(f.server, 1, 2);
        }
        const auto home = await(DashboardService::fetchSummary());
        const auto contacts = await(crm::CrmRepository::contacts({}));
        const auto team = await(TeamRepository::members());
        QVERIFY(home && contacts && team);
        // The quotas come from the subscription status. A failed status reads as null, and each
        // figure then falls back to -1.
        const Json quotas = subscriptionStatus()["quotas"];
        QCOMPARE(home.value().totalContacts, contacts.value().total);
        QCOMPARE(quotas.value("contacts_used", qint64(-1)), contacts.value().total);
        // Agent seats used are counted against every member the team page lists, whatever their
        // role.
        QCOMPARE(quotas.value("agent_seats_used", qint64(-1)), qint64(team.value().size()));
        QCOMPARE(quotas.value("messages_used", qint64(-1)), home.value().totalMessagesProcessed);
        // The analytics' longest window holds every order, lead and chat message; of the
        // broadcasts, those sent in it.
        const auto analytics = await(AnalyticsRepository::summary(90));
        const auto commerce = await(CommerceRepository::dashboard());
        const auto leads = await(LeadsRepository::list(QString(), QString()));
        const auto campaigns = await(CampaignsRepository::list(QStringLiteral("all")));
        QVERIFY(analytics && commerce && leads && campaigns);
        // The analytics window is taken as 90 days back from now in UTC. Campaigns dated before it
        // are counted separately.
        const QDateTime windowStart = QDateTime::currentDateTimeUtc().addDays(-90);
        qint64 sentBefore = 0;
        for (const BroadcastCampaign& c : campaigns.value().rows) {
            // Only campaigns whose time is held as text are dated. Any other alternative of the
            // variant is treated as inside the window.
            const QString* when = std::get_if<QString>(&c.when);
            if (when && QDateTime::fromString(*when, Qt::ISODate) < windowStart)
                sentBefore += c.delivered + c.failed;
        }
        // Home's total must equal the window's count plus what was sent before the window: with
        // 500 messages in the window and an older broadcast of 40 delivered and 2 failed, Home
        // must show 542.
        QCOMPARE(analytics.value().whatsappMessages + sentBefore, home.value().totalMessagesProcessed);
        // The commerce dashboard reports its order count as text, so the analytics figure is
        // formatted before comparing; revenue is compared as a double.
        QCOMPARE(QString::number(analytics.value().orders), commerce.value().totalOrders);
        QCOMPARE(analytics.value().revenue, commerce.value().totalSales.toDouble());
        QCOMPARE(analytics.value().leads, qint64(leads.value().size()));
    }

    // A business renamed on its profile page is greeted by that name on Home and listed by it in
    // the console.
    void renamedBusinessShowsEverywhere()
    {
        // The profile page is mounted and loaded. Its editDetails control opens a form dialog,
        // which must be a FormDialog so that its submit row can be reached.
        f.mountLoaded(new ProfileScreen, "the profile page");
        QVERIFY(f.click(QStringLiteral("editDetails")));
        auto* dialog = qobject_cast<FormDialog*>(f.dialog());
        QVERIFY(dialog);
        // The title field is typed into as a user would, so the form's own validation and body
        // building run.
        QVERIFY(f.type(QStringLiteral("field_title"), QStringLiteral("Sunrise Organics & Co")));
        f.server.clearRequests();
        dialog->submitRow()->submitButton()->click();
        // Waiting for the POST confirms that the dialog sent the update before Home is read.
        // QTRY_VERIFY then waits for the dialog to close.
        QVERIFY(f.waitForRequest("POST", "/api/vendor/profile/update"));
        QTRY_VERIFY(!f.dialog(0));
        const auto home = await(DashboardService::fetchSummary());
        QVERIFY(home);
        QCOMPARE(home.value().vendorTitle, QStringLiteral("Sunrise Organics & Co"));
        signInAs(ScreenHarness::kAdminEmail);
        // The console must find exactly one vendor under the new title.
        QVERIFY(vendorTitled(QStringLiteral("Sunrise Organics & Co")));
    }

    // The console lists the vendor's people as its team page does, an invited member included.
    void consoleListsTheTeam()
    {
        // The member is invited first, so the team page's list, read next, already includes the
        // invitation.
        QVERIFY(await(TeamRepository::invite(QStringLiteral("irfan@sunriseorganics.test"), QStringLiteral("3"))));
        const auto team = await(TeamRepository::members());
        QVERIFY(team);
        signInAs(ScreenHarness::kAdminEmail);
        const std::optional<VendorAccount> vendor = vendorTitled(QStringLiteral("Sunrise Organics"));
        QVERIFY(vendor);
        const auto profile = await(AdminRepository::vendorProfile(vendor->uid));
        QVERIFY(profile);
        // The emails go into a set, so its size equals the team's size only if the console lists
        // each person once and no one else.
        QSet<QString> listed;
        for (const VendorProfile::User& user : profile.value().users)
            listed.insert(user.email);
        QCOMPARE(listed.size(), qsizetype(team.value().size()));
        QVERIFY(listed.contains(QStringLiteral("irfan@sunriseorganics.test")));
    }

    // The gateway's page and the console's dashboard count the vendors whose subscription renews
    // by an AutoPay mandate, and the count follows the subscriptions.
    void mandatesFollowTheSubscriptions_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("difference");
        // Cancelling renewal drops one mandate. A vendor paying by transfer who checks out online
        // adds one. A vendor already on a mandate who checks out again must not be counted twice.
        QTest::newRow("renewal cancelled") << ScreenHarness::kVendorEmail << "cancel" << -1;
        QTest::newRow("a transfer payer checks out online")
            << "priya.patel@shreeganeshtextiles.test" << "checkout" << 1;
        QTest::newRow("a mandate holder checks out again") << ScreenHarness::kVendorEmail << "checkout" << 0;
    }
    void mandatesFollowTheSubscriptions()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, change);
        // Both figures are read before the change. The gateway's figure must be positive and the
        // console's identical to it.
        const auto [gatewayBefore, consoleBefore] = mandates();
        QVERIFY(gatewayBefore > 0);
        QCOMPARE(consoleBefore, gatewayBefore);
        // The temporary that qPrintable returns lives until the end of the call, and signInAs
        // copies it at once.
        signInAs(qPrintable(vendor));
        if (change == QLatin1String("cancel")) {
            QVERIFY(await(BillingRepository::cancelSubscription()));
        } else {
            // Checkout always goes to the growth plan here, and the payment status is then asked
            // for the session's order id, as in the online branch of paidPlanShowsEverywhere.
            const auto session = await(BillingRepository::createCheckoutSession(QStringLiteral("plan_growth")));
            QVERIFY(session);
            QVERIFY(await(BillingRepository::paymentStatus(
                QString::fromStdString(session.value().value("order_id", std::string())), true)));
        }
        const auto [gateway, console] = mandates();
        // The difference is taken on the gateway's figure, and the console's figure must still
        // equal it.
        QTEST(int(gateway - gatewayBefore), "difference");
        QCOMPARE(console, gateway);
    }

    // A notification about an order tells the order's own amount and way of payment; one about
    // a broadcast, the campaign's own figures; one about a lead or a message, the lead in the
    // pipeline and the message in its conversation. The live demo stores what it announces, so
    // it counts with the store's own.
    void notificationsMatchTheirRecords_data()
    {
        // steps are the addDemoNotification steps, run in order. placed, paid, captured and
        // received are the expected growth in orders, payments, leads and Home's message count.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<int>("placed");
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("captured");
        QTest::addColumn<int>("received");
        QTest::newRow("as seeded") << QList<int>{} << 0 << 0 << 0 << 0;
        QTest::newRow("a live order") << QList<int>{0} << 1 << 0 << 0 << 0;
        // Steps 0 to 3 place an order, capture a lead, bring a message and pay. The payment finds
        // the order placed just before it.
        QTest::newRow("a live order, then its payment") << QList<int>{0, 1, 2, 3} << 1 << 1 << 1 << 1;
        // Steps 5 to 9 repeat the sequence of 0 to 4, so every figure grows by two.
        QTest::newRow("two rounds") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9} << 2 << 2 << 2 << 2;
        // A payment step with no live order placed before it adds nothing.
        QTest::newRow("a payment with no order waiting") << QList<int>{3} << 0 << 0 << 0 << 0;
        QTest::newRow("a lead, a message and a broadcast") << QList<int>{1, 2, 4} << 0 << 0 << 1 << 1;
    }
    void notificationsMatchTheirRecords()
    {
        QFETCH(QList<int>, steps);
        const auto figuresBefore = await(CommerceRepository::dashboard());
        const auto paymentsBefore = await(CommerceRepository::payments());
        const auto seen = await(NotificationsRepository::list());
        const auto leadsBefore = await(LeadsRepository::list(QString(), QString()));
        const auto homeBefore = await(DashboardService::fetchSummary());
        QVERIFY(figuresBefore && paymentsBefore && seen && leadsBefore && homeBefore);
        QSet<QString> seenUids;
        // The uids of the notifications that existed before the steps. Any notification not in
        // this set is a live one, for which the later checks demand a record.
        for (const NotificationRow& n : seen.value().rows)
            seenUids.insert(n.uid);
        // The steps run after the figures before them are read, so the differences count only the
        // steps' effect.
        for (const int step : steps)
            addDemoNotification(f.server, 1, size_t(step));

        const auto list = await(NotificationsRepository::list());
        const auto orders = await(CommerceRepository::orders());
        const auto payments = await(CommerceRepository::payments());
        const auto campaigns = await(CampaignsRepository::list(QStringLiteral("all")));
        const auto leads = await(LeadsRepository::list(QString(), QString()));
        const auto chats = await(WhatsAppService::fetchConversations());
        QVERIFY(list && orders && payments && campaigns && leads && chats);
        // The lead notification quotes the lead's title in curly quotes and then names the
        // contact; the campaign notification quotes the campaign's title before "reached".
        static const QRegularExpression leadNamed(QStringLiteral("\u201C(.+)\u201D from (.+) on the website chat"));
        static const QRegularExpression orderNamed(QStringLiteral("#(SO-\\d+)"));
        static const QRegularExpression campaignNamed(QStringLiteral("\u201C(.+)\u201D reached"));
        // Maps a payment method code to the wording a notification uses. A code not in the table
        // maps to itself through value()'s default.
        static const QHash<QString, QString> said{{QStringLiteral("UPI"), QStringLiteral("UPI")},
                                                  {QStringLiteral("COD"), QStringLiteral("cash on delivery")},
                                                  {QStringLiteral("CARD"), QStringLiteral("card")},
                                                  {QStringLiteral("NETBANKING"), QStringLiteral("net banking")}};
        int checked = 0;
        for (const NotificationRow& n : list.value().rows) {
            // Title and message are searched as one text, so a reference may sit in either.
            const QString text = n.title + QLatin1Char(' ') + n.message;
            const int checkedBefore = checked;
            if (const QRegularExpressionMatch match = orderNamed.match(text); match.hasMatch()) {
                const QString number = match.captured(1);
                const auto order = std::find_if(orders.value().rows.begin(), orders.value().rows.end(),
                                                [&](const Order& o) { return o.orderNumber == number; });
                QVERIFY2(order != orders.value().rows.end(), qPrintable(number));
                // The amount uses English grouping and two decimals: a total of 1840 reads
                // "₹1,840.00".
                const QString amount =
                    QStringLiteral("\u20B9") + QLocale(QLocale::English).toString(order->total.toDouble(), 'f', 2);
                QVERIFY2(text.contains(amount), qPrintable(text + QStringLiteral(" / ") + amount));
                // Every payment of the named order must have its method's wording in the text.
                for (const Payment& p : payments.value().rows)
                    if (p.order.number == number)
                        QVERIFY2(text.contains(said.value(p.method, p.method)), qPrintable(text + QStringLiteral(" / ") + p.method));
                ++checked;
            }
            if (const QRegularExpressionMatch match = campaignNamed.match(text); match.hasMatch()) {
                const auto campaign = std::find_if(campaigns.value().rows.begin(), campaigns.value().rows.end(),
                                                   [&](const BroadcastCampaign& c) { return c.title == match.captured(1); });
                QVERIFY2(campaign != campaigns.value().rows.end(), qPrintable(match.captured(1)));
                // The reach is the campaign's own delivered count against its recipients, for
                // example "reached 118 of 120 contacts".
                const QString reach = QStringLiteral("reached %1 of %2 contacts").arg(campaign->delivered).arg(campaign->recipients);
                QVERIFY2(text.contains(reach), qPrintable(text + QStringLiteral(" / ") + reach));
                ++checked;
            }
            if (const QRegularExpressionMatch match = leadNamed.match(text); match.hasMatch()) {
                QVERIFY2(std::any_of(leads.value().begin(), leads.value().end(),
                                     [&](const CrmLead& l) {
                                         // A lead matches only when both its title and its
                                         // contact's name match the two quoted parts.
                                         return l.title == match.captured(1) && l.contactName == match.captured(2);
                                     }),
                         qPrintable(text));
                ++checked;
            }
            // A new message is the customer's, in its conversation, waiting to be read.
            if (n.category == QLatin1String("message") && !seenUids.contains(n.uid)) {
                // The conversation is found by its name leading the message as "Name: ".
                const auto chat = std::find_if(chats.value().begin(), chats.value().end(), [&](const WhatsAppConversation& c) {
                    return n.message.startsWith(c.name + QStringLiteral(": "));
                });
                QVERIFY2(chat != chats.value().end(), qPrintable(text));
                // The new message must leave its conversation unread and its reply window open.
                QVERIFY(chat->unreadCount > 0 && chat->isWindowOpen);
                const auto thread = await(WhatsAppService::fetchChatMessages(chat->uid));
                QVERIFY(thread);
                // The text after the name and its two-character separator must appear as an
                // incoming message in that conversation's thread.
                const QString said = n.message.mid(chat->name.size() + 2);
                QVERIFY2(std::any_of(thread.value().messages.begin(), thread.value().messages.end(),
                                     [&](const WhatsAppMessage& m) { return m.isIncoming && m.message == said; }),
                         qPrintable(text));
                ++checked;
            }
            // Every live notification names the record it is about.
            if (!seenUids.contains(n.uid))
                QVERIFY2(checked > checkedBefore, qPrintable(text));
        }
        // Seeded notifications are checked too, so the row with no steps still needs at least
        // three matched records.
        QVERIFY(checked >= 3);
        const auto figures = await(CommerceRepository::dashboard());
        QVERIFY(figures);
        // The commerce dashboard counts orders as text, converted to int here. The payments
        // difference uses the list read after the steps.
        QTEST(figures.value().totalOrders.toInt() - figuresBefore.value().totalOrders.toInt(), "placed");
        QTEST(int(payments.value().total - paymentsBefore.value().total), "paid");
        QTEST(int(leads.value().size() - leadsBefore.value().size()), "captured");
        const auto home = await(DashboardService::fetchSummary());
        QVERIFY(home);
        // Home's message count must grow by exactly the messages the steps stored.
        QTEST(int(home.value().totalMessagesProcessed - homeBefore.value().totalMessagesProcessed), "received");
    }

    // A vendor suspended in the console is signed out at its next request, with the reason, and
    // cannot sign in again; reactivated, it signs in to the plan and state the console names.
    void suspendedVendorStopsWorking()
    {
        // The desk lives for the whole test, so its handler records every session end, including
        // any during reactivation.
        SuspendedDesk desk;
        suspendAtItsDesk(desk);
        QVERIFY(desk.vendor);
        const QStringList& endedWith = desk.endedWith;
        // The first vendor request after the suspension must fail and end the session through the
        // rejected handler.
        QVERIFY(!await(DashboardService::fetchSummary()));
        QVERIFY(!TokenManager::isAuthenticated());
        QCOMPARE(endedWith.size(), 1);
        QVERIFY2(endedWith[0].contains(QLatin1String("suspended")), qPrintable(endedWith[0]));
        const auto again = await(AuthRepository::login(QString::fromLatin1(ScreenHarness::kVendorEmail), kVendorPassword, false));
        QVERIFY(!again);
        // The refused login carries the same reason that ended the session.
        QCOMPARE(again.message(), endedWith[0]);
        QVERIFY(!TokenManager::isAuthenticated());

        signInAs(ScreenHarness::kAdminEmail);
        const auto suspended = await(AdminRepository::vendors(QStringLiteral("Sunrise Organics"), QStringLiteral("suspended")));
        QVERIFY(suspended && suspended.value().size() == 1);
        // The suspended vendor keeps its plan name in the console list, while its profile shows no
        // running subscription.
        QCOMPARE(suspended.value()[0].planName, QStringLiteral("Growth"));
        const auto whileSuspended = await(AdminRepository::vendorProfile(desk.vendor->uid));
        QVERIFY(whileSuspended && !whileSuspended.value().hasSubscription);
        // Status 1 reactivates the vendor. The list and profile read after it are the console's
        // account of the vendor, which the vendor's own pages must then match.
        QVERIFY(await(AdminRepository::setVendorStatus(desk.vendor->uid, 1)));
        const std::optional<VendorAccount> listed = vendorTitled(QStringLiteral("Sunrise Organics"));
        const auto profile = await(AdminRepository::vendorProfile(desk.vendor->uid));
        QVERIFY(listed && profile);

        // The session is cleared and the vendor logs in with its password, since the saved session
        // ended with the suspension.
        TokenManager::clearSession().waitForFinished();
        QVERIFY(await(AuthRepository::login(QString::fromLatin1(ScreenHarness::kVendorEmail), kVendorPassword, false)));
        const auto home = await(DashboardService::fetchSummary());
        QVERIFY(home);
        const Json status = subscriptionStatus();
        QCOMPARE(home.value().planTitle, listed->planName);
        QCOMPARE(QString::fromStdString(status.value("plan_title", std::string())), profile.value().planTitle);
        QCOMPARE(home.value().subscriptionActive, profile.value().hasSubscription);
        QVERIFY(profile.value().hasSubscription);
        QCOMPARE(QString::fromStdString(status.value("expires_at", std::string())), profile.value().expiresAt);
        // No further session end: once reactivated, every one of the vendor's requests is
        // accepted.
        QCOMPARE(endedWith.size(), 1);
    }

    // Requests that leave a suspended vendor's desk together all come back with the suspension,
    // whichever the service answers first, and the session ends once, with that reason.
    void suspendedVendorsRequestsAllSaySo_data()
    {
        QTest::addColumn<QList<int>>("releases");  // which held answer goes next, in turn
        QTest::newRow("in the order they arrived") << QList<int>{0, 0, 0};
        QTest::newRow("the last to arrive first") << QList<int>{2, 1, 0};
        // Each release index counts among the answers still held. For {2, 1, 0} the answers go
        // from last to first. For {1, 1, 0} the first release frees the middle of three, the
        // second frees the last of the two left, and the third frees the first.
        QTest::newRow("the middle one first") << QList<int>{1, 1, 0};
    }
    void suspendedVendorsRequestsAllSaySo()
    {
        QFETCH(QList<int>, releases);
        // The exact text that every refused request and the handler must carry.
        const QString suspended = QStringLiteral("This vendor account has been suspended. Please contact support.");
        SuspendedDesk desk;
        suspendAtItsDesk(desk);
        QVERIFY(desk.vendor);
        const QStringList& endedWith = desk.endedWith;

        // From here on, the server holds every reply under this prefix until it is released.
        f.server.holdReplies("/api/vendor/");
        // QCoro tasks start running when they are created, so all three requests go out now and
        // wait at the server until all three have arrived.
        auto orders = CommerceRepository::orders();
        auto payments = CommerceRepository::payments();
        auto invoices = CommerceRepository::invoices();
        QTRY_COMPARE(f.server.heldCount(), 3);
        for (int next : releases)
            QVERIFY(f.server.releaseHeld(next));
        const auto o = await(std::move(orders));
        const auto p = await(std::move(payments));
        const auto i = await(std::move(invoices));
        // All three fail and each reports the suspension, whichever answer came back first.
        QVERIFY(!o && !p && !i);
        QCOMPARE((QStringList{o.message(), p.message(), i.message()}), (QStringList{suspended, suspended, suspended}));
        // The handler runs once, although three requests were refused.
        QCOMPARE(endedWith, QStringList{suspended});
        QVERIFY(!TokenManager::isAuthenticated());
        // A later request of the ended session still says why.
        f.server.clearFaults();
        // The hold is dropped and the ended session is saved again, as a desk left open would
        // still hold it. Its next request is refused with the same reason, and the handler records
        // a second end.
        TokenManager::saveSession(desk.token, desk.record).waitForFinished();
        const auto later = await(CommerceRepository::orders());
        QCOMPARE(later.message(), suspended);
        QCOMPARE(endedWith, (QStringList{suspended, suspended}));
    }

    // Active, pending and suspended vendors make up the total, and each filter lists the
    // vendors that wear its badge.
    void vendorCountsAddUp_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as seeded") << "";
        QTest::newRow("generated vendors") << "bulk";
        QTest::newRow("a vendor registered") << "register";
        QTest::newRow("a vendor suspended") << "suspend";
    }
    void vendorCountsAddUp()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("bulk")) {
            // Ten generated vendors are added to the store.
            QVERIFY(f.server.fillBulk(10, QStringLiteral("vendors")));
        } else if (change == QLatin1String("register")) {
            // The session is cleared so that registration runs as a visitor would.
            TokenManager::clearSession().waitForFinished();
            QVERIFY(await(AuthRepository::registerVendor(QStringLiteral("owner@greenbasket.test"), QStringLiteral("Nisha"),
                                                         QStringLiteral("Kamath"), QStringLiteral("919845012345"),
                                                         QStringLiteral("Basket@2026"), QStringLiteral("Basket@2026"), true,
                                                         QStringLiteral("Green Basket Foods"))));
        }
        signInAs(ScreenHarness::kAdminEmail);
        if (change == QLatin1String("suspend")) {
            const std::optional<VendorAccount> vendor = vendorTitled(QStringLiteral("Sunrise Organics"));
            QVERIFY(vendor);
            QVERIFY(await(AdminRepository::setVendorStatus(vendor->uid, 4)));
        }
        const auto dashboard = await(ConsoleRepository::dashboard(QStringLiteral("30d")));
        QVERIFY(dashboard);
        const Json metrics = dashboard.value()["metrics"];
        // The total defaults to -1 when missing, which cannot equal a sum of counts that are
        // present.
        const qint64 total = metrics.value("total_vendors", qint64(-1));
        // Each filter is paired with the dashboard metric that counts it; pending vendors are
        // counted under inactive_vendors.
        const std::pair<const char*, const char*> filters[] = {
            {"active", "active_vendors"}, {"pending", "inactive_vendors"}, {"suspended", "suspended_vendors"}};
        const QHash<QString, QString> badges{{QStringLiteral("active"), QStringLiteral("ACTIVE")},
                                             {QStringLiteral("pending"), QStringLiteral("PENDING APPROVAL")},
                                             {QStringLiteral("suspended"), QStringLiteral("SUSPENDED")}};
        qint64 counted = 0;
        QHash<QString, QString> filterOf;  // vendor uid -> the filter that lists it
        for (const auto& [filter, figure] : filters) {
            const qint64 count = metrics.value(figure, qint64(-1));
            counted += count;
            const auto rows = await(AdminRepository::vendors(QString(), QString::fromLatin1(filter)));
            QVERIFY(rows);
            QCOMPARE(qint64(rows.value().size()), count);  // each within the first page of 30
            for (const VendorAccount& v : rows.value()) {
                // Each listed vendor must wear its filter's badge, as lookOfStatus derives the
                // badge from the status.
                QCOMPARE(lookOfStatus(v.status).badge, badges.value(QString::fromLatin1(filter)));
                filterOf.insert(v.uid, QString::fromLatin1(filter));
            }
        }
        // The three counts must add up to the total, so a vendor counted in no filter or in two
        // fails.
        QCOMPARE(counted, total);
        // Whatever a vendor's badge says, that filter lists it.
        const auto all = await(AdminRepository::vendors(QString(), QStringLiteral("all")));
        // Every vendor in the full list must have been seen under some filter, and its badge must
        // be that filter's badge.
        QVERIFY(all);
        for (const VendorAccount& v : all.value()) {
            QVERIFY2(filterOf.contains(v.uid), qPrintable(v.title + QStringLiteral(" is in no filter")));
            QCOMPARE(lookOfStatus(v.status).badge, badges.value(filterOf.value(v.uid)));
        }
    }

    // An order's payment status is its payment's and its invoice's; neither is dated before the
    // order; a paid order is no longer pending; Total Revenue is what the delivered orders
    // brought in.
    void ordersPaymentsAndInvoicesAgree_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as seeded") << "";
        QTest::newRow("an unpaid order fulfilled") << "fulfil";
        QTest::newRow("a paid order cancelled") << "cancel";
        QTest::newRow("a live order paid") << "live";
        QTest::newRow("generated orders") << "bulk";
    }
    void ordersPaymentsAndInvoicesAgree()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("fulfil")) {
            // An unpaid order is fulfilled; the checks below then require its payment status to be
            // paid or refunded.
            QVERIFY(await(CommerceRepository::updateOrderStatus(QStringLiteral("ord_10481"), QStringLiteral("delivered"))));
        } else if (change == QLatin1String("cancel")) {
            // A paid order is cancelled; its invoice must then no longer read paid.
            QVERIFY(await(CommerceRepository::updateOrderStatus(QStringLiteral("ord_10482"), QStringLiteral("cancelled"))));
        } else if (change == QLatin1String("live")) {
            // Step 0 places a live order and step 3 pays it.
            addDemoNotification(f.server, 1, 0);
            addDemoNotification(f.server, 1, 3);
        } else if (change == QLatin1String("bulk")) {
            // Twenty-five generated commerce records are added to the store.
            QVERIFY(f.server.fillBulk(25, QStringLiteral("commerce")));
        }
        const auto orders = await(CommerceRepository::orders());
        const auto payments = await(CommerceRepository::payments());
        const auto invoices = await(CommerceRepository::invoices());
        const auto figures = await(CommerceRepository::dashboard());
        QVERIFY(orders && payments && invoices && figures);
        // A payment or an invoice names its order by number, or by the number's digits ("Order #10481").
        const auto orderOf = [&](const OrderRef& ref) -> const Order* {
            // An order is found by its number first. A reference without a number falls back to
            // its id with the "SO-" prefix, so id "10481" finds order SO-10481. Neither match
            // gives nullptr.
            for (const Order& o : orders.value().rows)
                if ((!ref.number.isEmpty() && o.orderNumber == ref.number)
                    || (ref.number.isEmpty() && !ref.id.isEmpty() && o.orderNumber == QStringLiteral("SO-") + ref.id))
                    return &o;
            return nullptr;
        };
        const auto at = [](const CorvaniTimezoneFormatter::DateValue& v) {
            // A date that cannot be parsed becomes an invalid QDateTime.
            return CorvaniTimezoneFormatter::parseToUtc(v).value_or(QDateTime());
        };
        const auto agrees = [&](const OrderRef& ref, const QString& status, const QString& amount,
                                const CorvaniTimezoneFormatter::DateValue& when, const QString& what) -> const Order* {
            // Returns the order only if the record's status and amount equal the order's and the
            // record is not dated before the order's creation.
            const Order* order = orderOf(ref);
            if (!order) {
                // qFail records the failure but does not leave the test function, so the nullptr
                // return makes the caller return.
                QTest::qFail(qPrintable(what + QStringLiteral(" names no order")), __FILE__, __LINE__);
                return nullptr;
            }
            const QString about = what + QStringLiteral(" of ") + order->orderNumber;
            // Amounts are compared as doubles, so "1840" and "1840.00" agree. An order without a
            // creation time fails, since nothing can be dated against it.
            if (status != order->paymentStatus || amount.toDouble() != order->total.toDouble()
                || !order->hasCreatedAt || at(when) < at(order->createdAt)) {
                const QString said = QStringLiteral("%1: %2 %3 at %4 against the order's %5 %6 at %7")
                                         .arg(about, status, amount, at(when).toString(Qt::ISODate), order->paymentStatus,
                                              order->total, at(order->createdAt).toString(Qt::ISODate));
                QTest::qFail(qPrintable(said), __FILE__, __LINE__);
                return nullptr;
            }
            return order;
        };
        // Every payment and every invoice belongs to an order of the workspace.
        QHash<QString, int> paymentsOf;
        // Payments and invoices are counted per order number, for the one-each checks below.
        QHash<QString, int> invoicesOf;
        for (const Payment& p : payments.value().rows) {
            const Order* order = agrees(p.order, p.status, p.amount, p.createdAt, QStringLiteral("payment ") + p.id);
            if (!order)
                return;
            ++paymentsOf[order->orderNumber];
        }
        for (const CommerceInvoice& i : invoices.value().rows) {
            const Order* order = agrees(i.order, i.status, i.billed, i.createdAt, QStringLiteral("invoice ") + i.cardTitle());
            if (!order)
                return;
            ++invoicesOf[order->orderNumber];
            // A cancelled order keeps no paid invoice.
            QVERIFY2(order->status != QLatin1String("cancelled") || i.status != QLatin1String("paid"), qPrintable(i.cardTitle()));
        }
        double revenue = 0;
        for (const Order& o : orders.value().rows) {
            // An order that is not unpaid has its payment, one.
            QVERIFY2(paymentsOf.value(o.orderNumber) == (o.paymentStatus == QLatin1String("unpaid") ? 0 : 1),
                     qPrintable(o.orderNumber + QLatin1Char(' ') + o.paymentStatus));
            // A paid order has its invoice, one; no order has two.
            const int billed = invoicesOf.value(o.orderNumber);
            QVERIFY2(o.paymentStatus == QLatin1String("paid") ? billed == 1 : billed <= 1,
                     qPrintable(QStringLiteral("%1 %2 with %3 invoices").arg(o.orderNumber, o.paymentStatus).arg(billed)));
            // A paid order is under way: it has gone past pending.
            QVERIFY2(o.paymentStatus != QLatin1String("paid") || o.status != QLatin1String("pending"), qPrintable(o.orderNumber));
            // A delivered order was paid for (or paid back).
            QVERIFY2(o.status != QLatin1String("delivered") || o.paymentStatus == QLatin1String("paid")
                         || o.paymentStatus == QLatin1String("refunded"),
                     qPrintable(o.orderNumber + QLatin1Char(' ') + o.paymentStatus));
            // Revenue counts only orders that are both delivered and paid. An order delivered and
            // paid back as refunded adds nothing, so a 500 order delivered and paid plus a 300
            // order delivered and refunded give 500.
            if (o.status == QLatin1String("delivered") && o.paymentStatus == QLatin1String("paid"))
                revenue += o.total.toDouble();
        }
        // The dashboard's text figure must equal that sum exactly as a double.
        QCOMPARE(figures.value().totalSales.toDouble(), revenue);
    }

    // An offline payment is stored at the moment it was submitted, with its zone: the queue's
    // text and the governance tab's formatted time name that moment.
    void offlinePaymentKeepsItsMoment()
    {
        // One second of slack on each side of the submission allows for a stored time cut to whole
        // seconds.
        const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
        const Json payment = Billing::offlinePayment(QStringLiteral("plan_growth"), QStringLiteral("bank_transfer"),
                                                     QStringLiteral("NEFT N9911223344"), QDate::currentDate().addDays(-1),
                                                     QString());
        QVERIFY(await(BillingRepository::submitOfflinePayment(payment)));
        const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

        signInAs(ScreenHarness::kAdminEmail);
        const PaymentsOverview queue = await(AdminRepository::payments());
        const GovernanceState state = await(GovernanceRepository::fetchAll());
        QVERIFY(!queue.payments.value().empty());
        // The governance tab must hold the same number of offline payments as the queue.
        QCOMPARE(state.payments.value().size(), queue.payments.value().size());
        // A stored time must end in "Z" or an offset such as "+05:30" or "+0530", so that it names
        // one moment on its own.
        static const QRegularExpression zoned(QStringLiteral("(Z|[+-]\\d{2}:?\\d{2})$"));
        bool found = false;
        for (const Json& row : queue.payments.value()) {
            const QString submitted = QString::fromStdString(row.value("submitted_at", std::string()));
            // Every row is checked for its zone, not only the payment just made.
            QVERIFY2(zoned.match(submitted).hasMatch(), qPrintable(submitted));
            const std::optional<QDateTime> moment = CorvaniTimezoneFormatter::parseToUtc(submitted);
            QVERIFY2(moment, qPrintable(submitted));
            // Only the new payment, found by its reference, must fall inside the window around its
            // submission.
            if (row.value("payment_reference", std::string()) == "NEFT N9911223344") {
                QVERIFY2(*moment >= before && *moment <= after, qPrintable(submitted));
                found = true;
            }
            const auto same = std::find_if(state.payments.value().begin(), state.payments.value().end(),
                                           [&](const Json& g) { return g.value("id", Json()) == row.value("id", Json()); });
            QVERIFY(same != state.payments.value().end());
            // The governance row with the same id must show the text the formatter gives for that
            // moment, so both pages present one instant alike.
            QCOMPARE(OfflinePaymentLook::of(*same).submitted, CorvaniTimezoneFormatter::formatDateTime(*moment));
        }
        QVERIFY(found);
    }

    // The setup checklist reads the workspace's records: the agents on its team, its approved
    // templates and the broadcasts it sent.
    void checklistFollowsTheRecords_data()
    {
        QTest::addColumn<QString>("vendor");
        QTest::addColumn<QString>("change");
        // The demo vendor in use, the same vendor with all but itself removed from its team, and a
        // fresh workspace before and after one invitation.
        QTest::newRow("a workspace in use") << ScreenHarness::kVendorEmail << "";
        QTest::newRow("its agents removed") << ScreenHarness::kVendorEmail << "no team";
        QTest::newRow("a new workspace") << "rohit.sharma@greenvalleyorganics.test" << "";
        QTest::newRow("a new workspace, a member invited") << "rohit.sharma@greenvalleyorganics.test" << "invite";
    }
    void checklistFollowsTheRecords()
    {
        QFETCH(QString, vendor);
        QFETCH(QString, change);
        signInAs(qPrintable(vendor));
        if (change == QLatin1String("invite")) {
            // Whether this invitation completes the team step depends on its role. The comparison
            // below derives the expectation from the team list rather than assuming it.
            QVERIFY(await(TeamRepository::invite(QStringLiteral("meera@greenvalleyorganics.test"), QStringLiteral("3"))));
        } else if (change == QLatin1String("no team")) {
            const auto team = await(TeamRepository::members());
            QVERIFY(team && !team.value().empty());
            // Every member except the signed-in user is removed; team::isSelf matches a member
            // against the auth record.
            for (const TeamMember& member : team.value())
                if (!team::isSelf(member, *TokenManager::authInfo()))
                    QVERIFY(await(TeamRepository::remove(team::identifierOf(member))));
        }
        const auto checklist = await(OnboardingRepository::state());
        const auto team = await(TeamRepository::members());
        const auto templates = await(TemplatesRepository::list());
        const auto campaigns = await(CampaignsRepository::list(QStringLiteral("all")));
        QVERIFY(checklist && team && templates && campaigns);
        // Returns the done flag of the step with that title, or nullopt when the checklist has no
        // such step. Comparing nullopt with a set optional fails, so a renamed step is caught.
        const auto done = [&](const char* title) {
            for (const OnboardingStep& step : checklist.value().steps)
                if (step.title == QLatin1String(title))
                    return std::optional<bool>(step.done);
            return std::optional<bool>();
        };
        // A template counts when its status reads APPROVED in any case; a template with no status
        // never counts.
        const bool approved = std::any_of(templates.value().begin(), templates.value().end(), [](const MessageTemplate& t) {
            return t.status && t.status->compare(QLatin1String("APPROVED"), Qt::CaseInsensitive) == 0;
        });
        const bool sent = std::any_of(campaigns.value().rows.begin(), campaigns.value().rows.end(), [](const BroadcastCampaign& c) {
            // A broadcast counts as sent when it is executing or completed, or when any of its
            // messages was delivered.
            return c.status == CampaignStatus::executing || c.status == CampaignStatus::completed || c.delivered > 0;
        });
        const bool agents = std::any_of(team.value().begin(), team.value().end(),
                                        [](const TeamMember& m) { return team::wholeNumber(m, "role_id") == team::kRoleAgent; });
        QCOMPARE(done("Invite your team"), std::optional<bool>(agents));
        QCOMPARE(done("Approve your first template"), std::optional<bool>(approved));
        QCOMPARE(done("Launch a campaign"), std::optional<bool>(sent));
        // The current step is the first open one; none open, the checklist is complete.
        const auto open = std::find_if(checklist.value().steps.begin(), checklist.value().steps.end(),
                                       [](const OnboardingStep& s) { return !s.done; });
        // The checklist must report complete exactly when no step is open.
        QCOMPARE(checklist.value().completed, open == checklist.value().steps.end());
        // The open step's number must be the checklist's current step.
        if (open != checklist.value().steps.end())
            QCOMPARE(open->number, std::optional<qint64>(checklist.value().currentStep));
    }

    // The demo tells one story: every tag a contact carries is one of the Tags tab's, written as
    // it is there; a repeat buyer has orders, and the one of today shows in the Timeline with the
    // stage it closed; the team's members buy nothing, and the platform's people file no inquiry
    // to the platform.
    void demoTellsOneStory()
    {
        const auto tags = await(crm::CrmRepository::tags());
        QVERIFY(tags);
        QSet<QString> titles;
        for (const crm::ContactTag& t : tags.value())
            titles.insert(t.title);
        QVERIFY(titles.contains(QStringLiteral("Repeat Buyer")));
        const auto list = await(crm::CrmRepository::contacts({}));
        QVERIFY(list);
        const crm::CrmContact* rahul = nullptr;
        for (const crm::CrmContact& row : list.value().rows) {
            // Each contact's sheet is fetched, so the tags checked are all those the sheet shows,
            // not only the ones the row draws.
            const auto sheet = await(crm::CrmRepository::detail(row.uid));
            QVERIFY2(sheet, qPrintable(row.uid));
            for (const crm::Chip& chip : crm::chipsOf(sheet.value(), "tags"))
                QVERIFY2(titles.contains(chip.text), qPrintable(row.fullName + QStringLiteral(": ") + chip.text));
            // The pointer refers into the list, which lives until the end of the test.
            if (row.fullName == QLatin1String("Rahul Sharma"))
                rahul = &row;
        }
        QVERIFY(rahul);
        QVERIFY(rahul->rowTags.contains(QStringLiteral("Repeat Buyer")));

        // His orders: more than one, the newest today; his stage is no new lead's.
        const Json orders = dataAt(QStringLiteral("/api/vendor/commerce/orders"));
        // Orders are matched to the buyer by name. The newest created_at is kept by comparing
        // text, which orders ISO timestamps correctly only while they share one format and zone.
        QStringList his;
        QString newest;
        for (const Json& order : orders["data"])
            if (textAt(order, "buyer_name") == rahul->fullName) {
                his << textAt(order, "order_number");
                if (textAt(order, "created_at") > newest)
                    newest = textAt(order, "created_at");
            }
        QVERIFY2(his.size() >= 2, qPrintable(his.join(u',')));
        // The newest order must be less than 12 hours old, 43200 seconds, counted from its parsed
        // time to now in UTC.
        QVERIFY(QDateTime::fromString(newest, Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc()) < 12 * 3600);
        QCOMPARE(rahul->stage, QStringLiteral("CONVERTED"));
        const auto timeline = await(crm::CrmRepository::activity(rahul->uid));
        QVERIFY(timeline);
        QStringList told;
        for (const crm::ContactActivity& entry : timeline.value())
            told << entry.title + QStringLiteral(": ") + entry.description;
        // Searches every timeline line, each written as "title: description", for the given text
        // as a substring.
        const auto tells = [&told](const QString& what) {
            return std::any_of(told.cbegin(), told.cend(), [&what](const QString& line) { return line.contains(what); });
        };
        QVERIFY2(tells(QStringLiteral("Stage changed: Moved to converted.")), qPrintable(told.join(u'|')));
        // Every order of the buyer must have its own "Order placed" entry in the timeline.
        for (const QString& number : std::as_const(his))
            QVERIFY2(tells(QStringLiteral("Order placed: Order #") + number), qPrintable(number));

        // The workspace's team stays behind its counter, the platform's own people behind theirs.
        QSet<QString> staff;
        // Users with a null vendor_id are the platform's own people; every other user belongs to a
        // vendor's staff.
        QSet<QString> platform;
        for (const Json& user : f.server.data()["users"])
            (user.value("vendor_id", Json()).is_null() ? platform : staff).insert(textAt(user, "name"));
        // Two sample names confirm that both sets are filled before the checks that rely on their
        // absence.
        QVERIFY(staff.contains(QStringLiteral("Priya Nair")));
        QVERIFY(platform.contains(QStringLiteral("Meera Iyer")));
        for (const Json& order : orders["data"])
            QVERIFY2(!staff.contains(textAt(order, "buyer_name")), qPrintable(textAt(order, "order_number")));
        const auto notices = await(NotificationsRepository::list());
        QVERIFY(notices);
        // Only payment notifications are checked for a staff member's name.
        for (const QString& name : std::as_const(staff))
            for (const NotificationRow& notice : notices.value().rows)
                QVERIFY2(!(notice.category == QLatin1String("payment") && notice.message.contains(name)), qPrintable(notice.message));
        signInAs(ScreenHarness::kAdminEmail);
        // Inquiries are a console route, read after the administrator signs in. A missing key
        // reads as an empty array, which then fails the next check.
        const Json inquiries = dataAt(QStringLiteral("/api/central/inquiries")).value("inquiries", Json::array());
        QVERIFY(!inquiries.empty());
        for (const Json& inquiry : inquiries)
            QVERIFY2(!platform.contains(textAt(inquiry, "name")), qPrintable(textAt(inquiry, "subject")));
    }

    // A contact reads the same in the CRM's list and sheet, on the leads board, in both chat
    // lists and in the webhook log; the stage the CRM shows is that of the contact's newest lead
    // on the board, whatever the board did to it.
    void contactsAgreeEverywhere_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("meenakshiStage");  // as the CRM row and sheet show it
        // As seeded the contact shows CONTACTED. Moving her newest lead to qualified shows
        // QUALIFIED. Deleting it shows NEW_LEAD.
        QTest::newRow("as seeded") << "" << "CONTACTED";
        QTest::newRow("her newest lead moved on") << "moved" << "QUALIFIED";
        QTest::newRow("her newest lead deleted") << "deleted" << "NEW_LEAD";
    }
    void contactsAgreeEverywhere()
    {
        QFETCH(QString, change);
        QFETCH(QString, meenakshiStage);
        // The contact and her newest lead on the board, given by uid.
        const QString meenakshi = QStringLiteral("ct_c28a9e5d71");
        const QString herNewestLead = QStringLiteral("ld_9e3c41f57e");
        if (change == QLatin1String("moved"))
            QVERIFY(await(LeadsRepository::updateStage(herNewestLead, QStringLiteral("qualified"))));
        else if (change == QLatin1String("deleted"))
            QVERIFY(await(LeadsRepository::remove(herNewestLead)));

        const auto list = await(crm::CrmRepository::contacts({}));
        QVERIFY(list);
        // More than 50 rows keeps the per-contact checks meaningful.
        QVERIFY(list.value().rows.size() > 50);
        QHash<QString, const crm::CrmContact*> byUid;
        QMultiHash<QString, QString> phonesByName;  // digits
        for (const crm::CrmContact& row : list.value().rows) {
            byUid.insert(row.uid, &row);
            // Names may repeat, so every phone under a name is kept, and the later checks accept
            // any of them.
            phonesByName.insert(row.fullName, digitsOf(row.phone));
            const auto sheet = await(crm::CrmRepository::detail(row.uid));
            QVERIFY2(sheet, qPrintable(row.uid));
            const Json& c = sheet.value();
            QCOMPARE(textAt(c, "full_name"), row.fullName);
            QCOMPARE(textAt(c, "phone_number"), row.phone);
            // A row with no stage appears on the sheet as ACTIVE CUSTOMER.
            QCOMPARE(crm::pipelineStatus(c), row.stage.isEmpty() ? QStringLiteral("ACTIVE CUSTOMER") : row.stage);
            // The row draws its first three tags: the sheet shows no tag the row lacks.
            QStringList chips;
            for (const crm::Chip& chip : crm::chipsOf(c, "tags"))
                chips << chip.text;
            // The chips must equal the row's tags exactly and in the same order.
            QVERIFY2(chips == row.rowTags, qPrintable(row.fullName + QStringLiteral(": ") + chips.join(u',')));
        }
        QVERIFY(byUid.contains(meenakshi));
        QCOMPARE(byUid.value(meenakshi)->stage, meenakshiStage);

        // The board's copy of each contact, and each contact's newest lead.
        const Json board = dataAt(QStringLiteral("/api/vendor/leads/pipeline"));
        // Each board column holds its leads, each lead with an embedded copy of its contact.
        QVERIFY(board["data"].is_array());
        QHash<QString, Json> newest;
        QHash<QString, QString> leadNames;
        for (const Json& column : board["data"])
            for (const Json& lead : column["leads"]) {
                const Json contact = lead.value("contact", Json::object());
                // Lead names are recorded for every lead, including leads whose contact is not in
                // the CRM list, because the webhook check below looks leads up by uid.
                leadNames.insert(textAt(lead, "uid"), textAt(contact, "name"));
                const crm::CrmContact* row = byUid.value(textAt(contact, "uid"));
                if (!row)
                    continue;
                QCOMPARE(textAt(contact, "name"), row->fullName);
                QCOMPARE(digitsOf(textAt(contact, "phone")), digitsOf(row->phone));
                Json& held = newest[row->uid];
                // The newest lead is kept by comparing created_at text; the first lead seen for a
                // contact fills its empty slot.
                if (held.is_null() || textAt(lead, "created_at") > textAt(held, "created_at"))
                    held = lead;
            }
        QVERIFY(newest.contains(meenakshi));
        // The CRM stage must be the newest lead's stage in upper case: a lead at "qualified" makes
        // the row read QUALIFIED.
        for (auto it = newest.cbegin(); it != newest.cend(); ++it)
            QVERIFY2(byUid.value(it.key())->stage == textAt(*it, "stage").toUpper(), qPrintable(byUid.value(it.key())->fullName));

        // The chat lists name and number each contact as the CRM does.
        const Json chats = dataAt(QStringLiteral("/api/vendor/chat/conversations"));
        // Each conversation's uid must be a CRM contact's uid, so a chat for an unknown uid fails.
        QVERIFY(chats["conversations"].is_array() && !chats["conversations"].empty());
        for (const Json& chat : chats["conversations"]) {
            const crm::CrmContact* row = byUid.value(textAt(chat, "uid"));
            QVERIFY(row);
            QCOMPARE(textAt(chat, "name"), row->fullName);
            QCOMPARE(textAt(chat, "phone_number"), row->phone);
        }
        const Json inbox = dataAt(QStringLiteral("/api/vendor/chat/unified-conversations"));
        int linked = 0;
        // Threads are linked to contacts by contact_uid. The bool adds 1 for each linked Instagram
        // thread, and at least one is required.
        for (const Json& thread : inbox["data"])
            if (const crm::CrmContact* row = byUid.value(textAt(thread, "contact_uid"))) {
                QCOMPARE(textAt(thread, "customer_name"), row->fullName);
                linked += textAt(thread, "channel") == QLatin1String("instagram");
            }
        QVERIFY(linked > 0);

        // The orders' buyers who are contacts carry the CRM's number.
        const Json orders = dataAt(QStringLiteral("/api/vendor/commerce/orders"));
        QHash<QString, Json> orderByNumber;
        for (const Json& order : orders["data"]) {
            orderByNumber.insert(textAt(order, "order_number"), order);
            const QString buyer = textAt(order, "buyer_name");
            // Only buyers whose name belongs to a CRM contact are checked, and the digits must
            // match one of that name's phones.
            if (phonesByName.contains(buyer))
                QVERIFY2(phonesByName.values(buyer).contains(digitsOf(textAt(order, "buyer_phone"))), qPrintable(buyer));
        }
        QVERIFY(orderByNumber.size() > 10);

        // So do the broadcasts' recipients.
        int recipients = 0;
        const Json campaigns = dataAt(QStringLiteral("/api/vendor/campaigns/list"));
        for (const Json& campaign : campaigns["data"])
            for (const char* log : {"queue-logs/", "executed-logs/"}) {
                const Json sentTo = dataAt(QStringLiteral("/api/vendor/campaigns/") + QLatin1String(log) + textAt(campaign, "uid"));
                for (const Json& sent : sentTo["data"]) {
                    const QString name = textAt(sent, "full_name");
                    // Recipients not named as a CRM contact are skipped, but at least one
                    // recipient must be checked overall.
                    if (!phonesByName.contains(name))
                        continue;
                    QVERIFY2(phonesByName.values(name).contains(digitsOf(textAt(sent, "phone"))), qPrintable(name));
                    ++recipients;
                }
            }
        QVERIFY(recipients > 0);

        // The webhook log names records that exist, as they are.
        const Json hooks = dataAt(QStringLiteral("/api/vendor/webhooks"));
        QVERIFY(hooks["deliveries"].is_array() && !hooks["deliveries"].empty());
        QSet<QString> wasNamed;
        for (const Json& delivery : hooks["deliveries"]) {
            // Each payload is stored as text and parsed without exceptions, so a malformed one
            // fails the object check instead of throwing.
            const Json payload = Json::parse(textAt(delivery, "payload").toStdString(), nullptr, false);
            QVERIFY(payload.is_object());
            const QString what = textAt(payload, "event");
            if (payload.contains("order_id")) {
                const QString number = textAt(payload, "order_id");
                QVERIFY2(orderByNumber.contains(number), qPrintable(what + u' ' + number));
                if (payload.contains("amount"))
                    QCOMPARE(payload["amount"].get<double>(), orderByNumber.value(number)["total_amount"].get<double>());
                wasNamed << QStringLiteral("order");
            }
            if (payload.contains("customer")) {
                const QString name = textAt(payload["customer"], "name");
                QVERIFY2(phonesByName.values(name).contains(digitsOf(textAt(payload["customer"], "phone"))), qPrintable(name));
                wasNamed << QStringLiteral("customer");
            }
            if (payload.contains("lead_id")) {
                const QString lead = textAt(payload, "lead_id");
                QVERIFY2(leadNames.contains(lead), qPrintable(what + u' ' + lead));
                if (payload.contains("name"))
                    QCOMPARE(textAt(payload, "name"), leadNames.value(lead));
                wasNamed << QStringLiteral("lead");
            }
            if (payload.contains("contact_id"))
                QVERIFY2(byUid.contains(textAt(payload, "contact_id")), qPrintable(what));
            if (what == QLatin1String("message.received")) {
                // The sender of a received message is given as digits, and it must equal the
                // digits of some contact's phone.
                const QString from = textAt(payload, "from");
                QVERIFY2(std::any_of(byUid.cbegin(), byUid.cend(), [&](const crm::CrmContact* c) { return digitsOf(c->phone) == from; }),
                         qPrintable(what + u' ' + from));
                wasNamed << QStringLiteral("sender");
            }
        }
        // All four kinds of reference, namely order, customer, lead and sender, must appear at
        // least once in the log.
        QCOMPARE(wasNamed.size(), 4);
    }

    // A tag counts, and its filter lists, every contact whose row shows it, whether the contact
    // keeps the tag as a record or by its title.
    void tagsCountTheContactsThatShowThem()
    {
        const auto all = await(crm::CrmRepository::contacts({}));
        const auto tags = await(crm::CrmRepository::tags());
        QVERIFY(all && tags);
        QVERIFY(tags.value().size() > 3);
        for (const crm::ContactTag& tag : tags.value()) {
            // Every tag needs an id, since the filter below is queried by it.
            QVERIFY(tag.id);
            QStringList showing;
            // The rows that show the tag are matched by title, ignoring case, and kept in the
            // order of the unfiltered list.
            for (const crm::CrmContact& row : all.value().rows)
                if (row.rowTags.contains(tag.title, Qt::CaseInsensitive))
                    showing << row.uid;
            const auto filtered = await(crm::CrmRepository::contacts(crm::CrmRepository::contactsQuery(std::nullopt, std::nullopt, tag.id)));
            QVERIFY(filtered);
            QStringList listed;
            for (const crm::CrmContact& row : filtered.value().rows)
                listed << row.uid;
            // The filtered list must be exactly those rows in the same order, and the tag's
            // contact count must equal their number.
            QVERIFY2(listed == showing, qPrintable(tag.title));
            QCOMPARE(tag.row.value("contacts_count", qint64(-1)), qint64(showing.size()));
        }
    }

    // The business keeps one set of opening hours: the chatbot's schedule and away message, the
    // workspace settings, the business profile, the store-hours template and the AI agent's
    // company notes all say Monday to Saturday, 9 AM to 7 PM.
    void openingHoursAgree()
    {
        const Json bot = dataAt(QStringLiteral("/api/vendor/bot/settings"));
        const Json settings = dataAt(QStringLiteral("/api/vendor/settings"))["settings"];
        const Json profile = dataAt(QStringLiteral("/api/vendor/profile"))["profile"];
        const Json agents = dataAt(QStringLiteral("/api/vendor/ai-agents/sections"))["sections"];
        QString storeHours;
        const Json templates = dataAt(QStringLiteral("/api/vendor/templates"));
        // The store-hours template is found by name. A missing template leaves empty text, which
        // fails both checks below.
        for (const Json& t : templates["data"])
            if (textAt(t, "name") == QLatin1String("store_hours"))
                storeHours = textAt(t, "body_text");
        const QList<std::pair<const char*, QString>> schedules = {
            {"chatbot schedule", textAt(bot, "business_hours")},
            {"workspace settings", textAt(settings, "business_operating_hours")},
            {"business profile", textAt(profile, "operating_hours")},
            {"store-hours template", storeHours},
            {"AI agent's company notes", textAt(agents["general"], "company_info")},
        };
        // 9 AM and 7 PM as minutes of the day: 540 and 1140.
        const QList<int> nineToSeven{9 * 60, 19 * 60};
        for (const auto& [where, text] : schedules) {
            QVERIFY2(mondayToSaturday(text), qPrintable(QString::fromLatin1(where) + QStringLiteral(": ") + text));
            // Exactly those two times in that order; a text that also named a lunch break would
            // fail.
            QVERIFY2(timesIn(text) == nineToSeven, qPrintable(QString::fromLatin1(where) + QStringLiteral(": ") + text));
        }
        const QString away = textAt(bot, "out_of_office_message");
        // The away message must open with 9 AM. A message with no time yields -1 through the
        // default and fails.
        QVERIFY2(timesIn(away).value(0, -1) == nineToSeven.front(), qPrintable(away));
    }

    // The vendor's own submissions waiting for review are exactly the vendor's items in the
    // console's queue, and a verdict given there is what the vendor's list shows.
    void reviewQueuesShareTheVendorsItems_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("title");  // the item the change is about
        QTest::addColumn<QString>("status");  // its status in the vendor's list afterwards
        QTest::addColumn<int>("waiting");     // the vendor's items waiting afterwards
        // As seeded, three items of the vendor wait in both lists.
        QTest::newRow("as seeded") << "" << "A2 Gir Cow Ghee 500 ml" << "pending" << 3;
        QTest::newRow("vendor submits a product") << "submit" << "Kodo Millet Flakes 500 g" << "pending" << 4;
        QTest::newRow("console approves") << "approve" << "A2 Gir Cow Ghee 500 ml" << "APPROVED" << 2;
        QTest::newRow("console rejects") << "reject" << "Wild Amla Candy 200 g" << "REJECTED" << 2;
    }
    void reviewQueuesShareTheVendorsItems()
    {
        QFETCH(QString, change);
        QFETCH(QString, title);
        QFETCH(QString, status);
        QFETCH(int, waiting);
        const QString vendor = QStringLiteral("Sunrise Organics");
        // Signs the administrator in, collects the sorted titles of this vendor's rows in the
        // console's queue and, when asked, every row's id by title, then signs the vendor back in.
        const auto consoleQueue = [this, &vendor](QHash<QString, Json>* ids) {
            signInAs(ScreenHarness::kAdminEmail);
            const GovernanceState state = await(GovernanceRepository::fetchAll());
            QStringList titles;
            for (const SubmissionLook& look : state.reviewQueue.value().rows) {
                // Rows with the same title overwrite one another, so the last row's id wins.
                if (ids)
                    ids->insert(look.title, look.id);
                if (look.vendor == vendor)
                    titles << look.title;
            }
            signInAs(ScreenHarness::kVendorEmail);
            titles.sort();
            return titles;
        };
        if (change == QLatin1String("submit")) {
            // The custom product is submitted with a brand, SKU and price, so it joins the
            // vendor's waiting items.
            QVERIFY(await(CommerceRepository::submitCustom(
                Json{{"title", title.toStdString()}, {"brand", "Sunrise Farms"}, {"sku", "SR-KODO-500"}, {"selling_price", 210}})));
        } else if (!change.isEmpty()) {
            QHash<QString, Json> ids;
            // The item must already sit in the console's queue before a verdict is sent on it.
            QVERIFY(consoleQueue(&ids).contains(title));
            signInAs(ScreenHarness::kAdminEmail);
            const bool approve = change == QLatin1String("approve");
            // An approval sends approve_new with no feedback. A rejection carries feedback text,
            // which the vendor's list must then show.
            QVERIFY(await(GovernanceRepository::moderate(ids.value(title), approve ? QStringLiteral("approve_new") : QStringLiteral("reject"),
                                                         approve ? std::nullopt : std::optional<QString>(QStringLiteral("Add the FSSAI licence number.")))));
            signInAs(ScreenHarness::kVendorEmail);
        }
        const auto mine = await(CommerceRepository::submissions(QStringLiteral("all")));
        QVERIFY(mine);
        QStringList pending;
        const ProductSubmission* item = nullptr;
        for (const ProductSubmission& s : mine.value().rows) {
            // An item counts as waiting when its status word contains "pending".
            if (s.statusWord().contains(QLatin1String("pending")))
                pending << s.title;
            if (s.title == title)
                item = &s;
        }
        pending.sort();
        QVERIFY(item);
        QCOMPARE(item->status, status);
        if (change == QLatin1String("reject"))
            QCOMPARE(item->feedback, QStringLiteral("Add the FSSAI licence number."));
        QCOMPARE(pending.size(), waiting);
        // The console queue's items for this vendor, sorted, must be exactly the vendor's waiting
        // titles.
        QCOMPARE(consoleQueue(nullptr), pending);
    }

    // One meaning of overdue, an open task past its time: the Overdue tab, the reminders the
    // banner counts as overdue and the CRM's overdue figure name the same tasks, the CRM's due
    // today is the Today tab, and no task sits in two tabs.
    void followUpsCountOverdueAlike_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as seeded") << "";
        QTest::newRow("an overdue task completed") << "complete";
        QTest::newRow("a task an hour late") << "late";
        QTest::newRow("generated tasks") << "bulk";
    }
    void followUpsCountOverdueAlike()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("complete")) {
            // The first task on the Overdue tab is completed, so it must leave that tab and every
            // overdue count.
            const auto overdue = await(FollowUpsRepository::load(QStringLiteral("overdue")));
            QVERIFY(overdue && !overdue.value().tasks.empty());
            QVERIFY(await(FollowUpsRepository::complete(overdue.value().tasks.front().uid(), QStringLiteral("Called back."))));
        } else if (change == QLatin1String("late")) {
            // A task due an hour ago, written as UTC ISO text.
            const QString anHourAgo = QDateTime::currentDateTimeUtc().addSecs(-3600).toString(Qt::ISODate);
            QVERIFY(await(FollowUpsRepository::create(QStringLiteral("Return the sample crate"), anHourAgo,
                                                      QStringLiteral("high"), QString())));
        } else if (change == QLatin1String("bulk")) {
            // Forty generated follow-ups are added to the store.
            QVERIFY(f.server.fillBulk(40, QStringLiteral("follow-ups")));
        }
        QHash<QString, QStringList> tabs;  // uids by filter
        std::vector<FollowUpTask> reminders;
        for (const char* filter : {"today", "upcoming", "overdue"}) {
            const auto page = await(FollowUpsRepository::load(QString::fromLatin1(filter)));
            QVERIFY(page);
            // The reminders are replaced on every page, so the list kept is that of the overdue
            // page, the last one loaded.
            reminders = page.value().reminders;
            for (const FollowUpTask& task : page.value().tasks) {
                // A late task reads late on whichever tab shows it, and that tab is Overdue.
                QVERIFY2(task.overdue == (QLatin1String(filter) == QLatin1String("overdue")),
                         qPrintable(QString::fromLatin1(filter) + QStringLiteral(": ") + task.title()));
                tabs[QString::fromLatin1(filter)] << task.uid();
            }
        }
        // A uid already seen in an earlier tab fails, so no task appears in two tabs.
        QSet<QString> seen;
        for (const QStringList& uids : std::as_const(tabs))
            for (const QString& uid : uids) {
                QVERIFY2(!seen.contains(uid), qPrintable(uid + QStringLiteral(" is in two tabs")));
                seen.insert(uid);
            }
        QStringList lateReminders;
        for (const FollowUpTask& r : reminders)
            if (r.isOverdueFlag)
                lateReminders << r.uid();
        QStringList overdueTab = tabs.value(QStringLiteral("overdue"));
        // Both lists are sorted, since the reminders and the tab may order the same tasks
        // differently.
        lateReminders.sort();
        overdueTab.sort();
        // The tab must not be empty, so the comparisons below never pass vacuously.
        QVERIFY(!overdueTab.isEmpty());
        QCOMPARE(lateReminders, overdueTab);
        const auto crm = await(crm::CrmRepository::figures());
        QVERIFY(crm && crm.value().dashboard);
        const Json& dashboard = *crm.value().dashboard;
        // The CRM's overdue figure must be the Overdue tab's size, and its due-today figure the
        // Today tab's size.
        QCOMPARE(dashboard.value("follow_ups_overdue", qint64(-1)), qint64(overdueTab.size()));
        QCOMPARE(dashboard.value("follow_ups_due_today", qint64(-1)), qint64(tabs.value(QStringLiteral("today")).size()));
    }

    // Rahul agrees in his chat on two 5 L cans for ₹1,840 and pays by UPI: his order is those two
    // cans at that price, placed after the agreement and paid, and its payment, invoice,
    // notification and webhook say the same.
    void rahulsOrderIsWhatHisChatAgreed_data()
    {
        QTest::addColumn<QString>("record");  // where the order's figures are read again
        QTest::newRow("order") << "order";
        QTest::newRow("payment") << "payment";
        QTest::newRow("invoice") << "invoice";
        QTest::newRow("notification") << "notification";
        QTest::newRow("webhook") << "webhook";
    }
    void rahulsOrderIsWhatHisChatAgreed()
    {
        QFETCH(QString, record);
        // The buyer's chat is read by his contact uid.
        const auto chat = await(WhatsAppService::fetchChatMessages(QStringLiteral("ct_51a8e2d9c4")));
        QVERIFY(chat);
        // The offer names the number of cans and a rupee price: "2 cans of … ₹1,840" captures 2
        // and "1,840".
        static const QRegularExpression deal(QStringLiteral("(\\d+) cans? of .* \u20B9([\\d,]+)"));
        QRegularExpressionMatch agreed;
        QDateTime agreedAt;
        bool paysByUpi = false;
        for (const WhatsAppMessage& m : chat.value().messages) {
            // Only outgoing messages count as the offer. The last match is kept, and its time is
            // taken as the moment of agreement.
            if (const auto match = deal.match(m.message); match.hasMatch() && !m.isIncoming) {
                agreed = match;
                agreedAt = CorvaniTimezoneFormatter::parseToUtc(m.messagedAt.value_or(QString())).value_or(QDateTime());
            }
            // Any incoming message that mentions UPI counts as his choice of payment.
            paysByUpi = paysByUpi || (m.isIncoming && m.message.contains(QLatin1String("UPI")));
        }
        QVERIFY(agreed.hasMatch() && agreedAt.isValid() && paysByUpi);
        const qint64 cans = agreed.captured(1).toLongLong();
        // The grouping commas are removed before converting: "1,840" becomes 1840.
        const double price = agreed.captured(2).remove(u',').toDouble();

        const Json orders = dataAt(QStringLiteral("/api/vendor/commerce/orders"));
        const auto order = std::find_if(orders["data"].begin(), orders["data"].end(),
                                        [](const Json& o) { return textAt(o, "order_number") == QLatin1String("SO-10482"); });
        QVERIFY(order != orders["data"].end());
        QCOMPARE(textAt(*order, "buyer_name"), QStringLiteral("Rahul Sharma"));
        const QDateTime placed = CorvaniTimezoneFormatter::parseToUtc(textAt(*order, "created_at")).value_or(QDateTime());
        // The order must be placed strictly after the agreement.
        QVERIFY2(placed > agreedAt, qPrintable(placed.toString(Qt::ISODate) + QStringLiteral(" before ") + agreedAt.toString(Qt::ISODate)));
        if (record == QLatin1String("order")) {
            // The quantity must be the number of cans agreed, and the total the agreed price.
            QCOMPARE(order->value("quantity", qint64(0)), cans);
            QCOMPARE(textAt(*order, "total_amount").toDouble(), price);
            QCOMPARE(textAt(*order, "payment_status"), QStringLiteral("paid"));
            QCOMPARE(textAt(*order, "payment_method"), QStringLiteral("upi"));
            // Paid for: the order has gone past pending.
            QVERIFY2(textAt(*order, "status") != QLatin1String("pending"), qPrintable(textAt(*order, "status")));
        } else if (record == QLatin1String("payment") || record == QLatin1String("invoice")) {
            const bool payment = record == QLatin1String("payment");
            const Json rows = dataAt(payment ? QStringLiteral("/api/vendor/commerce/payments") : QStringLiteral("/api/vendor/commerce/invoices"));
            int found = 0;
            for (const Json& row : rows["data"]) {
                if (textAt(row.value("order", Json::object()), "order_number") != QLatin1String("SO-10482"))
                    continue;
                ++found;
                // Payments carry "amount" while invoices carry "total_amount", so the key is
                // picked by what the row holds.
                const QString amount = textAt(row, row.contains("amount") ? "amount" : "total_amount");
                QCOMPARE(amount.toDouble(), price);
                QCOMPARE(textAt(row, "status"), QStringLiteral("paid"));
                QVERIFY(CorvaniTimezoneFormatter::parseToUtc(textAt(row, "created_at")).value_or(QDateTime()) >= placed);
                if (payment)
                    QCOMPARE(textAt(row, "payment_method"), QStringLiteral("upi"));
            }
            // Exactly one payment or invoice may name this order.
            QCOMPARE(found, 1);
        } else if (record == QLatin1String("notification")) {
            const auto list = await(NotificationsRepository::list());
            QVERIFY(list);
            const auto told = std::find_if(list.value().rows.begin(), list.value().rows.end(), [](const NotificationRow& n) {
                return n.title == QLatin1String("New order #SO-10482");
            });
            QVERIFY(told != list.value().rows.end());
            // The amount is written with English digits for India and two decimals, so 1840 reads
            // "1,840.00".
            const QString amount = QLocale(QLocale::English, QLocale::India).toString(price, 'f', 2);
            // The message must begin as "2 items, ₹1,840.00" for two cans at 1840.
            QVERIFY2(told->message.startsWith(QStringLiteral("%1 items, \u20B9%2").arg(cans).arg(amount)), qPrintable(told->message));
            QVERIFY(CorvaniTimezoneFormatter::parseToUtc(told->createdAt).value_or(QDateTime()) >= placed);
        } else {
            const Json hooks = dataAt(QStringLiteral("/api/vendor/webhooks"));
            int found = 0;
            for (const Json& delivery : hooks["deliveries"]) {
                const Json payload = Json::parse(textAt(delivery, "payload").toStdString(), nullptr, false);
                // Deliveries about other orders are skipped; a payload that failed to parse reads
                // an empty order_id and is skipped too.
                if (textAt(payload, "order_id") != QLatin1String("SO-10482"))
                    continue;
                ++found;
                QCOMPARE(payload.value("amount", 0.0), price);
                QVERIFY(CorvaniTimezoneFormatter::parseToUtc(textAt(delivery, "created_at")).value_or(QDateTime()) >= placed);
            }
            // At least one webhook must report this order.
            QVERIFY(found > 0);
        }
    }

    // The Instagram page's DM list is the inbox's Instagram conversations, every folder of them:
    // the same people, newest first, each with the last words either side wrote and its day.
    void instagramPageListsTheInboxsConversations_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as seeded") << "";
        QTest::newRow("a reply from the inbox") << "reply";
        QTest::newRow("generated conversations") << "bulk";
    }
    void instagramPageListsTheInboxsConversations()
    {
        QFETCH(QString, change);
        // The Instagram conversation replied to and the reply text, used only by the "reply" row.
        const QString replied = QStringLiteral("ig_7c1a2e9d01");
        const QString reply = QStringLiteral("Both cans are on hold for you till Friday.");
        if (change == QLatin1String("reply"))
            QVERIFY(await(InboxRepository::sendMessage(Json("instagram"), Json(replied.toStdString()), reply, std::nullopt)));
        else if (change == QLatin1String("bulk"))
            QVERIFY(f.server.fillBulk(30, QStringLiteral("inbox")));

        // One inbox thread as the DM list should show it: its uid, the handle without "@", its
        // preview text and the time of its last message.
        struct Thread {
            QString uid, username, preview;
            QDateTime last;
        };
        std::vector<Thread> threads;
        // Every folder is read, so the DM list must cover them all.
        for (const char* folder : {"primary", "general", "requests"}) {
            const auto list = await(InboxRepository::conversations(QStringLiteral("instagram"), QString::fromLatin1(folder), QString()));
            QVERIFY(list);
            for (const inbox::Row& row : list.value().rows) {
                const auto said = await(InboxRepository::messages(QStringLiteral("instagram"), row->uid.text));
                QVERIFY(said && !said.value().empty());
                QString incoming, outgoing;
                for (const inbox::Message& m : said.value())
                    (m.incoming ? incoming : outgoing) = m.text();
                QString handle = row->customerHandle;
                // The inbox shows handles with a leading "@", while the DM list carries the bare
                // username.
                if (handle.startsWith(u'@'))
                    handle.remove(0, 1);
                // The preview is the customer's last words, or the last reply only when the
                // customer never wrote. The time is that of the thread's last message.
                threads.push_back({row->uid.text, handle, incoming.isEmpty() ? outgoing : incoming,
                                   CorvaniTimezoneFormatter::parseToUtc(said.value().back().timestamp).value_or(QDateTime())});
            }
        }
        // More than ten threads keeps the ordering check meaningful.
        QVERIFY(threads.size() > 10);
        // Newest first; of two at one moment, the one whose uid sorts first.
        std::sort(threads.begin(), threads.end(),
                  [](const Thread& a, const Thread& b) { return a.last != b.last ? a.last > b.last : a.uid < b.uid; });
        if (change == QLatin1String("reply")) {
            // The thread just replied to moves to the top, but its preview is still the customer's
            // words.
            QCOMPARE(threads.front().uid, replied);
            QVERIFY(threads.front().preview != reply);  // the customer's last words lead the row
        }

        const auto dms = await(InstagramRepository::conversations());
        QVERIFY(dms);
        // The day as the workspace's calendar has it.
        const QTimeZone zone = workspace_time::zoneOfVendor(f.server, 1);
        // Each line joins username, preview and date. A message late in the UTC day can fall on
        // the next calendar day in a zone ahead of UTC, which is why the date is taken in the
        // workspace's zone.
        QStringList listed, inInbox;
        for (const IgConversation& dm : dms.value())
            listed << dm.username + QStringLiteral(" | ") + dm.preview + QStringLiteral(" | ") + dm.date;
        for (const Thread& t : threads)
            inInbox << t.username + QStringLiteral(" | ") + t.preview + QStringLiteral(" | ")
                           + t.last.toTimeZone(zone).date().toString(Qt::ISODate);
        // Content and order must both match.
        QCOMPARE(listed, inInbox);
    }

    // A contact's timeline tells the stage the CRM shows: its newest stage change names it,
    // whatever the board did since, and a move of an older lead is no change of the contact's.
    void timelineNamesTheCrmStage_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("meenakshiStage");  // as the CRM shows it afterwards
        QTest::newRow("as seeded") << "" << "CONTACTED";
        QTest::newRow("her newest lead moved on") << "moved" << "QUALIFIED";
        QTest::newRow("her newest lead deleted") << "deleted" << "NEW_LEAD";
        // Moving an older lead of hers to proposal leaves the CRM showing CONTACTED.
        QTest::newRow("an older lead of hers moved") << "older" << "CONTACTED";
    }
    void timelineNamesTheCrmStage()
    {
        QFETCH(QString, change);
        QFETCH(QString, meenakshiStage);
        const QString meenakshi = QStringLiteral("ct_c28a9e5d71");
        if (change == QLatin1String("moved"))
            QVERIFY(await(LeadsRepository::updateStage(QStringLiteral("ld_9e3c41f57e"), QStringLiteral("qualified"))));
        else if (change == QLatin1String("deleted"))
            QVERIFY(await(LeadsRepository::remove(QStringLiteral("ld_9e3c41f57e"))));
        else if (change == QLatin1String("older"))
            QVERIFY(await(LeadsRepository::updateStage(QStringLiteral("ld_9e3c4368b2"), QStringLiteral("proposal"))));

        const auto list = await(crm::CrmRepository::contacts({}));
        QVERIFY(list);
        int told = 0;
        for (const crm::CrmContact& row : list.value().rows) {
            const auto timeline = await(crm::CrmRepository::activity(row.uid));
            QVERIFY2(timeline, qPrintable(row.uid));
            // This iterator shadows the fetched change string. The first "Stage changed" entry is
            // taken as the newest, which assumes the timeline lists the newest first.
            const auto change = std::find_if(timeline.value().begin(), timeline.value().end(),
                                             [](const crm::ContactActivity& a) { return a.title == QLatin1String("Stage changed"); });
            if (row.uid == meenakshi) {
                QCOMPARE(row.stage, meenakshiStage);
                // Her timeline must have a stage change in every row.
                QVERIFY(change != timeline.value().end());
            }
            // Contacts whose timeline records no stage change are skipped.
            if (change == timeline.value().end())
                continue;
            // The stage is written in lower case, so CONTACTED must read "Moved to contacted."; a
            // row with no stage must read "Moved to active customer.".
            const QString stage = row.stage.isEmpty() ? QStringLiteral("active customer") : row.stage.toLower();
            QVERIFY2(change->description == QStringLiteral("Moved to %1.").arg(stage),
                     qPrintable(row.fullName + QStringLiteral(": ") + change->description + QStringLiteral(" beside ") + row.stage));
            ++told;
        }
        // More than five contacts must have had their stage checked.
        QVERIFY(told > 5);
    }

    // Every row of the console's review queue has an identifier of its own, and a verdict sent
    // the way the console sends it reaches that row's record and no other: as seeded, when the
    // vendors' own submissions are numbered from one, and with thousands generated.
    void reviewVerdictReachesTheRecordShown_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("as seeded") << "";
        QTest::newRow("the vendors' first submissions") << "first";
        QTest::newRow("generated submissions") << "bulk";
    }
    void reviewVerdictReachesTheRecordShown()
    {
        QFETCH(QString, change);
        if (change == QLatin1String("first")) {
            // The store's submissions are emptied directly, so the vendor's new submissions are
            // numbered from one.
            f.server.data()["product_submissions"] = Json::array();
            // Twenty-one submissions with prices from 100 to 120.
            for (int i = 1; i <= 21; ++i)
                QVERIFY(await(CommerceRepository::submitCustom(Json{{"title", QStringLiteral("Millet Cookies No. %1").arg(i).toStdString()},
                                                                    {"brand", "Sunrise Farms"}, {"selling_price", 99 + i}})));
        } else if (change == QLatin1String("bulk")) {
            // Ten thousand generated rows for the console's queue.
            QVERIFY(f.server.fillBulk(10000, QStringLiteral("review-queue")));
        }
        signInAs(ScreenHarness::kAdminEmail);
        const auto queue = [] {
            std::vector<std::pair<QString, SubmissionLook>> rows;
            const GovernanceState state = await(GovernanceRepository::fetchAll());
            for (const SubmissionLook& look : state.reviewQueue.value().rows) {
                // Each row is paired with the text form of its identifier, which the uniqueness
                // and order checks compare.
                rows.emplace_back(cjson::identifierText(look.id), look);
            }
            return rows;
        };
        const auto before = queue();
        QVERIFY(before.size() > 5);
        if (change == QLatin1String("bulk"))
            QVERIFY(before.size() >= 10000);
        QSet<QString> ids;
        for (const auto& [id, look] : before) {
            // Every identifier must be non-empty and unique within the queue.
            QVERIFY2(!id.isEmpty() && !ids.contains(id), qPrintable(look.title + QStringLiteral(" is listed as ") + id));
            ids.insert(id);
        }
        // Approve the last row, reject the first: those two leave the queue, every other stays.
        QVERIFY(await(GovernanceRepository::moderate(before.back().second.id, QStringLiteral("approve_new"), std::nullopt)));
        QVERIFY(await(GovernanceRepository::moderate(before.front().second.id, QStringLiteral("reject"), QStringLiteral("Blurred label."))));
        const auto after = queue();
        QStringList left;
        for (const auto& [id, look] : after)
            left << id + u' ' + look.title;
        QStringList expected;
        // The rows that must remain are every row between the first and the last, in their
        // original order.
        for (size_t i = 1; i + 1 < before.size(); ++i)
            expected << before[i].first + u' ' + before[i].second.title;
        QCOMPARE(left, expected);
        // The vendor whose items they were reads the verdicts on them.
        signInAs(ScreenHarness::kVendorEmail);
        const auto mine = await(CommerceRepository::submissions(QStringLiteral("all")));
        QVERIFY(mine);
        for (const auto& [shown, verdict] : {std::pair{before.back().second, QStringLiteral("APPROVED")},
                                              std::pair{before.front().second, QStringLiteral("REJECTED")}}) {
            // Only rows belonging to the demo vendor can be read back from the vendor's own list.
            if (shown.vendor != QLatin1String("Sunrise Organics"))
                continue;
            const auto item = std::find_if(mine.value().rows.begin(), mine.value().rows.end(),
                                           [&](const ProductSubmission& s) { return s.title == shown.title; });
            QVERIFY2(item != mine.value().rows.end(), qPrintable(shown.title));
            QCOMPARE(item->status, verdict);
        }
    }
};

// QTEST_MAIN provides main() for this test class. The moc include is needed because the class
// declares Q_OBJECT inside this .cpp file.
QTEST_MAIN(DevServerStoreTest)
#include "tst_devserver_store.moc"

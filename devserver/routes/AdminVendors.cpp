// The platform administrator's console: the vendor directory (top-level "vendors") with each
// vendor's plan, subscription and payments read from its own workspace, the one plan catalogue
// vendors buy from, currencies, the payment gateway, the shared queue of offline payments (under
// top-level "central") and the platform's invoices, which are the vendors' subscription invoices.
// Every /api/central route is for role 1 only.
#include "devserver/routes/AdminStore.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QRandomGenerator>
#include <QSet>
#include <QUrl>
#include <cmath>

namespace admin_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Strings come back as they are, integers are printed from their 64-bit value so large ids keep
// every digit, other numbers go through double, and anything else (null, objects, arrays,
// booleans) gives an empty text.
QString textOf(const Json& v)
{
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    if (v.is_number())
        return QString::number(v.get<double>());
    return {};
}

// A missing or non-integer "id" (including a numeric string such as "12") gives 0, which every
// caller then uses as the lookup key.
qint64 idOf(const Json& vendor)
{
    const Json id = vendor.value("id", Json());
    return id.is_number_integer() ? id.get<qint64>() : 0;
}

// Records by "created_at", newest first; stored times share one ISO form, so they order as texts.
Json newestFirst(const Json& records)
{
    // Entries that are not objects are dropped, and pointers are sorted so that records are only
    // copied once, into the result.
    std::vector<const Json*> sorted;
    for (const Json& r : records)
        if (r.is_object())
            sorted.push_back(&r);
    // A stable sort keeps records with equal times in stored order; a missing "created_at" becomes
    // empty text and sorts after every dated record.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Json* a, const Json* b) {
        return textOf(a->value("created_at", Json())) > textOf(b->value("created_at", Json()));
    });
    Json out = Json::array();
    for (const Json* r : sorted)
        out.push_back(*r);
    return out;
}

// A vendor without a subscription gets a null "plan_name". The status is always the numeric form,
// even when the record stores a word.
Json vendorRow(const Json& vendor, const Json* subscription)
{
    return Json{{"uid", vendor.value("uid", Json())},
                {"title", vendor.value("title", Json())},
                {"status", vendorStatus(vendor)},
                {"store_name", vendor.value("store_name", Json())},
                {"plan_name", subscription ? subscription->value("plan_title", Json()) : Json()},
                {"created_at", vendor.value("created_at", Json())}};
}

Reply vendors(DevServer& server, const Request& req)
{
    // The search text matches either the title or the store name, ignoring case; an empty search
    // after trimming matches every vendor.
    const QString q = req.query.value(QStringLiteral("q")).trimmed();
    const QString filter = req.query.value(QStringLiteral("status"));
    // A missing, non-numeric or non-positive per_page becomes 30. Only the first page is ever
    // returned, because no offset is read.
    int perPage = req.query.value(QStringLiteral("per_page"), QStringLiteral("30")).toInt();
    if (perPage <= 0)
        perPage = 30;
    // The subscription map is built once per request, so each vendor's lookup is a hash lookup
    // rather than a search. A vendor without an entry gets a null pointer.
    const QHash<qint64, const Json*> subscriptions = billing_routes::subscriptionsByVendor(server);
    Json rows = Json::array();
    int total = 0;
    for (const Json& vendor : list(server.data(), "vendors")) {
        // Any filter other than the three known words lists every status, including vendors whose
        // word status maps to 0.
        const int status = vendorStatus(vendor);
        if (filter == QLatin1String("active") && status != 1)
            continue;
        if (filter == QLatin1String("pending") && status != 2 && status != 3)
            continue;
        if (filter == QLatin1String("suspended") && status != 4)
            continue;
        if (!q.isEmpty() && !textOf(vendor.value("title", Json())).contains(q, Qt::CaseInsensitive)
            && !textOf(vendor.value("store_name", Json())).contains(q, Qt::CaseInsensitive))
            continue;
        // "total" counts every match while rows stop at perPage; for example, 45 matches with
        // per_page 30 give 30 rows and a total of 45.
        ++total;
        if (int(rows.size()) < perPage)
            rows.push_back(vendorRow(vendor, subscriptions.value(idOf(vendor))));
    }
    return Reply::ok(Json{{"vendors", rows}, {"total", total}, {"per_page", perPage}});
}

Reply toggleStatus(DevServer& server, const Request& req)
{
    Json* vendor = DevServer::findRecord(list(server.data(), "vendors"), "uid", req.pathArgs.value(0));
    if (!vendor)
        return Reply::fail(QStringLiteral("Vendor not found."), 404);
    const Json status = req.body.is_object() ? req.body.value("status", Json()) : Json();
    // Only activation and suspension are accepted here; moving a vendor back to pending is refused
    // with 422.
    if (!status.is_number_integer() || (status.get<int>() != 1 && status.get<int>() != 4))
        return Reply::fail(QStringLiteral("The status must be 1 (active) or 4 (suspended)."), 422);
    // The previous status is read before writing so the log can tell the kind of change:
    // suspending logs "suspended" (even when the vendor was already suspended), 4 to 1 logs
    // "reactivated", 2, 3 or 0 to 1 logs "approved", and 1 to 1 logs nothing.
    const int was = vendorStatus(*vendor);
    setVendorStatus(*vendor, status.get<int>());
    if (status.get<int>() == 4)
        logActivity(server, "vendor.suspended", "vendor");
    else if (was == 4)
        logActivity(server, "vendor.reactivated", "vendor");
    else if (was != 1)
        logActivity(server, "vendor.approved", "vendor");
    return Reply::ok(vendorRow(*vendor, billing_routes::subscriptionOf(server, idOf(*vendor))),
                     QStringLiteral("Vendor status updated."));
}

Reply vendorDetail(DevServer& server, const Request& req)
{
    Json* vendor = DevServer::findRecord(list(server.data(), "vendors"), "uid", req.pathArgs.value(0));
    if (!vendor)
        return Reply::fail(QStringLiteral("Vendor not found."), 404);
    Json out{{"uid", vendor->value("uid", Json())}, {"title", vendor->value("title", Json())}};
    // Each store field falls back when its key is absent: the name to the title, the slug to
    // "slug", and verification to false.
    out["store"] = Json{{"name", vendor->value("store_name", vendor->value("title", Json()))},
                        {"slug", vendor->value("store_slug", vendor->value("slug", Json()))},
                        {"is_verified", vendor->value("store_verified", false)}};
    const qint64 vendorId = idOf(*vendor);
    const Json* sub = billing_routes::subscriptionOf(server, vendorId);
    const QTimeZone zone = workspace_time::zoneOfRecord(*vendor);
    // A subscription is shown only for an active vendor whose subscription is live in the vendor's
    // own time zone, and the expiry is given in that zone.
    if (vendorStatus(*vendor) == 1 && sub && billing_routes::isLive(*sub, zone))
        out["active_subscription"] = Json{
            {"plan_title", sub->value("plan_title", Json())},
            {"expires_at", billing_routes::expiryOf(*sub, zone).toString(Qt::ISODate).toStdString()}};
    // The vendor's people: its accounts and the members its team page lists, each once.
    Json users = Json::array();
    QSet<QString> emails;
    for (const Json& user : list(server.data(), "users"))
        if (vendorId > 0 && user.value("vendor_id", Json()) == Json(vendorId)) {
            const Json profile = user.value("profile", Json::object());
            // Emails are stored lowercased so the team list below skips members who already appear
            // as accounts, whatever their case.
            emails.insert(textOf(user.value("email", Json())).toLower());
            users.push_back(Json{{"first_name", profile.value("first_name", Json())},
                                 {"last_name", profile.value("last_name", Json())},
                                 {"email", user.value("email", Json())}});
        }
    if (vendorId > 0)
        for (const Json& member : server.collection(vendorId, "team_members")) {
            const QString email = textOf(member.value("email", Json()));
            // Duplicates within the team list are skipped as well, because each new email is added
            // to the set.
            if (emails.contains(email.toLower()))
                continue;
            emails.insert(email.toLower());
            // The first word becomes the first name and the rest the last name: "Asha Rao Kumar"
            // gives "Asha" and "Rao Kumar"; a single word leaves the last name empty.
            const QString name = textOf(member.value("name", Json())).trimmed();
            users.push_back(Json{{"first_name", name.section(QLatin1Char(' '), 0, 0).toStdString()},
                                 {"last_name", name.section(QLatin1Char(' '), 1).toStdString()},
                                 {"email", member.value("email", Json())}});
        }
    out["users"] = users;
    Json payments = Json::array();
    // Invoices are sorted newest first before the cut, so the five kept are the most recent ones.
    for (const Json& invoice : newestFirst(billing_routes::invoicesOf(server, vendorId))) {
        if (payments.size() >= 5)
            break;
        payments.push_back(Json{{"amount", invoice.value("amount", Json())},
                                {"currency", invoice.value("currency", Json())},
                                {"payment_method", invoice.value("payment_method", Json())},
                                {"created_at", invoice.value("created_at", Json())},
                                {"status", invoice.value("status", Json())}});
    }
    out["recent_payments"] = payments;
    return Reply::ok(Json{{"vendor", out}});
}

Reply plans(DevServer& server)
{
    // Subscribers are counted per plan uid as text. A plan with no live active subscribers reads 0
    // from the hash.
    QHash<QString, int> subscribers;
    const QHash<qint64, const Json*> subscriptions = billing_routes::subscriptionsByVendor(server);
    for (const Json& vendor : list(server.data(), "vendors")) {
        const Json* sub = subscriptions.value(idOf(vendor));
        if (vendorStatus(vendor) == 1 && sub && billing_routes::isLive(*sub, workspace_time::zoneOfRecord(vendor)))
            ++subscribers[textOf(sub->value("plan_uid", Json()))];
    }
    Json out = Json::array();
    for (const Json& plan : billing_routes::planCatalogue(server)) {
        // Each catalogue row is copied, so the count is added only to the reply and never to the
        // stored plan.
        Json row = plan;
        row["active_vendors_count"] = subscribers.value(textOf(plan.value("uid", Json())));
        out.push_back(row);
    }
    return Reply::ok(Json{{"plans", out}});
}

Reply currencies(DevServer& server)
{
    // Reading through list() creates empty "currencies" and "countries" arrays in the store the
    // first time they are missing.
    Json& c = central(server);
    return Reply::ok(Json{{"currencies", list(c, "currencies")}, {"countries", list(c, "countries")}});
}

// A price as the form sends it: a finite number of 0 or more.
std::optional<double> price(const Json& body, const char* key)
{
    // Numeric strings such as "12" are refused, as are infinities and NaN; 0 is accepted.
    const Json v = body.is_object() ? body.value(key, Json()) : Json();
    if (!v.is_number())
        return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d) || d < 0)
        return std::nullopt;
    return d;
}

Reply savePlan(DevServer& server, const Request& req)
{
    // A body that is not an object, or one with no usable plan_id, gives empty text and therefore
    // a 404.
    const QString id = req.body.is_object() ? textOf(req.body.value("plan_id", Json())) : QString();
    Json* plan = id.isEmpty() ? nullptr : DevServer::findRecord(billing_routes::planCatalogue(server), "plan_id", id);
    if (!plan)
        return Reply::fail(QStringLiteral("Plan not found."), 404);
    const auto monthly = price(req.body, "monthly_price");
    const auto annual = price(req.body, "annual_price");
    // Both prices are checked before either is written, so a bad annual price leaves the monthly
    // price unchanged.
    if (!monthly || !annual)
        return Reply::fail(QStringLiteral("Prices must be numbers of 0 or more."), 422);
    (*plan)["monthly_price"] = *monthly;
    (*plan)["annual_price"] = *annual;
    // The body is known to be an object here, since a non-object body stops at the 404 above. An
    // absent or empty currency keeps the plan's current one.
    const Json currency = req.body.value("currency", Json());
    if (currency.is_string() && !currency.get<std::string>().empty())
        (*plan)["currency"] = currency;
    logActivity(server, "plan.price_updated", "plan");
    return Reply::ok(*plan, QStringLiteral("Plan pricing updated successfully."));
}

Reply cashfreeConfig(DevServer& server)
{
    // value() returns a copy, so the mandate count is added to the reply only; it is added only
    // when the gateway has been configured as a non-empty object.
    Json gateway = central(server).value("cashfree", Json::object());
    if (gateway.is_object() && !gateway.empty())
        gateway["active_mandates_count"] = activeMandates(server);
    return Reply::ok(Json{{"cashfree", gateway}});
}

Reply cashfreePing(DevServer& server)
{
    // The "cashfree_unreachable" flag in the central records is how a failed gateway is produced:
    // it returns a 502 error. No network call is ever made.
    if (central(server).value("cashfree_unreachable", false))
        return Reply::fail(QStringLiteral("Cashfree gateway not Connected: connection timed out."), 502);
    // bounded(120) yields 0 to 119, so the reported latency runs from 90 to 209 ms.
    const int latency = 90 + int(QRandomGenerator::global()->bounded(120));
    return Reply::ok(Json{{"status_code", 200}, {"latency_ms", latency}}, QStringLiteral("Gateway reachable."));
}

Reply queue(DevServer& server, const Request& req)
{
    // With no status in the query, only pending payments are listed; statuses are compared as
    // text, exactly.
    const QString status = req.query.value(QStringLiteral("status"), QStringLiteral("pending"));
    Json out = Json::array();
    for (const Json& payment : list(central(server), "manual_payments"))
        if (textOf(payment.value("status", Json())) == status)
            out.push_back(payment);
    return Reply::ok(Json{{"payments", out}});
}

Json* pendingPayment(DevServer& server, const QString& id, Reply& refusal)
{
    // A payment is found by "id" first and by "uid" only if no id matches.
    Json* payment = DevServer::findRecord(list(central(server), "manual_payments"), "id", id);
    if (!payment)
        payment = DevServer::findRecord(list(central(server), "manual_payments"), "uid", id);
    if (!payment) {
        // The refusal is written only on the null return, so callers return it as it stands
        // whenever they get no pointer.
        refusal = Reply::fail(QStringLiteral("Payment not found."), 404);
        return nullptr;
    }
    // An approved or rejected payment is refused with 422, so each payment is processed only once.
    if (textOf(payment->value("status", Json())) != QLatin1String("pending")) {
        refusal = Reply::fail(QStringLiteral("Payment already processed."), 422);
        return nullptr;
    }
    return payment;
}

Reply approvePayment(DevServer& server, const Request& req)
{
    Reply refusal;
    Json* payment = pendingPayment(server, req.pathArgs.value(0), refusal);
    if (!payment)
        return refusal;
    (*payment)["status"] = "approved";
    // The vendor id is read through text, so both 12 and "12" work; anything non-numeric becomes 0
    // and does not activate a plan.
    const qint64 vendorId = textOf(payment->value("vendor_id", Json())).toLongLong();
    // The vendor becomes active whatever it was before, including suspended.
    if (Json* vendor = DevServer::findRecord(list(server.data(), "vendors"), "id", QString::number(vendorId)))
        setVendorStatus(*vendor, 1);
    // The vendor's own subscription moves to the plan paid for, as a paid checkout would, and the
    // payment joins its billing history.
    if (const Json* plan = billing_routes::planForPayment(server, *payment); plan && vendorId > 0)
        billing_routes::activatePlan(server, vendorId, *plan, payment->value("amount", Json(0)),
                                     textOf(payment->value("payment_reference", Json())),
                                     textOf(payment->value("payment_method", Json("Bank Transfer"))));
    // The log entry is written even when no matching vendor or plan was found.
    logActivity(server, "manual_payment.approved", "manual_payment");
    return Reply::ok(nullptr, QStringLiteral("Manual payment approved successfully."));
}

Reply rejectPayment(DevServer& server, const Request& req)
{
    Reply refusal;
    Json* payment = pendingPayment(server, req.pathArgs.value(0), refusal);
    if (!payment)
        return refusal;
    (*payment)["status"] = "rejected";
    (*payment)["rejection_reason"] = req.body.is_object() ? req.body.value("reason", Json("")) : Json("");
    logActivity(server, "manual_payment.rejected", "manual_payment");
    return Reply::ok(nullptr, QStringLiteral("Manual payment rejected."));
}

// Every vendor's subscription invoices, newest first, each with its vendor.
Reply invoices(DevServer& server, const Request& req)
{
    // A missing or non-positive per_page becomes 20, and only the first page is returned.
    int perPage = req.query.value(QStringLiteral("per_page"), QStringLiteral("20")).toInt();
    if (perPage <= 0)
        perPage = 20;
    // A vendor missing from this map yields a null title; when two vendors share an id, the later
    // one's title replaces the earlier one.
    QHash<qint64, Json> titles;
    for (const Json& vendor : list(server.data(), "vendors"))
        titles.insert(idOf(vendor), vendor.value("title", Json()));
    Json all = Json::array();
    for (const auto& [vendorId, invoice] : billing_routes::platformInvoices(server)) {
        Json row = *invoice;
        row["vendor_id"] = vendorId;
        row["vendor_title"] = titles.value(vendorId);
        all.push_back(std::move(row));
    }
    Json out = Json::array();
    for (const Json& invoice : newestFirst(all)) {
        if (int(out.size()) >= perPage)
            break;
        out.push_back(invoice);
    }
    // "total" counts every invoice, not just the ones returned: 57 invoices with per_page 20 give
    // 20 rows and a total of 57.
    return Reply::ok(Json{{"invoices", out}, {"total", all.size()}});
}

// Each table has fourteen entries. Generated titles take the place from i % 14 and the business
// from (i / 14) % 14, giving 196 pairings before they repeat.
const char* const kBusinesses[] = {"Organics", "Textiles", "Spices", "Sweets", "Jewellers", "Hardware", "Handlooms",
                                   "Crafts", "Dairy", "Bakers", "Traders", "Agro", "Tea House", "Electronics"};
const char* const kPlaces[] = {"Kaveri", "Ganga", "Nilgiri", "Malabar", "Deccan", "Konkan", "Sahyadri", "Vindhya",
                               "Narmada", "Godavari", "Thar", "Kutch", "Sundarban", "Aravalli"};

}  // namespace

// Counts active vendors holding a subscription that renews by mandate, each judged in its own time
// zone.
int activeMandates(DevServer& server)
{
    int count = 0;
    const QHash<qint64, const Json*> subscriptions = billing_routes::subscriptionsByVendor(server);
    for (const Json& vendor : list(server.data(), "vendors")) {
        const Json* sub = subscriptions.value(idOf(vendor));
        if (vendorStatus(vendor) == 1 && sub
            && billing_routes::renewsByMandate(server, idOf(vendor), *sub, workspace_time::zoneOfRecord(vendor)))
            ++count;
    }
    return count;
}

void fillVendors(DevServer& server, int rows)
{
    Json& all = list(server.data(), "vendors");
    // New vendors take ids after the highest existing one, so they never collide with stored
    // records.
    qint64 id = DevServer::nextId(all);
    // Times derive from the server's seed time rather than the clock, and each row is created one
    // hour earlier than the one before it.
    const QDateTime seed = server.seedTime();
    Json& workspaces = server.data()["workspaces"];
    if (!workspaces.is_object())
        workspaces = Json::object();
    // Generated ids are new: their workspaces are appended without a search per key.
    auto& spaces = workspaces.get_ref<Json::object_t&>();
    const Json& plans = billing_routes::planCatalogue(server);
    for (int i = 0; i < rows; ++i, ++id) {
        // The trailing number i + 1 keeps titles unique even after the pairings repeat; for
        // example, i = 15 gives "Ganga Textiles 16".
        const QString title = QStringLiteral("%1 %2 %3")
                                  .arg(QLatin1String(kPlaces[i % 14]), QLatin1String(kBusinesses[(i / 14) % 14]))
                                  .arg(i + 1);
        // Over each run of ten rows, i % 10 of 0 to 5 is active, 6 is status 2, 7 is status 3, and
        // 8 and 9 are suspended.
        const int status = (i % 10 < 6) ? 1 : (i % 10 < 8) ? 2 + (i % 2) : 4;
        all.push_back(Json{{"id", id},
                           {"uid", QStringLiteral("vnd_bulk%06d").arg(i).toStdString()},
                           {"title", title.toStdString()},
                           {"status", status},
                           {"store_name", (title + QStringLiteral(" Store")).toStdString()},
                           {"created_at", DevServer::isoTime(seed.addSecs(-qint64(i) * 3600))}});
        // Active vendors hold a plan; suspended ones let theirs lapse; pending ones never had one.
        if ((status == 1 || status == 4) && !plans.empty()) {
            // Plans are handed out in rotation through the catalogue.
            const Json& plan = plans[size_t(i) % plans.size()];
            // Active plans expire 5 to 304 days after the seed time, and suspended ones expired 3
            // to 62 days before it; for example, i = 8 is suspended with days = -11.
            const qint64 days = status == 1 ? 5 + i % 300 : -(3 + i % 60);
            // A workspace is created only for vendors with a plan, keyed by the id as text and
            // holding just the subscription.
            spaces.emplace_back(std::to_string(id),
                                Json{{"subscription", {{"plan_title", plan.value("title", Json())},
                                                       {"plan_uid", plan.value("uid", Json())},
                                                       {"expires_at", DevServer::isoTime(seed.addDays(days))},
                                                       {"cancel_at_period_end", false}}}});
        }
    }
}

void registerVendorRoutes(DevServer& server)
{
    // Every handler captures the server by reference, so the server must outlive its routes.
    adminRoute(server, "GET", "/api/central/vendors", [&server](const Request& r) { return vendors(server, r); });
    adminRoute(server, "POST", "/api/central/vendor/toggle-status/<uid>",
               [&server](const Request& r) { return toggleStatus(server, r); });
    adminRoute(server, "GET", "/api/central/vendor/<uid>", [&server](const Request& r) { return vendorDetail(server, r); });
    adminRoute(server, "GET", "/api/central/plans", [&server](const Request&) { return plans(server); });
    adminRoute(server, "GET", "/api/central/pricing/currencies", [&server](const Request&) { return currencies(server); });
    adminRoute(server, "POST", "/api/central/plan/save", [&server](const Request& r) { return savePlan(server, r); });
    adminRoute(server, "GET", "/api/central/cashfree/config", [&server](const Request&) { return cashfreeConfig(server); });
    adminRoute(server, "POST", "/api/central/cashfree/test-ping", [&server](const Request&) { return cashfreePing(server); });
    adminRoute(server, "GET", "/api/central/manual-payments/queue", [&server](const Request& r) { return queue(server, r); });
    adminRoute(server, "POST", "/api/central/manual-payments/approve/<id>",
               [&server](const Request& r) { return approvePayment(server, r); });
    adminRoute(server, "POST", "/api/central/manual-payments/reject/<id>",
               [&server](const Request& r) { return rejectPayment(server, r); });
    adminRoute(server, "GET", "/api/central/invoices", [&server](const Request& r) { return invoices(server, r); });
    // The filler ignores its id argument and appends `rows` vendors.
    server.registerBulkFiller(QStringLiteral("vendors"),
                              [](DevServer& s, qint64, int rows) { fillVendors(s, rows); });
}

}  // namespace admin_routes

// Every administrator route is registered through this one call.
void registerAdminRoutes(DevServer& server) { admin_routes::registerVendorRoutes(server); }

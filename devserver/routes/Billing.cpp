// The vendor's subscription: its plan (workspace "subscription") with quotas counted from the
// workspace's records, the plans on offer (the platform's one catalogue, "central"."plans"),
// subscription invoices (workspace "billing_invoices"), sandbox checkout orders (workspace
// "billing_orders") and offline transfer reports, kept in the one queue the administrator
// reviews (top-level "central"."manual_payments").
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceFigures.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QRegularExpression>
#include <cmath>

namespace billing_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// A request without a session user counts as role 0 and is refused. Role ids 2 or 3 also need a
// positive vendor id.
bool isVendor(const Request& req)
{
    const int role = req.sessionUser ? req.sessionUser->value("role_id", 0) : 0;
    return (role == 2 || role == 3) && DevServer::vendorOf(req) > 0;
}

// Every billing route is the vendor's own: an administrator is told so rather than signed out.
void vendorRoute(DevServer& server, const char* method, const char* pattern, std::function<Reply(const Request&)> handler)
{
    // The handler is moved into the wrapper, and the vendor check runs on every request before it.
    server.route(method, QString::fromLatin1(pattern), true, [handler = std::move(handler)](const Request& req) {
        if (!isVendor(req))
            return Reply::fail(QStringLiteral("Billing is available to vendor accounts only."), 403);
        return handler(req);
    });
}

// A value that is not an array is replaced by an empty one, and whatever it held is discarded.
Json& arrayAt(Json& parent, const char* key)
{
    Json& value = parent[key];
    if (!value.is_array())
        value = Json::array();
    return value;
}

Json& storedSubscription(DevServer& server, qint64 vendorId)
{
    Json& sub = server.workspace(vendorId)["subscription"];
    if (!sub.is_object())
        sub = Json::object();
    return sub;
}

Json& subscription(DevServer& server, const Request& req) { return storedSubscription(server, DevServer::vendorOf(req)); }

// Converts the current UTC time into the vendor's zone before taking the date. At 20:00 UTC, a
// zone five and a half hours ahead is already on the next day.
QDate todayFor(DevServer& server, qint64 vendorId)
{
    return QDateTime::currentDateTimeUtc().toTimeZone(workspace_time::zoneOfVendor(server, vendorId)).date();
}

QDate todayIn(DevServer& server, const Request& req) { return todayFor(server, DevServer::vendorOf(req)); }

// The plan's allowances against what the workspace holds now.
Json quotasOf(DevServer& server, qint64 vendorId, const Json& sub)
{
    const Json* plan = planByUid(server, QString::fromStdString(sub.value("plan_uid", std::string())));
    const Json features = plan ? plan->value("features", Json::object()) : Json::object();
    const workspace_figures::Figures counted = workspace_figures::countOf(server, vendorId);
    const auto limit = [&](const char* key) { return features.is_object() ? features.value(key, Json(0)) : Json(0); };
    return Json{{"contacts_used", counted.contacts},
                {"contacts_limit", limit("contacts_limit")},
                {"messages_used", counted.messages},
                {"messages_limit", limit("messages_limit")},
                {"agent_seats_used", counted.members},
                {"agent_seats_limit", limit("team_members_limit")},
                {"ai_automations_used", counted.workflows},
                {"ai_automations_limit", limit("workflows_limit")}};
}

Reply status(DevServer& server, const Request& req)
{
    const qint64 vendorId = DevServer::vendorOf(req);
    // A copy is used, so the rewritten expires_at, days_remaining and quotas are sent but never
    // stored.
    Json sub = subscription(server, req);
    // The service sends the expiry as a calendar date in the workspace's zone.
    if (const QDate expires = expiryOf(sub, workspace_time::zoneOf(server, req)); expires.isValid()) {
        sub["expires_at"] = expires.toString(Qt::ISODate).toStdString();
        // Floored at zero: an expiry one day past gives -1, which is sent as 0. An invalid expiry
        // leaves the stored value and adds no days_remaining.
        sub["days_remaining"] = std::max<qint64>(0, todayIn(server, req).daysTo(expires));
    }
    sub["quotas"] = quotasOf(server, vendorId, sub);
    return Reply::ok(sub);
}

Reply invoices(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"data", invoicesOf(server, DevServer::vendorOf(req))}});
}

Reply cancel(DevServer& server, const Request& req)
{
    Json& sub = subscription(server, req);
    // Only the flag is set, and a second call answers 422. activatePlan clears the flag again.
    if (sub.value("cancel_at_period_end", false))
        return Reply::fail(QStringLiteral("Subscription is already scheduled for cancellation."), 422);
    sub["cancel_at_period_end"] = true;
    return Reply::ok(nullptr, QStringLiteral("Subscription will end at the close of the current billing cycle."));
}

Reply createSession(DevServer& server, const Request& req)
{
    const QString uid = req.text("plan_uid").trimmed();
    const Json* plan = planByUid(server, uid);
    if (!plan)
        return Reply::fail(QStringLiteral("Unknown subscription plan."), 422);
    const QString order = DevServer::newUid(QStringLiteral("order"));
    const QString session = DevServer::newUid(QStringLiteral("session"));
    // The checkout charges the plan's monthly price with 18% GST, in whole paise.
    const Json price = plan->value("monthly_price", Json(0));
    // Multiplies by 118 and rounds before dividing by 100, giving the 18% surcharge in whole
    // paise. A price of 499 becomes 588.82, and a non-numeric price becomes 0.
    const double total = std::round((price.is_number() ? price.get<double>() : 0.0) * 118.0) / 100.0;
    server.collection(req, "billing_orders")
        .push_back(Json{{"order_id", order.toStdString()}, {"payment_session_id", session.toStdString()},
                        {"plan_uid", uid.toStdString()}, {"amount", total}, {"status", "pending"}});
    return Reply::ok(Json{{"order_id", order.toStdString()}, {"payment_session_id", session.toStdString()}},
                     QStringLiteral("Checkout session created."));
}

Reply paymentStatus(DevServer& server, const Request& req)
{
    const QString orderId = req.pathArgs.value(0);
    // Orders are looked up in the requesting workspace only, so another vendor's order id answers
    // 404.
    Json* order = DevServer::findRecord(server.collection(req, "billing_orders"), "order_id", orderId);
    if (!order)
        return Reply::fail(QStringLiteral("Order not found."), 404);
    const QString wanted = req.query.value(QStringLiteral("simulate_status"));
    const std::string current = order->value("status", std::string("pending"));
    // Only a pending order changes, so later calls just report its settled status. "success" marks
    // it paid, and any other value, including none, marks it failed.
    if (current == "pending") {
        const bool paid = wanted == QLatin1String("success");
        (*order)["status"] = paid ? "paid" : "failed";
        if (paid) {
            // The plan is looked up again when payment arrives. If it has left the catalogue, the
            // order is still paid but no plan is activated. The invoice amount is the order's
            // total with the surcharge.
            if (const Json* plan = planByUid(server, QString::fromStdString(order->value("plan_uid", std::string()))))
                activatePlan(server, DevServer::vendorOf(req), *plan, order->value("amount", Json(0)), orderId,
                             QStringLiteral("Cashfree AutoPay"));
        }
    }
    return Reply::ok(Json{{"order_id", orderId.toStdString()}, {"payment_status", order->value("status", std::string())}});
}

Reply offlineDetails(DevServer& server)
{
    // An absent or disabled entry gives an empty object. "enabled" defaults to true and is removed
    // from what is shown.
    const Json details = server.data().value("offline_payment_details", Json::object());
    // The switch that shows the vendor the "not configured" state.
    if (!details.is_object() || !details.value("enabled", true))
        return Reply::ok(Json::object());
    Json shown = details;
    shown.erase("enabled");
    return Reply::ok(shown);
}

// Returns an empty title when no vendor has this id.
QString vendorTitle(DevServer& server, qint64 vendorId)
{
    for (const Json& v : server.data()["vendors"])
        if (v.is_object() && v.value("id", qint64(0)) == vendorId)
            return QString::fromStdString(v.value("title", std::string()));
    return {};
}

// Checks the plan, method, reference and date in that order. The transfer is only queued; the
// subscription changes elsewhere.
Reply submitOffline(DevServer& server, const Request& req)
{
    const QString planUid = req.text("plan_uid").trimmed();
    const QString method = req.text("payment_method").trimmed();
    const QString reference = req.text("txn_reference").trimmed();
    const QString dateText = req.text("txn_date").trimmed();
    const Json* plan = planByUid(server, planUid);
    if (!plan)
        return Reply::fail(QStringLiteral("Unknown subscription plan."), 422);
    if (method != QLatin1String("upi") && method != QLatin1String("bank_transfer"))
        return Reply::fail(QStringLiteral("Choose UPI or bank transfer as the payment method."), 422);
    if (reference.isEmpty())
        return Reply::fail(QStringLiteral("The transaction reference is required."), 422);
    static const QRegularExpression kDate(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    const QDate date = QDate::fromString(dateText, Qt::ISODate);
    // The pattern and QDate must both accept the text. A well-formed but impossible day such as
    // the 30th of February is refused.
    if (!kDate.match(dateText).hasMatch() || !date.isValid())
        return Reply::fail(QStringLiteral("The transaction date must be written as YYYY-MM-DD."), 422);
    // "Future" is judged against today in the vendor's zone, not UTC.
    if (date > todayIn(server, req))
        return Reply::fail(QStringLiteral("The transaction date cannot be in the future."), 422);

    Json& central = server.data()["central"];
    if (!central.is_object())
        central = Json::object();
    Json& queue = arrayAt(central, "manual_payments");
    // The duplicate check runs across every vendor's reports in the shared queue and ignores case,
    // so "ab12" collides with "AB12".
    for (const Json& p : queue)
        if (p.is_object() && QString::fromStdString(p.value("payment_reference", std::string())).compare(reference, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("This transaction reference has already been submitted."), 422);
    const qint64 vendorId = DevServer::vendorOf(req);
    // The recorded amount is the plan's monthly price without the 18% that checkout adds. The
    // method is stored as a display label.
    queue.push_back(Json{{"id", DevServer::nextId(queue)},
                         {"uid", DevServer::newUid(QStringLiteral("mp")).toStdString()},
                         {"vendor_id", vendorId},
                         {"vendor_title", vendorTitle(server, vendorId).toStdString()},
                         {"plan_uid", planUid.toStdString()},
                         {"plan_title", plan->value("title", Json())},
                         {"amount", plan->value("monthly_price", Json(0))},
                         {"currency", "INR"},
                         {"payment_method", method == QLatin1String("upi") ? "UPI" : "Bank Transfer"},
                         {"payment_reference", reference.toStdString()},
                         {"txn_date", dateText.toStdString()},
                         {"remarks", req.text("remarks").trimmed().toStdString()},
                         {"submitted_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())},
                         {"status", "pending"}});
    return Reply::ok(Json::array(), QStringLiteral("Payment details received. Our team will verify the transfer within 24 hours."));
}

}  // namespace

Json& planCatalogue(DevServer& server)
{
    Json& central = server.data()["central"];
    if (!central.is_object())
        central = Json::object();
    return arrayAt(central, "plans");
}

// An empty uid returns null without touching the catalogue. Otherwise the stored uid must equal
// the text as a JSON string, so a numeric uid never matches.
const Json* planByUid(DevServer& server, const QString& uid)
{
    if (uid.isEmpty())
        return nullptr;
    const std::string wanted = uid.toStdString();
    for (const Json& plan : planCatalogue(server))
        if (plan.is_object() && plan.value("uid", Json()) == Json(wanted))
            return &plan;
    return nullptr;
}

// Renames catalogue keys for the client: plan_id becomes id, title becomes name and monthly_price
// becomes price.
Json offeredPlan(const Json& plan)
{
    return Json{{"id", plan.value("plan_id", Json())},
                {"uid", plan.value("uid", Json())},
                {"name", plan.value("title", Json())},
                {"price", plan.value("monthly_price", Json(0))},
                {"features", plan.value("features", Json::object())}};
}

// Workspaces are keyed by the vendor id in decimal text. Only a subscription object holding
// plan_uid counts, so an empty one reads as none.
const Json* subscriptionOf(DevServer& server, qint64 vendorId)
{
    const Json& all = server.data()["workspaces"];
    if (!all.is_object())
        return nullptr;
    const auto ws = all.find(std::to_string(vendorId));
    if (ws == all.end() || !ws->is_object())
        return nullptr;
    const auto sub = ws->find("subscription");
    return sub != ws->end() && sub->is_object() && sub->contains("plan_uid") ? &*sub : nullptr;
}

// Keys that are not whole numbers are skipped. The pointers refer to records inside the store.
QHash<qint64, const Json*> subscriptionsByVendor(DevServer& server)
{
    QHash<qint64, const Json*> out;
    const Json& all = server.data()["workspaces"];
    if (!all.is_object())
        return out;
    for (auto it = all.begin(); it != all.end(); ++it) {
        bool number = false;
        const qint64 id = QString::fromStdString(it.key()).toLongLong(&number);
        const auto sub = it->is_object() ? it->find("subscription") : it->end();
        if (number && sub != it->end() && sub->is_object() && sub->contains("plan_uid"))
            out.insert(id, &*sub);
    }
    return out;
}

// Text of up to 10 characters is read as a plain date, and an empty value gives an invalid date.
// Longer text is read as a UTC timestamp from its first 19 characters and then dated in the given
// zone, so 20:00 UTC falls on the next day five and a half hours ahead.
QDate expiryOf(const Json& subscription, const QTimeZone& zone)
{
    const auto it = subscription.find("expires_at");
    const QString stored = it != subscription.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                                        : QString();
    if (stored.size() <= 10)
        return QDate::fromString(stored, Qt::ISODate);
    QDateTime at = QDateTime::fromString(stored.left(19), Qt::ISODate);
    at.setTimeZone(QTimeZone::utc());
    return at.isValid() ? at.toTimeZone(zone).date() : QDate();
}

// A plan expiring today is still live, because the comparison is "on or after today" in the same
// zone.
bool isLive(const Json& subscription, const QTimeZone& zone)
{
    const QDate expires = expiryOf(subscription, zone);
    return subscription.contains("plan_uid") && expires.isValid()
           && expires >= QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
}

bool renewsByMandate(DevServer& server, qint64 vendorId, const Json& subscription, const QTimeZone& zone)
{
    // Only a cancel flag that is exactly true stops renewal.
    if (!isLive(subscription, zone) || subscription.value("cancel_at_period_end", Json()) == Json(true))
        return false;
    // Judges by the first paid invoice in list order, which is the newest because activatePlan
    // inserts at the front. Renewal is true only if that invoice used the label that activatePlan
    // receives from paymentStatus.
    for (const Json& invoice : invoicesOf(server, vendorId))
        if (invoice.is_object() && invoice.value("status", Json()) == Json("paid"))
            return invoice.value("payment_method", Json()) == Json("Cashfree AutoPay");
    return false;
}

Json& invoicesOf(DevServer& server, qint64 vendorId) { return server.collection(vendorId, "billing_invoices"); }

std::vector<std::pair<qint64, const Json*>> platformInvoices(DevServer& server)
{
    std::vector<std::pair<qint64, const Json*>> out;
    const Json& all = server.data()["workspaces"];
    for (auto it = all.begin(); it != all.end(); ++it) {
        const auto invoices = it->is_object() ? it->find("billing_invoices") : it->end();
        if (invoices == it->end() || !invoices->is_array())
            continue;
        // A key that is not a number gives vendor id 0.
        const qint64 vendorId = QString::fromStdString(it.key()).toLongLong();
        for (const Json& invoice : *invoices)
            if (invoice.is_object())
                out.emplace_back(vendorId, &invoice);
    }
    return out;
}

// A paid order moves the workspace to its plan and leaves an invoice behind.
void activatePlan(DevServer& server, qint64 vendorId, const Json& plan, const Json& amount, const QString& orderId,
                  const QString& method)
{
    Json& sub = storedSubscription(server, vendorId);
    sub["plan_title"] = plan.value("title", Json());
    sub["plan_uid"] = plan.value("uid", Json());
    // The expiry is one calendar month after the vendor's today. QDate::addMonths clamps to the
    // last day of a shorter month.
    sub["expires_at"] = todayFor(server, vendorId).addMonths(1).toString(Qt::ISODate).toStdString();
    sub["cancel_at_period_end"] = false;

    // Invoice ids are the platform's: the console lists every vendor's together.
    qint64 id = 1;
    // Takes the highest integer id across all workspaces plus one, starting at 1. Ids 4 and 9 in
    // two workspaces give 10, and non-integer ids are ignored.
    for (const auto& [_, invoice] : platformInvoices(server))
        if (invoice->value("id", Json()).is_number_integer())
            id = std::max(id, (*invoice)["id"].get<qint64>() + 1);
    Json& list = invoicesOf(server, vendorId);
    const std::string now = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    // The newest invoice goes first. The number pads the id to four digits, so id 10 becomes
    // "INV-<year>-0010". The year comes from QDate::currentDate, not from the vendor's zone.
    list.insert(list.begin(), Json{{"id", id},
                                   {"invoice_number", QStringLiteral("INV-%1-%2").arg(QDate::currentDate().year()).arg(id, 4, 10, QLatin1Char('0')).toStdString()},
                                   {"order_id", orderId.toStdString()},
                                   {"plan_name", plan.value("title", Json())},
                                   {"amount", amount},
                                   {"currency", plan.value("currency", Json("INR"))},
                                   {"status", "paid"},
                                   {"payment_method", method.toStdString()},
                                   {"paid_at", now},
                                   {"created_at", now}});
}

// Tries plan_uid first and then an exact title match. A payment without a title never matches by
// title.
const Json* planForPayment(DevServer& server, const Json& payment)
{
    const QString uid = QString::fromStdString(payment.value("plan_uid", std::string()));
    if (const Json* plan = planByUid(server, uid))
        return plan;
    // A payment recorded by the console names the plan by its title only.
    const Json title = payment.value("plan_title", Json());
    for (const Json& plan : planCatalogue(server))
        if (plan.is_object() && !title.is_null() && plan.value("title", Json()) == title)
            return &plan;
    return nullptr;
}

}  // namespace billing_routes

// Every route goes through vendorRoute. The plan list keeps catalogue order and skips non-object
// entries, and <order> is the path argument that paymentStatus reads.
void registerBillingRoutes(DevServer& server)
{
    using namespace billing_routes;
    vendorRoute(server, "GET", "/api/vendor/subscription/status", [&server](const Request& r) { return status(server, r); });
    vendorRoute(server, "GET", "/api/vendor/billing/plans", [&server](const Request&) {
        Json offered = Json::array();
        for (const Json& plan : planCatalogue(server))
            if (plan.is_object())
                offered.push_back(offeredPlan(plan));
        return Reply::ok(Json{{"data", offered}});
    });
    vendorRoute(server, "GET", "/api/vendor/billing/invoices", [&server](const Request& r) { return invoices(server, r); });
    vendorRoute(server, "POST", "/api/vendor/billing/cancel-subscription", [&server](const Request& r) { return cancel(server, r); });
    vendorRoute(server, "POST", "/api/vendor/billing/create-checkout-session",
                [&server](const Request& r) { return createSession(server, r); });
    vendorRoute(server, "GET", "/api/vendor/billing/payment-status/<order>",
                [&server](const Request& r) { return paymentStatus(server, r); });
    vendorRoute(server, "GET", "/api/vendor/billing/offline-payment-details",
                [&server](const Request&) { return offlineDetails(server); });
    vendorRoute(server, "POST", "/api/vendor/billing/submit-offline-payment",
                [&server](const Request& r) { return submitOffline(server, r); });
}

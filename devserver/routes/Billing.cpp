// The vendor's subscription: its plan and quotas (workspace "subscription"), the plans on offer
// (top-level "billing_plans"), subscription invoices (workspace "billing_invoices"), sandbox
// checkout orders (workspace "billing_orders") and offline transfer reports, kept in the one
// queue the administrator reviews (top-level "central"."manual_payments").
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/BillingStore.h"
#include "devserver/routes/WorkspaceTime.h"

#include <QRegularExpression>

namespace billing_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

bool isVendor(const Request& req)
{
    const int role = req.sessionUser ? req.sessionUser->value("role_id", 0) : 0;
    return (role == 2 || role == 3) && DevServer::vendorOf(req) > 0;
}

// Every billing route is the vendor's own: an administrator is told so rather than signed out.
void vendorRoute(DevServer& server, const char* method, const char* pattern, std::function<Reply(const Request&)> handler)
{
    server.route(method, QString::fromLatin1(pattern), true, [handler = std::move(handler)](const Request& req) {
        if (!isVendor(req))
            return Reply::fail(QStringLiteral("Billing is available to vendor accounts only."), 403);
        return handler(req);
    });
}

Json& arrayAt(Json& parent, const char* key)
{
    Json& value = parent[key];
    if (!value.is_array())
        value = Json::array();
    return value;
}

Json& plans(DevServer& server) { return arrayAt(server.data(), "billing_plans"); }

const Json* planByUid(DevServer& server, const QString& uid)
{
    for (const Json& plan : plans(server))
        if (plan.is_object() && QString::fromStdString(plan.value("uid", std::string())) == uid)
            return &plan;
    return nullptr;
}

Json& subscriptionOf(DevServer& server, qint64 vendorId)
{
    Json& sub = server.workspace(vendorId)["subscription"];
    if (!sub.is_object())
        sub = Json::object();
    return sub;
}

Json& subscription(DevServer& server, const Request& req) { return subscriptionOf(server, DevServer::vendorOf(req)); }

QDate todayFor(DevServer& server, qint64 vendorId)
{
    return QDateTime::currentDateTimeUtc().toTimeZone(workspace_time::zoneOfVendor(server, vendorId)).date();
}

QDate todayIn(DevServer& server, const Request& req) { return todayFor(server, DevServer::vendorOf(req)); }

Reply status(DevServer& server, const Request& req)
{
    Json sub = subscription(server, req);
    // The service sends the expiry as a calendar date in the workspace's zone.
    const QString stored = QString::fromStdString(sub.value("expires_at", std::string()));
    QDate expires = QDate::fromString(stored.left(10), Qt::ISODate);
    if (stored.size() > 10) {
        QDateTime at = QDateTime::fromString(stored.left(19), Qt::ISODate);
        at.setTimeZone(QTimeZone::utc());
        if (at.isValid())
            expires = at.toTimeZone(workspace_time::zoneOf(server, req)).date();
        if (expires.isValid())
            sub["expires_at"] = expires.toString(Qt::ISODate).toStdString();
    }
    if (expires.isValid())
        sub["days_remaining"] = std::max<qint64>(0, todayIn(server, req).daysTo(expires));
    return Reply::ok(sub);
}

Reply invoices(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"data", server.collection(req, "billing_invoices")}});
}

Reply cancel(DevServer& server, const Request& req)
{
    Json& sub = subscription(server, req);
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
    server.collection(req, "billing_orders")
        .push_back(Json{{"order_id", order.toStdString()}, {"payment_session_id", session.toStdString()},
                        {"plan_uid", uid.toStdString()}, {"status", "pending"}});
    return Reply::ok(Json{{"order_id", order.toStdString()}, {"payment_session_id", session.toStdString()}},
                     QStringLiteral("Checkout session created."));
}

Reply paymentStatus(DevServer& server, const Request& req)
{
    const QString orderId = req.pathArgs.value(0);
    Json* order = DevServer::findRecord(server.collection(req, "billing_orders"), "order_id", orderId);
    if (!order)
        return Reply::fail(QStringLiteral("Order not found."), 404);
    const QString wanted = req.query.value(QStringLiteral("simulate_status"));
    const std::string current = order->value("status", std::string("pending"));
    if (current == "pending") {
        const bool paid = wanted == QLatin1String("success");
        (*order)["status"] = paid ? "paid" : "failed";
        if (paid) {
            if (const Json* plan = planByUid(server, QString::fromStdString(order->value("plan_uid", std::string()))))
                activatePlan(server, DevServer::vendorOf(req), *plan, orderId, QStringLiteral("Cashfree AutoPay"));
        }
    }
    return Reply::ok(Json{{"order_id", orderId.toStdString()}, {"payment_status", order->value("status", std::string())}});
}

Reply offlineDetails(DevServer& server)
{
    const Json details = server.data().value("offline_payment_details", Json::object());
    // The switch that shows the vendor the "not configured" state.
    if (!details.is_object() || !details.value("enabled", true))
        return Reply::ok(Json::object());
    Json shown = details;
    shown.erase("enabled");
    return Reply::ok(shown);
}

QString vendorTitle(DevServer& server, qint64 vendorId)
{
    for (const Json& v : server.data()["vendors"])
        if (v.is_object() && v.value("id", qint64(0)) == vendorId)
            return QString::fromStdString(v.value("title", std::string()));
    return {};
}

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
    if (!kDate.match(dateText).hasMatch() || !date.isValid())
        return Reply::fail(QStringLiteral("The transaction date must be written as YYYY-MM-DD."), 422);
    if (date > todayIn(server, req))
        return Reply::fail(QStringLiteral("The transaction date cannot be in the future."), 422);

    Json& central = server.data()["central"];
    if (!central.is_object())
        central = Json::object();
    Json& queue = arrayAt(central, "manual_payments");
    for (const Json& p : queue)
        if (p.is_object() && QString::fromStdString(p.value("payment_reference", std::string())).compare(reference, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("This transaction reference has already been submitted."), 422);
    const qint64 vendorId = DevServer::vendorOf(req);
    const QDateTime now = QDateTime::currentDateTimeUtc().toTimeZone(workspace_time::zoneOf(server, req));
    queue.push_back(Json{{"id", DevServer::nextId(queue)},
                         {"uid", DevServer::newUid(QStringLiteral("mp")).toStdString()},
                         {"vendor_id", vendorId},
                         {"vendor_title", vendorTitle(server, vendorId).toStdString()},
                         {"plan_uid", planUid.toStdString()},
                         {"plan_title", plan->value("name", Json())},
                         {"amount", plan->value("price", Json(0))},
                         {"currency", "INR"},
                         {"payment_method", method == QLatin1String("upi") ? "UPI" : "Bank Transfer"},
                         {"payment_reference", reference.toStdString()},
                         {"txn_date", dateText.toStdString()},
                         {"remarks", req.text("remarks").trimmed().toStdString()},
                         {"submitted_at", now.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString()},
                         {"status", "pending"}});
    return Reply::ok(Json::array(), QStringLiteral("Payment details received. Our team will verify the transfer within 24 hours."));
}

}  // namespace

// A paid order moves the workspace to its plan and leaves an invoice behind.
void activatePlan(DevServer& server, qint64 vendorId, const Json& plan, const QString& orderId, const QString& method)
{
    Json& sub = subscriptionOf(server, vendorId);
    sub["plan_title"] = plan.value("name", Json());
    sub["plan_uid"] = plan.value("uid", Json());
    sub["expires_at"] = todayFor(server, vendorId).addMonths(1).toString(Qt::ISODate).toStdString();
    sub["cancel_at_period_end"] = false;
    const Json features = plan.value("features", Json::object());
    Json& quotas = sub["quotas"];
    if (!quotas.is_object())
        quotas = Json::object();
    quotas["contacts_limit"] = features.value("contacts_limit", Json(0));
    quotas["messages_limit"] = features.value("messages_limit", Json(0));
    quotas["agent_seats_limit"] = features.value("team_members_limit", Json(0));
    quotas["ai_automations_limit"] = features.value("workflows_limit", Json(0));

    Json& list = server.collection(vendorId, "billing_invoices");
    const qint64 id = DevServer::nextId(list);
    const std::string now = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    list.insert(list.begin(), Json{{"id", id},
                                   {"invoice_number", QStringLiteral("INV-%1-%2").arg(QDate::currentDate().year()).arg(id, 4, 10, QLatin1Char('0')).toStdString()},
                                   {"order_id", orderId.toStdString()},
                                   {"plan_name", plan.value("name", Json())},
                                   {"amount", plan.value("price", Json(0))},
                                   {"currency", "INR"},
                                   {"status", "paid"},
                                   {"payment_method", method.toStdString()},
                                   {"paid_at", now},
                                   {"created_at", now}});
}

const Json* planForPayment(DevServer& server, const Json& payment)
{
    const QString uid = QString::fromStdString(payment.value("plan_uid", std::string()));
    if (const Json* plan = planByUid(server, uid))
        return plan;
    // A payment recorded by the console names the plan by its title only.
    const Json title = payment.value("plan_title", Json());
    for (const Json& plan : plans(server))
        if (plan.is_object() && !title.is_null() && plan.value("name", Json()) == title)
            return &plan;
    return nullptr;
}

}  // namespace billing_routes

void registerBillingRoutes(DevServer& server)
{
    using namespace billing_routes;
    vendorRoute(server, "GET", "/api/vendor/subscription/status", [&server](const Request& r) { return status(server, r); });
    vendorRoute(server, "GET", "/api/vendor/billing/plans",
                [&server](const Request&) { return Reply::ok(Json{{"data", plans(server)}}); });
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

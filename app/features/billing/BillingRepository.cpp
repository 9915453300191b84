/*
 * Wraps each vendor billing endpoint in a coroutine that awaits ApiClient and turns the reply into
 * a Result. Record replies pass through recordResult(), which unwraps one "data" level. List
 * replies pass through the Billing list readers, and yes/no replies through outcomeOf(). On
 * failure, most calls use a fixed text when the server gives no message of its own.
 */
#include "features/billing/BillingRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "features/billing/BillingRecords.h"

namespace BillingRepository {
namespace {
// A success needs its data; the record is read one "data" level down.
Result<Json> recordResult(const ApiResponse& reply, const QString& fallback)
{
    // A success with no data still counts as a failure. An empty server message is replaced by the
    // caller's fallback.
    if (!reply.success() || !reply.data)
        return Result<Json>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<Json>::success(Billing::recordOf(*reply.data), reply.message);
}
}  // namespace

QCoro::Task<Result<Json>> status()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/subscription/status"), {}, cjson::objectOrEmpty);
    co_return recordResult(reply, QStringLiteral("Unable to load subscription status."));
}

QCoro::Task<Result<Json>> plans()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/billing/plans"), {}, cjson::objectOrEmpty);
    // Unlike the other calls, a failure here passes the server's message on as it is, even when it
    // is empty.
    if (!reply.success() || !reply.data)
        co_return Result<Json>::failure(reply.message);
    co_return Result<Json>::success(Billing::plansOf(*reply.data));
}

QCoro::Task<Result<Json>> invoices()
{
    // With no third argument the raw reply data reaches invoicesOf(), which accepts either a bare
    // list or an object that wraps one.
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/billing/invoices"));
    if (!reply.success() || !reply.data)
        co_return Result<Json>::failure(reply.message.isEmpty() ? QStringLiteral("Unable to load billing invoices right now.")
                                                                : reply.message);
    co_return Result<Json>::success(Billing::invoicesOf(*reply.data));
}

QCoro::Task<Result<bool>> cancelSubscription()
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/billing/cancel-subscription"));
    co_return outcomeOf(reply, QStringLiteral("Cancellation failed."));
}

QCoro::Task<Result<Json>> createCheckoutSession(QString planUid)
{
    Json body = Json::object();
    // The uid is sent under "plan_uid", the key the checkout session expects.
    body["plan_uid"] = cjson::toStd(planUid);
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/billing/create-checkout-session"),
                                                       std::move(body), cjson::objectOrEmpty);
    co_return recordResult(reply, QStringLiteral("Failed to create payment session."));
}

QCoro::Task<Result<Json>> paymentStatus(QString orderId, bool simulateSuccess)
{
    const QString path = ApiEndpoints::vendorBillingPaymentStatus(orderId);
    QueryParams query;
    // The simulated outcome is sent as simulate_status=success or simulate_status=failed. The
    // caller still has to read the status in the returned record.
    query.append({QString::fromLatin1("simulate_status"), QString::fromLatin1(simulateSuccess ? "success" : "failed")});
    const ApiResponse reply = co_await ApiClient::get(path, query, cjson::objectOrEmpty);
    co_return recordResult(reply, QStringLiteral("Server-side payment verification failed."));
}

QCoro::Task<Result<Json>> offlineDetails()
{
    const ApiResponse reply =
        co_await ApiClient::get(QStringLiteral("/api/vendor/billing/offline-payment-details"), {}, cjson::objectOrEmpty);
    co_return recordResult(reply, QStringLiteral("Unable to load recipient bank details from server."));
}

QCoro::Task<Result<bool>> submitOfflinePayment(Json payment)
{
    // The body is the object built by Billing::offlinePayment(), moved into the request.
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/billing/submit-offline-payment"), std::move(payment));
    co_return outcomeOf(reply, QStringLiteral("Submission failed."));
}
}  // namespace BillingRepository

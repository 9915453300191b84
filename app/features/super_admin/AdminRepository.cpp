/*
 * Sends the platform administrator's requests through ApiClient and turns each reply into a Result
 * or a record. Vendors and the payments overview hand a reader to fetchResult or fetchRead, which
 * runs where the reply is read and moves rows out of the reply's data. Every other method reads
 * the finished ApiResponse, going through innerObject, which unwraps a "data" member. A method
 * with several requests awaits them one after another: payments fetches the gateway, then the
 * queue, then the invoices, and each part keeps its own failure.
 */
#include "features/super_admin/AdminRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace {

// The reply's data, or its "data" member when that is an object.
Json innerObject(const ApiResponse& reply)
{
    // A reply without object data reads as an empty object. {"data":{"x":1}} gives {"x":1}, while
    // {"data":[1]} gives the whole outer object.
    const Json data = reply.data && reply.data->is_object() ? *reply.data : Json::object();
    const Json* inner = cjson::find(data, {"data"});
    return inner && inner->is_object() ? *inner : data;
}

QString messageOr(const ApiResponse& reply, const char* fallback)
{
    // The service's message wins over the fallback whenever it is non-empty.
    return reply.message.isEmpty() ? QString::fromUtf8(fallback) : reply.message;
}

// Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
Json statusBody(int status) { return Json{{"status", status}}; }
// The reason is trimmed before it is sent, so "  late  " goes out as "late".
Json reasonBody(const QString& reason) { return Json{{"reason", cjson::toStd(reason.trimmed())}}; }

QueryParams oneKey(const char* key, const char* value)
{
    return QueryParams{{QString::fromLatin1(key), QString::fromLatin1(value)}};
}

QueryParams vendorQuery(const QString& search, const QString& status)
{
    // Only the first 30 rows are asked for. "q" is added only for a non-empty search, and "status"
    // is left out for "all".
    QueryParams query{{QStringLiteral("per_page"), QStringLiteral("30")}};
    if (!search.isEmpty())
        query.append({QStringLiteral("q"), search});
    if (status != QLatin1String("all"))
        query.append({QStringLiteral("status"), status});
    return query;
}

// The object under "data" of the data when there is one, else the data; null when the data is
// no object. Read where the reply is read: what it holds is taken, not copied.
Json* innerOf(Json& data)
{
    // A non-object yields null, and every caller then answers with no gateway or an empty list.
    if (!data.is_object())
        return nullptr;
    const auto inner = data.find("data");
    return inner != data.end() && inner->is_object() ? &*inner : &data;
}

std::optional<Json> gatewayOf(Json& data)
{
    Json* inner = innerOf(data);
    // The default iterator is taken only when inner is null. The check below tests inner before
    // comparing, so that iterator is never compared with an end.
    const auto gateway = inner ? inner->find("cashfree") : Json::iterator();
    if (inner && gateway != inner->end() && gateway->is_object())
        return std::move(*gateway);
    return std::nullopt;
}

// The list under `key` of the inner object, taken whole; an empty list when there is none.
auto listUnder(const char* key)
{
    // The reader keeps the key as a pointer; the callers pass string literals, which outlive it.
    return [key](Json& data) {
        Json out = Json::array();
        Json* inner = innerOf(data);
        const auto list = inner ? inner->find(key) : Json::iterator();
        if (!inner || list == inner->end() || !list->is_array())
            return out;
        // Only object rows are kept, so [{…}, 5, null] yields a single row.
        for (Json& row : *list)
            if (row.is_object())
                out.push_back(std::move(row));
        return out;
    };
}

}  // namespace

QCoro::Task<Result<std::vector<VendorAccount>>> AdminRepository::vendors(QString search, QString status)
{
    // Ten thousand rows take longer to read than a frame lasts: read where the reply is read.
    co_return co_await fetchResult<std::vector<VendorAccount>>(QStringLiteral("/api/central/vendors"),
                                                               vendorQuery(search, status),
                                                               QStringLiteral("Failed to load vendors list."), readVendors);
}

std::vector<VendorAccount> AdminRepository::readVendors(cjson::View data)
{
    // The rows under "vendors" of the data, or of its "data" member when that is an object.
    const cjson::View inner = cjson::find(data, {"data"});
    // Both {"vendors":[…]} and {"data":{"vendors":[…]}} give the list. An outer data member that
    // is no object is ignored, and the top-level "vendors" is read instead.
    const cjson::View list = cjson::find(inner.is_object() ? inner : data, {"vendors"});
    return VendorAccount::listOf(list);
}

QCoro::Task<Result<bool>> AdminRepository::setVendorStatus(QString uid, int status)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::centralVendorToggleStatus(uid), statusBody(status),
                                                       cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to update status."));
}

QCoro::Task<Result<VendorProfile>> AdminRepository::vendorProfile(QString uid)
{
    const ApiResponse reply =
        co_await ApiClient::get(ApiEndpoints::centralVendorDetail(uid), {}, cjson::objectOrEmpty);
    // A failure always carries the fixed message here, never the service's message.
    if (!reply.success() || !reply.data)
        co_return Result<VendorProfile>::failure(QStringLiteral("Unable to load vendor profile details."));
    co_return Result<VendorProfile>::success(VendorProfile::fromJson(innerObject(reply)));
}

QCoro::Task<Result<PricingOverview>> AdminRepository::pricing()
{
    // The currencies request is awaited even when the plans request has failed, and only then are
    // the plans checked.
    const ApiResponse plans = co_await ApiClient::get(QStringLiteral("/api/central/plans"), {}, cjson::objectOrEmpty);
    const ApiResponse currencies =
        co_await ApiClient::get(QStringLiteral("/api/central/pricing/currencies"), {}, cjson::objectOrEmpty);
    if (!plans.success() || !plans.data)
        co_return Result<PricingOverview>::failure(messageOr(plans, "Failed to load plans."));
    PricingOverview overview;
    for (const Json& plan : cjson::list(innerObject(plans), {"plans"}, true))
        overview.plans.push_back({plan});
    const Json markets = innerObject(currencies);
    // Currencies and countries are read before the error check. A reply without data reads as an
    // empty object, so both lists come out empty.
    overview.currencies = cjson::list(markets, {"currencies"}, true);
    overview.countries = cjson::list(markets, {"countries"}, true);
    // The error is set only when the currencies reply has no data at all; a failed reply that
    // carries data still fills both lists.
    if (!currencies.data)
        overview.currenciesError = messageOr(currencies, "Failed to load currencies.");
    co_return Result<PricingOverview>::success(std::move(overview));
}

QCoro::Task<Result<bool>> AdminRepository::savePlan(Json body)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/plan/save"), std::move(body), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to save plan."));
}

QCoro::Task<PaymentsOverview> AdminRepository::payments()
{
    ReadReply<std::optional<Json>> config =
        co_await fetchRead<std::optional<Json>>(QStringLiteral("/api/central/cashfree/config"), {}, gatewayOf);
    ReadReply<Json> queue = co_await fetchRead<Json>(QStringLiteral("/api/central/manual-payments/queue"),
                                                     oneKey("status", "pending"), listUnder("payments"));
    ReadReply<Json> invoices =
        co_await fetchRead<Json>(QStringLiteral("/api/central/invoices"), oneKey("per_page", "20"), listUnder("invoices"));
    PaymentsOverview out;
    // A successful reply without data gives no gateway, and the queue and invoices become empty
    // lists.
    out.gateway = consolePart(std::move(config), QStringLiteral("Failed to load the gateway."), std::optional<Json>());
    out.payments = consolePart(std::move(queue), QStringLiteral("Failed to load payments."), Json::array());
    out.invoices = consolePart(std::move(invoices), QStringLiteral("Failed to load invoices."), Json::array());
    co_return out;
}

QCoro::Task<PingOutcome> AdminRepository::pingGateway()
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/cashfree/test-ping"), Json::object(), cjson::objectOrEmpty);
    if (!reply.success())
        co_return PingOutcome{messageOr(reply, "Ping Probe Failed"), false};
    const Json data = innerObject(reply);
    // "Connected" is shown whatever the code is. good is true only when status_code is a JSON
    // integer from 200 to 299: 503 shows "Connected (Status: 503, Latency: 120 ms)" with good
    // false, and the text "200" is not good either. A missing key is shown as "null".
    const std::optional<qint64> code = cjson::integer(data, {"status_code"});
    const Json* status = cjson::find(data, {"status_code"});
    const Json* latency = cjson::find(data, {"latency_ms"});
    const QString text = QStringLiteral("Connected (Status: %1, Latency: %2 ms)")
                             .arg(status ? cjson::toText(*status) : QStringLiteral("null"),
                                  latency ? cjson::toText(*latency) : QStringLiteral("null"));
    const bool good = status && status->is_number_integer() && code && *code >= 200 && *code <= 299;
    co_return PingOutcome{text, good};
}

QCoro::Task<Result<bool>> AdminRepository::approvePayment(Json id)
{
    const ApiResponse reply =
        co_await ApiClient::post(ApiEndpoints::centralManualPaymentApprove(id), Json::object(), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to approve."));
}

QCoro::Task<Result<bool>> AdminRepository::rejectPayment(Json id, QString reason)
{
    const ApiResponse reply =
        co_await ApiClient::post(ApiEndpoints::centralManualPaymentReject(id), reasonBody(reason), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to reject."));
}

/*
 * Three coroutine requests to the webhook service. overview() fetches the configuration and log
 * through fetchResult and parses it with WebhooksOverview::fromJson. retry() and ping() post and
 * then turn the ApiResponse into a Result themselves. A failure carries the service's message, or
 * a fixed fallback when that message is empty.
 */
#include "features/webhooks/WebhooksRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

namespace {
// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
Json pingBody(const QString& targetUrl) { return Json{{"target_url", cjson::toStd(targetUrl)}}; }
}  // namespace

QCoro::Task<Result<WebhooksOverview>> WebhooksRepository::overview()
{
    co_return co_await fetchResult<WebhooksOverview>(
        QStringLiteral("/api/vendor/webhooks"), {},
        QStringLiteral("Unable to load webhook configuration and delivery logs from server."),
        [](cjson::View data) { return WebhooksOverview::fromJson(data); });
}

QCoro::Task<Result<QString>> WebhooksRepository::retry(QString deliveryId)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::webhookRetry(deliveryId));
    if (!reply.success())
        co_return Result<QString>::failure(reply.message.isEmpty() ? QStringLiteral("Retry failed.") : reply.message);
    // The service's message is both the value and the Result's message, and it may be empty.
    co_return Result<QString>::success(reply.message, reply.message);
}

QCoro::Task<Result<std::optional<qint64>>> WebhooksRepository::ping(QString targetUrl)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/webhooks/test"), pingBody(targetUrl));
    using R = Result<std::optional<qint64>>;
    if (!reply.success())
        co_return R::failure(reply.message.isEmpty() ? QStringLiteral("Ping failed.") : reply.message);
    // The latency sits in a "data" object inside the reply's data.
    const Json& inner = cjson::objectAt(reply.dataObject(), {"data"});
    // A reply without latency_ms still succeeds, with an empty optional.
    co_return R::success(cjson::integer(inner, {"latency_ms"}), reply.message);
}

#include "features/webhooks/WebhooksRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {
// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
Json pingBody(const QString& targetUrl) { return Json{{"target_url", cjson::toStd(targetUrl)}}; }
}  // namespace

QCoro::Task<Result<WebhooksOverview>> WebhooksRepository::overview()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/webhooks"), {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<WebhooksOverview>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load webhook configuration and delivery logs from server.")
                                    : reply.message);
    co_return Result<WebhooksOverview>::success(WebhooksOverview::fromJson(*reply.data), reply.message);
}

QCoro::Task<Result<QString>> WebhooksRepository::retry(QString deliveryId)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::webhookRetry(deliveryId));
    if (!reply.success())
        co_return Result<QString>::failure(reply.message.isEmpty() ? QStringLiteral("Retry failed.") : reply.message);
    co_return Result<QString>::success(reply.message, reply.message);
}

QCoro::Task<Result<std::optional<qint64>>> WebhooksRepository::ping(QString targetUrl)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/webhooks/test"), pingBody(targetUrl));
    using R = Result<std::optional<qint64>>;
    if (!reply.success())
        co_return R::failure(reply.message.isEmpty() ? QStringLiteral("Ping failed.") : reply.message);
    const Json inner = cjson::object(reply.dataObject(), {"data"});
    co_return R::success(cjson::integer(inner, {"latency_ms"}), reply.message);
}

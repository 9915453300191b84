/*
 * Fetches the vendor profile and the subscription status, and posts profile edits, through
 * ApiClient, turning each reply into a Result. Both reads pass cjson::objectOrEmpty to the client.
 * They fail with the service's message when the reply is unsuccessful or carries no data.
 */
#include "features/profile/ProfileRepository.h"

#include "core/api/ApiClient.h"
#include "features/profile/ProfileRecords.h"

namespace ProfileRepository {

QCoro::Task<Result<Json>> profile()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/profile"), {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<Json>::failure(reply.message);
    const Json& data = *reply.data;
    const auto inner = data.find("profile");
    // Accepts the profile either wrapped under "profile" or given directly as the data.
    co_return Result<Json>::success(inner != data.end() && inner->is_object() ? *inner : data, reply.message);
}

QCoro::Task<Result<Json>> subscription()
{
    const ApiResponse reply =
        co_await ApiClient::get(QStringLiteral("/api/vendor/subscription/status"), {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<Json>::failure(reply.message);
    // Unwraps an inner "data" object when the status reply nests one.
    co_return Result<Json>::success(profile::subscriptionOf(*reply.data), reply.message);
}

QCoro::Task<Result<bool>> update(Json fields, QString fallback)
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/profile/update"), std::move(fields));
    co_return outcomeOf(reply, fallback);
}

}  // namespace ProfileRepository

#include "features/instagram/InstagramRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

// A GET whose data is kept when it is an object; a failure, or a success without data, gives
// the message or `fallback`.
template <typename T, typename Reader>
QCoro::Task<Result<T>> fetch(QString path, QString fallback, Reader read)
{
    const ApiResponse reply = co_await ApiClient::get(path, {}, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return Result<T>::failure(reply.message.isEmpty() ? fallback : reply.message);
    co_return Result<T>::success(read(*reply.data));
}

}  // namespace

QCoro::Task<Result<InstagramStatus>> InstagramRepository::status()
{
    return fetch<InstagramStatus>(QStringLiteral("/api/vendor/instagram/status"),
                                  QStringLiteral("Could not connect to Instagram Graph API."), InstagramStatus::fromJson);
}

QCoro::Task<Result<std::vector<IgConversation>>> InstagramRepository::conversations()
{
    return fetch<std::vector<IgConversation>>(QStringLiteral("/api/vendor/instagram/conversations"),
                                              QStringLiteral("Failed to load Instagram direct messages."),
                                              conversationsFromJson);
}

QCoro::Task<Result<std::vector<IgRule>>> InstagramRepository::rules()
{
    return fetch<std::vector<IgRule>>(QStringLiteral("/api/vendor/instagram/rules"),
                                      QStringLiteral("Failed to load Instagram automation rules."), rulesFromJson);
}

QCoro::Task<Result<bool>> InstagramRepository::toggleRule(int id)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::instagramToggleRule(id));
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? QString::fromLatin1("Failed to toggle automation rule.")
                                                                 : reply.message);
    co_return Result<bool>::success(true, reply.message);
}

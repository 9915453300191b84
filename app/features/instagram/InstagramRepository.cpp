#include "features/instagram/InstagramRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

namespace {

// A GET whose data is read where it arrives, as an empty object when it is not one; a failure,
// or a success without data, gives the message or `fallback`.
template <typename T, typename Reader>
QCoro::Task<Result<T>> fetch(QString path, QString fallback, Reader read)
{
    ReadReply<T> reply;
    if constexpr (std::is_invocable_v<Reader, cjson::View>) {
        // Read in place: data that is no object has no members, as an empty object.
        reply = co_await fetchRead<T>(path, {}, read);
    } else {
        const auto asObject = [read](const Json& data) {
            static const Json empty = Json::object();
            return read(data.is_object() ? data : empty);
        };
        reply = co_await fetchRead<T>(path, {}, asObject);
    }
    Result<T> result = resultOf(std::move(reply), fallback);
    // A success carries no message here.
    co_return result ? Result<T>::success(result.take()) : std::move(result);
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

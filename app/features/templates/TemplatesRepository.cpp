/*
 * Fetches the template list and starts a sync with the service. Both check that the reply's data
 * is an object by throwing from their readers. The list's rows are read by readList, and sync
 * gives back only success and message.
 */
#include "features/templates/TemplatesRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ResultFetch.h"

#include <stdexcept>

namespace {

void requireObject(const Json& data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
}

// Used as the reply reader in sync: it returns the data unchanged, or it throws when the data is
// not an object.
Json objectRequired(Json data)
{
    requireObject(data);
    return data;
}

}  // namespace

QCoro::Task<Result<std::vector<MessageTemplate>>> TemplatesRepository::list()
{
    co_return co_await fetchResult<std::vector<MessageTemplate>>(
        QStringLiteral("/api/vendor/templates"), {}, QStringLiteral("Failed to load templates."), readList);
}

std::vector<MessageTemplate> TemplatesRepository::readList(cjson::View data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
    return MessageTemplate::listOf(data.member("data"));
}

QCoro::Task<Result<bool>> TemplatesRepository::sync()
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/templates/sync"), std::nullopt, objectRequired);
    // An empty failure message falls back to "Sync failed.", so the bar never shows a blank error.
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? QStringLiteral("Sync failed.") : reply.message);
    co_return Result<bool>::success(true, reply.message);
}

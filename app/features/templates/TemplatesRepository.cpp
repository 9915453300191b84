#include "features/templates/TemplatesRepository.h"

#include "core/api/ApiClient.h"

#include <stdexcept>

namespace {

Json requireObject(Json data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
    return data;
}

}  // namespace

QCoro::Task<Result<std::vector<MessageTemplate>>> TemplatesRepository::list()
{
    ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/templates"), {}, requireObject);
    co_return readList(std::move(reply));
}

Result<std::vector<MessageTemplate>> TemplatesRepository::readList(ApiResponse&& reply)
{
    using R = Result<std::vector<MessageTemplate>>;
    if (!reply.success() || !reply.data)
        return R::failure(reply.message.isEmpty() ? QStringLiteral("Failed to load templates.") : reply.message);
    std::vector<MessageTemplate> rows;
    Json& data = *reply.data;
    const auto list = data.is_object() ? data.find("data") : data.end();
    if (data.is_object() && list != data.end() && list->is_array()) {
        rows.reserve(list->size());
        for (Json& row : *list)
            if (row.is_object())
                rows.push_back(MessageTemplate::fromJson(std::move(row)));
    }
    return R::success(std::move(rows), reply.message);
}

QCoro::Task<Result<bool>> TemplatesRepository::sync()
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/templates/sync"), std::nullopt, requireObject);
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? QStringLiteral("Sync failed.") : reply.message);
    co_return Result<bool>::success(true, reply.message);
}

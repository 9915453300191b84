#include "features/notifications/NotificationsRepository.h"

#include "core/api/ApiClient.h"

Result<std::vector<NotificationRow>> NotificationsRepository::readList(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data)
        return Result<std::vector<NotificationRow>>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load notifications from server.") : reply.message);
    // Read in place: a long list is never copied.
    static const Json empty = Json::object();
    const Json& data = reply.data->is_object() ? *reply.data : empty;
    auto it = data.find("notifications");
    if (it == data.end())
        it = data.find("data");
    std::vector<NotificationRow> rows;
    if (it != data.end() && it->is_array()) {
        rows.reserve(it->size());
        for (const Json& element : *it)
            if (element.is_object())
                rows.push_back(NotificationRow::fromJson(element));
    }
    return Result<std::vector<NotificationRow>>::success(std::move(rows), reply.message);
}

QCoro::Task<Result<std::vector<NotificationRow>>> NotificationsRepository::list()
{
    const QString endpoint = QStringLiteral("/api/vendor/notifications/list");
    const ApiResponse reply = co_await ApiClient::get(endpoint, {}, &cjson::objectOrEmpty);
    co_return readList(reply);
}

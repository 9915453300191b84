#include "features/notifications/NotificationsRepository.h"

#include "core/api/ResultFetch.h"

std::vector<NotificationRow> NotificationsRepository::rowsOf(const Json& data)
{
    std::vector<NotificationRow> rows;
    if (!data.is_object())
        return rows;
    auto it = data.find("notifications");
    if (it == data.end())
        it = data.find("data");
    if (it != data.end() && it->is_array()) {
        rows.reserve(it->size());
        for (const Json& element : *it)
            if (element.is_object())
                rows.push_back(NotificationRow::fromJson(element));
    }
    return rows;
}

QCoro::Task<Result<std::vector<NotificationRow>>> NotificationsRepository::list()
{
    co_return co_await fetchResult<std::vector<NotificationRow>>(
        QStringLiteral("/api/vendor/notifications/list"), {}, QStringLiteral("Unable to load notifications from server."),
        [](const Json& data) { return rowsOf(data); });
}

#include "features/notifications/NotificationsRepository.h"

#include "core/api/ResultFetch.h"

std::vector<NotificationRow> NotificationsRepository::rowsOf(cjson::View data)
{
    if (!data.is_object())
        return {};
    // "notifications" when it is there at all (null included), else "data".
    return recordsUnder<NotificationRow>(data, data.member("notifications") ? "notifications" : "data");
}

QCoro::Task<Result<NotificationList>> NotificationsRepository::list()
{
    co_return co_await fetchResult<NotificationList>(
        QStringLiteral("/api/vendor/notifications/list"), {}, QStringLiteral("Unable to load notifications from server."),
        [](cjson::View data) { return NotificationList::of(rowsOf(data)); });
}

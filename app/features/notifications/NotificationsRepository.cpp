/*
 * Loads the workspace's notifications from the service and turns a list reply's data into rows
 * with their identifiers, taking "notifications" before "data".
 */
#include "features/notifications/NotificationsRepository.h"

#include "core/api/ResultFetch.h"

NotificationList NotificationsRepository::listOf(cjson::View data)
{
    if (!data.is_object())
        return {};
    // "notifications" when it is there at all (null included), else "data".
    const cjson::View notifications = data.member("notifications");
    return NotificationList::of(notifications ? notifications : data.member("data"));
}

QCoro::Task<Result<NotificationList>> NotificationsRepository::list()
{
    // listOf converts the reply's data; the text is the message given when the request fails.
    co_return co_await fetchResult<NotificationList>(
        QStringLiteral("/api/vendor/notifications/list"), {}, QStringLiteral("Unable to load notifications from server."),
        &NotificationsRepository::listOf);
}

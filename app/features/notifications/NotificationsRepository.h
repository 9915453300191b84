#pragma once
#include "core/api/Result.h"
#include "features/notifications/NotificationRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

class NotificationsRepository {
public:
    // The workspace's notifications in the service's order, with their identifiers.
    static QCoro::Task<Result<NotificationList>> list();
    // The rows of a list reply's data with their identifiers: under "notifications", else under
    // "data"; non-objects skipped, and none when the data is not an object.
    static NotificationList listOf(cjson::View data);
};

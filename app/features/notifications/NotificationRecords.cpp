#include "features/notifications/NotificationRecords.h"

#include "core/notifications/LiveNotificationService.h"


namespace {
// Only true, the number 1 and the text "1" are read; "true" as text is not.
bool isOne(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() == 1.0;
    return value.is_string() && value.get_ref<const std::string&>() == "1";
}
}  // namespace

NotificationRow NotificationRow::fromJson(const Json& object)
{
    NotificationRow row;
    if (const auto it = object.find("id"); it != object.end())
        row.id = *it;
    row.uid = cjson::str(object, {"uid"});
    row.category = cjson::str(object, {"category", "type"});
    row.title = cjson::str(object, {"title"}, row.title);
    row.message = cjson::str(object, {"message"});
    row.actionUrl = cjson::str(object, {"action_url"});
    if (const auto it = object.find("created_at"); it != object.end())
        row.createdAt = *it;
    if (const auto it = object.find("is_read"); it != object.end())
        row.isRead = isOne(*it);
    return row;
}

NotificationRow NotificationRow::fromEvent(const LiveNotificationEvent& event)
{
    return fromJson(event.toMap());
}

qint64 NotificationRow::numericId() const
{
    if (id.is_number_float())
        return cjson::wholeOf(id.get<double>()).value_or(0);
    return id.is_number_integer() ? id.get<qint64>() : 0;
}

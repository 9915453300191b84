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

// The member as sent (null included), or nothing when absent.
std::optional<Json> sentAt(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? std::nullopt : std::optional<Json>(*it);
}
std::optional<Json> sentAt(cjson::View object, const char* key)
{
    const cjson::View value = object.member(key);
    return value ? std::optional<Json>(value.toJson()) : std::nullopt;
}

template <typename Object>
NotificationRow rowOf(const Object& object)
{
    NotificationRow row;
    if (auto id = sentAt(object, "id"))
        row.id = std::move(*id);
    row.uid = cjson::str(object, {"uid"});
    row.category = cjson::str(object, {"category", "type"});
    row.title = cjson::str(object, {"title"}, row.title);
    row.message = cjson::str(object, {"message"});
    row.actionUrl = cjson::str(object, {"action_url"});
    if (auto created = sentAt(object, "created_at"))
        row.createdAt = std::move(*created);
    if (const auto read = sentAt(object, "is_read"))
        row.isRead = isOne(*read);
    return row;
}
}  // namespace

NotificationRow NotificationRow::fromJson(const Json& object) { return rowOf(object); }
NotificationRow NotificationRow::fromJson(cjson::View object) { return rowOf(object); }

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

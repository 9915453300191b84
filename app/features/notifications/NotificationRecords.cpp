#include "features/notifications/NotificationRecords.h"

#include "core/notifications/LiveNotificationService.h"


namespace {
// Only true, the number 1 and the text "1" are read; "true" as text is not.
bool ntfIsOne(cjson::View value)
{
    if (value.is_boolean())
        return value.boolean();
    if (value.is_number())
        return value.real() == 1.0;
    return value.text() == "1";
}

// A member's display text; null, a list or an object give `fallback`.
QString ntfTextOf(cjson::View value, const QString& fallback = {})
{
    return value.is_null() || value.is_object() || value.is_array() ? fallback : cjson::toText(value);
}
}  // namespace

NotificationRow NotificationRow::fromJson(cjson::View object)
{
    NotificationRow row;
    cjson::View category, type;
    // One walk over the members (a duplicate key reads as its last value): 10,000 rows are
    // read per load.
    for (const cjson::Member m : object.items()) {
        const std::string_view key = m.key;
        const cjson::View v = m.value;
        if (key == "id") {
            row._numericId = v.is_number_float() ? cjson::wholeOf(v.real()).value_or(0) : v.is_number_integer() ? v.whole() : 0;
        } else if (key == "uid") {
            row.uid = ntfTextOf(v);
        } else if (key == "category") {
            category = v;
        } else if (key == "type") {
            type = v;
        } else if (key == "title") {
            row.title = ntfTextOf(v, row.title);
        } else if (key == "message") {
            row.message = ntfTextOf(v);
        } else if (key == "action_url") {
            row.actionUrl = ntfTextOf(v);
        } else if (key == "created_at") {
            row.createdAt = CorvaniTimezoneFormatter::fromJson(v);
        } else if (key == "is_read") {
            row.isRead = ntfIsOne(v);
        }
    }
    // "category" when it is sent and not null, else "type".
    row.category = ntfTextOf(category && !category.is_null() ? category : type);
    return row;
}

NotificationRow NotificationRow::fromJson(const Json& object)
{
    const std::optional<cjson::Document> read = cjson::Document::parse(cjson::dump(object));
    return fromJson(read ? read->root() : cjson::View());
}

NotificationRow NotificationRow::fromEvent(const LiveNotificationEvent& event)
{
    return fromJson(event.toMap());
}

void NotificationIds::remember(const NotificationRow& row)
{
    if (!row.uid.isEmpty())
        uids.insert(row.uid);
    if (row.numericId() > 0)
        ids.insert(row.numericId());
}

bool NotificationIds::seen(const QString& uid, qint64 id) const
{
    return (!uid.isEmpty() && uids.contains(uid)) || (id > 0 && ids.contains(id));
}

NotificationList NotificationList::of(std::vector<NotificationRow> rows)
{
    NotificationList list;
    list.rows = std::move(rows);
    list.ids.uids.reserve(qsizetype(list.rows.size()));
    list.ids.ids.reserve(qsizetype(list.rows.size()));
    for (const NotificationRow& row : list.rows)
        list.ids.remember(row);
    return list;
}

/*
 * Reads live notification events and sync pages from the service's JSON, filling defaults for
 * missing fields. Events can also be written back out as a map with the same keys. Flags are read
 * through isOne, and a page accepts its body either wrapped in "data" or bare.
 */
#include "core/notifications/LiveNotificationEvent.h"

#include <algorithm>
#include <climits>

namespace {

// The service's flags: only true, the number 1 and the text "1" count; "true" as text does
// not (the notifications centre reads its rows the same way).
bool isOne(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() == 1.0;
    return v->is_string() && v->get_ref<const std::string&>() == "1";
}

}  // namespace

LiveNotificationEvent LiveNotificationEvent::fromJson(const Json& object)
{
    LiveNotificationEvent e;
    e.id = cjson::integer(object, {"id"}, 0);
    e.uid = cjson::str(object, {"uid"});
    // Missing fields get defaults: id 0, category "general" and title "Notification".
    e.category = cjson::str(object, {"category"}, QStringLiteral("general"));
    e.title = cjson::str(object, {"title"}, QStringLiteral("Notification"));
    e.message = cjson::str(object, {"message"});
    e.actionUrl = cjson::str(object, {"action_url"});
    e.isRead = isOne(object, "is_read");
    e.createdAt = cjson::str(object, {"created_at"});
    return e;
}

Json LiveNotificationEvent::toMap() const
{
    Json m = Json::object();
    m["id"] = id;
    m["uid"] = uid.toStdString();
    m["category"] = category.toStdString();
    m["title"] = title.toStdString();
    m["message"] = message.toStdString();
    m["action_url"] = actionUrl.toStdString();
    // `is_read` is written as a JSON boolean, which isOne reads back as true, so toMap followed by
    // fromJson keeps the flag.
    m["is_read"] = isRead;
    m["created_at"] = createdAt.toStdString();
    return m;
}

NotificationSyncPage NotificationSyncPage::fromJson(const Json& data)
{
    NotificationSyncPage page;
    const Json* inner = cjson::find(data, {"data"});
    // A "data" member that is not an object means the outer object is read instead.
    const Json& body = inner && inner->is_object() ? *inner : data;
    // The count is clamped to 0..INT_MAX so a negative or huge value can't wrap when narrowed to
    // int; for example, -3 becomes 0.
    page.unreadCount = int(std::clamp<qint64>(cjson::integer(body, {"unread_count"}, 0), 0, INT_MAX));
    page.nextCursor = cjson::integer(body, {"next_cursor"});
    page.hasMore = isOne(body, "has_more");
    const Json* events = cjson::find(body, {"new_notifications"});
    // A list that is present but not an array marks the page malformed and drops its events, while
    // a missing list just gives an empty page.
    if (events && !events->is_array()) {
        page.malformed = true;
        return page;
    }
    for (size_t i = 0; events && i < events->size(); ++i) {
        const Json& item = (*events)[i];
        // Entries that are not objects are skipped without marking the page malformed.
        if (item.is_object())
            page.events.append(LiveNotificationEvent::fromJson(item));
    }
    return page;
}

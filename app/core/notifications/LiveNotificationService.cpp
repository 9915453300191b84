#include "core/notifications/LiveNotificationService.h"

#include <QCoreApplication>

LiveNotificationEvent LiveNotificationEvent::fromJson(const Json& object)
{
    LiveNotificationEvent e;
    e.id = cjson::integer(object, {"id"}, 0);
    e.uid = cjson::str(object, {"uid"});
    e.category = cjson::str(object, {"category"}, QStringLiteral("general"));
    e.title = cjson::str(object, {"title"}, QStringLiteral("Notification"));
    e.message = cjson::str(object, {"message"});
    e.actionUrl = cjson::str(object, {"action_url"});
    e.isRead = cjson::boolean(object, {"is_read"});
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
    m["is_read"] = isRead;
    m["created_at"] = createdAt.toStdString();
    return m;
}

LiveNotificationService::LiveNotificationService(QObject* parent) : QObject(parent) {}

LiveNotificationService* LiveNotificationService::instance()
{
    static LiveNotificationService* service = new LiveNotificationService(QCoreApplication::instance());
    return service;
}

void LiveNotificationService::start() { m_started = true; }

#include "features/notifications/NotificationRecords.h"

#include "core/notifications/LiveNotificationService.h"
#include "ui/theme/AppTheme.h"

#include <QColor>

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

NotificationLook lookOfCategory(const QString& category)
{
    const QString c = category.toLower();
    if (c == QLatin1String("lead") || c == QLatin1String("crm"))
        return {QStringLiteral("user"), Palette::info};
    if (c == QLatin1String("order") || c == QLatin1String("commerce"))
        return {QStringLiteral("shopping-bag"), Palette::confirm};
    if (c == QLatin1String("campaign") || c == QLatin1String("broadcast"))
        return {QStringLiteral("megaphone"), QColor(0x7C, 0x3A, 0xED)};
    if (c == QLatin1String("message") || c == QLatin1String("chat") || c == QLatin1String("whatsapp"))
        return {QStringLiteral("chat"), QColor(0x05, 0x96, 0x69)};
    if (c == QLatin1String("payment") || c == QLatin1String("billing"))
        return {QStringLiteral("credit-card"), QColor(0xD9, 0x77, 0x06)};
    if (c == QLatin1String("new_vendor"))
        return {QStringLiteral("store"), QColor(0x25, 0x63, 0xEB)};
    return {QStringLiteral("bell"), Palette::muted};
}

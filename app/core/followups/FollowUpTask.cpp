#include "core/followups/FollowUpTask.h"

#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"

namespace {

std::optional<QString> nameIn(const Json& row, const char* objectKey, const char* key)
{
    const auto it = row.find(objectKey);
    if (it == row.end() || !it->is_object())
        return std::nullopt;
    return cjson::str(*it, {key});
}

}  // namespace

FollowUpTask FollowUpTask::fromJson(Json row)
{
    FollowUpTask t;
    const Json& r = row;
    if (const auto it = r.find("uid"); it != r.end()) {
        if (it->is_string())
            t.uid = QString::fromStdString(it->get_ref<const std::string&>());
        else if (it->is_number_integer())
            t.uid = cjson::toText(*it);
    }
    t.title = cjson::str(r, {"title"}, QStringLiteral("Follow-Up"));
    t.status = cjson::str(r, {"status"});
    t.completed = t.status == QLatin1String("completed");
    t.overdue = t.status == QLatin1String("overdue");
    const Json* flag = cjson::find(r, {"is_overdue"});
    t.isOverdueFlag = flag && flag->is_boolean() && flag->get<bool>();
    if (const auto when = row.find("scheduled_at"); when != row.end())
        t._scheduledAt = std::move(*when);
    t.contactName = nameIn(r, "contact", "name");
    t.leadTitle = nameIn(r, "lead", "title");
    t.notes = cjson::str(r, {"notes"});
    t.priority = cjson::str(r, {"priority"});
    return t;
}

bool FollowUpTask::canComplete() const { return !uid.isEmpty() && !ApiEndpoints::followUpComplete(uid).isNull(); }

void FollowUpTask::formatScheduled() const
{
    if (_formatted)
        return;
    const auto value = CorvaniTimezoneFormatter::fromJson(_scheduledAt);
    _scheduled = CorvaniTimezoneFormatter::formatDateDisplay(value);
    _scheduledIso = CorvaniTimezoneFormatter::formatDateIso(value);
    _formatted = true;
}

const QString& FollowUpTask::scheduled() const
{
    formatScheduled();
    return _scheduled;
}

const QString& FollowUpTask::scheduledIso() const
{
    formatScheduled();
    return _scheduledIso;
}

namespace followups {

namespace {
QDateTime wallNow()
{
    const QDateTime wall = CorvaniTimezoneFormatter::toWorkspaceTime(CorvaniTimezoneFormatter::now());
    return QDateTime(wall.date(), wall.time(), Qt::UTC);
}
}  // namespace

QDateTime defaultWallMoment() { return wallNow().addSecs(24 * 3600); }

QDate workspaceToday() { return wallNow().date(); }

QDateTime wallStartOf(const QDate& day) { return QDateTime(day, QTime(0, 0), Qt::UTC); }

QString wireText(const QDateTime& wall)
{
    return wall.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + wall.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

QString dayText(const QDateTime& wall) { return wall.date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace followups

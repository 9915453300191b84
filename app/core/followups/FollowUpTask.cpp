#include "core/followups/FollowUpTask.h"

#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"

namespace {

template <typename Row>
std::optional<QString> nameIn(const Row& row, const char* objectKey, const char* key)
{
    const auto object = cjson::find(row, {objectKey});
    if (!object || !object->is_object())
        return std::nullopt;
    return cjson::str(*object, {key});
}

}  // namespace

template <typename Row>
void FollowUpTask::readFields(const Row& r)
{
    if (const auto uidValue = cjson::find(r, {"uid"})) {
        if (uidValue->is_string() || uidValue->is_number_integer())
            uid = cjson::toText(*uidValue);
    }
    title = cjson::str(r, {"title"}, QStringLiteral("Follow-Up"));
    status = cjson::str(r, {"status"});
    completed = status == QLatin1String("completed");
    overdue = status == QLatin1String("overdue");
    const auto flag = cjson::find(r, {"is_overdue"});
    isOverdueFlag = flag && flag->is_boolean() && cjson::boolean(r, {"is_overdue"});
    contactName = nameIn(r, "contact", "name");
    leadTitle = nameIn(r, "lead", "title");
    notes = cjson::str(r, {"notes"});
    priority = cjson::str(r, {"priority"});
}

FollowUpTask FollowUpTask::fromJson(Json row)
{
    FollowUpTask t;
    t.readFields(row);
    if (const auto when = row.find("scheduled_at"); when != row.end())
        t._scheduledAt = std::move(*when);
    return t;
}

FollowUpTask FollowUpTask::fromJson(cjson::View row)
{
    FollowUpTask t;
    t.readFields(row);
    t._scheduledAt = row.member("scheduled_at").toJson();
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

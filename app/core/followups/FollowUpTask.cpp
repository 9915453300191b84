#include "core/followups/FollowUpTask.h"

#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"

namespace {

// A member's display text: texts as they are, numbers and booleans in their text form; null, a
// list or an object give `fallback`.
QString fuTextOf(cjson::View value, const QString& fallback = {})
{
    if (value.is_null() || value.is_object() || value.is_array())
        return fallback;
    return cjson::toText(value);
}

// Statuses and priorities repeat on every row: the usual words share one constant text rather
// than a copy per row of a long list.
QString fuWordOf(cjson::View value)
{
    static const QString words[] = {QStringLiteral("pending"), QStringLiteral("completed"), QStringLiteral("overdue"),
                                    QStringLiteral("low"),     QStringLiteral("medium"),    QStringLiteral("high"),
                                    QStringLiteral("urgent")};
    const std::string_view t = value.text();
    for (const QString& word : words)
        if (QLatin1StringView(t.data(), qsizetype(t.size())) == word)
            return word;
    return fuTextOf(value);
}

// The `key` text of a nested object; nothing unless the value is an object.
std::optional<QString> fuNameIn(cjson::View object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    return cjson::str(object, {key});
}

}  // namespace

FollowUpTask FollowUpTask::fromJson(cjson::View row)
{
    FollowUpTask t;
    t.title = QStringLiteral("Follow-Up");
    // One walk over the members (a duplicate key reads as its last value) instead of a
    // search per field: a long list reads 10,000 of these.
    for (const cjson::Member m : row.items()) {
        const std::string_view key = m.key;
        const cjson::View v = m.value;
        if (key == "uid") {
            if (v.is_string() || v.is_number_integer())
                t.uid = cjson::toText(v);
        } else if (key == "title") {
            t.title = fuTextOf(v, t.title);
        } else if (key == "status") {
            t.status = fuWordOf(v);
        } else if (key == "is_overdue") {
            t.isOverdueFlag = v.is_boolean() && v.boolean();
        } else if (key == "contact") {
            t.contactName = fuNameIn(v, "name");
        } else if (key == "lead") {
            t.leadTitle = fuNameIn(v, "title");
        } else if (key == "notes") {
            t.notes = fuTextOf(v);
        } else if (key == "priority") {
            t.priority = fuWordOf(v);
        } else if (key == "scheduled_at") {
            t._scheduledAt = CorvaniTimezoneFormatter::fromJson(v);
        }
    }
    t.completed = t.status == QLatin1String("completed");
    t.overdue = t.status == QLatin1String("overdue");
    return t;
}

FollowUpTask FollowUpTask::fromJson(const Json& row)
{
    const std::optional<cjson::Document> read = cjson::Document::parse(cjson::dump(row));
    return fromJson(read ? read->root() : cjson::View());
}

bool FollowUpTask::canComplete() const { return !uid.isEmpty() && !ApiEndpoints::followUpComplete(uid).isNull(); }

void FollowUpTask::formatScheduled() const
{
    if (_formatted)
        return;
    _scheduled = CorvaniTimezoneFormatter::formatDateDisplay(_scheduledAt);
    _scheduledIso = CorvaniTimezoneFormatter::formatDateIso(_scheduledAt);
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

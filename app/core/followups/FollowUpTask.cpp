/*
 * Builds follow-up task rows from JSON in two stages. read scans each row once for the fields the
 * list decides on, namely completion, overdue, linking and the notes' size, and it keeps the row's
 * bytes. texts parses those bytes again on its first call and caches the display texts. scheduled
 * formats the date lazily into that same cache, and scheduledIso relies on it having run. The
 * followups functions work with wall times: workspace clock readings carried in a UTC QDateTime,
 * so that no further zone shift is applied.
 */
#include "core/followups/FollowUpTask.h"

#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"

namespace {

// A member's display text: texts as they are, numbers and booleans in their text form; null, a
// list or an object give `fallback`.
QString fuTextOf(cjson::View value, const QString& fallback = {})
{
    // readsAsText decides what counts as text, and toText gives that text form.
    return cjson::readsAsText(value) ? cjson::toText(value) : fallback;
}

// The `key` text of a nested object; nothing unless the value is an object.
std::optional<QString> fuNameIn(cjson::View object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    // Returns nothing for a non-object; otherwise the result is whatever cjson::str gives for the
    // key.
    return cjson::str(object, {key});
}

}  // namespace

FollowUpTask FollowUpTask::read(cjson::View row, cjson::RowBytes bytes)
{
    FollowUpTask t;
    t._row = std::move(bytes);
    // Only what the list decides on is read now; a duplicate key reads as its last value.
    for (const cjson::Member m : row.items()) {
        if (m.key == "status") {
            // Only the exact texts "completed" and "overdue" set these flags; any other status
            // leaves both false.
            t.completed = m.value.text() == "completed";
            t.overdue = m.value.text() == "overdue";
        } else if (m.key == "is_overdue") {
            // A value that is not a boolean, such as "true" or 1, reads as false.
            t.isOverdueFlag = m.value.is_boolean() && m.value.boolean();
        } else if (m.key == "notes") {
            // UTF-8: every byte but a continuation byte starts a character.
            t.notesChars = 0;
            t.notesBreaks = 0;
            for (const char c : m.value.text()) {
                // For "héllo\n" (7 bytes; é is 2 bytes), the count is 6 characters and 1 break.
                t.notesChars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
                t.notesBreaks += c == '\n' ? 1 : 0;
            }
        }
        // Once true, it stays true: one contact or lead object is enough.
        if (m.key == "contact" || m.key == "lead")
            t.linked = t.linked || m.value.is_object();
    }
    return t;
}

FollowUpTask FollowUpTask::fromJson(cjson::View row) { return read(row, cjson::RowBytes::of(row)); }

std::vector<FollowUpTask> FollowUpTask::listOf(cjson::View data, const char* key)
{
    // When data is not an object, an empty View is passed on.
    const cjson::View list = data.is_object() ? data.member(key) : cjson::View();
    return cjson::RowBytes::listOf<FollowUpTask>(list, &FollowUpTask::read);
}

FollowUpTask FollowUpTask::fromJson(const Json& row)
{
    // Round-trips through text; if the parse fails, the row is read from an empty View.
    const std::optional<cjson::Document> read = cjson::Document::parse(cjson::dump(row));
    return fromJson(read ? read->root() : cjson::View());
}

const FollowUpTask::Texts& FollowUpTask::texts() const
{
    // Built at most once per task and kept through _texts.
    if (_texts)
        return *_texts;
    _texts = std::make_shared<Texts>();
    Texts& t = *_texts;
    // The bytes outlive the document, which is read and dropped here.
    const std::optional<cjson::Document> doc = _row.read();
    const cjson::View row = doc ? doc->root() : cjson::View();
    for (const cjson::Member m : row.items()) {
        const std::string_view key = m.key;
        const cjson::View v = m.value;
        if (key == "uid") {
            // Only text or integer ids are kept; a float or other value leaves uid unchanged.
            if (v.is_string() || v.is_number_integer())
                t.uid = cjson::toText(v);
        } else if (key == "title") {
            // A non-text title keeps the value read so far, such as the one from an earlier
            // duplicate key.
            t.title = fuTextOf(v, t.title);
        } else if (key == "status") {
            t.status = fuTextOf(v);
        } else if (key == "contact") {
            t.contactName = fuNameIn(v, "name");
        } else if (key == "lead") {
            t.leadTitle = fuNameIn(v, "title");
        } else if (key == "notes") {
            t.notes = fuTextOf(v);
        } else if (key == "priority") {
            t.priority = fuTextOf(v);
        } else if (key == "scheduled_at") {
            t.scheduledAt = CorvaniTimezoneFormatter::fromJson(v);
        }
    }
    return t;
}

// Needs both a non-empty uid and a non-null endpoint built from it.
bool FollowUpTask::canComplete() const { return !uid().isEmpty() && !ApiEndpoints::followUpComplete(uid()).isNull(); }

const QString& FollowUpTask::scheduled() const
{
    const Texts& t = texts();
    // Both formats are computed together, once, and the flag records that this has happened.
    if (!t.formatted) {
        Texts& w = *_texts;
        w.scheduled = CorvaniTimezoneFormatter::formatDateDisplay(t.scheduledAt);
        w.scheduledIso = CorvaniTimezoneFormatter::formatDateIso(t.scheduledAt);
        w.formatted = true;
    }
    return t.scheduled;
}

const QString& FollowUpTask::scheduledIso() const
{
    // Called only so that the cache is filled.
    scheduled();
    return _texts->scheduledIso;
}

namespace followups {

namespace {
QDateTime wallNow()
{
    const QDateTime wall = CorvaniTimezoneFormatter::toWorkspaceTime(CorvaniTimezoneFormatter::now());
    // Keeps the workspace date and time but relabels them as UTC, dropping the zone.
    return QDateTime(wall.date(), wall.time(), Qt::UTC);
}
}  // namespace

// UTC has no daylight-saving shifts, so the result is exactly one calendar day later on the wall
// clock.
QDateTime defaultWallMoment() { return wallNow().addSecs(24 * 3600); }

QDate workspaceToday() { return wallNow().date(); }

// Midnight at the start of the given day, as a wall time.
QDateTime wallStartOf(const QDate& day) { return QDateTime(day, QTime(0, 0), Qt::UTC); }

QString wireText(const QDateTime& wall)
{
    // Wall time written as yyyy-MM-ddTHH:mm:ss.zzz, with no zone suffix.
    return wall.date().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T') + wall.time().toString(QStringLiteral("HH:mm:ss.zzz"));
}

// Only the date part, in the same format.
QString dayText(const QDateTime& wall) { return wall.date().toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace followups

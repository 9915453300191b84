#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/json/RowBytes.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

// One follow-up task as the service sends it. The follow-ups page and a lead's detail both list
// and create them. A list reads 10,000 of these and draws a screenful: a task keeps its row's
// bytes as received, and its texts are read from them when first asked for.
struct FollowUpTask {
    bool completed = false;      // "status" is "completed"
    bool overdue = false;        // "status" is "overdue"
    bool isOverdueFlag = false;  // "is_overdue" is the boolean true (reminder rows)
    // What a list's row height is estimated from without reading the texts: the notes' length
    // in characters and their line breaks, and whether a contact or a lead is named.
    int notesChars = 0;
    int notesBreaks = 0;
    bool linked = false;

    const QString& uid() const { return texts().uid; }      // text, or an integer in decimal; else empty
    const QString& title() const { return texts().title; }  // "Follow-Up" when absent
    const QString& status() const { return texts().status; }  // as sent, empty when absent
    const std::optional<QString>& contactName() const { return texts().contactName; }  // only when "contact" is an object
    const std::optional<QString>& leadTitle() const { return texts().leadTitle; }      // only when "lead" is an object
    const QString& notes() const { return texts().notes; }
    const QString& priority() const { return texts().priority; }

    static FollowUpTask fromJson(const Json& row);
    static FollowUpTask fromJson(cjson::View row);
    // The tasks of the object elements of the list under `key` of `data`, in order (none when
    // `data` is no object or holds no list there). They share one copy of the list's bytes.
    static std::vector<FollowUpTask> listOf(cjson::View data, const char* key);
    // "Complete" needs a uid that can travel as one path segment.
    bool canComplete() const;
    // "dd MMM yyyy" in the workspace zone, empty without a date.
    const QString& scheduled() const;
    // "yyyy-MM-dd" in the workspace zone.
    const QString& scheduledIso() const;

private:
    struct Texts {
        QString uid;
        QString title = QStringLiteral("Follow-Up");
        QString status;
        std::optional<QString> contactName;
        std::optional<QString> leadTitle;
        QString notes;
        QString priority;
        CorvaniTimezoneFormatter::DateValue scheduledAt;  // as sent
        // Dates are formatted when a row is first drawn.
        bool formatted = false;
        QString scheduled;
        QString scheduledIso;
    };
    const Texts& texts() const;
    // The row's JSON text as received: a range of a copy of its list's bytes.
    cjson::RowBytes _row;
    static FollowUpTask read(cjson::View row, cjson::RowBytes bytes);
    // Read once, shared by the copies of the task (a filtered copy of the list).
    mutable std::shared_ptr<Texts> _texts;
};
// What names each record across a list's reloads.
inline QString recordKey(const FollowUpTask& t) { return t.uid(); }

// Scheduling works on the workspace's wall clock, whatever the computer's zone. A wall time is
// held as a plain reading (a QDateTime marked UTC that means "what the workspace clock shows").
namespace followups {

// The workspace's wall clock now plus 24 hours, with milliseconds.
QDateTime defaultWallMoment();
// The workspace's calendar day now.
QDate workspaceToday();
// A picked day at 00:00:00.000.
QDateTime wallStartOf(const QDate& day);
// "2026-03-05T00:00:00.000": the wall time without a zone, as the service reads it.
QString wireText(const QDateTime& wall);
// "2026-03-05".
QString dayText(const QDateTime& wall);

}  // namespace followups

#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

// One follow-up task as the service sends it, read once for drawing. The follow-ups page and
// a lead's detail both list and create them.
struct FollowUpTask {
    QString uid;    // text, or an integer in decimal; empty otherwise
    QString title;  // "Follow-Up" when absent
    QString status; // as sent, empty when absent
    bool completed = false;
    bool overdue = false;
    bool isOverdueFlag = false;  // "is_overdue" is the boolean true (reminder rows)
    std::optional<QString> contactName;  // only when "contact" is an object
    std::optional<QString> leadTitle;    // only when "lead" is an object
    QString notes;
    QString priority;

    // Read in one pass over the row's members; a tree is read through its text.
    static FollowUpTask fromJson(const Json& row);
    static FollowUpTask fromJson(cjson::View row);
    // "Complete" needs a uid that can travel as one path segment.
    bool canComplete() const;
    // "dd MMM yyyy" in the workspace zone, empty without a date.
    const QString& scheduled() const;
    // "yyyy-MM-dd" in the workspace zone.
    const QString& scheduledIso() const;

private:
    // Dates are formatted when a row is first drawn, not for every row of a long list.
    void formatScheduled() const;
    CorvaniTimezoneFormatter::DateValue _scheduledAt;  // as sent
    mutable bool _formatted = false;
    mutable QString _scheduled;
    mutable QString _scheduledIso;
};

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

#pragma once
// Where a follow-up stands on the workspace's calendar. The follow-ups page's tabs, its
// reminders, a lead's tasks and the CRM's figures all judge a task here, so "overdue" and "due
// today" mean the same on every screen.
#include <QDateTime>
#include <QTimeZone>

#include "devserver/routes/RecordText.h"
#include "devserver/routes/WorkspaceTime.h"

namespace followup_state {

enum class State { completed, overdue, today, upcoming, unscheduled };

// An open task past its time is overdue, whatever its day; one still ahead is due today or
// upcoming by its day in `zone`.
inline State of(const nlohmann::ordered_json& task, const QDateTime& now, const QTimeZone& zone)
{
    if (recordtext::textOf(task, "status") == "completed")
        return State::completed;
    const auto when = workspace_time::instant(recordtext::qtext(task, "scheduled_at"), zone);
    if (!when)
        return State::unscheduled;
    if (*when < now)
        return State::overdue;
    return when->toTimeZone(zone).date() == now.toTimeZone(zone).date() ? State::today : State::upcoming;
}

// The task as listed: an overdue one reads "overdue".
inline nlohmann::ordered_json shown(const nlohmann::ordered_json& task, const QDateTime& now, const QTimeZone& zone)
{
    nlohmann::ordered_json out = task;
    if (of(task, now, zone) == State::overdue)
        out["status"] = "overdue";
    return out;
}

}  // namespace followup_state

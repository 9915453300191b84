#pragma once
#include "core/api/Result.h"
#include "core/followups/FollowUpTask.h"

#include <qcoro/qcorotask.h>
#include <vector>

// What one load of the page brings: the tasks of a filter and the reminder rows.
struct FollowUpsPage {
    std::vector<FollowUpTask> tasks;
    std::vector<FollowUpTask> reminders;  // empty when their request failed
};

class FollowUpsRepository {
public:
    // Sends the tasks and the reminders requests together and waits for both. A failed tasks
    // request fails the load with its message or "Failed to retrieve follow-up items.".
    static QCoro::Task<Result<FollowUpsPage>> load(QString filter);
    // The readings of the two replies' data, done where each reply is read.
    static std::vector<FollowUpTask> readTasks(cjson::View data);
    static std::vector<FollowUpTask> readReminders(cjson::View data);

    static QCoro::Task<Result<bool>> complete(QString uid, QString notes);
    // `priority` empty sends none (a lead's follow-up).
    static QCoro::Task<Result<bool>> create(QString title, QString scheduledAt, QString priority, QString notes,
                                            QString leadUid = {});
};

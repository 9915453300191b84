/*
 * Talks to the follow-up endpoints. One load fetches the filtered task list and the reminders
 * concurrently, and two posts complete or create a task. Replies become FollowUpTask lists through
 * readTasks and readReminders, and each post's reply becomes a Result<bool> through outcomeOf with
 * its own fallback message.
 */
#include "features/follow_ups/FollowUpsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

QCoro::Task<Result<FollowUpsPage>> FollowUpsRepository::load(QString filter)
{
    using Tasks = std::vector<FollowUpTask>;
    QueryParams query;
    // The filter word goes as a query parameter on the list request only; the reminders are
    // requested unfiltered.
    query.append({QStringLiteral("filter"), filter});
    // Both leave before either answer is awaited; each is read into records where it arrives.
    QCoro::Task<ReadReply<Tasks>> tasks =
        fetchRead<Tasks>(QStringLiteral("/api/vendor/follow-ups/list"), std::move(query), readTasks);
    QCoro::Task<ReadReply<Tasks>> reminders = fetchRead<Tasks>(QStringLiteral("/api/vendor/follow-ups/reminders"), {}, readReminders);
    // Awaiting tasks first does not hold back the reminders, so the total wait is that of the
    // slower of the two replies.
    ReadReply<Tasks> taskReply = co_await std::move(tasks);
    ReadReply<Tasks> reminderReply = co_await std::move(reminders);
    // Only the tasks reply decides success, and its message, if any, is carried into the page's
    // result.
    Result<Tasks> read = resultOf(std::move(taskReply), QStringLiteral("Failed to retrieve follow-up items."));
    if (!read)
        co_return Result<FollowUpsPage>::failure(read.message());
    FollowUpsPage page;
    page.tasks = read.take();
    // A failed or unreadable reminders reply is dropped quietly: reminders stay empty and the load
    // still succeeds.
    if (reminderReply.reply.success() && reminderReply.value)
        page.reminders = std::move(*reminderReply.value);
    co_return Result<FollowUpsPage>::success(std::move(page), read.message());
}

std::vector<FollowUpTask> FollowUpsRepository::readTasks(cjson::View data) { return FollowUpTask::listOf(data, "data"); }

std::vector<FollowUpTask> FollowUpsRepository::readReminders(cjson::View data)
{
    // Rows are read from reminders when that key exists and from data otherwise; a reply shaped
    // {"data": [...]} therefore reads its data list.
    return FollowUpTask::listOf(data, data.contains("reminders") ? "reminders" : "data");
}

QCoro::Task<Result<bool>> FollowUpsRepository::complete(QString uid, QString notes)
{
    Json body = Json::object();
    // The notes are trimmed and always sent, as an empty text when none was typed.
    body["notes"] = notes.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::followUpComplete(uid), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to complete follow-up."));
}

QCoro::Task<Result<bool>> FollowUpsRepository::create(QString title, QString scheduledAt, QString priority, QString notes,
                                                      QString leadUid)
{
    Json body = Json::object();
    body["title"] = title.trimmed().toStdString();
    // lead_uid and priority are sent only when non-empty, while title, scheduled_at and notes are
    // always present; scheduledAt goes as given, untrimmed.
    if (!leadUid.isEmpty())
        body["lead_uid"] = leadUid.toStdString();
    body["scheduled_at"] = scheduledAt.toStdString();
    if (!priority.isEmpty())
        body["priority"] = priority.toStdString();
    body["notes"] = notes.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/follow-ups/create"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to schedule follow-up."));
}

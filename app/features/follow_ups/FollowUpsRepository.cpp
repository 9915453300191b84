#include "features/follow_ups/FollowUpsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

// Object elements of the array under `key` of an object, in order.
std::vector<FollowUpTask> tasksIn(Json& data, const char* key)
{
    std::vector<FollowUpTask> out;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_array())
        return out;
    out.reserve(it->size());
    for (Json& row : *it)
        if (row.is_object())
            out.push_back(FollowUpTask::fromJson(std::move(row)));
    return out;
}

}  // namespace

QCoro::Task<Result<FollowUpsPage>> FollowUpsRepository::load(QString filter)
{
    QueryParams query;
    query.append({QStringLiteral("filter"), filter});
    // Both leave before either answer is awaited.
    QCoro::Task<ApiResponse> tasks = ApiClient::get(QStringLiteral("/api/vendor/follow-ups/list"), std::move(query),
                                                    cjson::objectOrEmpty);
    QCoro::Task<ApiResponse> reminders = ApiClient::get(QStringLiteral("/api/vendor/follow-ups/reminders"), {}, cjson::objectOrEmpty);
    ApiResponse taskReply = co_await std::move(tasks);
    ApiResponse reminderReply = co_await std::move(reminders);
    co_return read(std::move(taskReply), std::move(reminderReply));
}

Result<FollowUpsPage> FollowUpsRepository::read(ApiResponse&& tasks, ApiResponse&& reminders)
{
    if (!tasks.success() || !tasks.data)
        return Result<FollowUpsPage>::failure(tasks.message.isEmpty() ? QStringLiteral("Failed to retrieve follow-up items.")
                                                                      : tasks.message);
    FollowUpsPage page;
    if (tasks.data->is_object())
        page.tasks = tasksIn(*tasks.data, "data");
    if (reminders.success() && reminders.data && reminders.data->is_object())
        page.reminders = tasksIn(*reminders.data, reminders.data->contains("reminders") ? "reminders" : "data");
    return Result<FollowUpsPage>::success(std::move(page), tasks.message);
}

QCoro::Task<Result<bool>> FollowUpsRepository::complete(QString uid, QString notes)
{
    Json body = Json::object();
    body["notes"] = notes.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::followUpComplete(uid), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to complete follow-up."));
}

QCoro::Task<Result<bool>> FollowUpsRepository::create(QString title, QString scheduledAt, QString priority, QString notes,
                                                      QString leadUid)
{
    Json body = Json::object();
    body["title"] = title.trimmed().toStdString();
    if (!leadUid.isEmpty())
        body["lead_uid"] = leadUid.toStdString();
    body["scheduled_at"] = scheduledAt.toStdString();
    if (!priority.isEmpty())
        body["priority"] = priority.toStdString();
    body["notes"] = notes.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/follow-ups/create"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to schedule follow-up."));
}

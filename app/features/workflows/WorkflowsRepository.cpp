#include "features/workflows/WorkflowsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

// The objects of the inner "data" list of a successful reply that carries data.
template <typename T>
Result<std::vector<T>> readRows(const ApiResponse& reply, const QString& fallback)
{
    if (!reply.success() || !reply.data)
        return Result<std::vector<T>>::failure(reply.message.isEmpty() ? fallback : reply.message);
    const Json rows = cjson::list(reply.dataObject(), {"data"}, true);
    std::vector<T> out;
    out.reserve(rows.size());
    for (const Json& row : rows)
        out.push_back(T::fromJson(row));
    return Result<std::vector<T>>::success(std::move(out), reply.message);
}

}  // namespace

QCoro::Task<Result<std::vector<AutomationWorkflow>>> WorkflowsRepository::list()
{
    const ApiResponse reply = co_await ApiClient::get(QLatin1String("/api/vendor/automation/workflows"));
    co_return readRows<AutomationWorkflow>(reply, QLatin1String("Failed to retrieve automation workflows."));
}

QCoro::Task<Result<bool>> WorkflowsRepository::setStatus(Json workflow, bool published)
{
    Json body = Json::object();
    body["status"] = published ? "published" : "paused";
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::automationWorkflowStatus(workflow), std::move(body));
    co_return outcomeOf(reply, QLatin1String("Status update failed."));
}

QCoro::Task<Result<bool>> WorkflowsRepository::duplicate(Json workflow)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::automationWorkflowDuplicate(workflow));
    co_return outcomeOf(reply, QLatin1String("Duplication failed."));
}

QCoro::Task<Result<std::vector<WorkflowExecution>>> WorkflowsRepository::executions(Json workflow)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::automationWorkflowLogs(workflow));
    co_return readRows<WorkflowExecution>(reply, QLatin1String("Failed to load execution history."));
}

QCoro::Task<Result<bool>> WorkflowsRepository::retry(Json workflow, Json execution)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::automationWorkflowRetry(workflow, execution));
    co_return outcomeOf(reply, QLatin1String("Retry failed."));
}

QCoro::Task<Result<bool>> WorkflowsRepository::save(Json body)
{
    const ApiResponse reply = co_await ApiClient::post(QLatin1String("/api/vendor/automation/workflow/save"), std::move(body));
    co_return outcomeOf(reply, QLatin1String("Failed to save workflow."));
}

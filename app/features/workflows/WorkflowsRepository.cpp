/*
 * Wraps each automation request as a coroutine that yields a Result. Reads go through fetchResult
 * with a reader for the reply's data, and writes post through ApiClient and are reduced by
 * outcomeOf to success or the failure text given. Paths for one workflow or execution are built by
 * ApiEndpoints from the identifiers passed in.
 */
#include "features/workflows/WorkflowsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

QCoro::Task<Result<std::vector<AutomationWorkflow>>> WorkflowsRepository::list()
{
    co_return co_await fetchResult<std::vector<AutomationWorkflow>>(
        QLatin1String("/api/vendor/automation/workflows"), {}, QLatin1String("Failed to retrieve automation workflows."),
        readList);
}

std::vector<AutomationWorkflow> WorkflowsRepository::readList(cjson::View data)
{
    // The rows sit under the reply object's "data"; a reply that is not an object passes an empty
    // View to listOf.
    return AutomationWorkflow::listOf(data.is_object() ? data.member("data") : cjson::View());
}

QCoro::Task<Result<bool>> WorkflowsRepository::setStatus(Json workflow, bool published)
{
    Json body = Json::object();
    // The boolean maps to the service's two status words: true sends "published", false sends
    // "paused".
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
    co_return co_await fetchResult<std::vector<WorkflowExecution>>(
        ApiEndpoints::automationWorkflowLogs(workflow), {}, QLatin1String("Failed to load execution history."),
        [](Json& data) { return recordsUnder<WorkflowExecution>(data); });
}

QCoro::Task<Result<bool>> WorkflowsRepository::retry(Json workflow, Json execution)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::automationWorkflowRetry(workflow, execution));
    co_return outcomeOf(reply, QLatin1String("Retry failed."));
}

QCoro::Task<Result<bool>> WorkflowsRepository::save(Json body)
{
    // The draft's body goes as given; whether it creates or updates rests on the "uid" that
    // WorkflowDraft::body includes only when editing.
    const ApiResponse reply = co_await ApiClient::post(QLatin1String("/api/vendor/automation/workflow/save"), std::move(body));
    co_return outcomeOf(reply, QLatin1String("Failed to save workflow."));
}

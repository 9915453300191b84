/*
 * Sends the leads feature's requests. Each static coroutine awaits `ApiClient` and turns the reply
 * into a `Result`, using a fixed fallback message for failures. The board and list loads hand
 * `readColumns` and `readLeads` to `fetchResult`, which applies them to the reply data. Detail
 * goes through `readDetail`, and the write calls only report success or failure through
 * `outcomeOf`.
 */
#include "features/leads/LeadsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

QCoro::Task<Result<std::vector<PipelineColumn>>> LeadsRepository::pipeline()
{
    co_return co_await fetchResult<std::vector<PipelineColumn>>(
        QLatin1String("/api/vendor/leads/pipeline"), {}, QLatin1String("Failed to load lead pipeline."),
        readColumns);
}

QCoro::Task<Result<std::vector<CrmLead>>> LeadsRepository::list(QString search, QString stage)
{
    QueryParams query;
    // Whitespace-only search text adds no parameter, so it loads the same as no search.
    if (!search.trimmed().isEmpty())
        query.append({QStringLiteral("search"), search.trimmed()});
    if (!stage.isEmpty())
        query.append({QStringLiteral("stage"), stage});
    co_return co_await fetchResult<std::vector<CrmLead>>(QLatin1String("/api/vendor/leads/list"), query,
                                                         QLatin1String("Failed to load leads."), readLeads);
}

// Every column and each lead within it is read by `PipelineColumn::fromJson` and `ldRead`.
std::vector<PipelineColumn> LeadsRepository::readColumns(cjson::View data) { return recordsUnder<PipelineColumn>(data); }

std::vector<CrmLead> LeadsRepository::readLeads(cjson::View data)
{
    // The rows are under "data", or under "items" of a "data" object.
    const cjson::View inner = cjson::find(data, {"data"});
    // Example: {"data":{"items":[…]}} reads "items", and {"data":[…]} reads "data" as the list.
    // When "data" is missing, an empty view is handed on.
    const cjson::View rows = !inner ? cjson::View() : inner.is_object() ? cjson::listAt(inner, {"items"}) : cjson::listAt(data, {"data"});
    return CrmLead::listOf(rows);
}

QCoro::Task<Result<bool>> LeadsRepository::updateStage(QString uid, QString stage)
{
    Json body = Json::object();
    // Only the new stage key is sent. The caller reloads both panes on success.
    body["stage"] = cjson::toStd(stage);
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::leadUpdateStage(uid), std::move(body));
    co_return outcomeOf(reply, QLatin1String("Failed to update lead stage."));
}

// Title, name, phone and notes are sent trimmed. Priority, stage and source are sent as chosen,
// since they are keys from `LeadChoices`.
Json LeadsRepository::createBody(const NewLead& lead)
{
    Json body = Json::object();
    body["title"] = cjson::toStd(lead.title.trimmed());
    body["first_name"] = cjson::toStd(lead.contactName.trimmed());
    body["phone_number"] = cjson::toStd(lead.phone.trimmed());
    body["value"] = double(lead.value);  // always a JSON real
    body["priority"] = cjson::toStd(lead.priority);
    body["stage"] = cjson::toStd(lead.stage);
    body["source"] = cjson::toStd(lead.source);
    body["notes"] = cjson::toStd(lead.notes.trimmed());
    return body;
}

QCoro::Task<Result<bool>> LeadsRepository::create(NewLead lead)
{
    const ApiResponse reply = co_await ApiClient::post(QLatin1String("/api/vendor/leads/create"), createBody(lead));
    co_return outcomeOf(reply, QLatin1String("Failed to create lead."));
}

Result<Json> LeadsRepository::readDetail(const ApiResponse& reply)
{
    // A failed reply, or one without data, gives the service's message, or the fixed text when
    // that message is empty.
    if (!reply.success() || !reply.data)
        return Result<Json>::failure(reply.message.isEmpty() ? QStringLiteral("Failed to load lead details.") : reply.message);
    const Json& data = reply.dataObject();
    // The nested object is tried first, so a reply that wraps the lead under "data" is unwrapped
    // even if its outer level also has a "uid".
    const auto inner = data.find("data");
    if (inner != data.end() && inner->is_object())
        return Result<Json>::success(*inner, reply.message);
    if (data.contains("uid") || data.contains("title"))
        return Result<Json>::success(data, reply.message);
    // Data that is neither wrapped nor has a "uid" or "title" is reported as a failure rather than
    // as an empty record.
    return Result<Json>::failure(QStringLiteral("Lead record payload was empty."));
}

QCoro::Task<Result<Json>> LeadsRepository::detail(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::leadDetail(uid));
    co_return readDetail(reply);
}

QCoro::Task<Result<bool>> LeadsRepository::convert(QString uid)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::leadConvert(uid));
    co_return outcomeOf(reply, QStringLiteral("Failed to convert lead."));
}

QCoro::Task<Result<bool>> LeadsRepository::remove(QString uid)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::leadDelete(uid));
    co_return outcomeOf(reply, QStringLiteral("Failed to delete lead."));
}

// The title and notes are trimmed. The lead uid and time are sent exactly as given.
QCoro::Task<Result<bool>> LeadsRepository::scheduleFollowUp(QString leadUid, QString title, QString scheduledAt, QString notes)
{
    Json body = Json::object();
    body["title"] = title.trimmed().toStdString();
    body["lead_uid"] = leadUid.toStdString();
    body["scheduled_at"] = scheduledAt.toStdString();
    body["notes"] = notes.trimmed().toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/follow-ups/create"), std::move(body));
    co_return outcomeOf(reply, QStringLiteral("Failed to schedule follow-up."));
}

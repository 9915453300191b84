#include "features/leads/LeadsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {

// The reply's "data" taken as an object (an empty one otherwise), for a success that carries
// data; a failure, or a success without data, gives the message or `fallback`.
template <typename T, typename Reader>
Result<T> readData(const ApiResponse& reply, const QString& fallback, Reader&& reader)
{
    if (!reply.success() || !reply.data)
        return Result<T>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<T>::success(reader(reply.dataObject()), reply.message);
}

Result<bool> outcome(const ApiResponse& reply, const QString& fallback)
{
    if (!reply.success())
        return Result<bool>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<bool>::success(true, reply.message);
}

}  // namespace

QCoro::Task<Result<std::vector<PipelineColumn>>> LeadsRepository::pipeline()
{
    const ApiResponse reply = co_await ApiClient::get(QLatin1String("/api/vendor/leads/pipeline"));
    co_return readData<std::vector<PipelineColumn>>(reply, QLatin1String("Failed to load lead pipeline."), [](const Json& data) {
        std::vector<PipelineColumn> columns;
        for (const Json& column : cjson::list(data, {"data"}, true))
            columns.push_back(PipelineColumn::fromJson(column));
        return columns;
    });
}

QCoro::Task<Result<std::vector<CrmLead>>> LeadsRepository::list(QString search, QString stage)
{
    QueryParams query;
    if (!search.trimmed().isEmpty())
        query.append({QStringLiteral("search"), search.trimmed()});
    if (!stage.isEmpty())
        query.append({QStringLiteral("stage"), stage});
    const ApiResponse reply = co_await ApiClient::get(QLatin1String("/api/vendor/leads/list"), query);
    co_return readData<std::vector<CrmLead>>(reply, QLatin1String("Failed to load leads."), [](const Json& data) {
        const Json* inner = cjson::find(data, {"data"});
        const Json rows = !inner ? Json::array() : inner->is_object() ? cjson::list(*inner, {"items"}, true)
                                                                      : cjson::list(data, {"data"}, true);
        std::vector<CrmLead> leads;
        leads.reserve(rows.size());
        for (const Json& row : rows)
            leads.push_back(CrmLead::fromJson(row));
        return leads;
    });
}

QCoro::Task<Result<bool>> LeadsRepository::updateStage(QString uid, QString stage)
{
    Json body = Json::object();
    body["stage"] = cjson::toStd(stage);
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::leadUpdateStage(uid), std::move(body));
    co_return outcome(reply, QLatin1String("Failed to move lead."));
}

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
    co_return outcome(reply, QLatin1String("Failed to create lead."));
}

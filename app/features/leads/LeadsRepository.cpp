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
    co_return outcomeOf(reply, QLatin1String("Failed to update lead stage."));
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
    co_return outcomeOf(reply, QLatin1String("Failed to create lead."));
}

Result<Json> LeadsRepository::readDetail(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data)
        return Result<Json>::failure(reply.message.isEmpty() ? QStringLiteral("Failed to load lead details.") : reply.message);
    const Json data = reply.dataObject();
    const auto inner = data.find("data");
    if (inner != data.end() && inner->is_object())
        return Result<Json>::success(*inner, reply.message);
    if (data.contains("uid") || data.contains("title"))
        return Result<Json>::success(data, reply.message);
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

QCoro::Task<> LeadsRepository::remove(QString uid)
{
    co_await ApiClient::post(ApiEndpoints::leadDelete(uid));
}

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

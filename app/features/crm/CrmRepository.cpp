#include "features/crm/CrmRepository.h"

#include "core/api/ApiEndpoints.h"

namespace crm {

namespace {

const QString kContactsFailed = QStringLiteral("Failed to retrieve CRM contacts.");

// The reply's data when it is an object, an empty object otherwise.
Json keepObject(const Json& data) { return cjson::objectOrEmpty(data); }

// The array under "data" of the reply's data, object elements only; empty when absent.
template <typename Record>
std::vector<Record> rowsOf(const ApiResponse& reply)
{
    std::vector<Record> out;
    if (!reply.success() || !reply.data)
        return out;
    const Json list = cjson::list(*reply.data, {"data"}, true);
    out.reserve(list.size());
    for (const Json& row : list)
        out.push_back(Record::fromJson(row));
    return out;
}

Result<bool> outcome(const ApiResponse& reply, const QString& fallback)
{
    if (!reply.success())
        return Result<bool>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<bool>::success(true, reply.message);
}

}  // namespace

QueryParams CrmRepository::contactsQuery(const std::optional<QString>& search, std::optional<qint64> groupId,
                                         std::optional<qint64> tagId)
{
    QueryParams query;
    if (search && !search->trimmed().isEmpty())
        query.append({QStringLiteral("search"), search->trimmed()});
    if (groupId)
        query.append({QStringLiteral("group_id"), QString::number(*groupId)});
    if (tagId)
        query.append({QStringLiteral("tag_id"), QString::number(*tagId)});
    return query;
}

QCoro::Task<Result<ContactsPage>> CrmRepository::contacts(QueryParams query)
{
    // No converter: a reply whose data is not an object reads as no rows below, as the
    // service's converter would give, without another copy of a list that may be long.
    ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/contacts"), std::move(query));
    co_return readContacts(std::move(reply));
}

Result<ContactsPage> CrmRepository::readContacts(ApiResponse&& reply)
{
    // A success without data is a failure of the load too.
    if (!reply.success() || !reply.data)
        return Result<ContactsPage>::failure(reply.message.isEmpty() ? kContactsFailed : reply.message);
    Json& data = *reply.data;
    ContactsPage page;
    if (data.is_object()) {
        const auto rows = data.find("data");
        if (rows != data.end() && rows->is_array()) {
            page.rows.reserve(rows->size());
            for (Json& row : *rows)
                if (row.is_object())
                    page.rows.push_back(CrmContact::fromJson(std::move(row)));
        }
        const auto total = data.find("total");
        page.total = total != data.end() && total->is_number_integer() ? total->get<qint64>() : qint64(page.rows.size());
    }
    return Result<ContactsPage>::success(std::move(page), reply.message);
}

QCoro::Task<Result<std::vector<ContactGroup>>> CrmRepository::groups()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/groups"), {}, keepObject);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<ContactGroup>>::failure(reply.message);
    co_return Result<std::vector<ContactGroup>>::success(rowsOf<ContactGroup>(reply));
}

QCoro::Task<Result<std::vector<ContactTag>>> CrmRepository::tags()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/tags"), {}, keepObject);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<ContactTag>>::failure(reply.message);
    co_return Result<std::vector<ContactTag>>::success(rowsOf<ContactTag>(reply));
}

QCoro::Task<Result<std::vector<CustomField>>> CrmRepository::customFields()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/crm/custom-fields"), {}, keepObject);
    if (!reply.success() || !reply.data)
        co_return Result<std::vector<CustomField>>::failure(reply.message);
    co_return Result<std::vector<CustomField>>::success(rowsOf<CustomField>(reply));
}

namespace {
// The reply's data object, or the object under its "data" when that is one.
std::optional<Json> figuresOf(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data || !reply.data->is_object())
        return std::nullopt;
    const auto inner = reply.data->find("data");
    if (inner != reply.data->end() && inner->is_object())
        return *inner;
    return *reply.data;
}
}  // namespace

QCoro::Task<Result<CrmFigures>> CrmRepository::figures()
{
    QCoro::Task<ApiResponse> segments = ApiClient::get(QStringLiteral("/api/vendor/crm/segments"), {}, keepObject);
    QCoro::Task<ApiResponse> dashboard = ApiClient::get(QStringLiteral("/api/vendor/crm/dashboard"), {}, keepObject);
    const ApiResponse segmentsReply = co_await std::move(segments);
    const ApiResponse dashboardReply = co_await std::move(dashboard);
    CrmFigures out{figuresOf(segmentsReply), figuresOf(dashboardReply)};
    if (!out.segments && !out.dashboard)
        co_return Result<CrmFigures>::failure(segmentsReply.message.isEmpty()
                                                  ? QStringLiteral("Unable to load CRM segments & dashboard telemetry.")
                                                  : segmentsReply.message);
    co_return Result<CrmFigures>::success(std::move(out));
}

QCoro::Task<Result<Json>> CrmRepository::detail(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::crmContactDetail(uid), {}, keepObject);
    if (reply.success() && reply.data) {
        const auto inner = reply.data->find("data");
        if (inner != reply.data->end() && inner->is_object())
            co_return Result<Json>::success(*inner);
    }
    co_return Result<Json>::failure(reply.message);
}

QCoro::Task<Result<std::vector<ContactActivity>>> CrmRepository::activity(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::crmContactActivity(uid), {}, keepObject);
    co_return Result<std::vector<ContactActivity>>::success(rowsOf<ContactActivity>(reply));
}

QCoro::Task<Result<std::vector<ChannelIdentityLink>>> CrmRepository::identityMap(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::identityMap(uid), {}, keepObject);
    std::vector<ChannelIdentityLink> links;
    if (reply.success() && reply.data) {
        const Json map = cjson::object(*reply.data, {"data"});
        for (const Json& row : cjson::list(map, {"links"}, true))
            links.push_back(ChannelIdentityLink::fromJson(row));
    }
    co_return Result<std::vector<ChannelIdentityLink>>::success(std::move(links));
}

QCoro::Task<Result<bool>> CrmRepository::saveNotes(QString uid, QString notes)
{
    Json body = Json::object();
    body["notes"] = notes.toStdString();
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::crmContactNotes(uid), std::move(body));
    co_return outcome(reply, {});
}

QCoro::Task<Result<bool>> CrmRepository::deleteContact(QString uid)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::crmContactDelete(uid));
    co_return outcome(reply, {});
}

QCoro::Task<Result<bool>> CrmRepository::linkIdentity(QString uid, QString channel, QString channelId, QString userName)
{
    Json body = Json::object();
    body["contact_uid"] = uid.toStdString();
    body["channel"] = channel.toStdString();
    body["channel_id"] = channelId.toStdString();
    body["channel_username"] = userName.toStdString();
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/identity/link"), std::move(body));
    co_return outcome(reply, QStringLiteral("Linking failed."));
}

}  // namespace crm

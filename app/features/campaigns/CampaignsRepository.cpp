#include "features/campaigns/CampaignsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

QCoro::Task<Result<CampaignPage>> CampaignsRepository::list(QString filter)
{
    QueryParams query;
    if (filter != QLatin1String("all"))
        query.append({QStringLiteral("status"), filter});
    co_return co_await fetchResult<CampaignPage>(
        QLatin1String("/api/vendor/campaigns/list"), query, QLatin1String("Failed to retrieve broadcast campaigns."),
        readPage);
}

CampaignPage CampaignsRepository::readPage(Json& data)
{
    CampaignPage page;
    page.rows = recordsUnder<BroadcastCampaign>(data);
    // A total that is not a whole number counts the rows.
    const Json* total = cjson::find(data, {"total"});
    page.total = total && total->is_number_integer() ? total->get<qint64>() : qint64(page.rows.size());
    return page;
}

std::vector<CampaignLogEntry> CampaignsRepository::readLogs(Json& data) { return recordsUnder<CampaignLogEntry>(data); }

QCoro::Task<std::optional<BroadcastCampaign>> CampaignsRepository::detail(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::campaignDetail(uid));
    const Json& data = reply.dataObject();
    const Json* record = cjson::find(data, {"data"});
    if (!reply.success() || !record || !record->is_object())
        co_return std::nullopt;
    co_return BroadcastCampaign::fromJson(*record);
}

QCoro::Task<Result<std::vector<CampaignLogEntry>>> CampaignsRepository::logs(QString path)
{
    // A success without data is an empty log.
    ReadReply<std::vector<CampaignLogEntry>> read =
        co_await fetchRead<std::vector<CampaignLogEntry>>(path, {}, readLogs);
    if (!read.reply.success())
        co_return Result<std::vector<CampaignLogEntry>>::failure(
            read.reply.message.isEmpty() ? QLatin1String("Failed to load logs.") : read.reply.message);
    co_return Result<std::vector<CampaignLogEntry>>::success(std::move(read.value).value_or(std::vector<CampaignLogEntry>{}));
}

QCoro::Task<Result<bool>> CampaignsRepository::act(QString path, QString fallback)
{
    const ApiResponse reply = co_await ApiClient::post(path);
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? fallback : reply.message);
    co_return Result<bool>::success(true, reply.message);
}

/*
 * Wraps each campaign request as a coroutine that yields one parsed outcome. The list and log
 * requests go through the shared fetch helpers, with readPage and readLogs doing the reading. The
 * detail request turns any failure into nothing. The POST requests turn a refusal into a failure
 * that carries the service's message or a fixed text. choices creates both of its request tasks
 * before awaiting either, and rowsOf reduces each reply to its rows, so a failed list is simply
 * empty.
 */
#include "features/campaigns/CampaignsRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"

QCoro::Task<Result<CampaignPage>> CampaignsRepository::list(QString filter)
{
    QueryParams query;
    // The status query is left out only for the exact text "all"; any other filter, an empty one
    // included, is sent as given.
    if (filter != QLatin1String("all"))
        query.append({QStringLiteral("status"), filter});
    co_return co_await fetchResult<CampaignPage>(
        QLatin1String("/api/vendor/campaigns/list"), query, QLatin1String("Failed to retrieve broadcast campaigns."),
        readPage);
}

CampaignPage CampaignsRepository::readPage(cjson::View data)
{
    CampaignPage page;
    page.rows = BroadcastCampaign::listOf(data);
    // A total that is not a whole number counts the rows.
    const cjson::View total = cjson::find(data, {"total"});
    // A whole-number total is taken as sent: a "total" of 42 gives 42 however many rows came back.
    // A missing total, 42.5, the text "42", or an integer that wholeValue cannot give back all
    // fall to the row count, so 3 rows give 3.
    page.total = (total.is_number_integer() ? cjson::wholeValue(total) : std::nullopt).value_or(qint64(page.rows.size()));
    return page;
}

std::vector<CampaignLogEntry> CampaignsRepository::readLogs(cjson::View data) { return CampaignLogEntry::listOf(data); }

QCoro::Task<std::optional<BroadcastCampaign>> CampaignsRepository::detail(QString uid)
{
    const ApiResponse reply = co_await ApiClient::get(ApiEndpoints::campaignDetail(uid));
    const Json& data = reply.dataObject();
    const Json* record = cjson::find(data, {"data"});
    // A failed reply, a missing "data", and a "data" that is not an object all give nothing, and
    // the caller shows the row it already has.
    if (!reply.success() || !record || !record->is_object())
        co_return std::nullopt;
    co_return BroadcastCampaign::fromJson(*record);
}

QCoro::Task<Result<std::vector<CampaignLogEntry>>> CampaignsRepository::logs(QString path)
{
    // A success without data is an empty log.
    ReadReply<std::vector<CampaignLogEntry>> read =
        co_await fetchRead<std::vector<CampaignLogEntry>>(path, {}, readLogs);
    // Only the reply's success decides failure; a failure with an empty message gets the fixed
    // text, so the tab never shows a blank error.
    if (!read.reply.success())
        co_return Result<std::vector<CampaignLogEntry>>::failure(
            read.reply.message.isEmpty() ? QLatin1String("Failed to load logs.") : read.reply.message);
    // The value_or also covers a successful reply whose data could not be read, which becomes an
    // empty log rather than a failure.
    co_return Result<std::vector<CampaignLogEntry>>::success(std::move(read.value).value_or(std::vector<CampaignLogEntry>{}));
}

QCoro::Task<Result<bool>> CampaignsRepository::act(QString path, QString fallback)
{
    const ApiResponse reply = co_await ApiClient::post(path);
    if (!reply.success())
        co_return Result<bool>::failure(reply.message.isEmpty() ? fallback : reply.message);
    // The value is always true; what matters is success versus failure and the message passed
    // along.
    co_return Result<bool>::success(true, reply.message);
}

namespace {

// Each list reply: the data object's "data" array, its object elements; empty on any failure.
Json rowsOf(const ApiResponse& reply)
{
    // A success with no data is handled like a failure and gives an empty list.
    if (!reply.success() || !reply.data)
        return Json::array();
    return cjson::list(*reply.data, {"data"}, true);
}

}  // namespace

QCoro::Task<CampaignChoices> CampaignsRepository::choices()
{
    // Both requests leave at once; the sheet waits for the two.
    QCoro::Task<ApiResponse> templates = ApiClient::get(QStringLiteral("/api/vendor/templates"), {}, cjson::objectOrEmpty);
    QCoro::Task<ApiResponse> groups = ApiClient::get(QStringLiteral("/api/vendor/crm/groups"), {}, cjson::objectOrEmpty);
    // Awaiting the template task first does not hold back the group request, which was created
    // before this await.
    const ApiResponse templateReply = co_await std::move(templates);
    const ApiResponse groupReply = co_await std::move(groups);
    CampaignChoices choices;
    // Every row is parsed; MessageTemplate and CampaignGroupChoice each apply their own defaults
    // for missing fields.
    for (const Json& row : rowsOf(templateReply))
        choices.templates.push_back(MessageTemplate::fromJson(row));
    for (const Json& row : rowsOf(groupReply))
        choices.groups.push_back(CampaignGroupChoice::fromJson(row));
    co_return choices;
}

QCoro::Task<Result<bool>> CampaignsRepository::create(Json body)
{
    // The reply and this fallback text go to outcomeOf, which builds the Result the sheet
    // receives.
    co_return outcomeOf(co_await ApiClient::post(QStringLiteral("/api/vendor/campaigns/create"), std::move(body)),
                        QStringLiteral("Failed to schedule campaign."));
}

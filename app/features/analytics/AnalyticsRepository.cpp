/*
 * Fetches the vendor analytics summary for a number of days and turns the reply into a Result.
 * Service refusals, missing data and unreadable figures each become a failure with a message.
 */
#include "features/analytics/AnalyticsRepository.h"

#include "core/api/ApiClient.h"

namespace {

// The figures need an object; anything else is the client's unreadable-reply failure.
Json summaryObject(const Json& data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
    return data;
}

// A failed reply or one without data fails with the service's message, or with a default sentence
// when that message is empty.
Result<AnalyticsSummary> readSummary(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data)
        return Result<AnalyticsSummary>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load analytics summary right now.") : reply.message);
    // Only FigureError is turned into a failure here; any other exception from fromJson propagates
    // to the caller.
    try {
        return Result<AnalyticsSummary>::success(AnalyticsSummary::fromJson(*reply.data));
    } catch (const FigureError& error) {
        return Result<AnalyticsSummary>::failure(QStringLiteral("Failed to load analytics: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace

QCoro::Task<Result<AnalyticsSummary>> AnalyticsRepository::summary(int days)
{
    QueryParams query;
    query.append({QStringLiteral("days"), QString::number(days)});
    // summaryObject is the parser the client applies to the reply data before readSummary sees it.
    co_return readSummary(co_await ApiClient::get(QStringLiteral("/api/vendor/analytics/summary"), query, summaryObject));
}

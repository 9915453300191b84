#include "features/dashboard/DashboardService.h"

#include "core/api/ApiClient.h"

QCoro::Task<Result<DashboardSummaryModel>> DashboardService::fetchSummary()
{
    // The converter reads the summary once, so an unreadable one fails inside the client with
    // its own parse message.
    const QString endpoint = QStringLiteral("/api/vendor/dashboard/summary");
    const ApiResponse reply = co_await ApiClient::get(endpoint, {}, [](const Json& data) {
        (void)DashboardSummaryModel::fromJson(data);
        return data;
    });
    if (!reply.success() || !reply.data)
        co_return Result<DashboardSummaryModel>::failure(reply.message.isEmpty() ? kFallbackError : reply.message);
    co_return Result<DashboardSummaryModel>::success(DashboardSummaryModel::fromJson(*reply.data), reply.message);
}

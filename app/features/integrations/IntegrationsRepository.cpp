/*
 * Wraps the integration endpoints as static coroutines that each await one ApiClient call and turn
 * the reply into a Result. The two status reads pass objectOnly, so a reply whose data is not an
 * object cannot be read, and then map the data through integrationCards or SheetsStatus::fromJson.
 * The save and sync posts carry only the service's message, through messageOutcome. Each call has
 * its own fixed text for when the service sends none.
 */
#include "features/integrations/IntegrationsRepository.h"

#include "core/api/ApiClient.h"

#include <stdexcept>

namespace {

// A successful reply whose data is not an object cannot be read.
Json objectOnly(const Json& data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
    return data;
}

// On success the message is both the value and the result's message, so an empty message gives an
// empty string, not a failure. On failure an empty message is replaced by the caller's fallback.
Result<QString> messageOutcome(const ApiResponse& reply, const QString& fallback)
{
    if (!reply.success())
        return Result<QString>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<QString>::success(reply.message, reply.message);
}

}  // namespace

QCoro::Task<Result<std::vector<IntegrationCard>>> IntegrationsRepository::cards()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/integrations/status"), {}, objectOnly);
    using R = Result<std::vector<IntegrationCard>>;
    // A reply that reports success but has no data is also a failure, with the same fallback text.
    if (!reply.success() || !reply.data)
        co_return R::failure(reply.message.isEmpty() ? QStringLiteral("Unable to load integration status right now.")
                                                     : reply.message);
    co_return R::success(integrationCards(*reply.data), reply.message);
}

QCoro::Task<Result<SheetsStatus>> IntegrationsRepository::sheetsStatus()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/google-sheets/status"), {}, objectOnly);
    if (!reply.success() || !reply.data)
        co_return Result<SheetsStatus>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load Google Sheets integration status from server.")
                                    : reply.message);
    co_return Result<SheetsStatus>::success(SheetsStatus::fromJson(*reply.data), reply.message);
}

QCoro::Task<Result<QString>> IntegrationsRepository::saveSheetsConfig(Json body)
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/google-sheets/save-config"), body);
    co_return messageOutcome(reply, QStringLiteral("Save failed."));
}

QCoro::Task<Result<QString>> IntegrationsRepository::syncSheets()
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/google-sheets/sync"));
    co_return messageOutcome(reply, QStringLiteral("Sync failed."));
}

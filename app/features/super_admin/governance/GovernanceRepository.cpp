#include "features/super_admin/governance/GovernanceRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"
#include "features/super_admin/AdminRepository.h"

namespace {

QCoro::Task<ApiResponse> govGet(const char* path)
{
    return ApiClient::get(QString::fromLatin1(path), {}, cjson::objectOrEmpty);
}

// Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
Json govModerationBody(const QString& action, const std::optional<QString>& feedback)
{
    Json body = Json::object();
    body["action"] = cjson::toStd(action);
    if (feedback)
        body["feedback"] = cjson::toStd(feedback->trimmed());
    return body;
}

Json govInquiryBody(const QString& notes)
{
    Json body = Json::object();
    body["status"] = 3;
    body["admin_notes"] = cjson::toStd(notes.trimmed());
    return body;
}

std::vector<AuditLogRecord> govReadLogs(cjson::View data) { return auditLogsOf(data); }

}  // namespace

QCoro::Task<GovernanceReplies> GovernanceRepository::fetchAll()
{
    GovernanceReplies r;
    r.releases = co_await govGet("/api/central/app-releases");
    r.backup = co_await govGet("/api/central/system/backup/status");
    r.system = co_await govGet("/api/central/system/status");
    r.feedback = co_await govGet("/api/central/feedback");
    r.inquiries = co_await govGet("/api/central/inquiries");
    ReadReply<std::vector<AuditLogRecord>> logs =
        co_await fetchRead<std::vector<AuditLogRecord>>(QStringLiteral("/api/central/activity-logs"), {}, govReadLogs);
    r.logs = std::move(logs.reply);
    r.logRecords = std::move(logs.value);
    r.settings = co_await govGet("/api/central/settings");
    r.reviewQueue = co_await govGet("/api/central/review-queue");
    r.payments = co_await govGet("/api/central/manual-payments/queue");
    co_return r;
}

QCoro::Task<Result<bool>> GovernanceRepository::publishRelease(Json body)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/app-releases/save"), std::move(body), cjson::objectOrEmpty);
    // A refusal shows the reply's message as it is, even an empty one.
    if (!reply.success())
        co_return Result<bool>::failure(reply.message);
    co_return Result<bool>::success(true, reply.message);
}

QCoro::Task<Result<bool>> GovernanceRepository::moderate(Json id, QString action, std::optional<QString> feedback)
{
    Json body = govModerationBody(action, feedback);
    const ApiResponse reply =
        co_await ApiClient::post(ApiEndpoints::centralReviewQueueModerate(id), std::move(body), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Moderation failed."));
}

QCoro::Task<Result<bool>> GovernanceRepository::approvePayment(Json id)
{
    const ApiResponse reply =
        co_await ApiClient::post(ApiEndpoints::centralManualPaymentApprove(id), std::nullopt, cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to approve."));
}

QCoro::Task<Result<bool>> GovernanceRepository::rejectPayment(Json id, QString reason)
{
    return AdminRepository::rejectPayment(std::move(id), std::move(reason));
}

QCoro::Task<Result<bool>> GovernanceRepository::saveSettings(Json body)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/settings/save"), std::move(body), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to save settings."));
}

QCoro::Task<Result<bool>> GovernanceRepository::resolveInquiry(QString uid, QString notes)
{
    Json body = govInquiryBody(notes);
    const ApiResponse reply =
        co_await ApiClient::post(ApiEndpoints::centralInquiryUpdate(uid), std::move(body), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to update inquiry."));
}

QCoro::Task<Result<bool>> GovernanceRepository::optimize()
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/system/optimize"), Json::object(), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Optimization failed."));
}

/*
 * Sends the governance view's requests and reads their replies into Result values. fetchAll awaits
 * nine GETs in a fixed order through govPart, which pairs each endpoint with its reader and
 * fallback message, so one failed part leaves the others loaded. The write calls post a JSON body;
 * helpers build the moderation and inquiry bodies outside the coroutines. Most write calls turn
 * the reply into a Result through outcomeOf with a per-action fallback message.
 */
#include "features/super_admin/governance/GovernanceRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/ResultFetch.h"
#include "features/super_admin/AdminRepository.h"

namespace {

// A part of the state as the reader thread reads it from its reply, or the reply's failure.
template <typename T, typename Read>
QCoro::Task<Result<T>> govPart(const char* path, const char* fallback, Read read)
{
    // consolePart receives the fetched reply, the fallback message and an empty T, and builds the
    // part's Result from them.
    co_return consolePart(co_await fetchRead<T>(QString::fromLatin1(path), {}, read), QString::fromLatin1(fallback), T{});
}

// Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
Json govModerationBody(const QString& action, const std::optional<QString>& feedback)
{
    Json body = Json::object();
    body["action"] = cjson::toStd(action);
    // Without feedback the key is left out; a given feedback is trimmed and sent even if it ends
    // up empty.
    if (feedback)
        body["feedback"] = cjson::toStd(feedback->trimmed());
    return body;
}

Json govInquiryBody(const QString& notes)
{
    Json body = Json::object();
    // Every resolution sends status 3 together with the trimmed notes.
    body["status"] = 3;
    body["admin_notes"] = cjson::toStd(notes.trimmed());
    return body;
}

std::vector<AuditLogRecord> govReadLogs(cjson::View data) { return auditLogsOf(data); }

}  // namespace

QCoro::Task<GovernanceState> GovernanceRepository::fetchAll()
{
    using Rows = GovernanceRows;
    using Object = std::optional<Json>;
    namespace gr = GovernanceRead;
    // Each co_await finishes before the next request starts; a failed part is stored as a failed
    // Result, and the requests after it still run.
    GovernanceState s;
    s.releases = co_await govPart<Rows>("/api/central/app-releases", "Unable to load releases.", gr::releases);
    s.backup = co_await govPart<Object>("/api/central/system/backup/status", "Unable to load the backup status.", gr::backup);
    s.system = co_await govPart<Object>("/api/central/system/status", "Unable to load the system status.", gr::system);
    s.feedback = co_await govPart<Rows>("/api/central/feedback", "Unable to load feedback.", gr::feedback);
    s.inquiries = co_await govPart<InquiryRows>("/api/central/inquiries", "Unable to load inquiries.", gr::inquiries);
    s.logs = co_await govPart<std::vector<AuditLogRecord>>("/api/central/activity-logs", "Unable to load audit logs.", govReadLogs);
    s.settings = co_await govPart<Object>("/api/central/settings", "Unable to load platform settings.", gr::settings);
    s.reviewQueue = co_await govPart<SubmissionRows>("/api/central/review-queue", "Unable to load the review queue.",
                                                     gr::reviewQueue);
    s.payments = co_await govPart<Rows>("/api/central/manual-payments/queue", "Unable to load offline payments.", gr::payments);
    co_return s;
}

QCoro::Task<Result<bool>> GovernanceRepository::publishRelease(Json body)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/central/app-releases/save"), std::move(body), cjson::objectOrEmpty);
    // A refusal shows the reply's message as it is, even an empty one.
    if (!reply.success())
        co_return Result<bool>::failure(reply.message);
    // On success the reply's message travels along with true.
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
    // A plain return rather than co_return: this function is not a coroutine itself and hands back
    // AdminRepository's task unchanged.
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

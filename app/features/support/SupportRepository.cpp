/*
 * Wraps the help desk's one request. ticketBody packs the four form values as a JSON object, and
 * submitTicket posts it to the vendor support endpoint and turns the reply into a Result<bool>,
 * with a fixed fallback message for failures.
 */
#include "features/support/SupportRepository.h"

#include "core/api/ApiClient.h"

namespace SupportRepository {

Json ticketBody(const QString& subject, const QString& message, const QString& category, const QString& priority)
{
    return Json{{"subject", subject.toStdString()},
                {"message", message.toStdString()},
                {"category", category.toStdString()},
                {"priority", priority.toStdString()}};
}

QCoro::Task<Result<bool>> submitTicket(Json body)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/support/ticket"), std::move(body), cjson::objectOrEmpty);
    co_return outcomeOf(reply, QStringLiteral("Failed to submit support ticket."));
}

}  // namespace SupportRepository

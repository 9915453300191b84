#pragma once
#include "core/api/Result.h"
#include "core/json/Json.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The help desk's requests.
namespace SupportRepository {
// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
Json ticketBody(const QString& subject, const QString& message, const QString& category, const QString& priority);
QCoro::Task<Result<bool>> submitTicket(Json body);
}  // namespace SupportRepository

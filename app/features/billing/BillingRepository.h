#pragma once
// The vendor's billing requests. Every answer comes back as the service's envelope or a
// Result; the screens decide what to show.
#include "core/api/Result.h"
#include "core/json/Json.h"

#include <qcoro/qcorotask.h>

namespace BillingRepository {
// The subscription status record.
QCoro::Task<Result<Json>> status();
// The plans on offer (objects only).
QCoro::Task<Result<Json>> plans();
// The invoice list in any of the shapes the service sends.
QCoro::Task<Result<Json>> invoices();
QCoro::Task<Result<bool>> cancelSubscription();
// {"order_id", "payment_session_id"} record of a new checkout session.
QCoro::Task<Result<Json>> createCheckoutSession(QString planUid);
// The status record of an order after the sandbox's simulated outcome.
QCoro::Task<Result<Json>> paymentStatus(QString orderId, bool simulateSuccess);
QCoro::Task<Result<Json>> offlineDetails();
QCoro::Task<Result<bool>> submitOfflinePayment(Json payment);
}  // namespace BillingRepository

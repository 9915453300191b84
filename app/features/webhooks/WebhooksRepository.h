#pragma once
#include "core/api/Result.h"
#include "features/webhooks/WebhookRecords.h"

#include <optional>
#include <qcoro/qcorotask.h>

// The webhook endpoints of the service. Nothing here writes a reply anywhere: the overview
// carries the signing secret.
class WebhooksRepository {
public:
    static QCoro::Task<Result<WebhooksOverview>> overview();
    // The service's message on success ("" when it sent none).
    static QCoro::Task<Result<QString>> retry(QString deliveryId);
    // The latency the service measured, when it reported one.
    static QCoro::Task<Result<std::optional<qint64>>> ping(QString targetUrl);
};

#pragma once
#include "core/api/Result.h"
#include "features/analytics/AnalyticsRecords.h"

#include <qcoro/qcorotask.h>

// The analytics requests.
class AnalyticsRepository {
public:
    // The summary of the last `days` days; a refusal carries the service's message, a figure
    // that cannot be read fails with "Failed to load analytics: <reason>".
    static QCoro::Task<Result<AnalyticsSummary>> summary(int days);
};

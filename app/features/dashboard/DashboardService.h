#pragma once
#include "core/api/Result.h"
#include "features/dashboard/DashboardSummaryModel.h"

#include <qcoro/qcorotask.h>

class DashboardService {
public:
    static inline const QString kFallbackError = QStringLiteral("Could not sync real-time dashboard telemetry.");

    // The workspace summary; a summary that cannot be read fails as the client's parse failure.
    static QCoro::Task<Result<DashboardSummaryModel>> fetchSummary();
};

#pragma once
#include "core/api/Result.h"
#include "features/super_admin/governance/GovernanceRecords.h"

#include <qcoro/qcorotask.h>

// The governance view's requests.
class GovernanceRepository {
public:
    // The nine GETs strictly one after the other, no query; each reply read into its part of the
    // state where the client reads it (on the reader thread for any but a small reply).
    static QCoro::Task<GovernanceState> fetchAll();
    static QCoro::Task<Result<bool>> publishRelease(Json body);
    // `feedback` is sent only with a rejection.
    static QCoro::Task<Result<bool>> moderate(Json id, QString action, std::optional<QString> feedback);
    static QCoro::Task<Result<bool>> approvePayment(Json id);
    static QCoro::Task<Result<bool>> rejectPayment(Json id, QString reason);
    static QCoro::Task<Result<bool>> saveSettings(Json body);
    static QCoro::Task<Result<bool>> resolveInquiry(QString uid, QString notes);
    static QCoro::Task<Result<bool>> optimize();
};

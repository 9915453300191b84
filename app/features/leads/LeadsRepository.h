#pragma once
#include "core/api/Result.h"
#include "features/leads/LeadRecords.h"

#include <qcoro/qcorotask.h>
#include <vector>

struct NewLead {
    QString title, contactName, phone;
    double value = 0;
    QString priority, stage, source, notes;
};

// The pipeline's requests.
class LeadsRepository {
public:
    static QCoro::Task<Result<std::vector<PipelineColumn>>> pipeline();
    // `search` is sent trimmed and only when not blank; `stage` only when set.
    static QCoro::Task<Result<std::vector<CrmLead>>> list(QString search, QString stage);
    static QCoro::Task<Result<bool>> updateStage(QString uid, QString stage);
    static QCoro::Task<Result<bool>> create(NewLead lead);
    static Json createBody(const NewLead& lead);
};

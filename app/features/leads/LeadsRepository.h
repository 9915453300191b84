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
    // The readings of the board's and the list's data, done where the reply is read.
    static std::vector<PipelineColumn> readColumns(cjson::View data);
    static std::vector<CrmLead> readLeads(cjson::View data);
    static QCoro::Task<Result<bool>> updateStage(QString uid, QString stage);
    static QCoro::Task<Result<bool>> create(NewLead lead);
    static Json createBody(const NewLead& lead);

    // One lead: "data" of the reply's data when that is an object, else the data itself when it
    // has a "uid" or "title"; a failure with the service's text otherwise.
    static QCoro::Task<Result<Json>> detail(QString uid);
    static Result<Json> readDetail(const ApiResponse& reply);
    static QCoro::Task<Result<bool>> convert(QString uid);
    // The answer is not read: the pipeline shows what the service kept.
    static QCoro::Task<Result<bool>> remove(QString uid);
    // A follow-up for the lead; `scheduledAt` is the workspace wall time as sent.
    static QCoro::Task<Result<bool>> scheduleFollowUp(QString leadUid, QString title, QString scheduledAt, QString notes);
};

#pragma once
#include "core/api/Result.h"
#include "features/workflows/WorkflowRecords.h"

#include <qcoro/qcorotask.h>

// The automation requests; identifiers go into paths in their text form, one segment each.
class WorkflowsRepository {
public:
    static QCoro::Task<Result<std::vector<AutomationWorkflow>>> list();
    // The reading of the list's data, done where the reply is read.
    static std::vector<AutomationWorkflow> readList(cjson::View data);
    static QCoro::Task<Result<bool>> setStatus(Json workflow, bool published);
    static QCoro::Task<Result<bool>> duplicate(Json workflow);
    static QCoro::Task<Result<std::vector<WorkflowExecution>>> executions(Json workflow);
    static QCoro::Task<Result<bool>> retry(Json workflow, Json execution);
    static QCoro::Task<Result<bool>> save(Json body);
};

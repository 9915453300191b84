#pragma once
#include "core/api/Result.h"
#include "features/integrations/IntegrationRecords.h"

#include <qcoro/qcorotask.h>

// The hub's status and the spreadsheet sync's endpoints.
class IntegrationsRepository {
public:
    static QCoro::Task<Result<std::vector<IntegrationCard>>> cards();
    static QCoro::Task<Result<SheetsStatus>> sheetsStatus();
    // The service's message on success ("" when it sent none).
    static QCoro::Task<Result<QString>> saveSheetsConfig(Json body);
    static QCoro::Task<Result<QString>> syncSheets();
};

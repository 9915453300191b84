#pragma once
#include "core/api/Result.h"
#include "features/campaigns/CampaignRecords.h"

#include <qcoro/qcorotask.h>

// The campaigns' requests.
class CampaignsRepository {
public:
    // `filter` is "all", "active" or "archived"; "all" sends no query.
    static QCoro::Task<Result<CampaignPage>> list(QString filter);
    // The detail record, or nothing when the reply carries none (the sheet then shows the row).
    static QCoro::Task<std::optional<BroadcastCampaign>> detail(QString uid);
    static QCoro::Task<Result<std::vector<CampaignLogEntry>>> logs(QString path);
    // A POST without a body; a success carries the reply's message (maybe empty).
    static QCoro::Task<Result<bool>> act(QString path, QString fallback);
};

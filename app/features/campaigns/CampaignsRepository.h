#pragma once
#include "core/api/Result.h"
#include "features/campaigns/CampaignRecords.h"

#include <qcoro/qcorotask.h>

// The campaigns' requests.
class CampaignsRepository {
public:
    // `filter` is "all", "active" or "archived"; "all" sends no query.
    static QCoro::Task<Result<CampaignPage>> list(QString filter);
    // The readings of a list's and a log's data, done where the reply is read.
    static CampaignPage readPage(Json& data);
    static std::vector<CampaignLogEntry> readLogs(Json& data);
    // The detail record, or nothing when the reply carries none (the sheet then shows the row).
    static QCoro::Task<std::optional<BroadcastCampaign>> detail(QString uid);
    static QCoro::Task<Result<std::vector<CampaignLogEntry>>> logs(QString path);
    // A POST without a body; a success carries the reply's message (maybe empty).
    static QCoro::Task<Result<bool>> act(QString path, QString fallback);
};

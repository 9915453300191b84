#pragma once
#include "core/api/Result.h"
#include "core/templates/MessageTemplate.h"
#include "features/campaigns/CampaignRecords.h"

#include <qcoro/qcorotask.h>

// What the new-campaign sheet offers: the templates and the audience groups. A list whose
// request fails is empty.
struct CampaignChoices {
    std::vector<MessageTemplate> templates;
    std::vector<CampaignGroupChoice> groups;
};

// The campaigns' requests.
class CampaignsRepository {
public:
    // `filter` is "all", "active" or "archived"; "all" sends no query.
    static QCoro::Task<Result<CampaignPage>> list(QString filter);
    // The readings of a list's and a log's data, done where the reply is read.
    static CampaignPage readPage(cjson::View data);
    static std::vector<CampaignLogEntry> readLogs(cjson::View data);
    // The detail record, or nothing when the reply carries none (the sheet then shows the row).
    static QCoro::Task<std::optional<BroadcastCampaign>> detail(QString uid);
    static QCoro::Task<Result<std::vector<CampaignLogEntry>>> logs(QString path);
    // A POST without a body; a success carries the reply's message (maybe empty).
    static QCoro::Task<Result<bool>> act(QString path, QString fallback);
    // Both lists of the sheet, requested together.
    static QCoro::Task<CampaignChoices> choices();
    // Creates a campaign from the sheet's request body; a refusal carries the service's message.
    static QCoro::Task<Result<bool>> create(Json body);
};

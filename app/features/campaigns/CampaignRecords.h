#pragma once
#include "core/json/Json.h"

#include <QColor>
#include <QString>
#include <vector>

// A campaign's state, read one way everywhere: the integer in the text form of "status"
// (5 and "5" alike); anything else, fractions included, is a draft.
namespace CampaignStatus {
constexpr int draft = 1, executing = 3, completed = 4, archived = 5;
int code(const Json& campaign);
QString label(int code);
QColor color(int code);
}  // namespace CampaignStatus

struct BroadcastCampaign {
    Json raw;  // the row or detail record as received
    QString uid;  // "uid", else "id", in text form; empty when neither exists
    QString title;  // empty when absent: each place has its own default
    QString templateName;
    int status = CampaignStatus::draft;
    QString recipients;
    QString timeLine;  // "Scheduled: ..." or "Created: ...", empty without either time
    qint64 queued = 0, delivered = 0, read = 0, failed = 0;

    static BroadcastCampaign fromJson(const Json& object);
    bool archived() const { return status == CampaignStatus::archived; }
    // What the detail offers; the card menu offers requeue always and delete for every draft.
    bool detailOffersRequeue() const;
    bool detailOffersDelete() const;
    QString titleOr(const QString& fallback) const { return title.isEmpty() ? fallback : title; }
};

struct CampaignPage {
    std::vector<BroadcastCampaign> rows;
    qint64 total = 0;
};

struct CampaignLogEntry {
    QString state;  // as received, not yet upper-cased
    QString recipient;  // "<name> (<phone>)", or the phone alone
    QString error;
    QString time;  // formatted in the workspace's zone, empty without one

    static CampaignLogEntry fromJson(const Json& object);
    // Queued/pending blue, delivered/processed green, read WhatsApp green, failed red, else grey.
    static QColor stateColor(const QString& state);
};

// A group as the campaign sheet offers it: "id", else "uid", in text form; "title", else "Group".
struct CampaignGroupChoice {
    QString value;
    QString label;
    static CampaignGroupChoice fromJson(const Json& row);
};

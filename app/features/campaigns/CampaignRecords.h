#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QString>
#include <optional>
#include <vector>

// A campaign's state, read one way everywhere: the integer in the text form of "status"
// (5 and "5" alike); anything else, fractions included, is a draft.
namespace CampaignStatus {
constexpr int draft = 1, scheduled = 2, executing = 3, completed = 4, archived = 5;
int code(const Json& campaign);
int code(cjson::View campaign);
// The same from the campaign's "status" value itself (missing: a draft).
int codeOfStatus(cjson::View status);
QString label(int code);
}  // namespace CampaignStatus

struct BroadcastCampaign {
    QString uid;  // "uid", else "id", in text form; empty when neither exists
    QString title;  // empty when absent: each place has its own default
    QString templateName;
    int status = CampaignStatus::draft;
    QString recipients;
    // "scheduled_at", else "created_at", as sent; formatted only where it is shown.
    bool scheduled = false;
    CorvaniTimezoneFormatter::DateValue when;
    qint64 queued = 0, delivered = 0, read = 0, failed = 0;

    static BroadcastCampaign fromJson(const Json& object);
    static BroadcastCampaign fromJson(cjson::View object);
    // The objects of the list under "data" of a reply's data, in order.
    static std::vector<BroadcastCampaign> listOf(cjson::View data);
    bool archived() const { return status == CampaignStatus::archived; }
    // What the detail offers; the card menu offers requeue always and delete for every draft.
    bool detailOffersRequeue() const;
    bool detailOffersDelete() const;
    QString titleOr(const QString& fallback) const { return title.isEmpty() ? fallback : title; }
    // "Scheduled: ..." or "Created: ...", empty without either time.
    QString timeLine() const;
};
// What names each record across a list's reloads.
inline QString recordKey(const BroadcastCampaign& c) { return c.uid; }

struct CampaignPage {
    std::vector<BroadcastCampaign> rows;
    qint64 total = 0;
};

struct CampaignLogEntry {
    QString state;  // as received, not yet upper-cased
    QString recipient;  // "<name> (<phone>)", or the phone alone
    QString error;
    QString at;  // the time as sent

    // What a row's state says happened; the first that the text contains wins, in this order.
    enum class Outcome { queued, delivered, read, failed, other };

    static CampaignLogEntry fromJson(const Json& object);
    static CampaignLogEntry fromJson(cjson::View object);
    static std::vector<CampaignLogEntry> listOf(cjson::View data);
    // The time in the workspace's zone, empty without one; formatted when first shown.
    const QString& time() const;
    // Queued/pending, delivered/processed, read, failed, else other; any case.
    static Outcome outcomeOf(const QString& state);

private:
    mutable std::optional<QString> _time;
};
// A log row has no identifier of its own: its recipient and time name it.
inline QString recordKey(const CampaignLogEntry& e) { return e.recipient + QLatin1Char('\x1f') + e.at; }

// A group as the campaign sheet offers it: "id", else "uid", in text form; "title", else "Group".
struct CampaignGroupChoice {
    QString value;
    QString label;
    static CampaignGroupChoice fromJson(const Json& row);
};

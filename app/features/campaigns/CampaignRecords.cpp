/*
 * Reads broadcast campaigns and their delivery log entries from JSON replies, and answers the
 * questions the campaigns screen asks of them. Each record is read through a fixed key table into
 * member views indexed by a matching enum. Texts a row owns share one RecordTexts block per row.
 * Texts that repeat across rows, such as template names and states, go through a
 * CampaignReplyTexts passed to every row. Status values become integer codes that fall back to
 * draft when missing, non-scalar, outside int range or not numeric.
 */
#include "features/campaigns/CampaignRecords.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <array>
#include <climits>
#include <cstdint>
#include <string_view>

namespace CampaignStatus {

namespace {
// The integer in the text form of a found status (nothing found: a draft); whole numbers are
// read without writing their text.
template <typename Value>
int codeOfValue(const Value& status)
{
    if (status.is_null() || status.is_object() || status.is_array())
        return draft;
    if (status.is_number_unsigned()) {
        const auto n = status.template get<std::uint64_t>();
        // Values above INT_MAX become draft instead of wrapping. For example, 3000000000 reads as
        // draft.
        return n <= std::uint64_t(INT_MAX) ? int(n) : draft;
    }
    if (status.is_number_integer()) {
        const auto n = status.template get<std::int64_t>();
        return n >= INT_MIN && n <= INT_MAX ? int(n) : draft;
    }
    bool ok = false;
    // Any other scalar, such as a string, is parsed from its text: "4" gives 4, and "x" gives
    // draft.
    const int value = cjson::toText(status).toInt(&ok);
    return ok ? value : draft;
}
template <typename Object>
int codeOf(const Object& campaign)
{
    const auto status = cjson::find(campaign, {"status"});
    return status ? codeOfValue(*status) : draft;
}
}  // namespace

int code(const Json& campaign) { return codeOf(campaign); }
int code(cjson::View campaign) { return codeOf(campaign); }
int codeOfStatus(cjson::View status) { return codeOfValue(status); }

QString label(int code)
{
    // Codes 1 to 5 have their own labels. Any other code, including 0 and negatives, shows as
    // ACTIVE.
    switch (code) {
    case 1: return QStringLiteral("DRAFT");
    case 2: return QStringLiteral("SCHEDULED");
    case 3: return QStringLiteral("EXECUTING");
    case 4: return QStringLiteral("COMPLETED");
    case 5: return QStringLiteral("ARCHIVED");
    default: return QStringLiteral("ACTIVE");
    }
}

}  // namespace CampaignStatus

namespace {

// The order must match kCampaignKeys entry for entry, because membersOf's result is indexed by
// these enumerators. The same holds for LogKey and kLogKeys.
enum CampaignKey {
    cpUid, cpId, cpTitle, cpTemplateName, cpStatus, cpTotalRecipients, cpScheduledAt, cpCreatedAt, cpQueueCount,
    cpDeliveredCount, cpReadCount, cpFailedCount
};
constexpr std::string_view kCampaignKeys[]{"uid",         "id",           "title",           "template_name",
                                           "status",      "total_recipients", "scheduled_at", "created_at",
                                           "queue_count", "delivered_count", "read_count",   "failed_count"};

enum LogKey { lgStatusLabel, lgStatus, lgFullName, lgPhone, lgErrorMessage, lgUpdatedAt, lgMessagedAt, lgCreatedAt };
constexpr std::string_view kLogKeys[]{"status_label",  "status",     "full_name",   "phone",
                                      "error_message", "updated_at", "messaged_at", "created_at"};

// The first of `values` present and not null, as cjson::find() picks among its keys.
cjson::View cpFirst(std::initializer_list<cjson::View> values)
{
    // Returns an empty view when none is present.
    for (const cjson::View value : values)
        if (cjson::present(value))
            return value;
    return {};
}

// The texts rows of one reply repeat.
struct CampaignReplyTexts {
    // Shared by every row of one reply, unlike the per-row RecordTexts.
    cjson::RepeatedTexts templates, states;
};

// Fills a fresh campaign where it stands in its list.
void cpReadCampaign(BroadcastCampaign& c, cjson::View record, CampaignReplyTexts& repeated)
{
    const auto v = cjson::membersOf<kCampaignKeys>(record);
    // Prefers "uid" and falls back to "id".
    const cjson::View uid = cpFirst({v[cpUid], v[cpId]});
    const bool scheduled = cjson::present(v[cpScheduledAt]);
    // scheduled_at wins whenever it is present. The flag records which date was used, so timeLine
    // can choose "Scheduled:" or "Created:".
    const cjson::View when = scheduled ? v[cpScheduledAt] : v[cpCreatedAt];
    // The texts of this row share one block.
    const std::array<cjson::View, 4> own{uid, v[cpTitle], v[cpTotalRecipients], when};
    cjson::RecordTexts texts(own);
    c.uid = cjson::strText(texts, uid);
    c.title = cjson::strText(texts, v[cpTitle]);
    static const QString kTemplateFallback = QStringLiteral("Marketing Update");
    // The template name, unlike the row's own texts, is read through the shared repeated texts,
    // with "Marketing Update" as its default.
    c.templateName = cjson::strText(repeated.templates, v[cpTemplateName], kTemplateFallback);
    c.status = CampaignStatus::codeOfStatus(v[cpStatus]);
    static const QString kNoRecipients = QStringLiteral("0");
    c.recipients = cjson::strText(texts, v[cpTotalRecipients], kNoRecipients);
    // With neither date present, when and scheduled are left untouched.
    if (cjson::present(when)) {
        c.scheduled = scheduled;
        c.when = CorvaniTimezoneFormatter::fromJson(when, texts);
    }
    // A count that is missing or not an integer reads as 0.
    c.queued = cjson::integerValue(v[cpQueueCount]).value_or(0);
    c.delivered = cjson::integerValue(v[cpDeliveredCount]).value_or(0);
    c.read = cjson::integerValue(v[cpReadCount]).value_or(0);
    c.failed = cjson::integerValue(v[cpFailedCount]).value_or(0);
}

void cpReadLogEntry(CampaignLogEntry& e, cjson::View record, CampaignReplyTexts& repeated)
{
    const auto v = cjson::membersOf<kLogKeys>(record);
    // The time comes from updated_at, then messaged_at, then created_at.
    const cjson::View at = cpFirst({v[lgUpdatedAt], v[lgMessagedAt], v[lgCreatedAt]});
    const std::array<cjson::View, 4> own{v[lgFullName], v[lgPhone], v[lgErrorMessage], at};
    // With room for the " (" and ")" that join the name and the phone.
    cjson::RecordTexts texts(own, cjson::RecordTexts::LeadingMark::dropped, 2);
    // status_label is preferred over status.
    e.state = cjson::strText(repeated.states, cpFirst({v[lgStatusLabel], v[lgStatus]}));
    QString name = cjson::strText(texts, v[lgFullName]);
    // "Unnamed Contact" counts as no name, so the recipient shows the phone alone. A name "Ana"
    // with phone "123" gives "Ana (123)".
    if (!name.isEmpty() && name != QLatin1String("Unnamed Contact"))
        e.recipient = texts.joined(std::move(name), u" (", v[lgPhone], u")");
    else
        e.recipient = cjson::strText(texts, v[lgPhone]);
    e.error = cjson::strText(texts, v[lgErrorMessage]);
    e.at = cjson::strText(texts, at);
}

}  // namespace

BroadcastCampaign BroadcastCampaign::fromJson(const Json& o) { return cjson::readAsDocument<BroadcastCampaign>(o); }
BroadcastCampaign BroadcastCampaign::fromJson(cjson::View o)
{
    return cjson::recordInPlace<BroadcastCampaign, CampaignReplyTexts>(o, cpReadCampaign);
}

std::vector<BroadcastCampaign> BroadcastCampaign::listOf(cjson::View data)
{
    return cjson::recordsInPlace<BroadcastCampaign, CampaignReplyTexts>(data.member("data"), cpReadCampaign);
}

QString BroadcastCampaign::timeLine() const
{
    // A record with no date read gives an empty line.
    if (std::holds_alternative<std::monostate>(when))
        return {};
    return (scheduled ? QStringLiteral("Scheduled: ") : QStringLiteral("Created: "))
        + CorvaniTimezoneFormatter::formatDateTime(when);
}

bool BroadcastCampaign::detailOffersRequeue() const
{
    // Requeue is offered when anything failed, or while the campaign is executing or completed.
    return failed > 0 || status == CampaignStatus::executing || status == CampaignStatus::completed;
}

// Delete is offered only for a draft with nothing queued or delivered.
bool BroadcastCampaign::detailOffersDelete() const { return queued == 0 && delivered == 0 && status == CampaignStatus::draft; }

CampaignLogEntry CampaignLogEntry::fromJson(const Json& o) { return cjson::readAsDocument<CampaignLogEntry>(o); }
CampaignLogEntry CampaignLogEntry::fromJson(cjson::View o)
{
    return cjson::recordInPlace<CampaignLogEntry, CampaignReplyTexts>(o, cpReadLogEntry);
}

std::vector<CampaignLogEntry> CampaignLogEntry::listOf(cjson::View data)
{
    return cjson::recordsInPlace<CampaignLogEntry, CampaignReplyTexts>(data.member("data"), cpReadLogEntry);
}

const QString& CampaignLogEntry::time() const
{
    // The time is formatted on first use and cached. An empty `at` caches an empty string.
    if (!_time)
        _time = at.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatDateTime(at);
    return *_time;
}

CampaignLogEntry::Outcome CampaignLogEntry::outcomeOf(const QString& state)
{
    // The state is matched case-insensitively by substring, and the first match wins. So "failed
    // to read" gives read, not failed, and "processed" gives delivered.
    const QString s = state.toLower();
    if (s.contains(QLatin1String("queued")) || s.contains(QLatin1String("pending")))
        return Outcome::queued;
    if (s.contains(QLatin1String("delivered")) || s.contains(QLatin1String("processed")))
        return Outcome::delivered;
    if (s.contains(QLatin1String("read")))
        return Outcome::read;
    if (s.contains(QLatin1String("failed")))
        return Outcome::failed;
    return Outcome::other;
}

CampaignGroupChoice CampaignGroupChoice::fromJson(const Json& row)
{
    // "id" is preferred over "uid", and the title defaults to "Group".
    return {cjson::identifier(row, {"id", "uid"}), cjson::str(row, {"title"}, QStringLiteral("Group"))};
}

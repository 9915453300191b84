#include "features/campaigns/CampaignRecords.h"

#include "core/time/CorvaniTimezoneFormatter.h"

namespace CampaignStatus {

namespace {
template <typename Object>
int codeOf(const Object& campaign)
{
    const auto status = cjson::find(campaign, {"status"});
    if (!status || status->is_object() || status->is_array())
        return draft;
    bool ok = false;
    const int value = cjson::toText(*status).toInt(&ok);
    return ok ? value : draft;
}
}  // namespace

int code(const Json& campaign) { return codeOf(campaign); }
int code(cjson::View campaign) { return codeOf(campaign); }

QString label(int code)
{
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
template <typename Object>
BroadcastCampaign campaignOf(const Object& o)
{
    BroadcastCampaign c;
    c.uid = cjson::str(o, {"uid", "id"});
    c.title = cjson::str(o, {"title"});
    c.templateName = cjson::str(o, {"template_name"}, QStringLiteral("Marketing Update"));
    c.status = CampaignStatus::code(o);
    c.recipients = cjson::str(o, {"total_recipients"}, QStringLiteral("0"));
    if (const auto scheduled = cjson::find(o, {"scheduled_at"})) {
        c.scheduled = true;
        c.when = CorvaniTimezoneFormatter::fromJson(*scheduled);
    } else if (const auto created = cjson::find(o, {"created_at"})) {
        c.when = CorvaniTimezoneFormatter::fromJson(*created);
    }
    c.queued = cjson::integer(o, {"queue_count"}, 0);
    c.delivered = cjson::integer(o, {"delivered_count"}, 0);
    c.read = cjson::integer(o, {"read_count"}, 0);
    c.failed = cjson::integer(o, {"failed_count"}, 0);
    return c;
}

template <typename Object>
CampaignLogEntry logEntryOf(const Object& o)
{
    CampaignLogEntry e;
    e.state = cjson::str(o, {"status_label", "status"});
    const QString name = cjson::str(o, {"full_name"});
    const QString phone = cjson::str(o, {"phone"});
    if (!name.isEmpty() && name != QLatin1String("Unnamed Contact")) {
        e.recipient.reserve(name.size() + phone.size() + 3);
        e.recipient.append(name).append(QLatin1String(" (")).append(phone).append(QLatin1Char(')'));
    } else {
        e.recipient = phone;
    }
    e.error = cjson::str(o, {"error_message"});
    e.at = cjson::str(o, {"updated_at", "messaged_at", "created_at"});
    return e;
}
}  // namespace

BroadcastCampaign BroadcastCampaign::fromJson(const Json& o) { return campaignOf(o); }
BroadcastCampaign BroadcastCampaign::fromJson(cjson::View o) { return campaignOf(o); }

QString BroadcastCampaign::timeLine() const
{
    if (std::holds_alternative<std::monostate>(when))
        return {};
    return (scheduled ? QStringLiteral("Scheduled: ") : QStringLiteral("Created: "))
        + CorvaniTimezoneFormatter::formatDateTime(when);
}

bool BroadcastCampaign::detailOffersRequeue() const
{
    return failed > 0 || status == CampaignStatus::executing || status == CampaignStatus::completed;
}

bool BroadcastCampaign::detailOffersDelete() const { return queued == 0 && delivered == 0 && status == CampaignStatus::draft; }

CampaignLogEntry CampaignLogEntry::fromJson(const Json& o) { return logEntryOf(o); }
CampaignLogEntry CampaignLogEntry::fromJson(cjson::View o) { return logEntryOf(o); }

const QString& CampaignLogEntry::time() const
{
    if (!_time)
        _time = at.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatDateTime(at);
    return *_time;
}

CampaignLogEntry::Outcome CampaignLogEntry::outcomeOf(const QString& state)
{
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
    return {cjson::str(row, {"id", "uid"}), cjson::str(row, {"title"}, QStringLiteral("Group"))};
}

#include "features/campaigns/CampaignRecords.h"

#include "core/time/CorvaniTimezoneFormatter.h"

namespace CampaignStatus {

int code(const Json& campaign)
{
    const Json* status = cjson::find(campaign, {"status"});
    if (!status || status->is_object() || status->is_array())
        return draft;
    bool ok = false;
    const int value = cjson::toText(*status).toInt(&ok);
    return ok ? value : draft;
}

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

QColor color(int code)
{
    switch (code) {
    case 1: return QColor(0x64, 0x74, 0x8B);
    case 2: return QColor(0x02, 0x84, 0xC7);
    case 3: return QColor(0xF5, 0x9E, 0x0B);
    case 5: return QColor(0x94, 0xA3, 0xB8);
    default: return QColor(0x10, 0xB9, 0x81);
    }
}

}  // namespace CampaignStatus

BroadcastCampaign BroadcastCampaign::fromJson(const Json& o)
{
    BroadcastCampaign c;
    c.uid = cjson::str(o, {"uid", "id"});
    c.title = cjson::str(o, {"title"});
    c.templateName = cjson::str(o, {"template_name"}, QStringLiteral("Marketing Update"));
    c.status = CampaignStatus::code(o);
    c.recipients = cjson::str(o, {"total_recipients"}, QStringLiteral("0"));
    if (const Json* scheduled = cjson::find(o, {"scheduled_at"})) {
        c.scheduled = true;
        c.when = CorvaniTimezoneFormatter::fromJson(*scheduled);
    } else if (const Json* created = cjson::find(o, {"created_at"})) {
        c.when = CorvaniTimezoneFormatter::fromJson(*created);
    }
    c.queued = cjson::integer(o, {"queue_count"}, 0);
    c.delivered = cjson::integer(o, {"delivered_count"}, 0);
    c.read = cjson::integer(o, {"read_count"}, 0);
    c.failed = cjson::integer(o, {"failed_count"}, 0);
    return c;
}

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

CampaignLogEntry CampaignLogEntry::fromJson(const Json& o)
{
    CampaignLogEntry e;
    e.state = cjson::str(o, {"status_label", "status"});
    const QString name = cjson::str(o, {"full_name"});
    const QString phone = cjson::str(o, {"phone"});
    e.recipient = !name.isEmpty() && name != QLatin1String("Unnamed Contact") ? name + QStringLiteral(" (") + phone + QLatin1Char(')') : phone;
    e.error = cjson::str(o, {"error_message"});
    e.at = cjson::str(o, {"updated_at", "messaged_at", "created_at"});
    return e;
}

const QString& CampaignLogEntry::time() const
{
    if (!_time)
        _time = at.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatDateTime(at);
    return *_time;
}

QColor CampaignLogEntry::stateColor(const QString& state)
{
    const QString s = state.toLower();
    if (s.contains(QLatin1String("queued")) || s.contains(QLatin1String("pending")))
        return QColor(0x02, 0x84, 0xC7);
    if (s.contains(QLatin1String("delivered")) || s.contains(QLatin1String("processed")))
        return QColor(0x10, 0xB9, 0x81);
    if (s.contains(QLatin1String("read")))
        return QColor(0x25, 0xD3, 0x66);
    if (s.contains(QLatin1String("failed")))
        return QColor(0xF4, 0x3F, 0x5E);
    return QColor(0x61, 0x61, 0x61);
}

#include "features/leads/LeadRecords.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {
const QString kRupee = QStringLiteral("\u20B9");
}

const QList<LeadStage>& LeadStage::all()
{
    static const QList<LeadStage> stages = {
        {QStringLiteral("new_lead"), QStringLiteral("New Lead"), QColor(0x02, 0x84, 0xC7)},
        {QStringLiteral("contacted"), QStringLiteral("Contacted"), QColor(0x0D, 0x94, 0x88)},
        {QStringLiteral("interested"), QStringLiteral("Interested"), QColor(0x7C, 0x3A, 0xED)},
        {QStringLiteral("qualified"), QStringLiteral("Qualified"), QColor(0xF5, 0x9E, 0x0B)},
        {QStringLiteral("proposal"), QStringLiteral("Proposal"), QColor(0xEA, 0x58, 0x0C)},
        {QStringLiteral("converted"), QStringLiteral("Converted"), QColor(0x16, 0xA3, 0x4A)},
        {QStringLiteral("lost"), QStringLiteral("Lost"), QColor(0xDC, 0x26, 0x26)},
    };
    return stages;
}

QColor LeadStage::colorOf(const QString& key)
{
    for (const LeadStage& s : all())
        if (s.key == key)
            return s.color;
    return QColor(0x10, 0xB9, 0x81);
}

QString LeadStage::titleOf(const QString& key)
{
    for (const LeadStage& s : all())
        if (s.key == key)
            return s.title;
    return key;
}

QString LeadStage::chipLabel(const QString& key) { return QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper(); }

CrmLead CrmLead::fromJson(const Json& o)
{
    CrmLead lead;
    lead.uid = cjson::str(o, {"uid"});
    lead.title = cjson::str(o, {"title"}, QStringLiteral("Lead"));
    lead.stage = cjson::str(o, {"stage"}, QStringLiteral("new_lead"));
    lead.priority = cjson::str(o, {"priority"}, QStringLiteral("medium"));
    if (const Json* contact = cjson::find(o, {"contact"}); contact && contact->is_object()) {
        lead.hasContact = true;
        lead.contactName = cjson::str(*contact, {"name"});
        lead.contactPhone = cjson::str(*contact, {"phone"});
    }
    if (const Json* value = cjson::find(o, {"value"}))
        lead.value = *value;
    return lead;
}

QString CrmLead::valueText() const { return LeadMoney::valueText(value); }

QString CrmLead::listSubtitle() const
{
    const QString who = contactName.isEmpty() ? QStringLiteral("Direct Lead") : contactName;
    return who + QStringLiteral(" \u2022 Stage: ") + LeadStage::shownKey(stage);
}

PipelineColumn PipelineColumn::fromJson(const Json& o)
{
    PipelineColumn column;
    column.stageKey = cjson::str(o, {"stage_key"});
    column.stageTitle = cjson::str(o, {"stage_title"}, LeadStage::titleOf(column.stageKey));
    column.count = cjson::str(o, {"count"}, QStringLiteral("0"));
    column.totalValue = cjson::number(o, {"total_value"});
    const Json& leads = cjson::listAt(o, {"leads"});
    column.leads.reserve(leads.size());
    for (const Json& lead : leads)
        if (lead.is_object())
            column.leads.push_back(CrmLead::fromJson(lead));
    return column;
}

QString PipelineColumn::totalText() const { return LeadMoney::totalText(totalValue); }

namespace LeadMoney {

QString valueText(const Json& value)
{
    if (value.is_null())
        return kRupee + QStringLiteral("0");
    if (value.is_number_integer())
        return kRupee + QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        // The JSON writer gives the shortest form that reads back the same, with ".0" on whole numbers.
        const double d = value.get<double>();
        return kRupee + (std::isfinite(d) ? QString::fromStdString(value.dump()) : QStringLiteral("0"));
    }
    return kRupee + cjson::toText(value);
}

QString totalText(double total)
{
    const double rounded = std::isfinite(total) ? std::round(total) : 0.0;  // half away from zero
    return kRupee + QString::number(qint64(rounded)) + QStringLiteral(" pipeline value");
}

std::optional<double> parseAmount(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0;
    // Commas only between digits, as grouping: 1,500 and 1,50,000 both read.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d+(,\\d+)*(\\.\\d*)?$"));
    if (t.contains(QLatin1Char(','))) {
        if (!grouped.match(t).hasMatch())
            return std::nullopt;
        t.remove(QLatin1Char(','));
    }
    bool ok = false;
    const double value = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace LeadMoney

namespace LeadChoices {

QList<QPair<QString, QString>> priorities()
{
    return {{QStringLiteral("low"), QStringLiteral("Low")},
            {QStringLiteral("medium"), QStringLiteral("Medium")},
            {QStringLiteral("high"), QStringLiteral("High")},
            {QStringLiteral("urgent"), QStringLiteral("Urgent")}};
}

QList<QPair<QString, QString>> initialStages()
{
    QList<QPair<QString, QString>> out;
    for (const LeadStage& s : LeadStage::all().mid(0, 5))
        out.append({s.key, s.title});
    return out;
}

QList<QPair<QString, QString>> sources()
{
    return {{QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
            {QStringLiteral("instagram"), QStringLiteral("Instagram")},
            {QStringLiteral("web"), QStringLiteral("Website")},
            {QStringLiteral("referral"), QStringLiteral("Referral")},
            {QStringLiteral("direct"), QStringLiteral("Direct")}};
}

}  // namespace LeadChoices

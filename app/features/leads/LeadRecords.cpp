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
        {QStringLiteral("new_lead"), QStringLiteral("New Lead")},
        {QStringLiteral("contacted"), QStringLiteral("Contacted")},
        {QStringLiteral("interested"), QStringLiteral("Interested")},
        {QStringLiteral("qualified"), QStringLiteral("Qualified")},
        {QStringLiteral("proposal"), QStringLiteral("Proposal")},
        {QStringLiteral("converted"), QStringLiteral("Converted")},
        {QStringLiteral("lost"), QStringLiteral("Lost")},
    };
    return stages;
}

QString LeadStage::titleOf(const QString& key)
{
    for (const LeadStage& s : all())
        if (s.key == key)
            return s.title;
    return key;
}

QString LeadStage::chipLabel(const QString& key) { return QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper(); }

namespace {
template <typename Object>
CrmLead leadOf(const Object& o)
{
    CrmLead lead;
    lead.uid = cjson::str(o, {"uid"});
    lead.title = cjson::str(o, {"title"}, QStringLiteral("Lead"));
    lead.stage = cjson::str(o, {"stage"}, QStringLiteral("new_lead"));
    lead.priority = cjson::str(o, {"priority"}, QStringLiteral("medium"));
    if (const auto contact = cjson::find(o, {"contact"}); contact && contact->is_object()) {
        lead.hasContact = true;
        lead.contactName = cjson::str(*contact, {"name"});
        lead.contactPhone = cjson::str(*contact, {"phone"});
    }
    if (const auto value = cjson::find(o, {"value"}))
        lead.value = cjson::treeOf(*value);
    return lead;
}

template <typename Object>
PipelineColumn columnOf(const Object& o)
{
    PipelineColumn column;
    column.stageKey = cjson::str(o, {"stage_key"});
    column.stageTitle = cjson::str(o, {"stage_title"}, LeadStage::titleOf(column.stageKey));
    column.count = cjson::str(o, {"count"}, QStringLiteral("0"));
    column.totalValue = cjson::number(o, {"total_value"});
    const auto& leads = cjson::listAt(o, {"leads"});
    column.leads.reserve(leads.size());
    for (const auto& lead : leads)
        if (lead.is_object())
            column.leads.push_back(leadOf(lead));
    return column;
}
}  // namespace

CrmLead CrmLead::fromJson(const Json& o) { return leadOf(o); }
CrmLead CrmLead::fromJson(cjson::View o) { return leadOf(o); }

QString CrmLead::valueText() const { return LeadMoney::valueText(value); }

QString CrmLead::listSubtitle() const
{
    const QString who = contactName.isEmpty() ? QStringLiteral("Direct Lead") : contactName;
    return who + QStringLiteral(" \u2022 Stage: ") + LeadStage::shownKey(stage);
}

PipelineColumn PipelineColumn::fromJson(const Json& o) { return columnOf(o); }
PipelineColumn PipelineColumn::fromJson(cjson::View o) { return columnOf(o); }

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

/*
 * Turns the service's lead JSON into `CrmLead` and `PipelineColumn` records, and formats and
 * parses the rupee amounts shown for them. `ldRead` fills each lead where it stands. `columnOf`
 * reads a column's header fields and then its leads through `CrmLead::listOf`, so board leads and
 * list leads are read by the same code. The fixed `LeadStage::all()` order feeds the board, the
 * chips and the move menu. `LeadChoices` supplies the create dialog's fixed options, and its
 * stages are the first five of that same list.
 */
#include "features/leads/LeadRecords.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"
#include "shared/format/Money.h"

#include <QLocale>
#include <QRegularExpression>
#include <array>
#include <cmath>
#include <string_view>

namespace {
// The prefix of every money text this file builds, whether the amount is a value, a total or zero.
const QString kRupee = QStringLiteral("\u20B9");
}

// Built once on first call and returned by reference. `initialStages` takes the first five
// entries, so "converted" and "lost" must stay at the end.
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
    // A linear search over seven entries. An unknown key comes back unchanged, so "archived" shows
    // as "archived".
    for (const LeadStage& s : all())
        if (s.key == key)
            return s.title;
    return key;
}

// Underscores become spaces before upper-casing, unlike `shownKey`, which only upper-cases.
QString LeadStage::chipLabel(const QString& key) { return QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper(); }

namespace {

// Each enum value indexes the view array that `membersOf` returns, so its order must match
// `kLeadKeys` entry for entry.
enum LeadKey { ldUid, ldTitle, ldStage, ldPriority, ldContact, ldValue };
constexpr std::string_view kLeadKeys[]{"uid", "title", "stage", "priority", "contact", "value"};
enum LeadContactKey { lcName, lcPhone };
constexpr std::string_view kLeadContactKeys[]{"name", "phone"};

// Fills a fresh lead where it stands in its list.
void ldRead(CrmLead& lead, cjson::View o, cjson::RepeatedTexts& repeats)
{
    // Static, so the defaults for a missing title, stage or priority are built once rather than
    // per lead.
    static const QString kLead = QStringLiteral("Lead"), kNewLead = QStringLiteral("new_lead"),
                         kMedium = QStringLiteral("medium");
    const auto v = cjson::membersOf<kLeadKeys>(o);
    // A contact that is not an object counts as absent. Its name and phone are then empty views,
    // and `hasContact` stays false.
    const cjson::View contact = v[ldContact].is_object() ? v[ldContact] : cjson::View();
    const auto c = cjson::membersOf<kLeadContactKeys>(contact);
    // The lead's own texts share one block.
    const std::array<cjson::View, 4> own{v[ldUid], v[ldTitle], c[lcName], c[lcPhone]};
    cjson::RecordTexts texts(own);
    lead.uid = cjson::strText(texts, v[ldUid]);
    lead.title = cjson::strText(texts, v[ldTitle], kLead);
    // Stage and priority come from the caller's `repeats`, not from the lead's own block, because
    // the same few keys recur across the leads of a list.
    lead.stage = cjson::strText(repeats, v[ldStage], kNewLead);
    lead.priority = cjson::strText(repeats, v[ldPriority], kMedium);
    if (contact) {
        lead.hasContact = true;
        lead.contactName = cjson::strText(texts, c[lcName]);
        lead.contactPhone = cjson::strText(texts, c[lcPhone]);
    }
    // The value is kept as raw JSON only when present. Otherwise it stays null, and `valueText`
    // shows "₹0".
    if (cjson::present(v[ldValue]))
        lead.value = v[ldValue].toJson();
}

// A missing stage title falls back to `titleOf` the key. The count stays text with "0" as its
// default, and the leads are read by the same `ldRead` as list rows.
PipelineColumn columnOf(cjson::View o)
{
    PipelineColumn column;
    column.stageKey = cjson::str(o, {"stage_key"});
    column.stageTitle = cjson::str(o, {"stage_title"}, LeadStage::titleOf(column.stageKey));
    column.count = cjson::str(o, {"count"}, QStringLiteral("0"));
    column.totalValue = cjson::number(o, {"total_value"});
    column.leads = CrmLead::listOf(cjson::listAt(o, {"leads"}));
    return column;
}
}  // namespace

CrmLead CrmLead::fromJson(const Json& o) { return cjson::readAsDocument<CrmLead>(o); }
// The `Json` overload above goes through `readAsDocument`; this one reads the view directly with
// `ldRead`.
CrmLead CrmLead::fromJson(cjson::View o) { return cjson::recordInPlace<CrmLead, cjson::RepeatedTexts>(o, ldRead); }

std::vector<CrmLead> CrmLead::listOf(cjson::View list)
{
    return cjson::recordsInPlace<CrmLead, cjson::RepeatedTexts>(list, ldRead);
}

QString CrmLead::valueText() const { return LeadMoney::valueText(value); }

QString CrmLead::listSubtitle() const
{
    // With no name, "Direct Lead • Stage: NEW_LEAD"; with the name Asha, "Asha • Stage:
    // CONTACTED".
    const QString who = contactName.isEmpty() ? QStringLiteral("Direct Lead") : contactName;
    return who + QStringLiteral(" \u2022 Stage: ") + LeadStage::shownKey(stage);
}

PipelineColumn PipelineColumn::fromJson(const Json& o) { return cjson::readAsDocument<PipelineColumn>(o); }
PipelineColumn PipelineColumn::fromJson(cjson::View o) { return columnOf(o); }

QString PipelineColumn::totalText() const { return LeadMoney::totalText(totalValue); }

namespace LeadMoney {

// The branches are checked in order: null gives ₹0, an integer is dumped as is, and a finite real
// goes through `Money::asReceived`. A NaN or infinity gives ₹0, and anything else, such as text,
// goes through `toText`.
QString valueText(const Json& value)
{
    if (value.is_null())
        return kRupee + QStringLiteral("0");
    if (value.is_number_integer())
        return kRupee + QString::fromStdString(value.dump());
    if (value.is_number_float()) {
        // The JSON writer gives the shortest form that reads back the same, with ".0" on whole numbers.
        const double d = value.get<double>();
        return kRupee + (std::isfinite(d) ? Money::asReceived(value) : QStringLiteral("0"));
    }
    return kRupee + cjson::toText(value);
}

// Example: 12345.5 rounds to 12346 and gives "₹12346 pipeline value". If `wholeOf` returns
// nothing, the total shows as ₹0.
QString totalText(double total)
{
    // Half away from zero; a total no whole number can hold shows as a missing one.
    return kRupee + QString::number(cjson::wholeOf(std::round(total)).value_or(0)) + QStringLiteral(" pipeline value");
}

// Example: "  1,50,000 " is trimmed, matches the grouping pattern and loses its commas, giving
// 150000. "1,,5" and ",5" fail the pattern and give nothing. Text without commas goes straight to
// the C-locale reader, so a decimal comma is never accepted.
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
    // A text that does not parse, or whose result is not finite, gives nothing rather than a
    // number.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

}  // namespace LeadMoney

namespace LeadChoices {

// A fixed list, built anew on each call, in the order the dialog offers it.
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
    // The first five stages, "new_lead" through "proposal". A lead cannot be created as converted
    // or lost.
    for (const LeadStage& s : LeadStage::all().mid(0, 5))
        out.append({s.key, s.title});
    return out;
}

QList<QPair<QString, QString>> sources()
{
    // The keys are what the create request sends as `source`; the labels are only shown.
    return {{QStringLiteral("whatsapp"), QStringLiteral("WhatsApp")},
            {QStringLiteral("instagram"), QStringLiteral("Instagram")},
            {QStringLiteral("web"), QStringLiteral("Website")},
            {QStringLiteral("referral"), QStringLiteral("Referral")},
            {QStringLiteral("direct"), QStringLiteral("Direct")}};
}

}  // namespace LeadChoices

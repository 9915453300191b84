#pragma once
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <QList>
#include <QString>
#include <optional>
#include <vector>

// The seven stages of the pipeline, in board order.
struct LeadStage {
    QString key;
    QString title;

    static const QList<LeadStage>& all();
    static QString titleOf(const QString& key);
    // "new_lead" -> "NEW LEAD".
    static QString chipLabel(const QString& key);
    // "new_lead" -> "NEW_LEAD", as rows and messages show a key.
    static QString shownKey(const QString& key) { return key.toUpper(); }
};

struct CrmLead {
    QString uid;  // empty when the service sent none: the lead offers no action then
    QString title;
    QString stage;
    QString priority;
    QString contactName;
    QString contactPhone;
    bool hasContact = false;
    Json value;  // as it arrived: integer, real or text

    static CrmLead fromJson(const Json& object);
    static CrmLead fromJson(cjson::View object);
    // The object elements of a list, in order.
    static std::vector<CrmLead> listOf(cjson::View list);
    QString valueText() const;
    // The card's second line: the contact's name, else its phone.
    QString contactLine() const { return contactName.isEmpty() ? contactPhone : contactName; }
    // "<contact name or Direct Lead> • Stage: NEW_LEAD".
    QString listSubtitle() const;
};
// What names each record across a list's reloads.
inline QString recordKey(const CrmLead& l) { return l.uid; }

struct PipelineColumn {
    QString stageKey;
    QString stageTitle;
    QString count;  // as it arrived
    double totalValue = 0;
    std::vector<CrmLead> leads;

    static PipelineColumn fromJson(const Json& object);
    static PipelineColumn fromJson(cjson::View object);
    QString totalText() const;
};

namespace LeadMoney {
// "₹" and the value as the service sent it: 1500 -> ₹1500, 1500.0 -> ₹1500.0, "2,000" -> ₹2,000.
QString valueText(const Json& value);
// "₹12346 pipeline value": the total rounded half away from zero.
QString totalText(double total);
// The create dialog's amount: grouping commas dropped, empty is 0; nothing when not a number.
std::optional<double> parseAmount(const QString& text);
}  // namespace LeadMoney

// The create dialog's choices, each (key, label).
namespace LeadChoices {
QList<QPair<QString, QString>> priorities();
QList<QPair<QString, QString>> initialStages();
QList<QPair<QString, QString>> sources();
}  // namespace LeadChoices

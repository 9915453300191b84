#pragma once
#include "core/json/JsonDoc.h"
#include "core/json/SearchText.h"
#include "core/json/SharedJson.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <vector>

// A listed workflow as the page reads it; the editor reads the same record (WorkflowDraft).
struct AutomationWorkflow {
    cjson::SharedJson raw;
    Json identifier;  // "uid", else "id"; null when neither exists
    QString title;  // "Workflow" when absent
    QString trigger;  // empty when absent
    QString type;
    bool active = false;  // only the JSON true switches it on
    cjson::SearchText searchTitle;  // "title", empty when absent

    static AutomationWorkflow fromJson(const Json& object);
    // The same, the record moved into `raw` rather than copied.
    static AutomationWorkflow fromJson(Json&& object);
    // The same, read in place from the reply's document, `raw` kept as the row's bytes there.
    static AutomationWorkflow fromJson(cjson::View object);
    // The workflows of the object elements of `list`, in order, each kept as its range of the
    // reply; triggers and kinds that repeat down the list are read once.
    static std::vector<AutomationWorkflow> listOf(cjson::View list);
    bool hasIdentifier() const { return !identifier.is_null(); }
    QString tableTrigger() const { return trigger.isEmpty() ? QStringLiteral("Keyword match") : trigger; }
    QString cardTrigger() const { return trigger.isEmpty() ? QStringLiteral("Keyword") : trigger; }
    // Whether the search text (any case, blanks around ignored) is in the title or the trigger.
    bool matches(const QString& search) const;
};

struct WorkflowExecution {
    Json identifier;  // "id", else "uid"; null when neither exists
    QString status;
    QString duration;  // "142ms", or "—" when the service sent none
    QString executedAt;  // the server's text cut before "." with "T" as a space; "Recent" when absent
    QString error;

    static WorkflowExecution fromJson(const Json& object);
    bool failed() const { return status == QLatin1String("failed"); }
    // Without a status, "completed" and "success" alike.
    bool completed() const;
    // "EXECUTION FAILED", "COMPLETED" or the status in capitals.
    QString statusText() const;
    bool offersRetry() const { return failed() && !error.isEmpty() && !identifier.is_null(); }
};

// What names each record across a list's reloads.
inline QString recordKey(const AutomationWorkflow& w) { return cjson::identifierText(w.identifier); }
inline QString recordKey(const WorkflowExecution& e) { return cjson::identifierText(e.identifier); }

// One condition or action row of the editor. Values stay as stored until the user changes them.
struct WorkflowRule {
    Json kind;  // condition: "field"; action: "type"
    Json op;  // condition only: "operator"
    Json value;
};

// The workflow as the editor shapes it, and the body it saves.
struct WorkflowDraft {
    bool editing = false;
    Json uid;  // editing: the record's "uid" as it is, null when it has none
    QString title, description;
    QString trigger = QStringLiteral("keyword_match");
    QString keyword;
    bool active = false;
    std::vector<WorkflowRule> conditions, actions;
    bool rulesLoaded = true;  // false when an edited record came without its stored rules

    static WorkflowDraft newWorkflow();
    static WorkflowDraft fromRecord(const Json& record);
    static WorkflowRule defaultCondition();
    static WorkflowRule defaultAction();
    Json body() const;
};

namespace WorkflowChoices {
// (value, label); the last two triggers cannot be chosen.
QList<QPair<QString, QString>> triggers();
bool triggerSelectable(const QString& value);
QList<QPair<QString, QString>> fields();
QList<QPair<QString, QString>> operators();
QList<QPair<QString, QString>> actions();
}  // namespace WorkflowChoices

/*
 * Turns the service's JSON into workflow list rows, execution history rows and editor drafts, and
 * turns a draft back into the body the save posts. List rows are read in place from the reply's
 * parsed document through the cjson views, with the trigger and type texts of one reply shared
 * through WfListTexts and each row's bytes kept as `raw`. The tree overload of
 * AutomationWorkflow::fromJson reaches the same reader by dumping and reparsing its tree.
 * Executions and drafts are read from Json trees, with a fixed fallback text for each absent
 * field. WorkflowChoices holds the fixed value and label pairs the editor offers.
 */
#include "features/workflows/WorkflowRecords.h"

#include "core/json/RecordTexts.h"
#include "core/json/RepeatedTexts.h"

#include <array>

namespace {

template <typename Object>
Json firstOf(const Object& o, std::initializer_list<const char*> keys)
{
    // Gives a default Json (null) when nothing is found, which hasIdentifier, offersRetry and
    // recordKey then treat as "no identifier".
    const auto v = cjson::find(o, keys);
    return v ? cjson::treeOf(*v) : Json();
}

// "flow_data" as an object: stored as one, or as a text holding one.
std::optional<Json> flowDataOf(const Json& record)
{
    const Json* flow = cjson::find(record, {"flow_data"});
    if (!flow)
        return std::nullopt;
    if (flow->is_object())
        return *flow;
    // A text is parsed, and only an object result counts; a text that fails to parse or holds an
    // array gives nullopt, the same as a missing key, so fromRecord then sets rulesLoaded false.
    if (flow->is_string())
        if (auto parsed = cjson::parse(QByteArray::fromStdString(flow->get<std::string>())); parsed && parsed->is_object())
            return *parsed;
    return std::nullopt;
}

// Only null is replaced; a stored number or boolean passes unchanged, so an editor rule keeps the
// stored value's type.
Json textOr(const Json& v, const char* fallback) { return v.is_null() ? Json(fallback) : v; }

// The enumerators index kWorkflowKeys, so both lists must keep the same order: v[wfTitle] reads
// "title", the third key.
enum WorkflowKey { wfUid, wfId, wfTitle, wfTrigger, wfType, wfIsActive };
constexpr std::string_view kWorkflowKeys[]{"uid", "id", "title", "trigger", "type", "is_active"};

// The triggers and kinds a list repeats, made once per reply.
struct WfListTexts {
    cjson::FewRepeatedTexts triggers, types;
};

// The fields of a workflow from its row; the row itself is kept by the caller.
void wfReadFields(AutomationWorkflow& w, cjson::View row, WfListTexts& repeats)
{
    const auto v = cjson::membersOf<kWorkflowKeys>(row);
    // "uid" wins over "id": a row with both takes its uid, a row with only "id" takes that, and a
    // row with neither keeps a null identifier, so its controls are not drawn or hit.
    const cjson::View id = cjson::present(v[wfUid]) ? v[wfUid] : v[wfId];
    if (cjson::present(id))
        w.identifier = id.toJson();
    // The title's text once: the shown title and the searched one share it.
    const cjson::View title = v[wfTitle];
    // A title that is a number, null or missing shows "Workflow" and leaves searchTitle empty, so
    // a search never matches that placeholder.
    if (cjson::readsAsText(title)) {
        w.title = cjson::RecordTexts(std::array{title}).text(title);
        w.searchTitle = w.title;
    } else {
        static const QString kUntitled = QStringLiteral("Workflow");
        w.title = kUntitled;
    }
    w.trigger = cjson::strText(repeats.triggers, v[wfTrigger]);
    static const QString kFlow = QStringLiteral("Automation Flow");
    // An absent type reads as "Automation Flow"; an absent trigger stays empty, and tableTrigger
    // and cardTrigger supply its text.
    w.type = cjson::strText(repeats.types, v[wfType], kFlow);
    // Only a JSON boolean true counts here; 1 or "1" leaves the row paused, unlike
    // WorkflowDraft::fromRecord, which accepts those.
    w.active = v[wfIsActive].is_boolean() && v[wfIsActive].boolean();
}

void wfRead(AutomationWorkflow& w, cjson::View row, WfListTexts& repeats)
{
    wfReadFields(w, row, repeats);
    // List rows keep their byte range of the reply as `raw`; the moved-tree overload uses
    // wfReadFields so it can store the tree instead.
    w.raw = cjson::SharedJson::fromText(cjson::RowBytes::within(row));
}

}  // namespace

// The const reference is copied into a temporary, and the moving overload does the reading.
AutomationWorkflow AutomationWorkflow::fromJson(const Json& o) { return fromJson(Json(o)); }

AutomationWorkflow AutomationWorkflow::fromJson(Json&& o)
{
    // Read as the list reads its rows; the tree is kept as it is.
    const std::optional<cjson::Document> document = cjson::Document::parse(cjson::dump(o));
    const cjson::View row = document ? document->root() : cjson::View();
    AutomationWorkflow w = cjson::recordInPlace<AutomationWorkflow, WfListTexts>(row, wfReadFields);
    w.raw = std::move(o);
    return w;
}

AutomationWorkflow AutomationWorkflow::fromJson(cjson::View o)
{
    return cjson::recordInPlace<AutomationWorkflow, WfListTexts>(o, wfRead);
}

std::vector<AutomationWorkflow> AutomationWorkflow::listOf(cjson::View list)
{
    return cjson::recordsInPlace<AutomationWorkflow, WfListTexts>(list, wfRead);
}

bool AutomationWorkflow::matches(const QString& search) const
{
    // The needle is trimmed and lowered, and a blank one matches everything. For example " Order "
    // becomes "order" and matches a trigger of "order_placed"; the trigger is lowered here,
    // searchTitle is tested by its own contains.
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return searchTitle.contains(needle) || trigger.toLower().contains(needle);
}

WorkflowExecution WorkflowExecution::fromJson(const Json& o)
{
    WorkflowExecution e;
    // The reverse of workflows: "id" is tried before "uid".
    e.identifier = firstOf(o, {"id", "uid"});
    e.status = cjson::str(o, {"status"});
    const QString duration = cjson::str(o, {"duration_ms"});
    // A duration of "142" shows as "142ms"; an empty or missing one shows an em dash.
    e.duration = duration.isEmpty() ? QStringLiteral("\u2014") : duration + QStringLiteral("ms");
    const QString at = cjson::str(o, {"executed_at"});
    // Keeps the text before the first "." and turns every "T" into a space, not just the first
    // one; missing text shows "Recent".
    e.executedAt = at.isEmpty() ? QStringLiteral("Recent") : at.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('T'), QLatin1Char(' '));
    e.error = cjson::str(o, {"error_message"});
    return e;
}

bool WorkflowExecution::completed() const
{
    // An empty status counts as completed, so a record without one shows COMPLETED and is coloured
    // as a success.
    return status.isEmpty() || status == QLatin1String("completed") || status == QLatin1String("success");
}

QString WorkflowExecution::statusText() const
{
    // Failure is tested first; any other unknown status is shown in capitals, so "pending" reads
    // "PENDING".
    if (failed())
        return QStringLiteral("EXECUTION FAILED");
    if (completed())
        return QStringLiteral("COMPLETED");
    return status.toUpper();
}

WorkflowRule WorkflowDraft::defaultCondition() { return {Json("message.text"), Json("contains"), Json("price")}; }
// The action rule leaves `op` null; body() never writes an operator for actions.
WorkflowRule WorkflowDraft::defaultAction() { return {Json("assign_crm_tag"), Json(), Json("VIP-Prospect")}; }

// A new workflow starts with one condition and one action filled in, keyword "order", and `active`
// left false.
WorkflowDraft WorkflowDraft::newWorkflow()
{
    WorkflowDraft d;
    d.keyword = QStringLiteral("order");
    d.conditions.push_back({Json("message.text"), Json("contains"), Json("help")});
    d.actions.push_back({Json("whatsapp_reply"), Json(), Json("Hi! How can our support team assist you today?")});
    return d;
}

WorkflowDraft WorkflowDraft::fromRecord(const Json& record)
{
    WorkflowDraft d;
    d.editing = true;
    d.uid = firstOf(record, {"uid"});
    d.title = cjson::str(record, {"title"});
    d.description = cjson::str(record, {"description"});
    // Any of the service's "on" spellings opens the switch on, so an untouched save keeps it running.
    const Json* active = cjson::find(record, {"is_active"});
    // Accepts true, the integer 1, "1" and "true"; anything else, such as 0, "0" or "yes", opens
    // the switch off.
    d.active = active
               && ((active->is_boolean() && active->get<bool>())
                   || (active->is_number_integer() && cjson::wholeValue(*active) == 1)
                   || (active->is_string() && (active->get<std::string>() == "1" || active->get<std::string>() == "true")));
    const std::optional<Json> flow = flowDataOf(record);
    const Json flowTrigger = flow ? cjson::object(*flow, {"trigger"}) : Json::object();
    // The record's own "trigger" wins; without it the flow's trigger "type" is used, and without
    // both, "keyword_match". The keyword comes only from the flow.
    d.trigger = cjson::str(record, {"trigger"}, cjson::str(flowTrigger, {"type"}, QStringLiteral("keyword_match")));
    d.keyword = cjson::str(flowTrigger, {"keyword"});
    // Without a readable flow, conditions and actions stay empty and rulesLoaded tells the editor
    // that the stored rules are not in hand.
    d.rulesLoaded = flow.has_value();
    if (flow) {
        for (const Json& c : cjson::list(*flow, {"conditions"}, true))
            d.conditions.push_back({textOr(firstOf(c, {"field"}), ""), textOr(firstOf(c, {"operator"}), ""), textOr(firstOf(c, {"value"}), "")});
        for (const Json& a : cjson::list(*flow, {"actions"}, true))
            d.actions.push_back({textOr(firstOf(a, {"type"}), ""), Json(), textOr(firstOf(a, {"value"}), "")});
    }
    return d;
}

Json WorkflowDraft::body() const
{
    Json body = Json::object();
    // Only an edit sends "uid", as stored, which may be null; a new workflow's body has no uid
    // key.
    if (editing)
        body["uid"] = uid;
    // Title, description and keyword are trimmed; the trigger is written as chosen.
    body["title"] = cjson::toStd(title.trimmed());
    body["description"] = cjson::toStd(description.trimmed());
    body["trigger"] = cjson::toStd(trigger);
    body["is_active"] = active;
    Json conds = Json::array();
    for (const WorkflowRule& c : conditions)
        conds.push_back(Json{{"field", c.kind}, {"operator", c.op}, {"value", c.value}});
    Json acts = Json::array();
    for (const WorkflowRule& a : actions)
        acts.push_back(Json{{"type", a.kind}, {"value", a.value}});
    // The trigger goes both at the top level and inside flow_data, so fromRecord reads back the
    // same choice by either path. prevent_infinite_loops is always sent as true.
    body["flow_data"] = Json{{"trigger", {{"type", cjson::toStd(trigger)}, {"keyword", cjson::toStd(keyword.trimmed())}}},
                             {"conditions", std::move(conds)}, {"actions", std::move(acts)}, {"prevent_infinite_loops", true}};
    return body;
}

namespace WorkflowChoices {

QList<QPair<QString, QString>> triggers()
{
    return {{QStringLiteral("keyword_match"), QStringLiteral("WhatsApp Inbound Keyword Match (Supported)")},
            {QStringLiteral("order_placed"), QStringLiteral("Commerce Order Placed (Supported)")},
            {QStringLiteral("contact_created"), QStringLiteral("CRM New Contact Created (Supported)")},
            {QStringLiteral("external_webhook"), QStringLiteral("External Inbound Webhook (Supported)")},
            {QStringLiteral("meta_story_mention"), QStringLiteral("Instagram Story Mention [DISABLED - Meta Review Pending]")},
            {QStringLiteral("chargeback_alert"), QStringLiteral("Payment Chargeback Ingress [DISABLED - Gateway Inactive]")}};
}

// Only the two values labelled disabled are refused; any other text, even one not in triggers(),
// counts as selectable.
bool triggerSelectable(const QString& value) { return value != QLatin1String("meta_story_mention") && value != QLatin1String("chargeback_alert"); }

QList<QPair<QString, QString>> fields()
{
    return {{QStringLiteral("message.text"), QStringLiteral("Message Text")},
            {QStringLiteral("order.total"), QStringLiteral("Order Total")},
            {QStringLiteral("contact.tags"), QStringLiteral("Contact Tag")}};
}

QList<QPair<QString, QString>> operators()
{
    return {{QStringLiteral("contains"), QStringLiteral("Contains")},
            {QStringLiteral("equals"), QStringLiteral("Equals")},
            {QStringLiteral("greater_than"), QStringLiteral("> Greater Than")}};
}

QList<QPair<QString, QString>> actions()
{
    return {{QStringLiteral("whatsapp_reply"), QStringLiteral("Send WhatsApp Message")},
            {QStringLiteral("assign_crm_tag"), QStringLiteral("Assign CRM Tag")},
            {QStringLiteral("ai_agent_handoff"), QStringLiteral("Trigger AI Business Agent")},
            {QStringLiteral("webhook_dispatch"), QStringLiteral("Dispatch HTTP Webhook")}};
}

}  // namespace WorkflowChoices

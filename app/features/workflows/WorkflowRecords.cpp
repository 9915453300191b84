#include "features/workflows/WorkflowRecords.h"

#include "core/json/RepeatedTexts.h"

namespace {

template <typename Object>
Json firstOf(const Object& o, std::initializer_list<const char*> keys)
{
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
    if (flow->is_string())
        if (auto parsed = cjson::parse(QByteArray::fromStdString(flow->get<std::string>())); parsed && parsed->is_object())
            return *parsed;
    return std::nullopt;
}

Json textOr(const Json& v, const char* fallback) { return v.is_null() ? Json(fallback) : v; }

// cjson::str() of the key, a text shared through `table` when there is one.
template <typename Object>
QString wfTextAt(const Object& o, const char* key, const QString& fallback, cjson::RepeatedTexts* table)
{
    if constexpr (std::is_same_v<Object, cjson::View>)
        if (const cjson::View v = cjson::find(o, {key}); table && v.is_string())
            return table->of(v);
    return cjson::str(o, {key}, fallback);
}

}  // namespace

struct AutomationWorkflow::ListTexts {
    cjson::RepeatedTexts triggers, types;
};

AutomationWorkflow AutomationWorkflow::fromJson(const Json& o)
{
    AutomationWorkflow w = fieldsOf(o);
    w.raw = o;
    return w;
}

AutomationWorkflow AutomationWorkflow::fromJson(Json&& o)
{
    AutomationWorkflow w = fieldsOf(o);
    w.raw = std::move(o);
    return w;
}

AutomationWorkflow AutomationWorkflow::fromJson(cjson::View o)
{
    AutomationWorkflow w = fieldsOf(o);
    w.raw = cjson::SharedJson::fromText(cjson::RowBytes::within(o));
    return w;
}

std::vector<AutomationWorkflow> AutomationWorkflow::listOf(cjson::View list)
{
    ListTexts repeats;
    return cjson::RowBytes::listOf<AutomationWorkflow>(list, [&repeats](cjson::View row, cjson::RowBytes bytes) {
        AutomationWorkflow w = fieldsOf(row, &repeats);
        w.raw = cjson::SharedJson::fromText(std::move(bytes));
        return w;
    });
}

template <typename Object>
AutomationWorkflow AutomationWorkflow::fieldsOf(const Object& o, ListTexts* repeats)
{
    AutomationWorkflow w;
    w.identifier = firstOf(o, {"uid", "id"});
    // The title's text once: the shown title and the searched one share it.
    const auto title = cjson::find(o, {"title"});
    const bool shown = title && !title->is_object() && !title->is_array();
    const QString text = shown ? cjson::toText(*title) : QString();
    w.title = shown ? text : QStringLiteral("Workflow");
    w.searchTitle = text;
    w.trigger = wfTextAt(o, "trigger", {}, repeats ? &repeats->triggers : nullptr);
    w.type = wfTextAt(o, "type", QStringLiteral("Automation Flow"), repeats ? &repeats->types : nullptr);
    const auto active = cjson::find(o, {"is_active"});
    w.active = active && active->is_boolean() && active->template get<bool>();
    return w;
}

bool AutomationWorkflow::matches(const QString& search) const
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return true;
    return searchTitle.contains(needle) || trigger.toLower().contains(needle);
}

WorkflowExecution WorkflowExecution::fromJson(const Json& o)
{
    WorkflowExecution e;
    e.identifier = firstOf(o, {"id", "uid"});
    e.status = cjson::str(o, {"status"});
    const QString duration = cjson::str(o, {"duration_ms"});
    e.duration = duration.isEmpty() ? QStringLiteral("\u2014") : duration + QStringLiteral("ms");
    const QString at = cjson::str(o, {"executed_at"});
    e.executedAt = at.isEmpty() ? QStringLiteral("Recent") : at.section(QLatin1Char('.'), 0, 0).replace(QLatin1Char('T'), QLatin1Char(' '));
    e.error = cjson::str(o, {"error_message"});
    return e;
}

bool WorkflowExecution::completed() const
{
    return status.isEmpty() || status == QLatin1String("completed") || status == QLatin1String("success");
}

QString WorkflowExecution::statusText() const
{
    if (failed())
        return QStringLiteral("EXECUTION FAILED");
    if (completed())
        return QStringLiteral("COMPLETED");
    return status.toUpper();
}

WorkflowRule WorkflowDraft::defaultCondition() { return {Json("message.text"), Json("contains"), Json("price")}; }
WorkflowRule WorkflowDraft::defaultAction() { return {Json("assign_crm_tag"), Json(), Json("VIP-Prospect")}; }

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
    d.active = active
               && ((active->is_boolean() && active->get<bool>()) || (active->is_number_integer() && active->get<qint64>() == 1)
                   || (active->is_string() && (active->get<std::string>() == "1" || active->get<std::string>() == "true")));
    const std::optional<Json> flow = flowDataOf(record);
    const Json flowTrigger = flow ? cjson::object(*flow, {"trigger"}) : Json::object();
    d.trigger = cjson::str(record, {"trigger"}, cjson::str(flowTrigger, {"type"}, QStringLiteral("keyword_match")));
    d.keyword = cjson::str(flowTrigger, {"keyword"});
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
    if (editing)
        body["uid"] = uid;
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

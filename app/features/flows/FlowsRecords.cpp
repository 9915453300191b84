/*
 * Reads flow records out of the service's JSON, giving a fallback text for each missing field, and
 * lists the flows of a reply. It also holds the sandbox's fixed topic list and writes the
 * sandbox's result as a plain-text payload. Each accessor looks its key up afresh in the stored
 * record, so a record keeps whatever the service sent and is never checked up front.
 */
#include "features/flows/FlowsRecords.h"

namespace {

// Text of a value as the payload writes it: texts bare, null as "null", numbers as received.
QString valueText(const Json& value) { return value.is_null() ? QStringLiteral("null") : cjson::toText(value); }

// Only a key that cjson::find reports as absent gives the fallback; a present value of any type is
// turned into text by cjson::toText.
QString textOr(const Json& record, const char* key, const QString& fallback)
{
    const Json* v = cjson::find(record, {key});
    return v ? cjson::toText(*v) : fallback;
}

}  // namespace

QString FlowRecord::name() const { return textOr(record, "name", QStringLiteral("Interactive Flow")); }
QString FlowRecord::status() const { return textOr(record, "status", QStringLiteral("DRAFT")); }
// Compared as JSON, so only the exact text PUBLISHED matches; a missing status, DRAFT or a
// lower-case spelling all count as unpublished.
bool FlowRecord::published() const
{
    const Json* v = cjson::find(record, {"status"});
    return v && *v == "PUBLISHED";
}
QString FlowRecord::flowIdText() const { return textOr(record, "flow_id", QStringLiteral("N/A")); }
QString FlowRecord::createdText() const { return textOr(record, "created_at", QStringLiteral("Recently")); }
Json FlowRecord::flowId() const
{
    const Json* v = cjson::find(record, {"flow_id"});
    return v ? *v : Json();
}

// Each listed element is wrapped as it stands, with no field checked here, so a bad field shows
// only later as a fallback text.
std::vector<FlowRecord> flowsFromJson(const Json& data)
{
    std::vector<FlowRecord> out;
    for (const Json& element : cjson::list(data, {"data"}, true))
        out.push_back(FlowRecord{element});
    return out;
}

const QStringList& FlowSandboxState::topics()
{
    static const QStringList t{QStringLiteral("Product Inquiry"), QStringLiteral("Technical Support"),
                               QStringLiteral("Custom Integration"), QStringLiteral("Billing & Invoice")};
    return t;
}

QString flowPayloadText(const Json& flowId, const FlowSandboxState& state, const QDateTime& completedAt)
{
    // Milliseconds are kept and no zone is written; for example, a completion at 14:05:09.250
    // prints its time part as T14:05:09.250.
    const QString time = completedAt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // Texts go in bare, with no quotes or escaping. The name, phone and notes are trimmed, while
    // the topic is a fixed list entry, so a comma or brace in typed text lands in the payload as
    // typed.
    return QStringLiteral("{version: 3.0, screen: SUCCESS, data: {flow_id: %1, customer_name: %2, phone: %3, topic: %4, "
                          "notes: %5, completed_at: %6}}")
        .arg(valueText(flowId), state.name.trimmed(), state.phone.trimmed(), state.topic, state.notes.trimmed(), time);
}

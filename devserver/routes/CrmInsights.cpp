// CRM: the custom-field definitions and the analytics figures. The figures are counted from
// the workspace's "contacts", "leads" and "follow_ups" on every request, so what other routes
// change shows here; follow-ups are judged on the workspace's calendar.
#include <cmath>

#include <QTimeZone>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/FollowUpState.h"
#include "devserver/routes/WorkspaceTime.h"

namespace crm_insights_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Answers three read-only CRM endpoints: custom-field definitions as stored, contact and
// lead-stage tallies, and dashboard totals, each recounted by scanning the workspace's collections
// on every call. Text fields go through textOf, so a missing or non-text value counts as empty,
// and follow-up standing comes from followup_state::of in the workspace's zone. kStages fixes both
// the order of lead_stages and which stages are tallied; a lead with any other stage appears in no
// entry.
const char* const kStages[] = {"new_lead", "contacted", "interested", "qualified", "proposal", "converted", "lost"};

Reply customFields(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"data", server.collection(req, "crm_custom_fields")}});
}

// Only a JSON true opts a contact out; a missing key, null, false or the string "true" leaves it
// opted in.
bool optedOut(const Json& contact) { return contact.value("whatsapp_opt_out", Json()) == true; }

// A key's text, empty when absent or not text.
std::string textOf(const Json& record, const char* key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Reply segments(DevServer& server, const Request& req)
{
    const Json& contacts = server.collection(req, "contacts");
    const QDateTime weekAgo = QDateTime::currentDateTimeUtc().addDays(-7);
    qint64 optIn = 0, optOut = 0, recent = 0;
    for (const Json& c : contacts) {
        if (optedOut(c))
            ++optOut;
        else
            ++optIn;
        // The week is a rolling span back from the current UTC instant, not calendar days;
        // created_at is parsed with UTC as its zone, and an unparsable one still counts toward the
        // totals but never as recent.
        const auto created = workspace_time::instant(QString::fromStdString(textOf(c, "created_at")), QTimeZone::utc());
        if (created && *created >= weekAgo)
            ++recent;
    }
    Json stages = Json::array();
    for (const char* stage : kStages) {
        qint64 count = 0;
        for (const Json& lead : server.collection(req, "leads"))
            count += textOf(lead, "stage") == stage;
        stages.push_back(Json{{"stage", stage}, {"count", count}});
    }
    return Reply::ok(Json{{"total_contacts", qint64(contacts.size())}, {"whatsapp_opt_in", optIn},
        {"active_last_7_days", recent}, {"whatsapp_opt_out", optOut}, {"lead_stages", std::move(stages)}});
}

Reply dashboard(DevServer& server, const Request& req)
{
    const Json& leads = server.collection(req, "leads");
    qint64 open = 0, converted = 0;
    double pipeline = 0;
    for (const Json& lead : leads) {
        const std::string stage = textOf(lead, "stage");
        if (stage == "converted")
            ++converted;
        else if (stage != "lost") {
            ++open;
            const auto value = lead.find("value");
            if (value != lead.end() && value->is_number())
                pipeline += value->get<double>();
        }
    }
    const QTimeZone zone = workspace_time::zoneOf(server, req);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    qint64 dueToday = 0, overdue = 0;
    for (const Json& task : server.collection(req, "follow_ups")) {
        const followup_state::State state = followup_state::of(task, now, zone);
        dueToday += state == followup_state::State::today ? 1 : 0;
        overdue += state == followup_state::State::overdue ? 1 : 0;
    }
    // The denominator is all leads, lost ones too, and the percentage keeps one decimal: 3
    // converted of 7 gives 428.57, rounded to 429, then 42.9; with no leads the rate is 0.0.
    const double rate = leads.empty() ? 0.0 : std::round(1000.0 * double(converted) / double(leads.size())) / 10.0;
    // total_customers is every contact, while total_leads is only the open count worked out above.
    return Reply::ok(Json{{"total_customers", qint64(server.collection(req, "contacts").size())}, {"total_leads", open},
        {"conversion_rate", rate}, {"pipeline_value", pipeline}, {"follow_ups_due_today", dueToday},
        {"follow_ups_overdue", overdue}});
}

}  // namespace
}  // namespace crm_insights_routes

void registerCrmInsightRoutes(DevServer& server)
{
    using namespace crm_insights_routes;
    const auto on = [&server](const char* path, Reply (*handler)(DevServer&, const Request&)) {
        server.route("GET", QString::fromLatin1(path), true, [&server, handler](const Request& req) { return handler(server, req); });
    };
    on("/api/vendor/crm/custom-fields", customFields);
    on("/api/vendor/crm/segments", segments);
    on("/api/vendor/crm/dashboard", dashboard);
}

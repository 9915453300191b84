// The workspace's setup checklist: the platform's steps (top-level "onboarding_steps"), each done
// when the workspace's records show it ("done_when") or when the staff marked it (workspace
// "onboarding"."marked_steps"). The current step is the first open one; the checklist is
// complete when none is left.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/RecordText.h"

#include <algorithm>

namespace onboarding_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;
using recordtext::textOf;

// Replaces a missing or non-array value in the store with an empty array, so every caller can
// iterate the result.
const Json& steps(DevServer& server)
{
    Json& all = server.data()["onboarding_steps"];
    if (!all.is_array())
        all = Json::array();
    return all;
}

// Returned by reference for in-place edits. When "onboarding" is not an object, or lacks an array
// under "marked_steps", the whole entry is reset to one holding an empty list.
Json& marked(DevServer& server, qint64 vendorId)
{
    Json& state = server.workspace(vendorId)["onboarding"];
    if (!state.is_object() || !state.value("marked_steps", Json()).is_array())
        state = Json{{"marked_steps", Json::array()}};
    return state["marked_steps"];
}

// Only object records of the collection are tested; any other value never counts.
template <typename Test>
bool any(DevServer& server, qint64 vendorId, const char* collection, Test test)
{
    const Json& records = server.collection(vendorId, collection);
    return std::any_of(records.begin(), records.end(), [&](const Json& r) { return r.is_object() && test(r); });
}

// What the workspace's records say of a step's subject.
bool recordsShow(DevServer& server, qint64 vendorId, const std::string& subject)
{
    const auto always = [](const Json&) { return true; };
    // "workspace" is always done. An empty done_when, or a subject not handled below, reads as not
    // done.
    if (subject == "workspace")
        return true;
    if (subject == "whatsapp")
        return any(server, vendorId, "whatsapp_account", [](const Json& a) { return a.value("is_ready", false) == true; });
    if (subject == "contacts")
        return any(server, vendorId, "contacts", always);
    if (subject == "template")
        return any(server, vendorId, "templates", [](const Json& t) {
            // The template status compares case-insensitively, so "approved" counts as well.
            return QString::fromStdString(textOf(t, "status")).compare(QLatin1String("APPROVED"), Qt::CaseInsensitive) == 0;
        });
    if (subject == "agent")
        return any(server, vendorId, "team_members", [](const Json& m) { return m.value("role_id", Json()) == Json(3); });
    // A broadcast has gone out: one is sending or sent, or has delivered to someone.
    if (subject == "campaign")
        return any(server, vendorId, "campaigns", [](const Json& c) {
            const std::string status = textOf(c, "status");
            const Json delivered = c.value("delivered_count", Json(0));
            // textOf writes a numeric status as its JSON text, so a status of 3 or "3" both match.
            // delivered_count counts only when it is a number above 0.
            return status == "3" || status == "4" || (delivered.is_number() && delivered.get<double>() > 0);
        });
    return false;
}

Reply checklist(DevServer& server, const Request& req)
{
    const qint64 vendorId = DevServer::vendorOf(req);
    // Copies: reading the records may add lists to the store.
    const Json marks = marked(server, vendorId);
    const Json all = steps(server);
    Json rows = Json::array();
    Json current = nullptr;
    for (const Json& step : all) {
        const Json number = step.value("step", Json());
        // A step is done when its number was marked or the records show it. Marks are compared as
        // JSON values with the step's number.
        const bool done = std::find(marks.begin(), marks.end(), number) != marks.end()
                          || recordsShow(server, vendorId, textOf(step, "done_when"));
        // current keeps the first open step in list order; later open steps leave it unchanged.
        if (!done && current.is_null())
            current = number;
        rows.push_back(Json{{"step", number}, {"title", step.value("title", Json())},
                            {"subtitle", step.value("subtitle", Json())}, {"completed", done}});
    }
    const bool complete = current.is_null();
    // With every step done, current points at the last step, or at 1 when there are no steps. For
    // example, steps 1 to 3 all done give current_step 3 and is_completed true.
    if (complete)
        current = rows.empty() ? Json(1) : rows.back()["step"];
    return Reply::ok(Json{{"current_step", current}, {"is_completed", complete}, {"steps", rows}});
}

Reply saveStep(DevServer& server, const Request& req)
{
    bool ok = false;
    const qint64 step = req.text("step").toLongLong(&ok);
    const Json& all = steps(server);
    // The step must parse as a whole number and name an existing step. Marking a step already
    // marked adds nothing, and the reply is still a success.
    if (!ok || std::none_of(all.begin(), all.end(), [step](const Json& s) { return s.value("step", Json()) == Json(step); }))
        return Reply::fail(QStringLiteral("Unknown onboarding step."), 422);
    Json& marks = marked(server, DevServer::vendorOf(req));
    if (std::find(marks.begin(), marks.end(), Json(step)) == marks.end())
        marks.push_back(step);
    return Reply::ok(Json::array(), QStringLiteral("Step %1 saved successfully!").arg(step));
}

}  // namespace
}  // namespace onboarding_routes

void registerOnboardingRoutes(DevServer& server)
{
    using namespace onboarding_routes;
    server.route("GET", QStringLiteral("/api/vendor/onboarding"), true,
                 [&server](const Request& r) { return checklist(server, r); });
    server.route("POST", QStringLiteral("/api/vendor/onboarding/save-step"), true,
                 [&server](const Request& r) { return saveStep(server, r); });
}

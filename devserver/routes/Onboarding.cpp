// The workspace's setup checklist ("onboarding" of the workspace): six steps; saving one marks
// it, moves the current step to the first open one and completes the checklist when none is left.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace onboarding_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

Json& checklist(DevServer& server, const Request& req)
{
    Json& state = server.workspace(DevServer::vendorOf(req))["onboarding"];
    if (!state.is_object())
        state = Json{{"current_step", 1}, {"is_completed", false}, {"steps", Json::array()}};
    return state;
}

Reply saveStep(DevServer& server, const Request& req)
{
    Json& state = checklist(server, req);
    bool ok = false;
    const qint64 step = req.text("step").toLongLong(&ok);
    Json* found = nullptr;
    for (Json& s : state["steps"])
        if (ok && s.value("step", Json()) == step)
            found = &s;
    if (!found)
        return Reply::fail(QStringLiteral("Unknown onboarding step."), 422);
    (*found)["completed"] = true;
    Json firstOpen = nullptr;
    for (const Json& s : state["steps"])
        if (s.value("completed", false) != true) {
            firstOpen = s.value("step", Json());
            break;
        }
    state["is_completed"] = firstOpen.is_null();
    if (!firstOpen.is_null())
        state["current_step"] = firstOpen;
    return Reply::ok(Json::array(), QStringLiteral("Step %1 saved successfully!").arg(step));
}

}  // namespace
}  // namespace onboarding_routes

void registerOnboardingRoutes(DevServer& server)
{
    using namespace onboarding_routes;
    server.route("GET", QStringLiteral("/api/vendor/onboarding"), true,
                 [&server](const Request& r) { return Reply::ok(checklist(server, r)); });
    server.route("POST", QStringLiteral("/api/vendor/onboarding/save-step"), true,
                 [&server](const Request& r) { return saveStep(server, r); });
}

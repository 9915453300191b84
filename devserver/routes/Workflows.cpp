// Automation workflows: the list, on/off, duplicates, saves, and each workflow's execution
// history with retries. Workflows live in the workspace collection "workflows" (found by
// "uid", else "id"); executions in "workflow_executions", each naming its workflow.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

namespace workflows_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

QString textOf(const Json& v) { return v.is_string() ? QString::fromStdString(v.get<std::string>()) : v.is_null() ? QString() : QString::fromStdString(v.dump()); }

// Finds the workflow named by path argument `arg`, trying "uid" first and then "id", and returns
// nullptr when neither matches. The result points into the "workflows" collection, so duplicate
// reads everything it needs from it before appending to that collection.
Json* workflowOf(DevServer& server, const Request& req, int arg = 0)
{
    Json& all = server.collection(req, "workflows");
    const QString key = req.pathArgs.value(arg);
    Json* found = DevServer::findRecord(all, "uid", key);
    return found ? found : DevServer::findRecord(all, "id", key);
}

// The text a workflow's executions name it by: its uid, else its id.
QString keyOf(const Json& workflow) { return textOf(workflow.contains("uid") ? workflow["uid"] : workflow.value("id", Json())); }

// Every handler that takes a workflow from the path replies with this 404 when the lookup fails.
Reply notFound() { return Reply::fail(QStringLiteral("Workflow not found."), 404); }

// Returns the whole collection under "data", unfiltered and in stored order.
Reply list(DevServer& server, const Request& req) { return Reply::ok(Json{{"data", server.collection(req, "workflows")}}); }

Reply setStatus(DevServer& server, const Request& req)
{
    Json* w = workflowOf(server, req);
    if (!w)
        return notFound();
    const QString status = req.text("status");
    // Only these two texts are accepted; anything else, empty included, gets a 422 and leaves the
    // record untouched. The status itself is not stored, only the "is_active" flag derived from
    // it.
    if (status != QLatin1String("published") && status != QLatin1String("paused"))
        return Reply::fail(QStringLiteral("The status must be published or paused."), 422);
    (*w)["is_active"] = status == QLatin1String("published");
    return Reply::ok(*w, status == QLatin1String("published") ? QStringLiteral("Workflow published.") : QStringLiteral("Workflow paused."));
}

Reply duplicate(DevServer& server, const Request& req)
{
    Json* w = workflowOf(server, req);
    if (!w)
        return notFound();
    Json& all = server.collection(req, "workflows");
    // The copy keeps every other field of the source, such as "trigger" and "flow_data"; only id,
    // uid, title and "is_active" are replaced.
    Json copy = *w;
    copy["id"] = DevServer::nextId(all);
    copy["uid"] = DevServer::newUid(QStringLiteral("wf")).toStdString();
    // A source titled "Welcome" gives "Welcome (Copy)"; one without a title gives "Workflow
    // (Copy)".
    copy["title"] = (textOf(w->value("title", Json("Workflow"))) + QStringLiteral(" (Copy)")).toStdString();
    // A duplicate always starts paused, whatever the source's state.
    copy["is_active"] = false;
    all.push_back(copy);
    return Reply::ok(copy, QStringLiteral("Workflow duplicated."));
}

Reply executions(DevServer& server, const Request& req)
{
    Json* w = workflowOf(server, req);
    if (!w)
        return notFound();
    // Executions are matched by text against the workflow's uid, or its id only when it has no
    // uid.
    const QString key = keyOf(*w);
    Json rows = Json::array();
    for (const Json& e : server.collection(req, "workflow_executions"))
        if (textOf(e.value("workflow", Json())) == key) {
            Json out = e;
            // Only the returned copies lose "workflow"; the stored executions keep it.
            out.erase("workflow");
            rows.push_back(std::move(out));
        }
    return Reply::ok(Json{{"data", std::move(rows)}});
}

Reply retry(DevServer& server, const Request& req)
{
    Json* w = workflowOf(server, req);
    if (!w)
        return notFound();
    const QString key = keyOf(*w);
    // The second path argument is compared as text with both the execution's "id" and "uid", so
    // "100005" matches a numeric id of 100005.
    const QString exec = req.pathArgs.value(1);
    for (Json& e : server.collection(req, "workflow_executions")) {
        if (textOf(e.value("workflow", Json())) != key || (textOf(e.value("id", Json())) != exec && textOf(e.value("uid", Json())) != exec))
            continue;
        // The first execution of this workflow that matches decides the reply; one not in "failed"
        // gets a 422 and stays unchanged.
        if (e.value("status", Json()) != "failed")
            return Reply::fail(QStringLiteral("Only failed executions can be retried."), 422);
        // The run happens again and completes.
        e["status"] = "completed";
        e.erase("error_message");
        e["duration_ms"] = 187;
        e["executed_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
        return Reply::ok(e, QStringLiteral("Execution queued for retry."));
    }
    // Reached when no execution of this workflow matches the given key.
    return Reply::fail(QStringLiteral("Execution not found."), 404);
}

Reply save(DevServer& server, const Request& req)
{
    // Surrounding spaces are dropped, so a title of only spaces counts as missing.
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The workflow title is required."), 422);
    const QString trigger = req.text("trigger");
    // These two triggers are refused; any other text, empty included, is stored as sent.
    if (trigger == QLatin1String("meta_story_mention") || trigger == QLatin1String("chargeback_alert"))
        return Reply::fail(QStringLiteral("The selected trigger is not available."), 422);
    const Json flow = req.body.value("flow_data", Json::object());
    // "flow_data" must be an object whose "actions" is a non-empty array. A missing "flow_data"
    // becomes an empty object and fails here, as does {"actions": []}.
    if (!flow.is_object() || !flow.value("actions", Json::array()).is_array() || flow.value("actions", Json::array()).empty())
        return Reply::fail(QStringLiteral("At least one action is required."), 422);
    Json& all = server.collection(req, "workflows");
    const Json uid = req.body.value("uid", Json());
    Json* record = nullptr;
    // A body "uid" means an update of that record, looked up by uid only, with a 404 when it is
    // unknown. Without one a new record is created.
    if (!uid.is_null()) {
        record = DevServer::findRecord(all, "uid", textOf(uid));
        if (!record)
            return notFound();
    } else {
        all.push_back(Json{{"id", DevServer::nextId(all)}, {"uid", DevServer::newUid(QStringLiteral("wf")).toStdString()},
            {"type", "Automation Flow"}});
        // The new record is the one just appended, so the fields below fill it in.
        record = &all.back();
    }
    (*record)["title"] = title.toStdString();
    (*record)["description"] = req.text("description").toStdString();
    (*record)["trigger"] = trigger.toStdString();
    (*record)["is_active"] = req.body.value("is_active", false);
    (*record)["flow_data"] = flow;
    return Reply::ok(*record, uid.is_null() ? QStringLiteral("Workflow created.") : QStringLiteral("Workflow updated."));
}

// One workflow with a very long execution history.
void fillExecutions(DevServer& server, qint64 vendorId, int rows)
{
    Json& all = server.collection(vendorId, "workflows");
    const std::string uid = "wf_bulk000001";
    all.push_back(Json{{"id", DevServer::nextId(all)}, {"uid", uid}, {"title", "Bulk Order Follow-Up"}, {"trigger", "order_placed"},
        {"type", "Commerce Flow"}, {"is_active", true}});
    Json& runs = server.collection(vendorId, "workflow_executions");
    for (int i = 0; i < rows; ++i) {
        // Ids run from 100000. Every fifth run (i = 0, 5, 10 and so on) failed, the rest
        // completed. Durations cycle from 80 to 479 ms. Runs are spaced 30 seconds apart going
        // back from the seed time, so i = 2 lies 60 seconds before it.
        Json run = {{"id", 100000 + i}, {"workflow", uid}, {"status", i % 5 == 0 ? "failed" : "completed"}, {"duration_ms", 80 + i % 400},
            {"executed_at", DevServer::isoTime(server.seedTime().addSecs(-30 * i))}};
        if (i % 5 == 0)
            run["error_message"] = "External HTTP Webhook endpoint timed out after 5000ms";
        runs.push_back(std::move(run));
    }
}

}  // namespace
}  // namespace workflows_routes

void registerWorkflowRoutes(DevServer& server)
{
    using namespace workflows_routes;
    const QString base = QStringLiteral("/api/vendor/automation/");
    // `<wf>` arrives as the first path argument and `<exec>` as the second. The lambdas hold
    // `server` by reference, so it must outlive its routes.
    server.route("GET", base + QStringLiteral("workflows"), true, [&server](const Request& req) { return list(server, req); });
    server.route("POST", base + QStringLiteral("workflow/<wf>/status"), true, [&server](const Request& req) { return setStatus(server, req); });
    server.route("POST", base + QStringLiteral("workflow/duplicate/<wf>"), true, [&server](const Request& req) { return duplicate(server, req); });
    server.route("GET", base + QStringLiteral("workflow/<wf>/logs"), true, [&server](const Request& req) { return executions(server, req); });
    server.route("POST", base + QStringLiteral("workflow/<wf>/retry/<exec>"), true, [&server](const Request& req) { return retry(server, req); });
    server.route("POST", base + QStringLiteral("workflow/save"), true, [&server](const Request& req) { return save(server, req); });
    server.registerBulkFiller(QStringLiteral("workflows"), fillExecutions);
}

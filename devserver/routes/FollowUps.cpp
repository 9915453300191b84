// Follow-ups: the tasks of a filter judged on the workspace's calendar, the reminders (overdue
// or due within a day), completion with notes and creation (from the follow-ups page, or for a lead).
// Records live in the workspace's "follow_ups"; times are stored as UTC instants.
#include <QTimeZone>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/FollowUpState.h"
#include "devserver/routes/WorkspaceTime.h"

namespace follow_ups_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Serves the follow-ups page: listing by tab, reminders, completing a task and creating one, plus
// a bulk filler that seeds pending tasks. Every read classifies a task through followup_state::of
// with the current UTC instant and the workspace's zone, and shown relabels overdue tasks, so the
// tabs, reminders and CRM figures agree. New schedule times are parsed in the workspace zone and
// stored through isoTime. Only the four names in kFilters are accepted, so unscheduled tasks are
// never listed.
const QStringList kFilters{QStringLiteral("today"), QStringLiteral("upcoming"), QStringLiteral("overdue"),
    QStringLiteral("completed")};
const QStringList kPriorities{QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high"),
    QStringLiteral("urgent")};

// A null or missing key gives an empty string; a non-text value such as the number 5 comes back as
// its JSON text "5".
QString text(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

QTimeZone workspaceZone(DevServer& server, const Request& req) { return workspace_time::zoneOf(server, req); }

std::optional<QDateTime> instant(const QString& value, const QTimeZone& zone) { return workspace_time::instant(value, zone); }

// Only the exact string "completed" counts; any other status or type counts as open.
bool isCompleted(const Json& task) { return task.value("status", Json()) == "completed"; }

using followup_state::State;

// The tabs share out the tasks: an open task past its time is on Overdue alone.
Reply list(DevServer& server, const Request& req)
{
    const QString filter = req.query.value(QStringLiteral("filter"));
    if (!kFilters.contains(filter))
        return Reply::fail(QStringLiteral("The selected filter is invalid."), 422);
    static const QHash<QString, State> kStateOf{{QStringLiteral("today"), State::today},
        {QStringLiteral("upcoming"), State::upcoming}, {QStringLiteral("overdue"), State::overdue},
        {QStringLiteral("completed"), State::completed}};
    // The filter already passed the kFilters check, so the lookup always finds a state; a missing
    // filter query arrives as empty text and fails that check with 422.
    const State wanted = kStateOf.value(filter);
    const QTimeZone zone = workspaceZone(server, req);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json rows = Json::array();
    for (const Json& task : server.collection(req, "follow_ups"))
        if (followup_state::of(task, now, zone) == wanted)
            rows.push_back(followup_state::shown(task, now, zone));
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// What needs attention now: every overdue task and those due within the next day.
Reply reminders(DevServer& server, const Request& req)
{
    const QTimeZone zone = workspaceZone(server, req);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    Json rows = Json::array();
    for (const Json& task : server.collection(req, "follow_ups")) {
        const State state = followup_state::of(task, now, zone);
        if (state == State::completed || state == State::unscheduled)
            continue;
        // The parsed value is present here because any state other than unscheduled means
        // scheduled_at parsed. Due-today and upcoming tasks qualify only within 24 hours of now:
        // at 10:00, a task at 09:00 the next day is kept and one at 11:00 is dropped.
        if (state != State::overdue && *instant(text(task, "scheduled_at"), zone) > now.addSecs(24 * 3600))
            continue;
        Json row = followup_state::shown(task, now, zone);
        row["is_overdue"] = state == State::overdue;
        rows.push_back(std::move(row));
    }
    return Reply::ok(Json{{"reminders", std::move(rows)}});
}

Reply complete(DevServer& server, const Request& req)
{
    // The task is matched by uid from the path's first argument and edited in place in the
    // workspace store.
    Json* task = DevServer::findRecord(server.collection(req, "follow_ups"), "uid", req.pathArgs.value(0));
    if (!task)
        return Reply::fail(QStringLiteral("Follow-up not found."), 404);
    // A second completion is refused with 422, so completed_at keeps the first time.
    if (isCompleted(*task))
        return Reply::fail(QStringLiteral("This follow-up is already completed."), 422);
    (*task)["status"] = "completed";
    (*task)["completed_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    // Blank notes leave any existing notes untouched rather than clearing them.
    const QString notes = req.text("notes").trimmed();
    if (!notes.isEmpty())
        (*task)["notes"] = notes.toStdString();
    return Reply::ok(*task, QStringLiteral("Follow-up marked completed."));
}

Reply create(DevServer& server, const Request& req)
{
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The follow-up title is required."), 422);
    // An absent priority becomes medium below; a present one must match one of the four names
    // exactly, case included.
    if (req.has("priority") && !kPriorities.contains(req.text("priority")))
        return Reply::fail(QStringLiteral("The selected priority is invalid."), 422);
    // An unparsable scheduled_at is refused; the parsed instant is stored back in ISO form, not
    // the text as sent.
    const auto when = instant(req.text("scheduled_at"), workspaceZone(server, req));
    if (!when)
        return Reply::fail(QStringLiteral("The schedule time is invalid."), 422);
    Json task = {{"uid", DevServer::newUid(QStringLiteral("fu")).toStdString()}, {"title", title.toStdString()},
        {"status", "pending"}, {"priority", req.has("priority") ? req.text("priority").toStdString() : "medium"},
        {"scheduled_at", DevServer::isoTime(*when)}, {"notes", req.text("notes").trimmed().toStdString()}};
    if (req.has("lead_uid")) {
        const QString leadUid = req.text("lead_uid");
        const Json* lead = DevServer::findRecord(server.collection(req, "leads"), "uid", leadUid);
        // An unknown lead_uid rejects the whole request before anything is stored; a found lead's
        // title and, when its contact is an object, that contact's name are copied onto the task.
        if (!lead)
            return Reply::fail(QStringLiteral("Lead not found."), 422);
        task["lead_uid"] = leadUid.toStdString();
        task["lead"] = Json{{"uid", leadUid.toStdString()}, {"title", lead->value("title", Json(""))}};
        if (lead->contains("contact") && (*lead)["contact"].is_object())
            task["contact"] = Json{{"name", (*lead)["contact"].value("name", Json(""))}};
    }
    Json& store = server.collection(req, "follow_ups");
    // The id is taken from the store just before the push, so a request that fails validation
    // never consumes one.
    task["id"] = DevServer::nextId(store);
    store.push_back(task);
    return Reply::ok(task, QStringLiteral("Follow-up scheduled."));
}

void fillFollowUps(DevServer& server, qint64 vendorId, int rows)
{
    Json& store = server.collection(vendorId, "follow_ups");
    // All still ahead on the workspace's today, so they stay on its Today tab while they are
    // read: spread over the later half of what is left of the day (an open task past its time
    // is overdue).
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QTimeZone zone = workspace_time::zoneOfVendor(server, vendorId);
    const QDateTime dayEnd(now.toTimeZone(zone).date(), QTime(23, 59, 0), zone);
    // left is the seconds until 23:59 on the workspace's current date, at least 2, so after 23:59
    // every task lands one second ahead.
    const qint64 left = std::max<qint64>(now.secsTo(dayEnd), 2);
    qint64 id = DevServer::nextId(store);
    for (int i = 0; i < rows; ++i, ++id) {
        // Offsets run from left/2 up to just under left, cycling every 600 rows: with left = 7200,
        // row 0 is 3600 s ahead, row 300 is 5400 s and row 599 is 7194 s.
        const QDateTime at = now.addSecs(left / 2 + (i % 600) * (left / 2) / 600);
        // Odd rows are high priority and rows whose index divides by three carry a note.
        store.push_back(Json{{"id", id}, {"uid", "fu_bulk_" + std::to_string(i)},
            {"title", "Call back about order #" + std::to_string(1000 + i)}, {"status", "pending"},
            {"priority", i % 2 ? "high" : "medium"}, {"scheduled_at", DevServer::isoTime(at)},
            {"notes", i % 3 ? "" : "Customer asked for a callback after lunch."},
            {"contact", {{"name", "Bulk Customer " + std::to_string(i)}}}});
    }
}

}  // namespace
}  // namespace follow_ups_routes

void registerFollowUpRoutes(DevServer& server)
{
    using namespace follow_ups_routes;
    const auto on = [&server](QByteArray method, const char* path, Reply (*handler)(DevServer&, const Request&)) {
        server.route(std::move(method), QString::fromLatin1(path), true,
            [&server, handler](const Request& req) { return handler(server, req); });
    };
    on("GET", "/api/vendor/follow-ups/list", list);
    on("GET", "/api/vendor/follow-ups/reminders", reminders);
    on("POST", "/api/vendor/follow-ups/complete/<uid>", complete);
    on("POST", "/api/vendor/follow-ups/create", create);
    server.registerBulkFiller(QStringLiteral("follow-ups"), fillFollowUps);
}

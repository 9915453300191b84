// Broadcast campaigns: the list by status, the detail, the two logs and the four actions.
// Campaigns live in the workspace collection "campaigns"; their log rows in "campaign_logs",
// each naming its campaign ("campaign_uid") and its log ("queue" or "executed").
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/WorkspaceTime.h"

namespace campaigns_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// Reads "status" as an integer code whether it is stored as text or as a number. A missing or
// unparsable status counts as 1, the code that remove accepts as a deletable draft. For example,
// "5" and 5 both give 5, while "abc", null and 2.5 give 1, because "2.5" fails toInt.
int statusOf(const Json& campaign)
{
    const auto it = campaign.find("status");
    if (it == campaign.end())
        return 1;
    bool ok = false;
    const int code = (it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump())).toInt(&ok);
    return ok ? code : 1;
}

// Only a JSON number counts. A missing key or a numeric text such as "3" gives 0, so the guards in
// remove and requeue treat such campaigns as having no messages.
qint64 countOf(const Json& campaign, const char* key)
{
    const auto it = campaign.find(key);
    return it != campaign.end() && it->is_number() ? it->get<qint64>() : 0;
}

// The path argument is tried as "uid" first and then as "id", so both the public uid and the
// numeric id reach the same record. The pointer points into the workspace collection and stays
// valid only until that collection is resized.
Json* campaignOf(DevServer& server, const Request& req)
{
    Json& all = server.collection(req, "campaigns");
    const QString key = req.pathArgs.value(0);
    Json* found = DevServer::findRecord(all, "uid", key);
    return found ? found : DevServer::findRecord(all, "id", key);
}

Reply notFound() { return Reply::fail(QStringLiteral("Campaign not found."), 404); }

// The status filter "active" drops archived campaigns (code 5), and "archived" keeps only those.
// Any other value, including none, returns every campaign in stored order.
Reply list(DevServer& server, const Request& req)
{
    const QString filter = req.query.value(QStringLiteral("status"));
    Json rows = Json::array();
    for (const Json& c : server.collection(req, "campaigns")) {
        const bool archived = statusOf(c) == 5;
        if ((filter == QLatin1String("active") && archived) || (filter == QLatin1String("archived") && !archived))
            continue;
        rows.push_back(c);
    }
    // "total" is the number of rows after filtering, not the size of the collection.
    const qint64 total = qint64(rows.size());
    return Reply::ok(Json{{"data", std::move(rows)}, {"total", total}});
}

Reply detail(DevServer& server, const Request& req)
{
    Json* c = campaignOf(server, req);
    return c ? Reply::ok(Json{{"data", *c}}) : notFound();
}

// Serves both log endpoints. `kind` is "queue" or "executed", matched against each row's "log". A
// row is picked when its "campaign_uid" equals the campaign's uid as JSON, so a numeric and a text
// uid never match each other.
Reply logs(DevServer& server, const Request& req, const char* kind)
{
    Json* c = campaignOf(server, req);
    if (!c)
        return notFound();
    const Json uid = c->value("uid", Json());
    Json rows = Json::array();
    for (const Json& row : server.collection(req, "campaign_logs"))
        if (row.value("campaign_uid", Json()) == uid && row.value("log", std::string()) == kind) {
            // Each row is copied, so stripping the two linking keys leaves the stored log row
            // intact.
            Json out = row;
            out.erase("campaign_uid");
            out.erase("log");
            rows.push_back(std::move(out));
        }
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// Only a campaign with status 1 and with no queued and no delivered messages may be deleted. Any
// other state is refused with 422 and the record is left untouched.
Reply remove(DevServer& server, const Request& req)
{
    Json* c = campaignOf(server, req);
    if (!c)
        return notFound();
    if (statusOf(*c) != 1 || countOf(*c, "queue_count") > 0 || countOf(*c, "delivered_count") > 0)
        return Reply::fail(QStringLiteral("Only draft campaigns without deliveries can be deleted."), 422);
    Json& all = server.collection(req, "campaigns");
    // The campaign is erased by identity: campaignOf returned a pointer into this same collection,
    // so the element whose address matches is the one to drop.
    for (auto it = all.begin(); it != all.end(); ++it)
        if (&*it == c) {
            all.erase(it);
            break;
        }
    return Reply::ok(nullptr, QStringLiteral("Campaign deleted successfully."));
}

// Archiving sets status 5 and remembers the earlier status. Unarchiving restores that saved
// status, or 4 when none was saved, and then forgets it.
Reply archive(DevServer& server, const Request& req, bool archiving)
{
    Json* c = campaignOf(server, req);
    if (!c)
        return notFound();
    if (archiving) {
        // Archiving an already archived campaign keeps the status saved the first time, so a later
        // restore goes back past both archive calls.
        if (statusOf(*c) != 5)
            (*c)["status_before_archive"] = statusOf(*c);
        (*c)["status"] = 5;
    } else {
        (*c)["status"] = c->value("status_before_archive", 4);
        // The saved status is cleared so that archiving again later records the campaign's status
        // at that time.
        c->erase("status_before_archive");
    }
    return Reply::ok(*c, archiving ? QStringLiteral("Campaign archived successfully.") : QStringLiteral("Campaign restored from the archive."));
}

// Moves every executed log row whose status is "failed" (in any case) back into the queue log. It
// then adds the requeued count to "queue_count" and zeroes "failed_count". For example, 3 failed
// rows and a failed_count of 5 give requeued = 5, so queue_count grows by 5.
Reply requeue(DevServer& server, const Request& req)
{
    Json* c = campaignOf(server, req);
    if (!c)
        return notFound();
    const Json uid = c->value("uid", Json());
    qint64 moved = 0;
    // Only this campaign's rows in the executed log are touched. The error text is dropped and
    // "updated_at" is stamped so the row reads as freshly queued.
    for (Json& row : server.collection(req, "campaign_logs"))
        if (row.value("campaign_uid", Json()) == uid && row.value("log", std::string()) == "executed"
            && QString::fromStdString(row.value("status", std::string())).toLower() == QLatin1String("failed")) {
            row["log"] = "queue";
            row["status"] = "queued";
            row.erase("error_message");
            row["updated_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
            ++moved;
        }
    const qint64 failed = countOf(*c, "failed_count");
    // A refusal happens only when neither log rows nor the stored counter show any failures. A
    // counter with no matching rows still allows a requeue.
    if (moved == 0 && failed == 0)
        return Reply::fail(QStringLiteral("No failed messages to requeue."), 422);
    // The larger of the two numbers is used because the counter and the log rows are kept
    // separately and can disagree.
    const qint64 requeued = qMax(moved, failed);
    (*c)["queue_count"] = countOf(*c, "queue_count") + requeued;
    (*c)["failed_count"] = 0;
    return Reply::ok(Json{{"requeued", requeued}}, QStringLiteral("%1 failed messages requeued.").arg(requeued));
}

// A new broadcast from an approved template, now or at a future workspace time.
Reply create(DevServer& server, const Request& req)
{
    // Checks run in order, and none writes anything: the title, then the template, then its
    // approval, then the contact group, then the schedule, then the placeholder values. The first
    // failure answers 422, and nothing is stored until every check has passed.
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The campaign title is required."), 422);
    const QString templateUid = req.text("template_uid");
    const Json* tpl = nullptr;
    // The template may be named by "_uid" or by "uid". The loop does not stop at the first hit, so
    // the last matching template in the collection wins.
    for (const Json& t : server.collection(req, "templates"))
        if (t.is_object() && !templateUid.isEmpty()
            && (t.value("_uid", Json()) == templateUid.toStdString() || t.value("uid", Json()) == templateUid.toStdString()))
            tpl = &t;
    if (!tpl)
        return Reply::fail(QStringLiteral("Template not found."), 422);
    // A template with no "status" counts as approved.
    if (tpl->value("status", Json("APPROVED")) != "APPROVED")
        return Reply::fail(QStringLiteral("Only approved templates can be broadcast."), 422);
    const QString group = req.text("contact_group", QStringLiteral("all"));
    // The "all" group sends to every contact in the workspace. A named group uses its stored
    // "contacts_count", which defaults to 0 when missing.
    qint64 recipients = qint64(server.collection(req, "contacts").size());
    if (group != QLatin1String("all")) {
        const Json* g = DevServer::findRecord(server.collection(req, "crm_groups"), "id", group);
        if (!g)
            return Reply::fail(QStringLiteral("The selected contact group does not exist."), 422);
        recipients = g->value("contacts_count", qint64(0));
    }
    // Only an explicit "0" schedules the campaign for later; a missing value sends it now.
    const bool now = req.text("schedule_now", QStringLiteral("1")) != QLatin1String("0");
    QDateTime when = QDateTime::currentDateTimeUtc();
    if (!now) {
        // "schedule_at" is read as a time in the workspace's zone and must lie strictly after the
        // present moment. Text that cannot be read is refused the same way as a time in the past.
        const auto at = workspace_time::instant(req.text("schedule_at"), workspace_time::zoneOf(server, req));
        if (!at || *at <= QDateTime::currentDateTimeUtc())
            return Reply::fail(QStringLiteral("The schedule time must be in the future."), 422);
        when = *at;
    }
    // When "parameters" is an object, every value must be a non-blank string. In the error,
    // "field_" is stripped from the key, so "field_2" is reported as {{2}}.
    const Json parameters = req.body.is_object() && req.body.contains("parameters") ? req.body["parameters"] : Json::object();
    if (parameters.is_object())
        for (const auto& [key, value] : parameters.items())
            if (!value.is_string() || QString::fromStdString(value.get<std::string>()).trimmed().isEmpty())
                return Reply::fail(QStringLiteral("Placeholder {{%1}} needs a value.")
                                       .arg(QString::fromStdString(key).remove(QStringLiteral("field_"))), 422);
    Json& all = server.collection(req, "campaigns");
    // A campaign sent now starts with status 3 and all of its recipients queued. A scheduled
    // campaign starts with status 2 and an empty queue. "scheduled_at" holds the dispatch time in
    // both cases.
    Json campaign = {{"id", DevServer::nextId(all)}, {"uid", DevServer::newUid(QStringLiteral("cmp")).toStdString()},
        {"title", title.toStdString()}, {"template_name", tpl->value("name", tpl->value("template_name", Json("")))},
        {"status", now ? 3 : 2}, {"total_recipients", recipients}, {"scheduled_at", DevServer::isoTime(when)},
        {"created_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}, {"queue_count", now ? recipients : 0},
        {"delivered_count", 0}, {"read_count", 0}, {"failed_count", 0}, {"contact_group", group.toStdString()},
        {"parameters", parameters}};
    // Inserted at the front, so newer campaigns list first.
    all.insert(all.begin(), campaign);
    return Reply::ok(campaign, now ? QStringLiteral("Broadcast campaign queued for dispatch.")
                                   : QStringLiteral("Broadcast campaign scheduled."));
}

// One campaign with a very long executed log, for benchmarks and big-workspace demos.
void fillCampaignLogs(DevServer& server, qint64 vendorId, int rows)
{
    // Adds one campaign with a fixed uid, and its counters follow from `rows`. For example, rows =
    // 100 gives 90 delivered, 50 read and 10 failed. The log then gets `rows` executed rows linked
    // to that uid.
    Json& campaigns = server.collection(vendorId, "campaigns");
    const std::string uid = "cmp_bulk000001";
    campaigns.push_back(Json{{"id", DevServer::nextId(campaigns)}, {"uid", uid}, {"title", "Bulk Festive Broadcast"},
        {"template_name", "festive_offer_en"}, {"status", 4}, {"total_recipients", rows}, {"queue_count", 0},
        {"delivered_count", rows - rows / 10}, {"read_count", rows / 2}, {"failed_count", rows / 10},
        {"created_at", DevServer::isoTime(server.seedTime().addDays(-1))}});
    Json& logs = server.collection(vendorId, "campaign_logs");
    // Row i takes states[i % 4]; rows with i % 4 == 2 are "failed" and also carry the error text.
    static const char* states[] = {"delivered", "read", "failed", "sent"};
    for (int i = 0; i < rows; ++i) {
        // The phone is "9197" followed by i zero-padded to eight digits, so i = 42 gives
        // "919700000042". Each row's "updated_at" is one second earlier than the row before,
        // counting back from the seed time.
        Json row = {{"campaign_uid", uid}, {"log", "executed"}, {"id", i + 1}, {"status", states[i % 4]},
            {"phone", QStringLiteral("9197%1").arg(i, 8, 10, QLatin1Char('0')).toStdString()},
            {"full_name", QStringLiteral("Customer %1").arg(i + 1).toStdString()},
            {"updated_at", DevServer::isoTime(server.seedTime().addSecs(-i))}};
        if (i % 4 == 2)
            row["error_message"] = "Recipient phone number not on WhatsApp.";
        logs.push_back(std::move(row));
    }
}

}  // namespace
}  // namespace campaigns_routes

// Every campaign route is registered with the flag `true`, the same flag Commerce sets to `false`
// for the product pictures it serves without a session. The handlers capture `server` by
// reference, so the server must outlive its routes.
void registerCampaignRoutes(DevServer& server)
{
    using namespace campaigns_routes;
    const QString base = QStringLiteral("/api/vendor/campaigns/");
    server.route("GET", base + QStringLiteral("list"), true, [&server](const Request& req) { return list(server, req); });
    server.route("GET", base + QStringLiteral("detail/<uid>"), true, [&server](const Request& req) { return detail(server, req); });
    server.route("GET", base + QStringLiteral("queue-logs/<uid>"), true, [&server](const Request& req) { return logs(server, req, "queue"); });
    server.route("GET", base + QStringLiteral("executed-logs/<uid>"), true,
        [&server](const Request& req) { return logs(server, req, "executed"); });
    server.route("POST", base + QStringLiteral("delete/<uid>"), true, [&server](const Request& req) { return remove(server, req); });
    server.route("POST", base + QStringLiteral("archive/<uid>"), true, [&server](const Request& req) { return archive(server, req, true); });
    server.route("POST", base + QStringLiteral("unarchive/<uid>"), true, [&server](const Request& req) { return archive(server, req, false); });
    server.route("POST", base + QStringLiteral("requeue/<uid>"), true, [&server](const Request& req) { return requeue(server, req); });
    server.route("POST", base + QStringLiteral("create"), true, [&server](const Request& req) { return create(server, req); });
    // Makes fillCampaignLogs available as the bulk filler named "campaigns".
    server.registerBulkFiller(QStringLiteral("campaigns"), fillCampaignLogs);
}

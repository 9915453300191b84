// The lead pipeline: the board grouped by stage, the searchable list, stage moves and new
// leads. Leads live in the workspace collection "leads", each with its contact inline.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/FollowUpState.h"
#include "devserver/routes/LeadStore.h"
#include "devserver/routes/RecordLinks.h"

#include <QRegularExpression>
#include <cmath>

namespace leads_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

const QList<QPair<QString, QString>>& stages()
{
    // This list's order is the board's column order and the cycle the bulk filler walks (i % 7).
    // Leads store the keys, and the titles appear only on the board.
    static const QList<QPair<QString, QString>> all = {
        {"new_lead", "New Lead"}, {"contacted", "Contacted"}, {"interested", "Interested"}, {"qualified", "Qualified"},
        {"proposal", "Proposal"}, {"converted", "Converted"}, {"lost", "Lost"}};
    return all;
}

bool isStage(const QString& key)
{
    // Keys match exactly and case-sensitively, so a title such as "New Lead" is not a valid stage.
    for (const auto& [k, title] : stages())
        if (k == key)
            return true;
    return false;
}

QString text(const Json& o, const char* key)
{
    // Missing and null values read as empty. Other non-string values come back as their JSON text,
    // so a numeric uid 7 compares equal to "7".
    const auto it = o.find(key);
    if (it == o.end() || it->is_null())
        return {};
    return it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString::fromStdString(it->dump());
}

// A value as a number: texts with grouping commas count too ("2,000").
double amountOf(const Json& lead)
{
    // A missing value, null, a boolean or an unreadable string counts as 0. For example, "2,000"
    // loses its comma and becomes 2000, while "abc" gives 0.
    const auto it = lead.find("value");
    if (it == lead.end())
        return 0;
    if (it->is_number())
        return it->get<double>();
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>()).remove(QLatin1Char(',')).toDouble();
    return 0;
}

QString stageOf(const Json& lead)
{
    // A lead with a missing, null or empty stage sits in the new_lead column and matches a
    // stage=new_lead filter.
    const QString s = text(lead, "stage");
    return s.isEmpty() ? QStringLiteral("new_lead") : s;
}

Reply pipeline(DevServer& server, const Request& req)
{
    const Json& leads = server.collection(req, "leads");
    const auto contacts = recordlinks::contactsByUid(server.collection(req, "contacts"));
    Json columns = Json::array();
    // There is one column per known stage, in stages() order, even when empty. A lead whose stage
    // is not a known key appears in no column, so the column counts can add up to fewer than the
    // stored leads.
    for (const auto& [key, title] : stages()) {
        Json list = Json::array();
        double total = 0;
        for (const Json& lead : leads)
            if (lead.is_object() && stageOf(lead) == key) {
                list.push_back(recordlinks::withContact(lead, contacts));
                // Totals add amountOf for each lead, so leads valued 1000 and "2,000" sum to 3000.
                total += amountOf(lead);
            }
        columns.push_back(Json{{"stage_key", key.toStdString()}, {"stage_title", title.toStdString()},
            {"count", list.size()}, {"total_value", total}, {"leads", std::move(list)}});
    }
    return Reply::ok(Json{{"data", std::move(columns)}});
}

Reply list(DevServer& server, const Request& req)
{
    const QString search = req.query.value(QStringLiteral("search")).trimmed();
    const QString stage = req.query.value(QStringLiteral("stage")).trimmed();
    const auto contacts = recordlinks::contactsByUid(server.collection(req, "contacts"));
    Json rows = Json::array();
    for (const Json& stored : server.collection(req, "leads")) {
        // An empty stage filter passes every lead. A non-empty one is compared with stageOf, so an
        // unknown stage simply returns no rows.
        if (!stored.is_object() || (!stage.isEmpty() && stageOf(stored) != stage))
            continue;
        Json lead = recordlinks::withContact(stored, contacts);
        if (!search.isEmpty()) {
            // The search runs after withContact has merged the contact. It is a case-insensitive
            // substring test over the title, the contact's name and its phone. The three fields
            // are joined by newlines, so a match can't span two of them unless the search text
            // itself holds one.
            const Json contact = lead.value("contact", Json::object());
            const QString haystack = text(lead, "title") + QLatin1Char('\n') + text(contact, "name") + QLatin1Char('\n') + text(contact, "phone");
            if (!haystack.contains(search, Qt::CaseInsensitive))
                continue;
        }
        rows.push_back(std::move(lead));
    }
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// Runs `change` on the board and notes in the timeline of the lead's contact any change of the
// stage the CRM shows for it. `lead` is read before the change.
template <typename Change>
void changeBoard(DevServer& server, const Request& req, const Json& lead, Change&& change)
{
    const auto named = lead.find("contact");
    // The contact uid comes from the lead's inline contact object. A missing or non-object contact
    // gives an empty uid, which is passed to the recordlinks calls as it is.
    const QString contact = named != lead.end() && named->is_object() ? text(*named, "uid") : QString();
    const qint64 vendor = DevServer::vendorOf(req);
    // The contact's shown stage is read before change() runs, so noteStageChange can compare it
    // with the stage afterwards. Reading it later would miss the move.
    const std::string before = recordlinks::stageOfContact(server, vendor, contact);
    change();
    recordlinks::noteStageChange(server, vendor, contact, before);
}

Reply updateStage(DevServer& server, const Request& req)
{
    // The lead is looked up before the stage is checked, so an unknown uid answers 404 even when
    // the stage is also invalid.
    Json* lead = DevServer::findRecord(server.collection(req, "leads"), "uid", req.pathArgs.value(0));
    if (!lead)
        return Reply::fail(QStringLiteral("Lead not found."), 404);
    const QString stage = req.text("stage");
    if (!isStage(stage))
        return Reply::fail(QStringLiteral("The selected stage is invalid."), 422);
    changeBoard(server, req, *lead, [&] {
        (*lead)["stage"] = stage.toStdString();
        (*lead)["updated_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    });
    // The reply merges the contact again, so the client gets the same shape the board and list
    // return.
    return Reply::ok(recordlinks::withContact(*lead, recordlinks::contactsByUid(server.collection(req, "contacts"))),
        QStringLiteral("Lead stage updated."));
}

Reply create(DevServer& server, const Request& req)
{
    // Checks run in order: title, stage, priority, source, value. The first failure answers 422,
    // and nothing is stored.
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The lead title is required."), 422);
    // Stage, priority and source fall back to the defaults given to req.text. Each must then be
    // one of the listed keys, matched case-sensitively.
    const QString stage = req.text("stage", QStringLiteral("new_lead"));
    const QString priority = req.text("priority", QStringLiteral("medium"));
    const QString source = req.text("source", QStringLiteral("direct"));
    if (!isStage(stage))
        return Reply::fail(QStringLiteral("The selected stage is invalid."), 422);
    if (!QStringList{"low", "medium", "high", "urgent"}.contains(priority))
        return Reply::fail(QStringLiteral("The selected priority is invalid."), 422);
    if (!QStringList{"whatsapp", "instagram", "web", "referral", "direct"}.contains(source))
        return Reply::fail(QStringLiteral("The selected source is invalid."), 422);
    // The value defaults to 0.0, and null counts as absent. Only JSON numbers pass, so the text
    // "2,000" is refused here even though amountOf would read it, and a negative number fails with
    // 422.
    Json value = 0.0;
    if (req.body.is_object() && req.body.contains("value") && !req.body["value"].is_null()) {
        value = req.body["value"];
        if (!value.is_number())
            return Reply::fail(QStringLiteral("The estimated value must be a number."), 422);
        if (value.get<double>() < 0 || !std::isfinite(value.get<double>()))
            return Reply::fail(QStringLiteral("The estimated value cannot be negative."), 422);
    }
    // Notes are trimmed and stored even when empty. storeLead adds the uid, follow_ups and
    // created_at.
    Json lead = {{"title", title.toStdString()}, {"stage", stage.toStdString()}, {"priority", priority.toStdString()}, {"source", source.toStdString()},
        {"value", value}, {"notes", req.text("notes").trimmed().toStdString()}};
    const QString name = req.text("first_name").trimmed();
    const QString phone = req.text("phone_number").trimmed();
    // An inline contact with a new "ct" uid is made when either a name or a phone is given. With
    // neither, the lead has no contact key, and changeBoard later sees an empty contact uid.
    if (!name.isEmpty() || !phone.isEmpty())
        lead["contact"] = Json{{"uid", DevServer::newUid(QStringLiteral("ct")).toStdString()}, {"name", name.toStdString()},
            {"phone", phone.toStdString()}};
    return Reply::ok(leadstore::storeLead(server, DevServer::vendorOf(req), std::move(lead)),
        QStringLiteral("Lead created successfully."));
}

// One lead with its contact and the follow-ups scheduled for it.
Reply detail(DevServer& server, const Request& req)
{
    const QString uid = req.pathArgs.value(0);
    const Json* lead = DevServer::findRecord(server.collection(req, "leads"), "uid", uid);
    if (!lead)
        return Reply::fail(QStringLiteral("Lead not found."), 404);
    Json out = recordlinks::withContact(*lead, recordlinks::contactsByUid(server.collection(req, "contacts")));
    Json followUps = Json::array();
    const QTimeZone zone = workspace_time::zoneOf(server, req);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Follow-ups are matched on lead_uid as text and kept in collection order. Each is passed
    // through followup_state::shown with the current UTC time and the workspace's zone.
    for (const Json& task : server.collection(req, "follow_ups"))
        if (task.is_object() && text(task, "lead_uid") == uid)
            followUps.push_back(followup_state::shown(task, now, zone));
    // out is a copy, so this list only shapes the reply and the stored lead keeps its own
    // follow_ups field.
    out["follow_ups"] = std::move(followUps);
    return Reply::ok(Json{{"data", std::move(out)}});
}

Reply convert(DevServer& server, const Request& req)
{
    Json* lead = DevServer::findRecord(server.collection(req, "leads"), "uid", req.pathArgs.value(0));
    if (!lead)
        return Reply::fail(QStringLiteral("Lead not found."), 404);
    // Only a lead that is already converted is refused. Any other stage, lost included, moves to
    // converted and gets a new updated_at in one board change.
    if (stageOf(*lead) == QLatin1String("converted"))
        return Reply::fail(QStringLiteral("Lead is already converted."), 422);
    changeBoard(server, req, *lead, [&] {
        (*lead)["stage"] = "converted";
        (*lead)["updated_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    });
    return Reply::ok(recordlinks::withContact(*lead, recordlinks::contactsByUid(server.collection(req, "contacts"))),
        QStringLiteral("Lead converted successfully."));
}

Reply remove(DevServer& server, const Request& req)
{
    Json& leads = server.collection(req, "leads");
    const QString uid = req.pathArgs.value(0);
    // Only the first object whose uid matches is erased, and any later duplicates stay.
    for (auto it = leads.begin(); it != leads.end(); ++it)
        if (it->is_object() && text(*it, "uid") == uid) {
            // changeBoard takes the lead by reference and erase destroys the element, so the copy
            // keeps that reference valid through the whole call.
            const Json lead = *it;
            changeBoard(server, req, lead, [&] { leads.erase(it); });
            // Returning at once is required: the iterator is invalid after erase, so the loop must
            // not step on.
            return Reply::ok(nullptr, QStringLiteral("Lead deleted successfully."));
        }
    return Reply::fail(QStringLiteral("Lead not found."), 404);
}

void fillLeads(DevServer& server, qint64 vendorId, int rows)
{
    static const char* titles[] = {"Bulk Millet Order", "Cold-Pressed Oil Subscription", "Festive Hamper Deal", "Cafe Supply Contract",
        "Organic Jaggery Trial", "Spice Box Wholesale"};
    static const char* priorities[] = {"low", "medium", "high", "urgent"};
    Json& leads = server.collection(vendorId, "leads");
    // Row i is stamped i minutes before seedTime, so row 0 is the newest.
    const QDateTime now = server.seedTime();
    for (int i = 0; i < rows; ++i) {
        // The uid pads i to six digits (i=42 gives ld_bulk000042) and the phone pads it to eight
        // (919800000042). Title, stage and priority cycle by i % 6, i % 7 and i % 4. Every third
        // row (i % 3 == 0) gets the integer 1000 + i, and the others get 500.5 + i, so i=4 gives
        // 504.5.
        Json lead = {{"uid", QStringLiteral("ld_bulk%1").arg(i, 6, 10, QLatin1Char('0')).toStdString()},
            {"title", QStringLiteral("%1 #%2").arg(QLatin1String(titles[i % 6])).arg(i + 1).toStdString()},
            {"stage", stages()[i % 7].first.toStdString()}, {"priority", priorities[i % 4]}, {"source", "whatsapp"},
            {"value", (i % 3 == 0) ? Json(1000 + i) : Json(500.5 + i)},
            {"contact", {{"uid", QStringLiteral("ct_bulk%1").arg(i).toStdString()}, {"name", QStringLiteral("Customer %1").arg(i + 1).toStdString()},
                {"phone", QStringLiteral("9198%1").arg(i, 8, 10, QLatin1Char('0')).toStdString()}}},
            {"created_at", DevServer::isoTime(now.addSecs(-60 * i))}};
        // Bulk rows are appended behind any existing leads, unlike storeLead, which puts new leads
        // first. They carry no follow_ups key.
        leads.push_back(std::move(lead));
    }
}

}  // namespace
}  // namespace leads_routes

const Json& leadstore::storeLead(DevServer& server, qint64 vendorId, Json lead)
{
    // The uid is set first, so update() lets a uid inside lead replace it. follow_ups and
    // created_at are written after the update, so they replace whatever the caller sent.
    Json stored = {{"uid", DevServer::newUid(QStringLiteral("ld")).toStdString()}};
    stored.update(lead);
    stored["follow_ups"] = Json::array();
    stored["created_at"] = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    Json& leads = server.collection(vendorId, "leads");
    // Inserting at the start puts the lead first in the list and first within its board column.
    // The reference returned points at it only until the collection next changes.
    leads.insert(leads.begin(), std::move(stored));
    return leads.front();
}

void registerLeadRoutes(DevServer& server)
{
    using namespace leads_routes;
    server.route("GET", QStringLiteral("/api/vendor/leads/pipeline"), true, [&server](const Request& req) { return pipeline(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/leads/list"), true, [&server](const Request& req) { return list(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/leads/update-stage/<uid>"), true,
        [&server](const Request& req) { return updateStage(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/leads/create"), true, [&server](const Request& req) { return create(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/leads/detail/<uid>"), true, [&server](const Request& req) { return detail(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/leads/convert/<uid>"), true, [&server](const Request& req) { return convert(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/leads/delete/<uid>"), true, [&server](const Request& req) { return remove(server, req); });
    // The bulk filler is registered under the collection name "leads".
    server.registerBulkFiller(QStringLiteral("leads"), fillLeads);
}

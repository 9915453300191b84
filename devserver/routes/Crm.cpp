// CRM: the workspace's contacts with search and group or tag filters, one contact's detail,
// activity, notes and deletion, its linked channel identities, and the group and tag lists.
// Records live in the workspace store: "contacts", "crm_groups", "crm_tags",
// "contact_activity" and "identity_links" (the last two keyed by "contact_uid").
#include <algorithm>

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/RecordLinks.h"

namespace crm_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// The only channel names link accepts. The request value is trimmed and lower-cased before this
// check, so "Telegram" passes and "tg" is refused with 422.
const QStringList kChannels{QStringLiteral("instagram"), QStringLiteral("telegram"), QStringLiteral("email"),
    QStringLiteral("external_id")};

// Reads a field as text for display and comparison. A missing or null field gives an empty string,
// a string comes back as is, and any other value comes back as its JSON dump, so an id stored as
// the number 7 compares equal to the path text "7".
QString text(const Json& record, const char* key)
{
    const auto it = record.find(key);
    if (it == record.end() || it->is_null())
        return {};
    if (it->is_string())
        return QString::fromStdString(it->get<std::string>());
    return QString::fromStdString(it->dump());
}

// The 404 answer shared by every route that looks up one contact.
Reply notFound()
{
    return Reply::fail(QStringLiteral("Contact not found."), 404);
}

// True when the contact's "groups" or "tags" list holds that record: an element with its id, or
// its title written as plain text (older contacts keep their tags as titles).
bool holds(const Json& contact, const char* key, qint64 id, const QString& title)
{
    const auto it = contact.find(key);
    if (it == contact.end() || !it->is_array())
        return false;
    return std::any_of(it->begin(), it->end(), [&](const Json& e) {
        // Text elements match the title in any case, but only when a title is known. If the filter
        // id names no existing record, the title is empty and only object elements with that exact
        // id can match.
        if (e.is_string())
            return !title.isEmpty() && QString::fromStdString(e.get<std::string>()).compare(title, Qt::CaseInsensitive) == 0;
        // Objects need an integer "id"; an id stored as a float or a string never matches.
        return e.is_object() && e.contains("id") && e["id"].is_number_integer() && e["id"].get<qint64>() == id;
    });
}

// The title of the group or tag with that id, for matching elements kept as text.
QString titleOf(DevServer& server, const Request& req, const char* collection, qint64 id)
{
    for (const Json& r : server.collection(req, collection))
        if (r.is_object() && r.value("id", Json()) == Json(id))
            return text(r, "title");
    return {};
}

// Case-insensitive substring search over the name, phone and email fields. The needle must appear
// contiguously in the stored text, so "98765" finds "+91 98765 43210" but "9876543210" does not.
bool matchesSearch(const Json& contact, const QString& needle)
{
    for (const char* key : {"full_name", "name", "first_name", "last_name", "phone_number", "wa_id", "email"})
        if (text(contact, key).contains(needle, Qt::CaseInsensitive))
            return true;
    // "Priya Sharma" also matches a first and last name kept apart.
    const QString full = text(contact, "first_name") + QLatin1Char(' ') + text(contact, "last_name");
    return full.contains(needle, Qt::CaseInsensitive);
}

// Has three outcomes: nullopt when the key is absent, the number when it parses, and -1 when it is
// present but not a number, such as "abc" or an empty value. A malformed filter is therefore
// applied as id -1 instead of being dropped.
std::optional<qint64> queryId(const Request& req, const QString& key)
{
    if (!req.query.contains(key))
        return std::nullopt;
    bool ok = false;
    const qint64 id = req.query.value(key).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::optional<qint64>(-1);
}

// Search, group and tag filters all have to pass. The list is not paginated, so total is the
// number of rows after filtering.
Reply contacts(DevServer& server, const Request& req)
{
    const Json& all = server.collection(req, "contacts");
    const QString search = req.query.value(QStringLiteral("search")).trimmed();
    const auto groupId = queryId(req, QStringLiteral("group_id"));
    const auto tagId = queryId(req, QStringLiteral("tag_id"));
    // Titles are looked up once before the loop rather than once per contact.
    const QString groupTitle = groupId ? titleOf(server, req, "crm_groups", *groupId) : QString();
    const QString tagTitle = tagId ? titleOf(server, req, "crm_tags", *tagId) : QString();
    // The leads index is built once here and reused for every row.
    const auto leads = recordlinks::newestLeads(server.collection(req, "leads"));
    Json rows = Json::array();
    for (const Json& c : all) {
        if (!search.isEmpty() && !matchesSearch(c, search))
            continue;
        if (groupId && !holds(c, "groups", *groupId, groupTitle))
            continue;
        if (tagId && !holds(c, "tags", *tagId, tagTitle))
            continue;
        rows.push_back(recordlinks::withLead(c, leads));
    }
    const qint64 total = qint64(rows.size());
    return Reply::ok(Json{{"data", std::move(rows)}, {"total", total}});
}

// Finds the contact whose uid equals the first path argument, or returns nullptr. The pointer
// refers to the stored contact, so saveNotes writes through it.
Json* contactOf(DevServer& server, const Request& req)
{
    return DevServer::findRecord(server.collection(req, "contacts"), "uid", req.pathArgs.value(0));
}

// The contact as every CRM answer shows it.
Json shown(DevServer& server, const Request& req, const Json& contact)
{
    return recordlinks::withLead(contact, recordlinks::newestLeads(server.collection(req, "leads")));
}

// Returns 404 for an unknown uid, otherwise the contact in the same shape as the list rows.
Reply detail(DevServer& server, const Request& req)
{
    const Json* contact = contactOf(server, req);
    if (!contact)
        return notFound();
    return Reply::ok(Json{{"data", shown(server, req, *contact)}});
}

// Entries of one contact from a collection keyed by "contact_uid".
Json entriesOf(DevServer& server, const Request& req, const char* collection, const QString& uid)
{
    Json out = Json::array();
    // Uses text comparison, so numeric and string uids both match; entries keep their stored
    // order.
    for (const Json& e : server.collection(req, collection))
        if (text(e, "contact_uid") == uid)
            out.push_back(e);
    return out;
}

Reply activity(DevServer& server, const Request& req)
{
    const Json* contact = contactOf(server, req);
    if (!contact)
        return notFound();
    // Uses the uid stored on the contact as the key. Entries without a timestamp read as "" and
    // sort last. stable_sort keeps equal timestamps in store order.
    Json entries = entriesOf(server, req, "contact_activity", text(*contact, "uid"));
    // Newest first; the times are ISO-8601 texts, so text order is time order.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Json& a, const Json& b) { return text(a, "timestamp") > text(b, "timestamp"); });
    return Reply::ok(Json{{"data", std::move(entries)}});
}

// Appends one entry to the contact's activity; the timestamp is the current UTC time. It is called
// after notes are saved and after a new identity link is made.
void logActivity(DevServer& server, const Request& req, const QString& uid, const QString& title, const QString& description)
{
    server.collection(req, "contact_activity")
        .push_back(Json{{"contact_uid", uid.toStdString()}, {"title", title.toStdString()},
            {"description", description.toStdString()},
            {"timestamp", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
}

// Each successful call logs an activity entry, even when the notes are unchanged. Unlike
// createContact, the notes are not trimmed here.
Reply saveNotes(DevServer& server, const Request& req)
{
    Json* contact = contactOf(server, req);
    if (!contact)
        return notFound();
    // Only a notes field that is present and neither text nor null is rejected. A missing or null
    // field passes, and the notes are then set from whatever req.text returns.
    if (req.body.is_object() && req.body.contains("notes") && !req.body["notes"].is_string()
        && !req.body["notes"].is_null())
        return Reply::fail(QStringLiteral("The notes must be text."), 422);
    (*contact)["notes"] = req.text("notes").toStdString();
    logActivity(server, req, text(*contact, "uid"), QStringLiteral("Notes updated"), QStringLiteral("Internal notes were edited."));
    return Reply::ok(Json{{"data", shown(server, req, *contact)}}, QStringLiteral("Notes updated successfully."));
}

// Removes every entry of that contact in one pass; a collection that is not an array is left
// untouched.
void eraseOf(Json& collection, const QString& uid)
{
    if (!collection.is_array())
        return;
    collection.erase(std::remove_if(collection.begin(), collection.end(),
                         [&](const Json& e) { return text(e, "contact_uid") == uid; }),
        collection.end());
}

// Only the first contact whose uid matches is erased. Its activity and identity links are then
// removed by the same uid, so no orphaned entries remain in those two collections.
Reply remove(DevServer& server, const Request& req)
{
    Json& all = server.collection(req, "contacts");
    const QString uid = req.pathArgs.value(0);
    const auto it = std::find_if(all.begin(), all.end(), [&](const Json& c) { return text(c, "uid") == uid; });
    if (it == all.end())
        return notFound();
    all.erase(it);
    eraseOf(server.collection(req, "contact_activity"), uid);
    eraseOf(server.collection(req, "identity_links"), uid);
    return Reply::ok(nullptr, QStringLiteral("Contact deleted successfully."));
}

// Echoes the contact's uid with its links in store order; an empty list means nothing is linked
// yet.
Reply identityMap(DevServer& server, const Request& req)
{
    const Json* contact = contactOf(server, req);
    if (!contact)
        return notFound();
    const QString uid = text(*contact, "uid");
    return Reply::ok(Json{{"data", Json{{"contact_uid", uid.toStdString()}, {"links", entriesOf(server, req, "identity_links", uid)}}}});
}

// Checks run in a fixed order: the contact must exist, the channel must be valid, the channel id
// must be non-empty, then uniqueness is checked. Each (channel, channel_id) pair belongs to at
// most one contact. For example, telegram 12345 linked to contact A makes a link to B fail with
// 422, while linking it to A again returns the existing record.
Reply link(DevServer& server, const Request& req)
{
    const QString uid = req.text("contact_uid").trimmed();
    if (!DevServer::findRecord(server.collection(req, "contacts"), "uid", uid))
        return notFound();
    const QString channel = req.text("channel").trimmed().toLower();
    if (!kChannels.contains(channel))
        return Reply::fail(QStringLiteral("The selected channel is invalid."), 422);
    // The channel id is compared case-sensitively, unlike the channel name.
    const QString channelId = req.text("channel_id").trimmed();
    if (channelId.isEmpty())
        return Reply::fail(QStringLiteral("The channel id field is required."), 422);
    Json& links = server.collection(req, "identity_links");
    for (const Json& l : links) {
        if (text(l, "channel") != channel || text(l, "channel_id") != channelId)
            continue;
        // A repeated link to the same contact returns the stored record unchanged:
        // channel_username is not updated and no activity is logged.
        if (text(l, "contact_uid") != uid)
            return Reply::fail(QStringLiteral("This account is already linked to another contact."), 422);
        return Reply::ok(l, QStringLiteral("Identity linked successfully!"));
    }
    Json record{{"contact_uid", uid.toStdString()}, {"channel", channel.toStdString()},
        {"channel_id", channelId.toStdString()}, {"channel_username", req.text("channel_username").trimmed().toStdString()},
        {"linked_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}};
    links.push_back(record);
    logActivity(server, req, uid, QStringLiteral("Channel linked"),
        QStringLiteral("%1 account %2 linked.").arg(channel, channelId));
    return Reply::ok(std::move(record), QStringLiteral("Identity linked successfully!"));
}

// Groups and tags with the number of contacts that carry each.
Reply listWithCounts(DevServer& server, const Request& req, const char* collection, const char* contactKey)
{
    const Json& contactsOfWorkspace = server.collection(req, "contacts");
    Json rows = Json::array();
    for (Json row : server.collection(req, collection)) {
        const qint64 id = row.value("id", qint64(0));
        const QString title = text(row, "title");
        row["contacts_count"] = std::count_if(contactsOfWorkspace.begin(), contactsOfWorkspace.end(),
            [&](const Json& c) { return holds(c, contactKey, id, title); });
        rows.push_back(std::move(row));
    }
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// Keeps only the digit characters, so "+91 98-765" gives "9198765".
QString digitsOf(const QString& phone)
{
    QString out;
    for (const QChar c : phone)
        if (c.isDigit())
            out += c;
    return out;
}

// The stored contact with this phone (compared by its digits) or e-mail (any case).
const Json* matchingContact(const Json& all, const QString& phone, const QString& email)
{
    // The incoming phone is reduced to digits. A stored "+91 98765 43210" matches "919876543210",
    // but not "98765 43210", because the country code is part of the digits.
    const QString digits = digitsOf(phone);
    for (const Json& c : all) {
        if (!c.is_object())
            continue;
        // The phone is tested against both phone_number and wa_id. An empty phone or email skips
        // its test, and the first contact in store order that matches either test is returned.
        if (!digits.isEmpty()
            && (digitsOf(text(c, "phone_number")) == digits || digitsOf(text(c, "wa_id")) == digits))
            return &c;
        if (!email.isEmpty() && text(c, "email").compare(email, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// Exposes only the uid and first name of the matching contact, not the whole record.
Reply checkDuplicate(DevServer& server, const Request& req)
{
    const Json* match = matchingContact(server.collection(req, "contacts"), req.text("phone_number").trimmed(),
        req.text("email").trimmed());
    if (!match)
        return Reply::ok(Json{{"duplicate", false}});
    return Reply::ok(Json{{"duplicate", true},
        {"contact", {{"uid", text(*match, "uid").toStdString()}, {"first_name", text(*match, "first_name").toStdString()}}}});
}

// Only integer ids are accepted, so "3" sent as text finds nothing and fails validation. The
// caller copies the record it gets.
const Json* recordWithId(const Json& collection, const Json& id)
{
    if (!id.is_number_integer())
        return nullptr;
    for (const Json& r : collection)
        if (r.is_object() && r.value("id", Json()) == id)
            return &r;
    return nullptr;
}

// full_name and name are the first name alone when there is no last name, otherwise "first last".
// Tags and groups start empty and notes start as "".
Json newContact(qint64 id, const QString& first, const QString& last, const QString& phone, const QString& email)
{
    const QString full = last.isEmpty() ? first : first + QLatin1Char(' ') + last;
    return Json{{"id", id}, {"uid", DevServer::newUid(QStringLiteral("ct")).toStdString()},
        {"first_name", first.toStdString()}, {"last_name", last.toStdString()}, {"full_name", full.toStdString()},
        {"name", full.toStdString()}, {"phone_number", phone.toStdString()}, {"email", email.toStdString()},
        {"tags", Json::array()}, {"groups", Json::array()}, {"notes", ""},
        {"created_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}};
}

// Only a duplicate phone is rejected, because the email is passed as empty. Group and tags are
// checked before anything is stored, so an invalid one leaves the store unchanged. The new contact
// goes to the front of the list.
Reply createContact(DevServer& server, const Request& req)
{
    const QString first = req.text("first_name").trimmed();
    const QString phone = req.text("phone_number").trimmed();
    if (first.isEmpty() || phone.isEmpty())
        return Reply::fail(QStringLiteral("First name and phone number are required."), 422);
    Json& all = server.collection(req, "contacts");
    if (matchingContact(all, phone, {}))
        return Reply::fail(QStringLiteral("A contact with this phone number already exists."), 422);
    Json contact = newContact(DevServer::nextId(all), first, req.text("last_name").trimmed(), phone, req.text("email").trimmed());
    // A body that is not an object is treated as empty, so group and tags count as absent.
    const Json body = req.body.is_object() ? req.body : Json::object();
    if (body.contains("group_id") && !body["group_id"].is_null()) {
        const Json* group = recordWithId(server.collection(req, "crm_groups"), body["group_id"]);
        if (!group)
            return Reply::fail(QStringLiteral("The selected group is invalid."), 422);
        // The whole group record is copied into the contact; holds later matches it by id.
        contact["groups"].push_back(*group);
    }
    // Absent or null tag_ids adds no tags, and a value that is not an array is refused. One
    // unknown id fails the whole request. A repeated id adds that tag twice.
    if (body.contains("tag_ids") && !body["tag_ids"].is_null()) {
        if (!body["tag_ids"].is_array())
            return Reply::fail(QStringLiteral("The selected tags are invalid."), 422);
        for (const Json& id : body["tag_ids"]) {
            const Json* tag = recordWithId(server.collection(req, "crm_tags"), id);
            if (!tag)
                return Reply::fail(QStringLiteral("The selected tags are invalid."), 422);
            contact["tags"].push_back(*tag);
        }
    }
    const QString stage = req.text("lead_stage").trimmed();
    if (!stage.isEmpty())
        contact["lead_stage"] = stage.toStdString();
    contact["notes"] = req.text("notes").trimmed().toStdString();
    all.insert(all.begin(), contact);
    // The reply is the stored contact without the lead data that detail adds.
    return Reply::ok(Json{{"data", contact}}, QStringLiteral("Contact created successfully."));
}

Reply createTag(DevServer& server, const Request& req)
{
    // Requires "#" and exactly six hex digits, so "#0d9488" passes while "#FFF" and " #0D9488"
    // fail; the colour values are not trimmed.
    static const QRegularExpression colour(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    const QString title = req.text("title").trimmed();
    if (title.isEmpty())
        return Reply::fail(QStringLiteral("The tag title is required."), 422);
    Json& tags = server.collection(req, "crm_tags");
    // Titles must be unique regardless of case, so "VIP" blocks "vip".
    for (const Json& t : tags)
        if (text(t, "title").compare(title, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("A tag with this title already exists."), 422);
    const QString bg = req.text("bg_color", QStringLiteral("#0D9488"));
    const QString fg = req.text("text_color", QStringLiteral("#FFFFFF"));
    if (!colour.match(bg).hasMatch() || !colour.match(fg).hasMatch())
        return Reply::fail(QStringLiteral("The colour must be a hex value such as #0D9488."), 422);
    Json tag{{"id", DevServer::nextId(tags)}, {"title", title.toStdString()}, {"bg_color", bg.toStdString()},
        {"text_color", fg.toStdString()}};
    tags.push_back(tag);
    return Reply::ok(std::move(tag), QStringLiteral("Tag created successfully."));
}

// Every contact, unfiltered, in the same row shape as the contacts list but without a total.
Reply exportContacts(DevServer& server, const Request& req)
{
    const auto leads = recordlinks::newestLeads(server.collection(req, "leads"));
    Json rows = Json::array();
    for (const Json& c : server.collection(req, "contacts"))
        rows.push_back(recordlinks::withLead(c, leads));
    return Reply::ok(Json{{"data", std::move(rows)}});
}

// Each contact with a phone not stored yet is created; the others are counted as skipped.
Reply importContacts(DevServer& server, const Request& req)
{
    // Refuses a missing, non-array or empty list before anything is stored.
    if (!req.body.is_object() || !req.body.contains("contacts") || !req.body["contacts"].is_array()
        || req.body["contacts"].empty())
        return Reply::fail(QStringLiteral("No contacts were provided for import."), 422);
    Json& all = server.collection(req, "contacts");
    // Holds the digits of both phone_number and wa_id. Missing fields add "", which never matters
    // because rows without digits are skipped first.
    QSet<QString> stored;
    for (const Json& c : all)
        if (c.is_object()) {
            stored.insert(digitsOf(text(c, "phone_number")));
            stored.insert(digitsOf(text(c, "wa_id")));
        }
    // The id is read once and then incremented, so imported contacts get consecutive ids. They are
    // appended at the end, whereas createContact puts new contacts first.
    qint64 id = DevServer::nextId(all);
    int imported = 0;
    int skipped = 0;
    for (const Json& row : req.body["contacts"]) {
        const QString phone = row.is_object() ? text(row, "phone_number").trimmed() : QString();
        const QString digits = digitsOf(phone);
        // Rows that are not objects, rows without phone digits, and known phones all count as
        // skipped; emails are not checked.
        if (digits.isEmpty() || stored.contains(digits)) {
            ++skipped;
            continue;
        }
        // Adding the digits here also skips repeats within the same upload: "+91 98765 43210"
        // followed by "919876543210" imports only the first.
        stored.insert(digits);
        all.push_back(newContact(id++, text(row, "first_name").trimmed(), text(row, "last_name").trimmed(), phone,
            text(row, "email").trimmed()));
        ++imported;
    }
    return Reply::ok(Json{{"imported", imported}, {"skipped", skipped}},
        QStringLiteral("%1 contacts imported, %2 skipped.").arg(imported).arg(skipped));
}

// N generated contacts spread over the seeded groups and tags.
void fillContacts(DevServer& server, qint64 vendorId, int rows)
{
    static const char* first[] = {"Aarav", "Diya", "Ishaan", "Kiara", "Vihaan", "Saanvi", "Reyansh", "Anika", "Advait",
        "Myra", "Kabir", "Tara", "Aryan", "Meera", "Dhruv", "Nisha"};
    static const char* last[] = {"Sharma", "Iyer", "Patel", "Reddy", "Nair", "Gupta", "Menon", "Khan", "Das", "Rao",
        "Joshi", "Bose"};
    static const char* stages[] = {"new_lead", "contacted", "interested", "qualified", "proposal", "converted", "lost"};
    // Groups and tags are copied, so each generated contact carries whole records, the same way
    // createContact stores them.
    const Json groups = server.collection(vendorId, "crm_groups");
    const Json tags = server.collection(vendorId, "crm_tags");
    Json& list = server.collection(vendorId, "contacts");
    qint64 id = DevServer::nextId(list);
    // The fixed seed gives the same names, phones, tags and stages on every run for the same row
    // count. Uids come from newUid, not from this generator.
    QRandomGenerator random(14);
    // Every generated contact gets the same creation time, thirty days before the seed time.
    const std::string created = DevServer::isoTime(server.seedTime().addDays(-30));
    for (int i = 0; i < rows; ++i, ++id) {
        const std::string f = first[random.bounded(int(std::size(first)))];
        const std::string l = last[random.bounded(int(std::size(last)))];
        // bounded(899999999) yields 0 to 899999998, so the suffix runs from 100000000 to
        // 999999998. For example, 23456789 gives "+91 9123456789". Duplicate phones are not
        // checked here.
        const std::string phone = "+91 9" + std::to_string(100000000 + random.bounded(899999999));
        Json c{{"id", id}, {"uid", DevServer::newUid(QStringLiteral("ct")).toStdString()}, {"first_name", f},
            {"last_name", l}, {"full_name", f + " " + l}, {"name", f + " " + l}, {"phone_number", phone},
            {"email", f + "." + l + std::to_string(id) + "@example.in"}};
        Json t = Json::array();
        if (tags.is_array() && !tags.empty())
            for (int k = 0, n = random.bounded(4); k < n; ++k)
                t.push_back(tags[size_t(random.bounded(int(tags.size())))]);
        c["tags"] = std::move(t);
        Json g = Json::array();
        // About half of the contacts get exactly one group; the rest get none.
        if (groups.is_array() && !groups.empty() && random.bounded(2))
            g.push_back(groups[size_t(random.bounded(int(groups.size())))]);
        c["groups"] = std::move(g);
        c["lead_stage"] = stages[random.bounded(int(std::size(stages)))];
        c["notes"] = "";
        c["created_at"] = created;
        list.push_back(std::move(c));
    }
}

}  // namespace
}  // namespace crm_routes

// Each handler captures the server by reference, so the server must outlive its routes. The
// "<uid>" segment is what the handlers read as the first path argument.
void registerCrmRoutes(DevServer& server)
{
    using namespace crm_routes;
    server.route("GET", QStringLiteral("/api/vendor/crm/contacts"), true,
        [&server](const Request& req) { return contacts(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/crm/contact/<uid>"), true,
        [&server](const Request& req) { return detail(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/crm/contact/<uid>/activity"), true,
        [&server](const Request& req) { return activity(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/crm/contact/notes/<uid>"), true,
        [&server](const Request& req) { return saveNotes(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/crm/contact/delete/<uid>"), true,
        [&server](const Request& req) { return remove(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/identity/map/<uid>"), true,
        [&server](const Request& req) { return identityMap(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/identity/link"), true,
        [&server](const Request& req) { return link(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/crm/groups"), true,
        [&server](const Request& req) { return listWithCounts(server, req, "crm_groups", "groups"); });
    server.route("GET", QStringLiteral("/api/vendor/crm/tags"), true,
        [&server](const Request& req) { return listWithCounts(server, req, "crm_tags", "tags"); });
    server.route("POST", QStringLiteral("/api/vendor/crm/contacts/check-duplicate"), true,
        [&server](const Request& req) { return checkDuplicate(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/crm/contact/create"), true,
        [&server](const Request& req) { return createContact(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/crm/tags/create"), true,
        [&server](const Request& req) { return createTag(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/crm/contacts/export"), true,
        [&server](const Request& req) { return exportContacts(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/crm/contacts/import"), true,
        [&server](const Request& req) { return importContacts(server, req); });
    // Registers the generated-contact filler under the name "crm".
    server.registerBulkFiller(QStringLiteral("crm"), fillContacts);
}

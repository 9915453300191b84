// WhatsApp: the conversation list, the account, one contact's messages, the five sends, the
// business profile, the phone numbers and the message templates. Everything lives in the
// caller's workspace: "contacts" (the CRM's contacts), "messages" (each with its
// "contact_uid"), "whatsapp_account", "phone_numbers", "business_profile" and "templates".
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <unordered_map>

#include "devserver/DemoData.h"
#include "devserver/DevServer.h"
#include "devserver/qrimage/QrImage.h"
#include "devserver/Routes.h"
#include "devserver/routes/ChatStore.h"
#include "devserver/routes/RecordText.h"
#include "devserver/routes/WorkspaceTime.h"

namespace whatsapp_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// This is the customer-care window: 24 hours after the customer's last message. storeIncoming also
// reports it in whole hours as 24.
constexpr qint64 kWindowSecs = 24 * 3600;
// This error code goes in data.error_code when a free-form send meets a closed window, and it
// matches the number in the message text.
constexpr int kWindowClosedCode = 131047;

Reply invalid(const QString& message)
{
    // Validation failures in this file share status 422.
    return Reply::fail(message, 422);
}

using recordtext::displayName;
using recordtext::qtext;
using recordtext::textOf;

QDateTime timeOf(const Json& record, const char* key)
{
    // A missing or unreadable value parses to an invalid QDateTime, which callers treat as no
    // time.
    return QDateTime::fromString(qtext(record, key), Qt::ISODateWithMs);
}

}  // namespace
}  // namespace whatsapp_routes

bool chatstore::windowOpen(const Json& contact)
{
    using namespace whatsapp_routes;
    // An explicit is_window_open key always wins over the timestamp. Only a boolean true opens the
    // window; any other value, even the string "true", closes it.
    const auto flag = contact.find("is_window_open");
    if (flag != contact.end())
        return flag->is_boolean() && flag->get<bool>();
    const QDateTime last = timeOf(contact, "last_customer_message_at");
    if (!last.isValid())
        return false;
    // Age is measured against the current UTC time. A message 23 hours ago (82800 s) leaves the
    // window open and one 25 hours ago closes it. A timestamp in the future gives a negative age
    // and counts as closed.
    const qint64 age = last.secsTo(QDateTime::currentDateTimeUtc());
    return age >= 0 && age < kWindowSecs;
}

namespace whatsapp_routes {
namespace {
using chatstore::windowOpen;

bool isStaff(const Request& req)
{
    // Same test as the team routes: a session user with role_id 3 is refused the
    // administrator-only actions below, and a request without a session user passes.
    return req.sessionUser && req.sessionUser->value("role_id", 0) == 3;
}

Reply staffRefused(const QString& what)
{
    // The argument completes the sentence, e.g. "change the business profile", and the status is
    // always 403.
    return Reply::fail(QStringLiteral("Only the workspace administrator can %1.").arg(what), 403);
}

Json* findContact(DevServer& server, const Request& req, const QString& uid)
{
    // Contacts are looked up by uid only, within the caller's workspace.
    return DevServer::findRecord(server.collection(req, "contacts"), "uid", uid);
}

// What a conversation row shows as its last message.
std::string previewOf(const Json& message)
{
    // Text wins over media: a captioned image previews as its caption, and only empty text falls
    // back to a label by media type. A document's label adds its file name, and an unknown type
    // gives an empty preview.
    const std::string text = textOf(message, "message");
    if (!text.empty())
        return text;
    const std::string type = textOf(message, "media_type");
    if (type == "image")
        return "📷 Photo";
    if (type == "video")
        return "🎬 Video";
    if (type == "audio")
        return "🎤 Voice message";
    if (type == "document")
        return "📄 " + textOf(message, "file_name");
    return {};
}

// Each contact's newest message, by "messaged_at".
std::unordered_map<std::string, const Json*> lastMessages(const Json& messages)
{
    std::unordered_map<std::string, const Json*> last;
    for (const Json& m : messages) {
        // operator[] inserts a null slot the first time a contact is seen, so that contact's first
        // message always fills it.
        const Json*& slot = last[textOf(m, "contact_uid")];
        // Times are compared as strings, which orders them correctly only while every messaged_at
        // uses the same ISO form. With <=, a tie goes to the later message in the array.
        if (!slot || textOf(*slot, "messaged_at") <= textOf(m, "messaged_at"))
            slot = &m;
    }
    return last;
}

// A message time as the service shows it on a conversation: the workspace's clock time for
// today, "Yesterday", else a short date. A time that cannot be read is passed on as it is.
std::string shownTime(const std::string& stored, const QTimeZone& zone)
{
    // A value that workspace_time cannot turn into an instant comes back unchanged, so the client
    // still gets text to show.
    const auto instant = workspace_time::instant(QString::fromStdString(stored), zone);
    if (!instant)
        return stored;
    const QDateTime local = instant->toTimeZone(zone);
    // "Today" is taken in the workspace's zone, not in UTC, so the day boundary for "Yesterday"
    // follows the workspace clock.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(zone).date();
    // The C locale gives times like "2:05 PM" and English month abbreviations whatever the host's
    // locale is.
    const QLocale c = QLocale::c();
    if (local.date() == today)
        return c.toString(local.time(), QStringLiteral("h:mm AP")).toStdString();
    if (local.date() == today.addDays(-1))
        return "Yesterday";
    // Older dates show the day and the short month, with the year added only when it differs from
    // the current year.
    const QString format = local.date().year() == today.year() ? QStringLiteral("d MMM") : QStringLiteral("d MMM yyyy");
    return c.toString(local.date(), format).toStdString();
}

Json conversationRow(const Json& contact, const Json* last, const QTimeZone& zone)
{
    // Both uid and contact_uid carry the contact's uid; the row never exposes the contact's
    // integer id.
    Json row = {{"uid", contact.value("uid", "")},
        {"contact_uid", contact.value("uid", "")},
        {"channel", "whatsapp"},
        {"name", displayName(contact)},
        {"phone_number", textOf(contact, "phone_number")}};
    // avatar_url is copied only when present, so rows without one leave the key out entirely.
    if (contact.contains("avatar_url"))
        row["avatar_url"] = contact["avatar_url"];
    row["unread_count"] = contact.value("unread_count", 0);
    row["last_message"] = last ? previewOf(*last) : "";
    // A contact with no messages gets an empty preview and a null time.
    row["last_message_time"] = last ? Json(shownTime(textOf(*last, "messaged_at"), zone)) : Json();
    row["is_window_open"] = windowOpen(contact);
    return row;
}

bool matchesSearch(const Json& row, const QString& search)
{
    // Matching is a case-insensitive substring test on the name, the phone and the preview, so
    // searching "photo" finds chats whose last message is an image without text.
    for (const char* key : {"name", "phone_number", "last_message"})
        if (qtext(row, key).contains(search, Qt::CaseInsensitive))
            return true;
    return false;
}

Reply conversations(DevServer& server, const Request& req)
{
    const QString search = req.query.value(QStringLiteral("search")).trimmed();
    // Only the exact value "true" turns the unread filter on; "1" or "TRUE" leave it off.
    const bool unreadOnly = req.query.value(QStringLiteral("unread_only")) == QLatin1String("true");
    // Newest messages are indexed once per request, so each contact costs one lookup instead of a
    // scan of all messages.
    const auto last = lastMessages(server.collection(req, "messages"));
    const QTimeZone zone = workspace_time::zoneOf(server, req);

    std::vector<std::pair<std::string, Json>> rows;
    for (const Json& contact : server.collection(req, "contacts")) {
        const auto it = last.find(textOf(contact, "uid"));
        const Json* newest = it == last.end() ? nullptr : it->second;
        Json row = conversationRow(contact, newest, zone);
        // Filters run on the built row, so the search sees the preview text rather than the raw
        // message.
        if (unreadOnly && row.value("unread_count", 0) <= 0)
            continue;
        if (!search.isEmpty() && !matchesSearch(row, search))
            continue;
        // Each row is keyed by the stored time of its newest message; a contact without messages
        // gets an empty key.
        rows.emplace_back(newest ? textOf(*newest, "messaged_at") : std::string(), std::move(row));
    }
    // Descending string order puts the newest chats first and empty keys last; the stable sort
    // keeps contacts with equal keys in their stored order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    Json list = Json::array();
    for (auto& [_, row] : rows)
        list.push_back(std::move(row));
    return Reply::ok(Json{{"conversations", std::move(list)}});
}

Json& account(DevServer& server, const Request& req)
{
    Json& accounts = server.collection(req, "whatsapp_account");
    // When no account exists, one is created that is not ready, so later reads and
    // selectPhoneNumber always find a record.
    if (accounts.empty())
        accounts.push_back(Json{{"is_ready", false}, {"token_expired", false}});
    return accounts.front();
}

Reply accountInfo(DevServer& server, const Request& req)
{
    // This is a copy, so the computed unread_count goes out in the reply without being stored on
    // the account.
    Json info = account(server, req);
    qint64 unread = 0;
    // Total unread is summed over all contacts, with a missing count read as 0.
    for (const Json& contact : server.collection(req, "contacts"))
        unread += contact.value("unread_count", qint64(0));
    info["unread_count"] = unread;
    return Reply::ok(std::move(info));
}

Reply chatMessages(DevServer& server, const Request& req)
{
    // The path's uid must name a contact in the caller's workspace, else the reply is 404.
    Json* contact = findContact(server, req, req.pathArgs.value(0));
    if (!contact)
        return Reply::fail(QStringLiteral("Contact not found."), 404);
    const std::string uid = textOf(*contact, "uid");
    std::vector<const Json*> mine;
    for (const Json& m : server.collection(req, "messages"))
        if (textOf(m, "contact_uid") == uid)
            mine.push_back(&m);
    // Messages go out oldest first; the stable sort keeps array order among equal times.
    std::stable_sort(mine.begin(), mine.end(),
        [](const Json* a, const Json* b) { return textOf(*a, "messaged_at") < textOf(*b, "messaged_at"); });

    Json out = {{"uid", uid}, {"name", displayName(*contact)}, {"wa_id", textOf(*contact, "wa_id")}};
    // Only keys the contact actually has are copied, so absent fields are left out of the reply
    // rather than sent as null.
    for (const char* key : {"email", "assigned_agent", "tags", "country", "is_window_open", "window_hours_remaining",
             "last_customer_message_at", "avatar_url"})
        if (contact->contains(key))
            out[key] = (*contact)[key];
    // last_message_at is the newest message's time and is omitted for an empty chat.
    if (!mine.empty())
        out["last_message_at"] = textOf(*mine.back(), "messaged_at");
    Json messages = Json::array();
    for (const Json* m : mine) {
        Json copy = *m;
        // contact_uid is dropped from each copy because the reply names the contact at its top;
        // the stored messages keep it.
        copy.erase("contact_uid");
        messages.push_back(std::move(copy));
    }
    (*contact)["unread_count"] = 0; // reading the chat reads its messages
    return Reply::ok(Json{{"contact", std::move(out)}, {"messages", std::move(messages)}});
}

QString newWamid()
{
    // The id is "wamid." followed by a new uid made with this prefix, upper-cased.
    return QStringLiteral("wamid.") + DevServer::newUid(QStringLiteral("HBgM")).toUpper();
}

}  // namespace
}  // namespace whatsapp_routes

Json& chatstore::storeOutgoing(DevServer& server, const DevServer::Request& req, const Json& contact, Json fields)
{
    using namespace whatsapp_routes;
    // Defaults come first and fields is merged over them, so a caller may override any default,
    // status and time included.
    Json message = {{"uid", DevServer::newUid(QStringLiteral("msg")).toStdString()},
        {"contact_uid", textOf(contact, "uid")},
        {"wamid", newWamid().toStdString()},
        {"is_incoming", false},
        {"status", "sent"},
        {"messaged_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}};
    message.update(fields);
    Json& messages = server.collection(req, "messages");
    messages.push_back(std::move(message));
    // Returns a reference to the stored element, which stays valid only until the messages array
    // grows again.
    return messages.back();
}

Json& chatstore::storeIncoming(DevServer& server, qint64 vendorId, Json& contact, const std::string& text)
{
    using namespace whatsapp_routes;
    // One timestamp serves both the contact and the message, so windowOpen and the message agree.
    const std::string now = DevServer::isoTime(QDateTime::currentDateTimeUtc());
    // Each incoming message raises unread_count by one; chatMessages resets it to 0.
    contact["unread_count"] = contact.value("unread_count", qint64(0)) + 1;
    contact["last_customer_message_at"] = now;
    if (contact.contains("is_window_open")) {  // a new care window opens with the message
        // Only contacts that already carry the flag get it updated, because the flag overrides the
        // timestamp in windowOpen. For other contacts, the new last_customer_message_at alone
        // reopens the window.
        contact["is_window_open"] = true;
        contact["window_hours_remaining"] = kWindowSecs / 3600;
    }
    // The collection is chosen by vendor id rather than by request, so callers need only the
    // workspace's id.
    Json& messages = server.collection(vendorId, "messages");
    messages.push_back(Json{{"uid", DevServer::newUid(QStringLiteral("msg")).toStdString()},
        {"contact_uid", textOf(contact, "uid")}, {"wamid", newWamid().toStdString()}, {"message", text},
        {"is_incoming", true}, {"status", "delivered"}, {"messaged_at", now}});
    return messages.back();
}

namespace whatsapp_routes {
namespace {
using chatstore::storeOutgoing;

Reply sendMessage(DevServer& server, const Request& req)
{
    // Checks run in order: the contact (404), a body that is not blank after trimming (422), then
    // the window (422 with error code 131047). The body is stored untrimmed.
    Json* contact = findContact(server, req, req.text("contact_uid"));
    if (!contact)
        return Reply::fail(QStringLiteral("Contact not found."), 404);
    const QString body = req.text("message_body");
    if (body.trimmed().isEmpty())
        return invalid(QStringLiteral("The message body is required."));
    if (!windowOpen(*contact))
        return Reply::json(422,
            Json{{"reaction", 2},
                {"message",
                    "(#131047) Re-engagement message: more than 24 hours have passed since the customer last "
                    "replied to this number."},
                {"data", {{"error_code", kWindowClosedCode}}}});

    Json fields = {{"message", body.toStdString()}};
    // A quoted message is searched by wamid across the whole workspace. An unknown wamid is
    // ignored, and the send goes on without quote fields.
    if (const QString wamid = req.text("reply_to_message_wamid"); !wamid.isEmpty()) {
        const Json* original = DevServer::findRecord(server.collection(req, "messages"), "wamid", wamid);
        if (original) {
            fields["reply_to_snippet"] = previewOf(*original);
            // The quoted author is the contact's name for an incoming original and "You" for one
            // this workspace sent.
            fields["reply_to_author"] =
                original->value("is_incoming", false) ? displayName(*contact) : std::string("You");
        }
    }
    const Json& stored = storeOutgoing(server, req, *contact, std::move(fields));
    // The reply returns the stored message's generated wamid and uid.
    return Reply::ok(Json{{"wamid", stored["wamid"]}, {"message_uid", stored["uid"]}}, QStringLiteral("Message sent."));
}

const Json* findTemplate(DevServer& server, const Request& req, const QString& name, const QString& uid)
{
    // The name falls back to template_name and the uid to _uid, so both seeded and bulk-filled
    // records match. An empty requested uid matches by name alone, and the first such template
    // wins.
    for (const Json& t : server.collection(req, "templates")) {
        const QString tName = qtext(t, "name").isEmpty() ? qtext(t, "template_name") : qtext(t, "name");
        const QString tUid = qtext(t, "uid").isEmpty() ? qtext(t, "_uid") : qtext(t, "uid");
        if (tName == name && (uid.isEmpty() || tUid == uid))
            return &t;
    }
    return nullptr;
}

Reply sendTemplate(DevServer& server, const Request& req)
{
    Json* contact = findContact(server, req, req.text("contact_uid"));
    if (!contact)
        return Reply::fail(QStringLiteral("Contact not found."), 404);
    const Json* tpl = findTemplate(server, req, req.text("template_name"), req.text("template_uid"));
    if (!tpl)
        return invalid(QStringLiteral("Template not found."));
    // The body comes from body, or from body_text when body is empty.
    QString body = qtext(*tpl, "body").isEmpty() ? qtext(*tpl, "body_text") : qtext(*tpl, "body");
    const Json params = req.body.is_object() ? req.body.value("parameters", Json::object()) : Json::object();
    // The service refuses a send whose values do not cover the template's placeholders.
    QSet<QString> placeholders;
    // Placeholders are collected as a set of distinct numbers, so a body using {{1}} twice and
    // {{2}} once expects exactly two parameters.
    static const QRegularExpression kPlaceholder(QStringLiteral("\\{\\{(\\d+)\\}\\}"));
    for (auto it = kPlaceholder.globalMatch(body); it.hasNext();)
        placeholders.insert(it.next().captured(1));
    // Parameters are counted as an object's keys or an array's elements; any other value counts as
    // zero. The count must equal the set's size exactly, so extra values are refused as well as
    // missing ones.
    const qsizetype given = params.is_object() || params.is_array() ? qsizetype(params.size()) : 0;
    if (given != placeholders.size())
        return Reply::json(422,
            Json{{"reaction", 2},
                {"message",
                    QStringLiteral("(#132000) Number of parameters does not match the expected number of params "
                                   "(expected %1, received %2).")
                        .arg(placeholders.size())
                        .arg(given)
                        .toStdString()},
                {"data", {{"error_code", 132000}}}});
    // Each key replaces every "{{key}}" in the body: key "2" with value 42 puts "42" in place of
    // {{2}}. String values go in without quotes; other values go in as their JSON text.
    if (params.is_object())
        for (const auto& [key, value] : params.items())
            body.replace(QStringLiteral("{{%1}}").arg(QString::fromStdString(key)),
                value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump()));
    // The stored message keeps the substituted body and the requested template name.
    const Json& stored = storeOutgoing(server, req, *contact,
        Json{{"message", body.toStdString()}, {"template_name", req.text("template_name").toStdString()}});
    return Reply::ok(Json{{"wamid", stored["wamid"]}}, QStringLiteral("Template message sent."));
}

QString digitsOf(const QString& text)
{
    // Only ASCII digits are kept, so "+91 98-12" becomes "919812" and digits from other scripts
    // are dropped.
    QString out;
    for (const QChar c : text)
        if (c.isDigit() && c.unicode() < 128)
            out += c;
    return out;
}

// A first message to any number: the number's contact (made on first use) answers it.
Reply directSend(DevServer& server, const Request& req)
{
    // After stripping, a number needs 7 to 15 digits, country code included.
    const QString digits = digitsOf(req.text("phone_number"));
    if (digits.size() < 7 || digits.size() > 15)
        return invalid(QStringLiteral("The phone number must have 7 to 15 digits with its country code."));
    const QString message = req.text("message").trimmed();
    if (message.isEmpty())
        return invalid(QStringLiteral("The message is required."));
    Json& contacts = server.collection(req, "contacts");
    Json* contact = nullptr;
    // An existing contact matches when the digits of its phone_number or its wa_id equal the
    // request's digits, so differently formatted numbers still meet. The first match wins.
    for (Json& c : contacts)
        if (digitsOf(qtext(c, "phone_number")) == digits || digitsOf(qtext(c, "wa_id")) == digits) {
            contact = &c;
            break;
        }
    // A contact flagged not_on_whatsapp is refused with error 131026 before anything is stored.
    if (contact && contact->value("not_on_whatsapp", false))
        return Reply::json(422,
            Json{{"reaction", 2},
                {"message", "(#131026) Message undeliverable. The number is not registered on WhatsApp."},
                {"data", {{"error_code", 131026}}}});
    if (!contact) {
        // A new contact is named after its number with a plus sign, e.g. "+919800012345", and
        // starts with no tags and no unread messages.
        contacts.push_back(Json{{"id", DevServer::nextId(contacts)},
            {"uid", DevServer::newUid(QStringLiteral("ct")).toStdString()}, {"name", (QLatin1Char('+') + digits).toStdString()},
            {"phone_number", digits.toStdString()}, {"wa_id", digits.toStdString()}, {"channel", "whatsapp"},
            {"tags", Json::array()}, {"unread_count", 0}});
        // The pointer is taken only after push_back, which may move the array's elements.
        contact = &contacts.back();
    }
    const Json& stored = storeOutgoing(server, req, *contact, Json{{"message", message.toStdString()}});
    return Reply::ok(Json{{"contact_uid", textOf(*contact, "uid")}, {"wamid", stored["wamid"]}},
        QStringLiteral("Message sent."));
}

QString sizeText(qint64 bytes)
{
    // Binary units with one decimal place: 1023 gives "1023 B", 1536 gives "1.5 KB" and 1048576
    // gives "1.0 MB".
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

Reply sendMedia(DevServer& server, const Request& req)
{
    Json* contact = findContact(server, req, req.text("contact_uid"));
    if (!contact)
        return Reply::fail(QStringLiteral("Contact not found."), 404);
    const QString type = req.text("media_type");
    static const QStringList kTypes{
        QStringLiteral("image"), QStringLiteral("video"), QStringLiteral("document"), QStringLiteral("audio")};
    if (!kTypes.contains(type))
        return invalid(QStringLiteral("The media type must be image, video, document or audio."));

    Json fields = {{"message", req.text("caption").toStdString()}, {"media_type", type.toStdString()}};
    // Any form field or file marks the request as an upload, and only then is a file part named
    // "file" required. A request with neither must instead carry a media_url.
    const bool upload = !req.formFields.isEmpty() || !req.files.isEmpty();
    if (upload) {
        const auto file = std::find_if(
            req.files.cbegin(), req.files.cend(), [](const Request::File& f) { return f.name == u"file"; });
        if (file == req.files.cend())
            return invalid(QStringLiteral("The file is required."));
        if (file->bytes.isEmpty())
            return invalid(QStringLiteral("The uploaded file is empty."));
        // A file_name from the request overrides the uploaded file's own name; the size is stored
        // as text from sizeText.
        const QString name = req.text("file_name", file->fileName);
        fields["file_name"] = name.toStdString();
        fields["file_size"] = sizeText(file->bytes.size()).toStdString();
        fields["mime_type"] = file->contentType.toStdString();
    } else {
        const QString url = req.text("media_url");
        // The URL check is a prefix test only, so both http and https pass.
        if (!url.startsWith(QLatin1String("http")))
            return invalid(QStringLiteral("The media url must be a web address."));
        fields["media_url"] = url.toStdString();
        // Without a given name, the attachment is called "attachment".
        fields["file_name"] = req.text("file_name", QStringLiteral("attachment")).toStdString();
    }
    const Json& stored = storeOutgoing(server, req, *contact, std::move(fields));
    return Reply::ok(Json{{"wamid", stored["wamid"]}, {"message_uid", stored["uid"]}}, QStringLiteral("Media sent."));
}

Json& profileRecord(DevServer& server, const Request& req)
{
    Json& profiles = server.collection(req, "business_profile");
    // An empty object is seeded on first use, so reads return an object rather than nothing.
    if (profiles.empty())
        profiles.push_back(Json::object());
    return profiles.front();
}

Reply businessProfile(DevServer& server, const Request& req)
{
    return Reply::ok(Json{{"profile", profileRecord(server, req)}});
}

Reply updateBusinessProfile(DevServer& server, const Request& req)
{
    // Agents (role 3) are refused before any limit is checked.
    if (isStaff(req))
        return staffRefused(QStringLiteral("change the business profile"));
    struct Limit {
        const char* key;
        const char* label;
        int max;
    };
    // Limits count QString length in UTF-16 code units: about text 139, description 512, address
    // 256.
    for (const Limit& l : {Limit{"about", "about text", 139}, Limit{"description", "description", 512},
             Limit{"address", "address", 256}})
        if (req.text(l.key).size() > l.max)
            return invalid(QStringLiteral("The %1 may not be longer than %2 characters.").arg(l.label).arg(l.max));
    // A missing websites value becomes an empty list, which then clears the stored websites. More
    // than two entries, or any entry that is not a string, is refused.
    const Json websites = req.body.is_object() ? req.body.value("websites", Json::array()) : Json::array();
    if (!websites.is_array() || websites.size() > 2
        || std::any_of(websites.begin(), websites.end(), [](const Json& w) { return !w.is_string(); }))
        return invalid(QStringLiteral("Websites must be a list of at most two addresses."));

    Json& profile = profileRecord(server, req);
    // All four text fields are overwritten from the request, so a key the request omits is
    // replaced by whatever req.text gives for it.
    for (const char* key : {"about", "address", "description", "email"})
        profile[key] = req.text(key).toStdString();
    profile["websites"] = websites;
    return Reply::ok(Json{{"profile", profile}}, QStringLiteral("Business profile updated."));
}

Reply phoneNumbers(DevServer& server, const Request& req, const QString& message = {})
{
    // The active id comes from the account record, and the list is the whole phone_numbers
    // collection; the message is empty for plain reads.
    return Reply::ok(Json{{"current_phone_number_id", textOf(account(server, req), "phone_number_id")},
                         {"phone_numbers", server.collection(req, "phone_numbers")}},
        message);
}

Reply selectPhoneNumber(DevServer& server, const Request& req)
{
    if (isStaff(req))
        return staffRefused(QStringLiteral("choose the active phone number"));
    // The requested id is compared as text with each record's "id"; an unknown id gives 422, not
    // 404.
    const Json* number = DevServer::findRecord(server.collection(req, "phone_numbers"), "id", req.text("phone_number_id"));
    if (!number)
        return invalid(QStringLiteral("Phone number not found."));
    Json& acct = account(server, req);
    // The account keeps the number's id and display form, which qrCode later reads as
    // phone_number.
    acct["phone_number_id"] = textOf(*number, "id");
    acct["phone_number"] = textOf(*number, "display_phone_number");
    return phoneNumbers(server, req, QStringLiteral("Active phone number updated."));
}

Reply syncPhoneNumbers(DevServer& server, const Request& req)
{
    if (isStaff(req))
        return staffRefused(QStringLiteral("sync phone numbers"));
    // Nothing is fetched or changed: sync only returns the stored list with a success message.
    return phoneNumbers(server, req, QStringLiteral("Phone numbers synced with Meta."));
}

// The QR page's settings: the account's number written the way people write it, whether it is
// configured, and the greeting; "whatsapp_qr" may add or override any key ("deep_link",
// "qr_code_url", "is_configured", "phone_number").
Reply qrCode(DevServer& server, const Request& req)
{
    const Json& acct = account(server, req);
    // Formatting uses the digits only, and only a 12-digit number is reformatted; any other
    // length, none included, is shown as stored.
    const QString digits = digitsOf(qtext(acct, "phone_number"));
    // "+91 98123-45670": the country code, then the number split once.
    const QString written = digits.size() == 12
        ? QStringLiteral("+%1 %2-%3").arg(digits.left(2), digits.mid(2, 5), digits.mid(7))
        : qtext(acct, "phone_number");
    // is_configured needs both a ready account and a phone number with at least one digit.
    Json out = {{"phone_number", written.toStdString()},
        {"is_configured", acct.value("is_ready", false) && !digits.isEmpty()}, {"default_greeting", ""}};
    const Json& settings = server.collection(req, "whatsapp_qr");
    // Keys from the first "whatsapp_qr" record replace the computed ones, phone_number and
    // is_configured included.
    if (!settings.empty() && settings.front().is_object())
        out.update(settings.front());
    return Reply::ok(std::move(out));
}

// The outside QR-image service's stand-in: GET /v1/create-qr-code/?size=WxH&data=... answers a
// PNG of a real QR code of the data, with a quiet zone of four modules.
Reply createQrCode(DevServer&, const Request& req)
{
    const QByteArray data = req.query.value(QStringLiteral("data")).toUtf8();
    if (data.isEmpty())
        return invalid(QStringLiteral("The data is required."));
    // Only the width of "WxH" is used: "2000x2000" is clamped to 1000, and a missing or
    // non-numeric width reads as 0 and so becomes 50.
    const QStringList size = req.query.value(QStringLiteral("size"), QStringLiteral("300x300")).split(u'x');
    const int side = qBound(50, size.value(0).toInt(), 1000);
    const std::optional<QByteArray> png = qrimage::png(data, side);
    // qrimage::png returns nothing when the data does not fit in a QR code, and that case is
    // reported as 422.
    if (!png)
        return invalid(QStringLiteral("The data is too long for a QR code."));
    // The reply is raw PNG bytes rather than JSON.
    return Reply::bytes(*png, "image/png");
}

Reply templates(DevServer& server, const Request& req)
{
    // The whole templates collection is returned under "data", as fillTemplates and sync leave it.
    return Reply::ok(Json{{"data", server.collection(req, "templates")}});
}

// Bulk: N more contacts, each with one customer message minutes apart.
void fillConversations(DevServer& server, qint64 vendorId, int rows)
{
    Json& contacts = server.collection(vendorId, "contacts");
    Json& messages = server.collection(vendorId, "messages");
    // Contact ids continue from the collection's nextId, while uids use the row index zero-padded
    // to six digits: row 42 gives "ct_bulk_000042" and its message "ct_bulk_000042_m".
    qint64 id = DevServer::nextId(contacts);
    const QDateTime now = server.seedTime();
    for (int i = 0; i < rows; ++i, ++id) {
        const std::string uid = QStringLiteral("ct_bulk_%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
        const QString name = demo::personName(i);
        // Row i's single message is i + 1 minutes before seedTime, and the same time becomes the
        // contact's last_customer_message_at.
        const std::string when = DevServer::isoTime(now.addSecs(-60LL * (i + 1)));
        // Only every fourth row has unread messages, i % 7 of them: row 4 has 4, row 8 has 1 and
        // row 0 has 0.
        contacts.push_back(Json{{"id", id}, {"uid", uid}, {"first_name", name.section(' ', 0, 0).toStdString()},
            {"last_name", name.section(' ', 1).toStdString()}, {"phone_number", demo::phoneNumber(i).toStdString()},
            {"wa_id", demo::phoneNumber(i).toStdString()}, {"channel", "whatsapp"}, {"country", "India (+91)"},
            {"tags", Json::array()}, {"unread_count", i % 4 == 0 ? i % 7 : 0}, {"last_customer_message_at", when}});
        messages.push_back(Json{{"uid", uid + "_m"}, {"contact_uid", uid}, {"message", demo::chatLine(i).toStdString()},
            {"is_incoming", true}, {"status", "read"}, {"messaged_at", when}});
    }
}

// Bulk: one contact ("ct_bulk_chat") with N messages of every kind and status.
void fillOneChat(DevServer& server, qint64 vendorId, int rows)
{
    Json& contacts = server.collection(vendorId, "contacts");
    const std::string uid = "ct_bulk_chat";
    const QDateTime now = server.seedTime();
    // The contact is created only once, so repeated fills add more messages to the same chat.
    if (!DevServer::findRecord(contacts, "uid", QString::fromStdString(uid)))
        contacts.push_back(Json{{"id", DevServer::nextId(contacts)}, {"uid", uid}, {"first_name", "Bulk"},
            {"last_name", "Chat"}, {"phone_number", "919800012345"}, {"wa_id", "919800012345"},
            {"channel", "whatsapp"}, {"country", "India (+91)"}, {"tags", Json::array()}, {"unread_count", 0},
            {"last_customer_message_at", DevServer::isoTime(now.addSecs(-600))}});
    Json& messages = server.collection(vendorId, "messages");
    // Outgoing statuses cycle by i % 4; incoming messages are always read.
    static const char* kStatuses[] = {"read", "delivered", "sent", "failed"};
    for (int i = 0; i < rows; ++i) {
        // Every third message, starting at row 0, is incoming. For example, row 7 is outgoing, 7 %
        // 4 = 3 makes it failed with an error text, and 7 % 10 = 7 makes it a document.
        const bool incoming = i % 3 == 0;
        // Messages are 30 seconds apart, oldest first, and the last one is 30 seconds before
        // seedTime.
        Json m = {{"uid", "msg_bulk_" + std::to_string(i)}, {"contact_uid", uid},
            {"message", demo::chatLine(i).toStdString()}, {"is_incoming", incoming},
            {"status", incoming ? "read" : kStatuses[i % 4]},
            {"messaged_at", DevServer::isoTime(now.addSecs(-30LL * (rows - i)))}};
        // Only outgoing messages get a wamid, which is what reply quoting in sendMessage searches
        // by.
        if (!incoming)
            m["wamid"] = "wamid.BULK" + std::to_string(i);
        if (!incoming && i % 4 == 3)
            m["error_message"] = "Message failed to send because more than 24 hours have passed.";
        // Rows ending in 6 to 9 become media. Image and audio replace the text with an empty one
        // so that previewOf labels them, while document and video keep the text as a caption.
        switch (i % 10) {
        case 6: m.update(Json{{"message", ""}, {"media_type", "image"}, {"file_name", "photo.jpg"},
                    {"media_url", "https://cdn.sunriseorganics.test/media/photo.jpg"}}); break;
        case 7: m.update(Json{{"media_type", "document"}, {"file_name", "invoice.pdf"}, {"file_size", "120 KB"},
                    {"media_url", "https://cdn.sunriseorganics.test/media/invoice.pdf"}}); break;
        case 8: m.update(Json{{"message", ""}, {"media_type", "audio"}, {"duration_seconds", 5 + i % 40},
                    {"waveform_samples", {0.3, 0.6, 0.9, 0.5, 0.4, 0.7, 0.2, 0.8, 0.6, 0.3, 0.5, 0.9, 0.4, 0.6}},
                    {"media_url", "https://cdn.sunriseorganics.test/media/voice.m4a"}}); break;
        case 9: m.update(Json{{"media_type", "video"}, {"file_name", "clip.mp4"},
                    {"media_url", "https://cdn.sunriseorganics.test/media/clip.mp4"}}); break;
        default: break;
        }
        // One row in 25 gets a reaction, and one in 50 quotes the previous row's line; the first
        // quote is at row 10, so i - 1 is never negative.
        if (i % 25 == 5)
            m["reactions"] = Json::array({"👍"});
        if (i % 50 == 10)
            m.update(Json{{"reply_to_snippet", demo::chatLine(i - 1).toStdString()}, {"reply_to_author", "Bulk Chat"}});
        messages.push_back(std::move(m));
    }
}

}  // namespace
}  // namespace whatsapp_routes

void registerWhatsAppRoutes(DevServer& server)
{
    using namespace whatsapp_routes;
    // Every handler here is registered with the flag set to true; "<uid>" in a path supplies
    // pathArgs[0].
    const auto on = [&server](QByteArray method, const char* path, Reply (*handler)(DevServer&, const Request&)) {
        server.route(std::move(method), QString::fromLatin1(path), true,
            [&server, handler](const Request& req) { return handler(server, req); });
    };
    on("GET", "/api/vendor/chat/conversations", conversations);
    on("GET", "/api/vendor/whatsapp/account-info", accountInfo);
    on("GET", "/api/vendor/chat/<uid>/messages", chatMessages);
    on("POST", "/api/vendor/chat/send-message", sendMessage);
    on("POST", "/api/vendor/chat/send-template", sendTemplate);
    on("POST", "/api/vendor/chat/send-media", sendMedia);
    on("POST", "/api/vendor/chat/direct-send", directSend);
    on("GET", "/api/vendor/whatsapp/business-profile", businessProfile);
    on("POST", "/api/vendor/whatsapp/business-profile/update", updateBusinessProfile);
    // A capture-less lambda adapts phoneNumbers, whose extra defaulted message parameter keeps it
    // from matching the handler pointer type.
    on("GET", "/api/vendor/whatsapp/phone-numbers", [](DevServer& s, const Request& r) { return phoneNumbers(s, r); });
    on("POST", "/api/vendor/whatsapp/phone-numbers/select", selectPhoneNumber);
    on("POST", "/api/vendor/whatsapp/phone-numbers/sync", syncPhoneNumbers);
    on("GET", "/api/vendor/templates", templates);
    on("GET", "/api/vendor/whatsapp/qr-code", qrCode);
    // The QR image route is registered with false, unlike every other route here, and lies outside
    // "/api".
    server.route("GET", QStringLiteral("/v1/create-qr-code"), false,
        [&server](const Request& req) { return createQrCode(server, req); });

    // Two separate fillers: one adds many conversations, the other one long chat.
    server.registerBulkFiller(QStringLiteral("whatsapp"), fillConversations);
    server.registerBulkFiller(QStringLiteral("whatsapp-messages"), fillOneChat);
}

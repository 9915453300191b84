// Live notifications: the poller's sync after an id cursor, and read marks. Notifications
// live in data()["notifications"]; each belongs to the workspace named by its "vendor_id"
// (null: the platform administrators). Tests and demos add records there directly, with
// ascending ids.
#include <QLocale>
#include <QTimer>
#include <algorithm>
#include <iterator>

#include "devserver/DevServer.h"
#include "devserver/Routes.h"
#include "devserver/routes/ChatStore.h"
#include "devserver/routes/CommerceStore.h"
#include "devserver/routes/LeadStore.h"
#include "devserver/routes/RecordText.h"

namespace notifications_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// The page size sync uses when the query gives no limit, and the largest limit it accepts. A limit
// outside 1 to kMaxLimit is refused with 422, not clamped.
constexpr int kDefaultLimit = 25;
constexpr int kMaxLimit = 100;

// Reads a record's "id" as a whole number. A missing or non-integer id reads as 0, so such records
// sort first, and a since_id of 0 or more always skips them.
qint64 idOf(const Json& notification)
{
    const auto it = notification.find("id");
    return it != notification.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

// A notification is unread when "is_read" is absent, null, false or 0. Any other value, such as
// true or 1, counts as read.
bool isUnread(const Json& notification)
{
    const auto it = notification.find("is_read");
    return it == notification.end() || it->is_null() || *it == false || *it == 0;
}

// The caller's workspace's notifications, by ascending id.
std::vector<Json*> notificationsOf(DevServer& server, const Request& req)
{
    // Holds pointers into the stored array so callers can mark records in place. They stay valid
    // only while that array is not grown or replaced.
    std::vector<Json*> out;
    Json& all = server.data()["notifications"];
    if (!all.is_array())
        return out;
    // The session user's "vendor_id" picks the workspace. A user without one yields null, which
    // matches records whose vendor_id is null or absent.
    const Json vendorId = req.sessionUser->value("vendor_id", Json());
    for (Json& n : all)
        if (n.is_object() && n.value("vendor_id", Json()) == vendorId)
            out.push_back(&n);
    // A stable sort, so records that share an id keep their stored order.
    std::stable_sort(out.begin(), out.end(), [](const Json* a, const Json* b) { return idOf(*a) < idOf(*b); });
    return out;
}

qint64 unreadCount(const std::vector<Json*>& notifications)
{
    // Counts every notification the caller owns, not just one page. This way sync, list and the
    // mark routes report the same badge number.
    return std::count_if(notifications.begin(), notifications.end(), [](const Json* n) { return isUnread(*n); });
}

// The record as the service hands it out: without the owner.
Json publicRecord(const Json& notification)
{
    // Works on a copy, so the stored record keeps its owner for later filtering.
    Json out = notification;
    out.erase("vendor_id");
    return out;
}

// An absent or blank parameter gives the fallback. Text that is not a whole number gives nullopt,
// so the caller can answer 422: "25" gives 25, "2x" gives nullopt.
std::optional<qint64> queryInteger(const Request& req, const QString& key, qint64 fallback)
{
    const QString text = req.query.value(key).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

Reply sync(DevServer& server, const Request& req)
{
    const auto since = queryInteger(req, QStringLiteral("since_id"), 0);
    if (!since || *since < 0)
        return Reply::fail(QStringLiteral("The since id must be a whole number."), 422);
    const auto limit = queryInteger(req, QStringLiteral("limit"), kDefaultLimit);
    if (!limit || *limit < 1 || *limit > kMaxLimit)
        return Reply::fail(QStringLiteral("The limit must be between 1 and %1.").arg(kMaxLimit), 422);

    const std::vector<Json*> mine = notificationsOf(server, req);
    Json page = Json::array();
    // The cursor starts at since_id, so an empty page hands back the same cursor and the poller
    // asks again from the same point.
    qint64 cursor = *since;
    qint64 newer = 0;
    // In ascending id order, every record past since_id counts in newer, but only the first limit
    // go on the page. Example: since_id 10, limit 2, ids 8, 11, 12, 15. Id 8 is skipped, the page
    // holds 11 and 12, the cursor is 12, newer is 3, so has_more is true.
    for (const Json* n : mine) {
        if (idOf(*n) <= *since)
            continue;
        ++newer;
        if (qint64(page.size()) < *limit) {
            page.push_back(publicRecord(*n));
            cursor = idOf(*n);
        }
    }
    return Reply::ok(Json{{"new_notifications", std::move(page)}, {"next_cursor", cursor}, {"has_more", newer > *limit},
        {"unread_count", unreadCount(mine)}});
}

Reply markRead(DevServer& server, const Request& req)
{
    // The path argument is compared as text with each record's "uid" and with its id written in
    // decimal, so "42" finds id 42. The first match in id order wins.
    const std::string key = req.pathArgs.value(0).toStdString();
    const std::vector<Json*> mine = notificationsOf(server, req);
    // By uid, or by id for a notification the client knows without one.
    const auto it = std::find_if(mine.begin(), mine.end(),
        [&](const Json* n) { return n->value("uid", std::string()) == key || std::to_string(idOf(*n)) == key; });
    if (it == mine.end())
        return Reply::fail(QStringLiteral("Notification not found."), 404);
    (**it)["is_read"] = true;
    // The count runs after the write and through the same pointers, so it already leaves out the
    // record just marked.
    return Reply::ok(Json{{"unread_count", unreadCount(mine)}}, QStringLiteral("Notification marked as read."));
}

Reply markAllRead(DevServer& server, const Request& req)
{
    const std::vector<Json*> mine = notificationsOf(server, req);
    // updated counts only records that were unread before the loop. Since every record is then set
    // true, unread_count can be answered as 0 without recounting.
    qint64 updated = 0;
    for (Json* n : mine) {
        if (isUnread(*n))
            ++updated;
        (*n)["is_read"] = true;
    }
    return Reply::ok(
        Json{{"updated", updated}, {"unread_count", 0}}, QStringLiteral("All notifications marked as read."));
}

// The centre's list: the caller's workspace, newest first.
Reply list(DevServer& server, const Request& req)
{
    const std::vector<Json*> mine = notificationsOf(server, req);
    Json out = Json::array();
    // Walking the ascending list backwards gives newest first by id, not by created_at.
    for (auto it = mine.rbegin(); it != mine.rend(); ++it)
        out.push_back(publicRecord(**it));
    return Reply::ok(Json{{"notifications", std::move(out)}, {"unread_count", unreadCount(mine)}});
}

// addNotification copies these texts into the stored JSON. The pointers therefore only need to
// live for that call, which lets addDemoNotification pass c_str() of local strings.
struct DemoNotification {
    const char* category;
    const char* title;
    const char* message;
    const char* actionUrl;
};

using recordtext::displayName;
using recordtext::qtext;
using recordtext::textOf;

// The round of demo events. The bulk rows use these texts as they are; the live demo stores the
// record each one announces (order, lead, message, payment) or reads it (the broadcast).
constexpr DemoNotification kDemo[] = {
    {"order", "New order received", "2 items, \u20b9940.00 \u2014 prepaid by UPI, deliver to Koramangala.", "/commerce/orders"},
    {"lead", "New lead captured", "A visitor asked about wholesale pricing on the website chat.", "/crm/leads"},
    {"message", "New WhatsApp message", "A customer asked when the next millet batch ships.", "/whatsapp/chat"},
    {"payment", "Payment received", "\u20b91,280.00 received for a pending order (card).", "/payments"},
    {"campaign", "Broadcast progress", "A broadcast has reached 60% of its audience.", "/campaigns"},
};

// An amount as the notifications write it: "₹1,280.00".
std::string rupees(const Json& amount)
{
    // Numbers are used as they are and strings are parsed as decimals. Anything else, or text that
    // does not parse, becomes 0. The English locale groups thousands, so 1280 gives "₹1,280.00"
    // and a null amount gives "₹0.00".
    const double value = amount.is_number() ? amount.get<double>()
                                            : QString::fromStdString(amount.is_string() ? amount.get<std::string>() : "").toDouble();
    return (QStringLiteral("\u20b9") + QLocale(QLocale::English).toString(value, 'f', 2)).toStdString();
}

// Adds one notification to a workspace with the next id.
void addNotification(DevServer& server, const DemoNotification& n, const QDateTime& at, bool read, qint64 vendorId)
{
    Json& all = server.data()["notifications"];
    if (!all.is_array())
        all = Json::array();
    // The new id is one past the largest id across every workspace, so all ids rise in one
    // sequence. An empty or missing store gives id 1.
    qint64 id = 0;
    for (const Json& existing : all)
        id = std::max(id, idOf(existing));
    all.push_back(Json{{"id", id + 1}, {"uid", DevServer::newUid(QStringLiteral("ntf")).toStdString()}, {"vendor_id", vendorId},
        {"category", n.category}, {"title", n.title}, {"message", n.message}, {"action_url", n.actionUrl},
        {"is_read", read}, {"created_at", DevServer::isoTime(at)}});
}

// A website visitor's enquiry, stored as a new lead; `n` picks the visitor.
Json captureLead(DevServer& server, qint64 vendorId, size_t n)
{
    static const char* const kVisitors[][2] = {{"Kavya Menon", "+91 98451 20394"}, {"Rohit Bansal", "+91 99860 71523"},
                                               {"Ayesha Siddiqui", "+91 97390 48216"}};
    // n cycles through the three visitors: n = 4 picks the second.
    const auto& [name, phone] = kVisitors[n % std::size(kVisitors)];
    return leadstore::storeLead(server, vendorId,
        Json{{"title", "Wholesale pricing enquiry"}, {"stage", "new_lead"}, {"priority", "medium"}, {"source", "web"},
            {"value", 0}, {"notes", "Asked about wholesale pricing on the website chat."},
            {"contact", {{"uid", DevServer::newUid(QStringLiteral("ct")).toStdString()}, {"name", name}, {"phone", phone}}}});
}

// The WhatsApp contact whose customer wrote last: the conversation a new message continues.
Json* latestConversation(DevServer& server, qint64 vendorId)
{
    Json* latest = nullptr;
    // Only objects count. A contact with no channel is treated as WhatsApp, and one with no last
    // customer message time is skipped. ISO times compare correctly as text, and on a tie the
    // contact listed first stays.
    for (Json& c : server.collection(vendorId, "contacts")) {
        const std::string channel = textOf(c, "channel");
        if (!c.is_object() || (!channel.empty() && channel != "whatsapp") || textOf(c, "last_customer_message_at").empty())
            continue;
        if (!latest || textOf(*latest, "last_customer_message_at") < textOf(c, "last_customer_message_at"))
            latest = &c;
    }
    return latest;
}

// The broadcast still sending, newest first as the seed lists them.
const Json* sendingCampaign(DevServer& server, qint64 vendorId)
{
    // Returns the first listed campaign whose status reads as 3. textOf writes a stored number 3
    // as "3", so numeric and text statuses both match.
    for (const Json& c : server.collection(vendorId, "campaigns"))
        if (qtext(c, "status").toInt() == 3)
            return &c;
    return nullptr;
}

}  // namespace
}  // namespace notifications_routes

void addDemoNotification(DevServer& server, qint64 vendorId, size_t step)
{
    using namespace notifications_routes;
    // step picks the event kind, cycling through the five entries. step / 5 is the round number,
    // which varies the order, the visitor and the question: step 7 is a message in round 1, so it
    // asks the second question.
    const DemoNotification& round = kDemo[step % std::size(kDemo)];
    const QDateTime at = QDateTime::currentDateTimeUtc();
    const std::string category = round.category;
    // An order or a payment is announced only once it is in the store; with nothing to sell or
    // nothing waiting to be paid, the step announces nothing.
    if (category == "order") {
        // When placeOrder returns nullopt, no notification is stored for this step.
        const std::optional<Json> order = commerce_routes::placeOrder(server, vendorId, step / std::size(kDemo));
        if (!order)
            return;
        const std::string number = order->value("order_number", std::string());
        const qint64 items = order->value("quantity", qint64(1));
        const std::string title = "New order #" + number;
        // An order with quantity 2 and total 940 reads "2 items, ₹940.00 — to be paid by card."; a
        // quantity of 1 uses the singular "item".
        const std::string message = std::to_string(items) + (items == 1 ? " item, " : " items, ")
                                    + rupees(order->value("total_amount", Json())) + " \u2014 to be paid by card.";
        const std::string url = "/commerce/orders/" + number;
        addNotification(server, {round.category, title.c_str(), message.c_str(), url.c_str()}, at, false, vendorId);
    } else if (category == "payment") {
        const std::optional<commerce_routes::Collected> paid = commerce_routes::collectPayment(server, vendorId);
        if (!paid)
            return;
        const std::string message = rupees(paid->payment.value("amount", Json())) + " from "
                                    + paid->order.value("buyer_name", std::string()) + " for order #"
                                    + paid->order.value("order_number", std::string()) + " (card).";
        const std::string url = "/payments/" + paid->payment.value("gateway_reference", std::string());
        addNotification(server, {round.category, round.title, message.c_str(), url.c_str()}, at, false, vendorId);
    } else if (category == "lead") {
        const Json lead = captureLead(server, vendorId, step / std::size(kDemo));
        const std::string message = "\u201c" + textOf(lead, "title") + "\u201d from " + textOf(lead["contact"], "name")
                                    + " on the website chat.";
        addNotification(server, {round.category, round.title, message.c_str(), round.actionUrl}, at, false, vendorId);
    } else if (category == "message") {
        static const char* const kAsked[] = {"When does the next millet batch ship?", "Is the A2 ghee back in stock?",
                                             "Can I change the delivery address of my order?"};
        Json* contact = latestConversation(server, vendorId);
        if (!contact)
            return;
        const std::string text = kAsked[(step / std::size(kDemo)) % std::size(kAsked)];
        // The incoming message is stored before the notification, so a client that follows the
        // link finds it in the conversation.
        chatstore::storeIncoming(server, vendorId, *contact, text);
        const std::string message = displayName(*contact) + ": " + text;
        addNotification(server, {round.category, round.title, message.c_str(), round.actionUrl}, at, false, vendorId);
    } else if (category == "campaign") {
        const Json* campaign = sendingCampaign(server, vendorId);
        if (!campaign)
            return;
        const std::string message = "\u201c" + textOf(*campaign, "title") + "\u201d reached "
                                    + textOf(*campaign, "delivered_count") + " of " + textOf(*campaign, "total_recipients")
                                    + " contacts.";
        const std::string url = "/campaigns/" + textOf(*campaign, "uid");
        addNotification(server, {round.category, round.title, message.c_str(), url.c_str()}, at, false, vendorId);
    }
}

void startDemoNotifications(DevServer& server, int intervalMs)
{
    // The timer is parented to the server, so it is deleted with it. The lambda keeps its own
    // counter, starting at 0 and rising on each timeout, so ticks walk through kDemo. Every tick
    // targets workspace 1.
    auto* timer = new QTimer(&server);
    QObject::connect(timer, &QTimer::timeout, &server,
                     [&server, next = size_t(0)]() mutable { addDemoNotification(server, 1, next++); });
    timer->start(intervalMs);
}

void registerNotificationRoutes(DevServer& server)
{
    using namespace notifications_routes;
    server.route("GET", QStringLiteral("/api/vendor/notifications/sync"), true,
        [&server](const Request& req) { return sync(server, req); });
    server.route("GET", QStringLiteral("/api/vendor/notifications/list"), true,
        [&server](const Request& req) { return list(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/notifications/mark-read/<uid>"), true,
        [&server](const Request& req) { return markRead(server, req); });
    server.route("POST", QStringLiteral("/api/vendor/notifications/mark-all-read"), true,
        [&server](const Request& req) { return markAllRead(server, req); });
    // Bulk rows use the demo texts unchanged, spaced ten minutes apart and ending ten minutes
    // before the seed time, or before now when no seed time is set. Every third row, starting with
    // the first, stays unread. With 4 rows: row 0 at −40 min is unread, rows 1 and 2 are read, and
    // row 3 at −10 min is unread.
    server.registerBulkFiller(QStringLiteral("notifications"), [](DevServer& s, qint64 vendorId, int rows) {
        const QDateTime now = s.seedTime().isValid() ? s.seedTime() : QDateTime::currentDateTimeUtc();
        for (int i = 0; i < rows; ++i)
            addNotification(s, kDemo[size_t(i) % std::size(kDemo)], now.addSecs(-qint64(rows - i) * 600), i % 3 != 0,
                vendorId);
    });
}

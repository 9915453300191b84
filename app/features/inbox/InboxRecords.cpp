/*
 * Turns service JSON replies into inbox records: conversations, conversation lists, messages,
 * customers and team members. Conversation and message rows find all their keys in one pass over
 * each object, and each row's texts share one storage block through cjson::RecordTexts.
 * Conversation lists also pack rows into shared arrays of up to 64, and each row's pointer shares
 * ownership of its array. Echo keeps a value as it arrived so it can be sent back unchanged. A
 * missing or mistyped field leaves that field's default instead of failing the read.
 */
#include "features/inbox/InboxRecords.h"

#include "core/json/RecordTexts.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <cmath>
#include <limits>

namespace inbox {

namespace {

// Returns the text of the first key present, or nothing when none is found.
std::optional<QString> inboxTextAt(cjson::View object, std::initializer_list<const char*> keys)
{
    const cjson::View value = cjson::find(object, keys);
    return value ? std::optional<QString>(cjson::toText(value)) : std::nullopt;
}

// The members of `object` under `Keys`, found in one pass over it (a list reply holds thousands
// of rows); a null member counts as missing, as cjson::find() reads it.
template <const auto& Keys>
auto inboxSlots(cjson::View object)
{
    auto found = cjson::membersOf<Keys>(object);
    for (cjson::View& value : found)
        if (!cjson::present(value))
            value = cjson::View();
    return found;
}

// The channel's text, the two the service uses shared rather than written again per row.
QString inboxChannelText(cjson::View value, cjson::RecordTexts& texts)
{
    static const QString kWhatsApp = QStringLiteral("whatsapp"), kInstagram = QStringLiteral("instagram");
    if (value.is_string()) {
        if (value.text() == "whatsapp")
            return kWhatsApp;
        if (value.text() == "instagram")
            return kInstagram;
    }
    return texts.text(value);
}

// A JSON number toward zero; nothing for any other value, and for a real outside the 64-bit
// range (which no cast can hold) or NaN.
std::optional<qint64> inboxWholeNumber(cjson::View value)
{
    return cjson::wholeValue(value);
}

// Clamps into [low, INT_MAX]. For example, with low 0, an unread count of -3 becomes 0 and
// 5000000000 becomes 2147483647.
int inboxClampInt(qint64 n, qint64 low)
{
    return int(std::clamp<qint64>(n, low, std::numeric_limits<int>::max()));
}

// The object elements of the list under "data", each read by `read`.
template <typename T, typename Read>
std::vector<T> inboxObjectsUnder(cjson::View data, Read read)
{
    std::vector<T> out;
    const cjson::View list = data.is_object() ? cjson::find(data, {"data"}) : cjson::View();
    if (!list.is_array())
        return out;
    out.reserve(list.size());
    for (const cjson::View element : list)
        if (element.is_object())
            out.push_back(read(element));
    return out;
}

// Returns 0 when "unread_totals" is not an object or the channel's value is missing or not a
// number. Unlike inboxClampInt, negatives are kept: -5 stays -5, and 3e9 becomes INT_MAX.
int inboxUnreadTotal(cjson::View data, const char* channel)
{
    const cjson::View totals = data.is_object() ? cjson::find(data, {"unread_totals"}) : cjson::View();
    if (!totals.is_object())
        return 0;
    const cjson::View value = cjson::find(totals, {channel});
    const std::optional<qint64> n = value ? inboxWholeNumber(value) : std::nullopt;
    return n ? int(std::clamp<qint64>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) : 0;
}
}  // namespace

// An absent or null value gives present == false. For a non-string value the JSON is kept as well,
// so json() later returns, for example, the number 42 rather than a string.
Echo Echo::of(cjson::View value)
{
    Echo e;
    if (!cjson::present(value))
        return e;
    e.present = true;
    e.text = cjson::toText(value);
    if (!value.is_string())
        e.nonText = value.toJson();
    return e;
}

// json() on this echo always returns the text as a JSON string.
Echo Echo::ofText(const QString& text)
{
    Echo e;
    e.text = text;
    e.present = true;
    return e;
}

Json Echo::json() const
{
    if (!present)
        return Json();
    return nonText ? *nonText : Json(text.toStdString());
}

namespace {
// Each enumerator is an index into kInboxConversationKeys, so both lists must keep the same order;
// both have 21 entries.
enum InboxConversationKey {
    kUid, kChannel, kCustomerName, kName, kCustomerHandle, kAvatarUrl, kProfilePic, kAvatar, kProfileImage,
    kUnreadCount, kLastMessage, kLastCustomerMessageAt, kUpdatedAt, kLastMessageAt, kIsWindowOpen,
    kWindowHoursRemaining, kIsHumanTakeover, kContactUid, kPhoneNumber, kAssignedUserName, kAssignedAgent
};
constexpr std::string_view kInboxConversationKeys[] = {
    "uid", "channel", "customer_name", "name", "customer_handle", "avatar_url", "profile_pic", "avatar",
    "profile_image", "unread_count", "last_message", "last_customer_message_at", "updated_at", "last_message_at",
    "is_window_open", "window_hours_remaining", "is_human_takeover", "contact_uid", "phone_number",
    "assigned_user_name", "assigned_agent"};

// A value sent back as it came, its text in the record's block.
Echo inboxEchoOf(cjson::View value, cjson::RecordTexts& texts)
{
    Echo e;
    if (!value)
        return e;
    e.present = true;
    e.text = texts.text(value);
    if (!value.is_string())
        e.nonText = value.toJson();
    return e;
}
}  // namespace

namespace {
// Fills `c`, a fresh row, from `object` where the row stands.
void inboxReadConversation(Conversation& c, cjson::View object)
{
    const auto v = inboxSlots<kInboxConversationKeys>(object);
    // Returns the first present slot in the order given. For example, a row with "avatar" but no
    // "profile_pic" yields "avatar".
    const auto first = [&v](std::initializer_list<InboxConversationKey> keys) {
        for (InboxConversationKey k : keys)
            if (v[k])
                return v[k];
        return cjson::View();
    };
    // The row's texts share one block: a list of 10,000 rows makes a block per row, not per field.
    cjson::RecordTexts texts(v, [](size_t k) {
        return k != kUnreadCount && k != kIsWindowOpen && k != kWindowHoursRemaining && k != kIsHumanTakeover;
    });

    c.uid = inboxEchoOf(v[kUid], texts);
    // A string channel goes through inboxChannelText so the two known names are shared; any other
    // value is kept as an echo with its JSON.
    if (v[kChannel].is_string()) {
        c.channel.present = true;
        c.channel.text = inboxChannelText(v[kChannel], texts);
    } else {
        c.channel = inboxEchoOf(v[kChannel], texts);
    }
    c.customerName = texts.optional(v[kCustomerName]);
    c.name = texts.text(v[kName]);
    c.customerHandle = texts.text(v[kCustomerHandle]);
    c.avatarUrl = texts.text(v[kAvatarUrl]);
    // avatar_url wins whenever it is present, even as an empty string; otherwise the picture is
    // the first of profile_pic, avatar and profile_image.
    c.picture = v[kAvatarUrl] ? c.avatarUrl : texts.text(first({kProfilePic, kAvatar, kProfileImage}));
    // Only a JSON integer is read, and it is clamped to at least 0. A real such as 2.5 leaves the
    // default.
    if (v[kUnreadCount].is_number_integer())
        c.unread = inboxClampInt(v[kUnreadCount].whole(), 0);
    c.lastMessage = texts.text(v[kLastMessage]);
    const cjson::View from = first({kLastCustomerMessageAt, kUpdatedAt, kLastMessageAt});
    c.windowFrom = texts.optional(from);
    // Only a JSON true marks the window open; the string "true" does not.
    c.markedOpen = v[kIsWindowOpen].is_boolean() && v[kIsWindowOpen].boolean();
    // Truncated toward zero, so 3.7 hours becomes 3; a non-number leaves this empty.
    if (v[kWindowHoursRemaining])
        c.markedHours = inboxWholeNumber(v[kWindowHoursRemaining]);
    c.takeover = v[kIsHumanTakeover].is_boolean() && v[kIsHumanTakeover].boolean();
    c.contactUid = texts.optional(v[kContactUid]);
    c.phoneNumber = texts.optional(v[kPhoneNumber]);
    c.assignedUserName = texts.optional(v[kAssignedUserName]);
    c.assignedAgent = texts.optional(v[kAssignedAgent]);
    const cjson::View updated = first({kUpdatedAt, kLastMessageAt});
    // The same text as the window's reference (as a row usually has it) is shared, not read again.
    if (updated.is_string() && c.windowFrom && updated.text() == from.text())
        c.updated = *c.windowFrom;
    else if (updated)
        c.updated = CorvaniTimezoneFormatter::fromJson(updated, texts);
}

// Rows are allocated this many at a time: a list of 10,000 makes about 160 allocations rather
// than one per row, and a row kept after its list is gone (the selection) holds only its block.
constexpr size_t kInboxRowsPerBlock = 64;
}  // namespace

// A single conversation read here is a plain value and belongs to no block.
Conversation Conversation::fromJson(cjson::View object)
{
    Conversation c;
    inboxReadConversation(c, object);
    return c;
}

// left counts the elements not yet visited, so each new block is sized min(left, 64). For example,
// 130 object rows make blocks of 64, 64 and 2. Non-object elements take no slot but still lower
// left. Each row's shared_ptr shares ownership of its block and points at its own element, so a
// block lives as long as any of its rows. Unread totals are read even when there are no rows.
ConversationList conversationListOf(cjson::View data)
{
    ConversationList list;
    const cjson::View rows = data.is_object() ? cjson::find(data, {"data"}) : cjson::View();
    if (rows.is_array()) {
        size_t left = rows.size();
        list.rows.reserve(left);
        std::shared_ptr<Conversation[]> block;
        size_t used = 0, room = 0;
        for (const cjson::View row : rows) {
            if (row.is_object()) {
                if (used == room) {
                    room = std::min(left, kInboxRowsPerBlock);
                    block = std::make_shared<Conversation[]>(room);
                    used = 0;
                }
                Conversation& c = block[used++];
                inboxReadConversation(c, row);
                list.rows.emplace_back(block, &c);
            }
            --left;
        }
    }
    list.whatsappUnread = inboxUnreadTotal(data, "whatsapp");
    list.instagramUnread = inboxUnreadTotal(data, "instagram");
    return list;
}

namespace {
// Indexes into kInboxMessageKeys in the same order; both have 10 entries.
enum InboxMessageKey { kmUid, kmChannel, kmIsIncoming, kmMessage, kmMediaType, kmFileName, kmReplyToSnippet, kmReactions, kmTimestamp, kmStatus };
constexpr std::string_view kInboxMessageKeys[] = {"uid", "channel", "is_incoming", "message", "media_type",
                                                  "file_name", "reply_to_snippet", "reactions", "timestamp", "status"};
}  // namespace

namespace {
// Nothing the messages of a thread share beyond the channel names.
struct InboxNoShared {};

void inboxReadMessage(Message& m, cjson::View object, InboxNoShared&)
{
    const auto v = inboxSlots<kInboxMessageKeys>(object);
    // is_incoming and reactions are kept out of the block; reactions are read with cjson::toText
    // instead.
    cjson::RecordTexts texts(v, [](size_t k) { return k != kmIsIncoming && k != kmReactions; });
    m.uid = texts.text(v[kmUid]);
    m.channel = v[kmChannel] ? inboxChannelText(v[kmChannel], texts) : QString();
    // A boolean as it is; anything else as the tree readers read a flag.
    m.incoming = v[kmIsIncoming].is_boolean() ? v[kmIsIncoming].boolean() : cjson::boolean(object, {"is_incoming"});
    m.message = texts.optional(v[kmMessage]);
    m.mediaType = texts.text(v[kmMediaType]);
    m.fileName = texts.optional(v[kmFileName]);
    m.replySnippet = texts.text(v[kmReplyToSnippet]);
    // Every element of a reactions array becomes one text; a non-array is ignored.
    if (v[kmReactions].is_array())
        for (const cjson::View r : v[kmReactions])
            m.reactions << cjson::toText(r);
    if (v[kmTimestamp])
        m.timestamp = CorvaniTimezoneFormatter::fromJson(v[kmTimestamp], texts);
    m.status = texts.text(v[kmStatus]);
}
}  // namespace

Message Message::fromJson(cjson::View object)
{
    return cjson::recordInPlace<Message, InboxNoShared>(object, &inboxReadMessage);
}

std::vector<Message> messagesOf(cjson::View data)
{
    // For non-object data an empty view is passed on.
    const cjson::View list = data.is_object() ? cjson::find(data, {"data"}) : cjson::View();
    return cjson::recordsInPlace<Message, InboxNoShared>(list, &inboxReadMessage);
}

// Each text field stays empty when its key is missing. The stage comes from lead.stage first and
// falls back to a top-level lead_stage. For example, {"lead":{"stage":"won"},"lead_stage":"new"}
// gives "won".
Customer Customer::fromJson(cjson::View c)
{
    Customer v;
    v.fullName = inboxTextAt(c, {"full_name"});
    v.firstName = inboxTextAt(c, {"first_name"});
    v.avatarUrl = inboxTextAt(c, {"avatar_url"});
    v.profileImage = inboxTextAt(c, {"profile_image"});
    v.phoneNumber = inboxTextAt(c, {"phone_number"});
    v.email = inboxTextAt(c, {"email"});
    const cjson::View lead = cjson::find(c, {"lead"});
    cjson::View stage = lead.is_object() ? cjson::find(lead, {"stage"}) : cjson::View();
    if (!stage)
        stage = cjson::find(c, {"lead_stage"});
    if (stage)
        v.stage = cjson::toText(stage);
    // A tag object without a title still adds an empty string, so the count of tags matches the
    // array.
    if (const cjson::View tags = cjson::find(c, {"tags"}); tags.is_array())
        for (const cjson::View tag : tags)
            v.tags << (tag.is_object() ? inboxTextAt(tag, {"title"}).value_or(QString()) : cjson::toText(tag));
    if (const cjson::View notes = cjson::find(c, {"notes"}); notes.is_string())
        v.notes = notes.qtext();
    return v;
}

// Tries the wrapped form {"data":{...}} first. Otherwise an object with a full_name or
// phone_number key is read as the customer itself; anything else gives nothing.
std::optional<Customer> customerOfReply(cjson::View data)
{
    if (!data.is_object())
        return std::nullopt;
    if (const cjson::View inner = cjson::find(data, {"data"}); inner.is_object())
        return Customer::fromJson(inner);
    if (data.contains("full_name") || data.contains("phone_number"))
        return Customer::fromJson(data);
    return std::nullopt;
}

std::vector<Member> membersOf(cjson::View data)
{
    // id is set only from a JSON integer. A missing name or role_title falls back to "Agent".
    return inboxObjectsUnder<Member>(data, [](cjson::View object) {
        Member m;
        if (const cjson::View id = cjson::find(object, {"id"}); id.is_number_integer())
            m.id = cjson::wholeValue(id);
        m.name = inboxTextAt(object, {"name"}).value_or(QStringLiteral("Agent"));
        m.role = inboxTextAt(object, {"role_title"}).value_or(QStringLiteral("Agent"));
        return m;
    });
}

// Compares every field that inboxReadMessage fills, so two reads of the same JSON compare equal.
bool sameMessage(const Message& a, const Message& b)
{
    return a.uid == b.uid && a.channel == b.channel && a.incoming == b.incoming && a.message == b.message
        && a.mediaType == b.mediaType && a.fileName == b.fileName && a.replySnippet == b.replySnippet
        && a.reactions == b.reactions && a.timestamp == b.timestamp && a.status == b.status;
}

}  // namespace inbox

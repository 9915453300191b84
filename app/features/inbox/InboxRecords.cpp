#include "features/inbox/InboxRecords.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inbox {

namespace {

std::optional<QString> inboxTextAt(cjson::View object, std::initializer_list<const char*> keys)
{
    const cjson::View value = cjson::find(object, keys);
    return value ? std::optional<QString>(cjson::toText(value)) : std::nullopt;
}

// A JSON number toward zero; nothing for any other value, and for a real outside the 64-bit
// range (which no cast can hold) or NaN.
std::optional<qint64> inboxWholeNumber(cjson::View value)
{
    if (value.is_number_unsigned())
        return value.wholeUnsigned() > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                                    : std::optional<qint64>(value.whole());
    if (value.is_number_integer())
        return value.whole();
    if (!value.is_number_float())
        return std::nullopt;
    const double real = std::trunc(value.real());
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(real >= -kLimit && real < kLimit))
        return std::nullopt;
    return qint64(real);
}

// True for JSON true only.
bool inboxFlag(cjson::View object, const char* key)
{
    const cjson::View flag = cjson::find(object, {key});
    return flag.is_boolean() && flag.boolean();
}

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

Echo Echo::of(cjson::View object, const char* key)
{
    Echo e;
    const cjson::View value = cjson::find(object, {key});
    if (!value)
        return e;
    e.present = true;
    e.text = cjson::toText(value);
    if (!value.is_string())
        e.nonText = value.toJson();
    return e;
}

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

Conversation Conversation::fromJson(cjson::View object)
{
    Conversation c;
    c.uid = Echo::of(object, "uid");
    c.channel = Echo::of(object, "channel");
    c.customerName = inboxTextAt(object, {"customer_name"});
    c.name = inboxTextAt(object, {"name"}).value_or(QString());
    c.customerHandle = inboxTextAt(object, {"customer_handle"}).value_or(QString());
    c.picture = inboxTextAt(object, {"avatar_url", "profile_pic", "avatar", "profile_image"}).value_or(QString());
    c.avatarUrl = inboxTextAt(object, {"avatar_url"}).value_or(QString());
    if (const cjson::View count = cjson::find(object, {"unread_count"}); count.is_number_integer())
        c.unread = inboxClampInt(count.whole(), 0);
    c.lastMessage = inboxTextAt(object, {"last_message"}).value_or(QString());
    c.windowFrom = inboxTextAt(object, {"last_customer_message_at", "updated_at", "last_message_at"});
    c.markedOpen = inboxFlag(object, "is_window_open");
    if (const cjson::View hours = cjson::find(object, {"window_hours_remaining"}))
        c.markedHours = inboxWholeNumber(hours);
    c.takeover = inboxFlag(object, "is_human_takeover");
    c.contactUid = inboxTextAt(object, {"contact_uid"});
    c.phoneNumber = inboxTextAt(object, {"phone_number"});
    c.assignedUserName = inboxTextAt(object, {"assigned_user_name"});
    c.assignedAgent = inboxTextAt(object, {"assigned_agent"});
    if (const cjson::View when = cjson::find(object, {"updated_at", "last_message_at"}))
        c.updated = CorvaniTimezoneFormatter::fromJson(when);
    return c;
}

ConversationList conversationListOf(cjson::View data)
{
    ConversationList list;
    list.rows = inboxObjectsUnder<Row>(data, [](cjson::View row) { return std::make_shared<Conversation>(Conversation::fromJson(row)); });
    list.whatsappUnread = inboxUnreadTotal(data, "whatsapp");
    list.instagramUnread = inboxUnreadTotal(data, "instagram");
    return list;
}

Message Message::fromJson(cjson::View object)
{
    Message m;
    m.uid = inboxTextAt(object, {"uid"}).value_or(QString());
    m.channel = inboxTextAt(object, {"channel"}).value_or(QString());
    m.incoming = cjson::boolean(object, {"is_incoming"});
    m.message = inboxTextAt(object, {"message"});
    m.mediaType = inboxTextAt(object, {"media_type"}).value_or(QString());
    m.fileName = inboxTextAt(object, {"file_name"});
    m.replySnippet = inboxTextAt(object, {"reply_to_snippet"}).value_or(QString());
    if (const cjson::View reactions = cjson::find(object, {"reactions"}); reactions.is_array())
        for (const cjson::View r : reactions)
            m.reactions << cjson::toText(r);
    if (const cjson::View when = cjson::find(object, {"timestamp"}))
        m.timestamp = CorvaniTimezoneFormatter::fromJson(when);
    m.status = inboxTextAt(object, {"status"}).value_or(QString());
    return m;
}

std::vector<Message> messagesOf(cjson::View data)
{
    return inboxObjectsUnder<Message>(data, &Message::fromJson);
}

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
    if (const cjson::View tags = cjson::find(c, {"tags"}); tags.is_array())
        for (const cjson::View tag : tags)
            v.tags << (tag.is_object() ? inboxTextAt(tag, {"title"}).value_or(QString()) : cjson::toText(tag));
    if (const cjson::View notes = cjson::find(c, {"notes"}); notes.is_string())
        v.notes = notes.qtext();
    return v;
}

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
    return inboxObjectsUnder<Member>(data, [](cjson::View object) {
        Member m;
        if (const cjson::View id = cjson::find(object, {"id"}); id.is_number_integer())
            m.id = id.whole();
        m.name = inboxTextAt(object, {"name"}).value_or(QStringLiteral("Agent"));
        m.role = inboxTextAt(object, {"role_title"}).value_or(QStringLiteral("Agent"));
        return m;
    });
}

}  // namespace inbox

/*
 * Turns server JSON into WhatsApp conversation, account, message and chat records. The lenient
 * helpers read a key only when it is present and not null. They turn values into text, and they
 * accept booleans and integers only of the exact JSON type, so a wrong type falls back to a
 * default. Account info and waveform samples throw std::runtime_error on a wrong type instead.
 * Chat data and account info first step into a "data" wrapper, and a contact's messaging window
 * comes from an explicit flag or from the age of its last message.
 */
#include "features/whatsapp/models/WhatsAppModels.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/time/IsoTime.h"

#include <stdexcept>

namespace {

// A shared empty object, so a reader handed a non-object can still return a reference that
// outlives the call.
const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

// The key's value when present and not null.
const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    // A JSON null counts as absent, so text() gives its fallback and optionalText moves on to the
    // next key.
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

QString textForm(const Json& value)
{
    return cjson::toText(value);
}

QString text(const Json& object, const char* key, const QString& fallback = {})
{
    const Json* v = present(object, key);
    return v ? textForm(*v) : fallback;
}

// The first key with a present value wins, so the list orders aliases by preference: avatar_url
// beats profile_pic when both are set.
std::optional<QString> optionalText(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (const Json* v = present(object, key))
            return textForm(*v);
    return std::nullopt;
}

// Only a real JSON true gives true; "true" as text, or 1, gives false.
bool strictBool(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

// 7 or -3 is read; 7.0, "7" or true give nullopt.
std::optional<qint64> strictInteger(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

// Each element becomes text whatever its type; a missing or non-array key gives an empty list.
QStringList textList(const Json& object, const char* key)
{
    QStringList out;
    const auto it = object.find(key);
    if (it != object.end() && it->is_array()) {
        out.reserve(qsizetype(it->size()));
        for (const Json& e : *it)
            out << textForm(e);
    }
    return out;
}

// An absent or null value passes, and only a present value of another type throws.
void requireText(const Json& object, const char* key)
{
    const Json* v = present(object, key);
    if (v && !v->is_string())
        throw std::runtime_error(std::string(key) + " is not a text");
}

}  // namespace

namespace whatsapp {

// Steps into a "data" object at most once. A non-object argument becomes the empty object, so
// callers always get an object to search.
const Json& unwrapOnce(const Json& data)
{
    if (!data.is_object())
        return emptyObject();
    const auto it = data.find("data");
    return it != data.end() && it->is_object() ? *it : data;
}

WindowState windowStateOf(const Json& contact)
{
    // The hours come from window_hours_remaining, or 0 when it is not an integer.
    const qint64 hours = strictInteger(contact, "window_hours_remaining").value_or(0);
    // A present is_window_open key decides on its own, even when it is not a boolean, which then
    // reads as closed.
    if (contact.contains("is_window_open"))
        return {strictBool(contact, "is_window_open"), hours};

    const std::optional<QString> stamp = optionalText(contact, {"last_customer_message_at", "last_message_at"});
    if (stamp) {
        if (const auto instant = isotime::parseLocalByDefault(*stamp)) {
            const qint64 elapsedMs = instant->msecsTo(CorvaniTimezoneFormatter::now());
            const qint64 elapsedHours = elapsedMs / 3'600'000;
            // Open within 24 hours of the last message. For example, 5 h 40 min ago gives
            // elapsedHours 5, so the window is open with 19 hours left; 24 h ago is closed. A
            // future stamp has a negative elapsedMs and is closed.
            if (elapsedMs >= 0 && elapsedHours <= 23)
                return {true, 24 - elapsedHours};
        }
    }
    return {false, hours};
}

}  // namespace whatsapp

WhatsAppConversation WhatsAppConversation::fromJson(const Json& object)
{
    const Json& o = object.is_object() ? object : emptyObject();
    WhatsAppConversation c;
    c.uid = text(o, "uid");
    // The record's own default name is the fallback, so a missing name keeps it.
    c.name = text(o, "name", c.name);
    c.phoneNumber = text(o, "phone_number");
    c.avatarUrl = optionalText(o, {"avatar_url", "profile_pic", "profile_image"});
    c.unreadCount = strictInteger(o, "unread_count").value_or(0);
    c.lastMessage = text(o, "last_message");
    c.lastMessageTime = optionalText(o, {"last_message_time"});
    c.isWindowOpen = strictBool(o, "is_window_open");
    return c;
}

WhatsAppAccountInfo WhatsAppAccountInfo::fromJson(const Json& data)
{
    const Json& o = whatsapp::unwrapOnce(data);
    // Validation runs before anything is built. phone_number_id and waba_id are only checked here
    // and are not stored.
    for (const char* key : {"phone_number", "health_status", "phone_number_id", "waba_id"})
        requireText(o, key);
    const Json* unread = present(o, "unread_count");
    if (unread && !unread->is_number_integer())
        throw std::runtime_error("unread_count is not an integer");

    WhatsAppAccountInfo a;
    a.isReady = strictBool(o, "is_ready");
    a.phoneNumber = text(o, "phone_number");
    a.tokenExpired = strictBool(o, "token_expired");
    a.unreadCount = unread ? unread->get<qint64>() : 0;
    return a;
}

WhatsAppMessage WhatsAppMessage::fromJson(const Json& object)
{
    const Json& o = object.is_object() ? object : emptyObject();
    WhatsAppMessage m;
    m.uid = text(o, "uid");
    m.wamid = optionalText(o, {"wamid", "message_id"});
    m.message = text(o, "message");
    m.isIncoming = strictBool(o, "is_incoming");
    m.status = text(o, "status", m.status);
    m.messagedAt = optionalText(o, {"messaged_at"});

    const std::optional<QString> fallbackTime = optionalText(o, {"time_formatted"});
    // messaged_at is preferred over time_formatted as the source to format.
    const QString when = m.messagedAt ? *m.messagedAt : fallbackTime.value_or(QString());
    m.timeFormatted = when.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatTime(when);
    // When formatting gives an empty text, the server's own time_formatted is shown as it stands.
    if (m.timeFormatted.isEmpty())
        m.timeFormatted = fallbackTime.value_or(QString());

    m.errorMessage = optionalText(o, {"error_message"});
    m.mediaType = optionalText(o, {"media_type"});
    m.mediaUrl = optionalText(o, {"media_url"});
    m.fileName = optionalText(o, {"file_name"});
    m.fileSize = optionalText(o, {"file_size"});
    m.deliveredAt = optionalText(o, {"delivered_at"});
    m.readAt = optionalText(o, {"read_at"});
    m.durationSeconds = strictInteger(o, "duration_seconds");
    // duration is read as an alias only when duration_seconds is missing or not an integer.
    if (!m.durationSeconds)
        m.durationSeconds = strictInteger(o, "duration");

    const auto samples = o.find("waveform_samples");
    if (samples != o.end() && samples->is_array()) {
        m.waveformSamples.reserve(qsizetype(samples->size()));
        for (const Json& s : *samples) {
            // A single non-number sample throws, so the whole message fails to parse.
            if (!s.is_number())
                throw std::runtime_error("waveform_samples holds a value that is not a number");
            m.waveformSamples << s.get<double>();
        }
    }
    m.replyToSnippet = optionalText(o, {"reply_to_snippet"});
    m.replyToAuthor = optionalText(o, {"reply_to_author"});
    m.reactions = textList(o, "reactions");
    m.isStarred = strictBool(o, "is_starred");
    return m;
}

ConversationChatData ConversationChatData::fromJson(const Json& data)
{
    const Json& chat = whatsapp::unwrapOnce(data);
    const auto contactIt = chat.find("contact");
    // A missing or non-object contact leaves every contact field at its default, while the
    // messages are still read.
    const Json& contact = contactIt != chat.end() && contactIt->is_object() ? *contactIt : emptyObject();

    ConversationChatData d;
    d.uid = text(contact, "uid");
    d.name = text(contact, "name", d.name);
    d.waId = text(contact, "wa_id");
    d.email = optionalText(contact, {"email"});
    d.assignedAgent = optionalText(contact, {"assigned_agent", "operator_name"});
    d.tags = textList(contact, "tags");
    d.country = text(contact, "country", d.country);
    const whatsapp::WindowState window = whatsapp::windowStateOf(contact);
    d.isWindowOpen = window.isOpen;
    d.windowHoursRemaining = window.hoursRemaining;

    const auto messages = chat.find("messages");
    if (messages != chat.end() && messages->is_array()) {
        d.messages.reserve(qsizetype(messages->size()));
        for (const Json& m : *messages)
            d.messages << WhatsAppMessage::fromJson(m);
    }
    return d;
}

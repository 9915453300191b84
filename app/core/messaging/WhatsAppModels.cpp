#include "core/messaging/WhatsAppModels.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/time/IsoTime.h"

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace {

const Json& emptyObject()
{
    static const Json empty = Json::object();
    return empty;
}

QString textForm(const Json& value)
{
    return cjson::toText(value);
}

QString text(const Json& object, const char* key, const QString& fallback = {})
{
    const Json* v = cjson::find(object, {key});
    return v ? textForm(*v) : fallback;
}

std::optional<QString> optionalText(const Json& object, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        if (const Json* v = cjson::find(object, {key}))
            return textForm(*v);
    return std::nullopt;
}

bool strictBool(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<qint64> strictInteger(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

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

void requireText(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    if (v && !v->is_string())
        throw std::runtime_error(std::string(key) + " is not a text");
}

}  // namespace

namespace whatsapp {

QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

const Json& unwrapOnce(const Json& data)
{
    if (!data.is_object())
        return emptyObject();
    const auto it = data.find("data");
    return it != data.end() && it->is_object() ? *it : data;
}

WindowState windowStateOf(const Json& contact)
{
    const qint64 hours = strictInteger(contact, "window_hours_remaining").value_or(0);
    if (contact.contains("is_window_open"))
        return {strictBool(contact, "is_window_open"), hours};

    const std::optional<QString> stamp = optionalText(contact, {"last_customer_message_at", "last_message_at"});
    if (stamp) {
        if (const auto instant = isotime::parseLocalByDefault(*stamp)) {
            const qint64 elapsedMs = instant->msecsTo(CorvaniTimezoneFormatter::now());
            const qint64 elapsedHours = elapsedMs / 3'600'000;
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
    for (const char* key : {"phone_number", "health_status", "phone_number_id", "waba_id"})
        requireText(o, key);
    const Json* unread = cjson::find(o, {"unread_count"});
    if (unread && !unread->is_number_integer())
        throw std::runtime_error("unread_count is not an integer");

    WhatsAppAccountInfo a;
    a.isReady = strictBool(o, "is_ready");
    a.phoneNumber = text(o, "phone_number");
    a.tokenExpired = strictBool(o, "token_expired");
    a.unreadCount = unread ? unread->get<qint64>() : 0;
    return a;
}

namespace {

// The keys a message is read from, found in one pass over the object: a chat can hold
// thousands of messages, and each lookup by name walks the object's keys.
enum MessageKey {
    kUid, kWamid, kMessageId, kMessage, kIsIncoming, kStatus, kMessagedAt, kTimeFormatted, kErrorMessage,
    kMediaType, kMediaUrl, kFileName, kFileSize, kDeliveredAt, kReadAt, kDurationSeconds, kDuration,
    kWaveformSamples, kReplyToSnippet, kReplyToAuthor, kReactions, kIsStarred, kMessageKeyCount
};

int messageKey(const std::string& key)
{
    static constexpr std::pair<std::string_view, int> keys[]{
        {"uid", kUid}, {"wamid", kWamid}, {"message_id", kMessageId}, {"message", kMessage},
        {"is_incoming", kIsIncoming}, {"status", kStatus}, {"messaged_at", kMessagedAt},
        {"time_formatted", kTimeFormatted}, {"error_message", kErrorMessage}, {"media_type", kMediaType},
        {"media_url", kMediaUrl}, {"file_name", kFileName}, {"file_size", kFileSize},
        {"delivered_at", kDeliveredAt}, {"read_at", kReadAt}, {"duration_seconds", kDurationSeconds},
        {"duration", kDuration}, {"waveform_samples", kWaveformSamples}, {"reply_to_snippet", kReplyToSnippet},
        {"reply_to_author", kReplyToAuthor}, {"reactions", kReactions}, {"is_starred", kIsStarred}};
    // Most names differ in length, so the scan rarely compares text: cheaper than hashing.
    for (const auto& [name, k] : keys)
        if (name == key)
            return k;
    return -1;
}

// The value when present and not null.
const Json* nonNull(const Json* value)
{
    return value && !value->is_null() ? value : nullptr;
}

std::optional<QString> optionalTextOf(const Json* value)
{
    return nonNull(value) ? std::optional<QString>(textForm(*value)) : std::nullopt;
}

std::optional<qint64> integerOf(const Json* value)
{
    return value && value->is_number_integer() ? std::optional<qint64>(value->get<qint64>()) : std::nullopt;
}

bool isTrue(const Json* value)
{
    return value && value->is_boolean() && value->get<bool>();
}

QStringList textListOf(const Json* value)
{
    QStringList out;
    if (value && value->is_array()) {
        out.reserve(qsizetype(value->size()));
        for (const Json& e : *value)
            out << textForm(e);
    }
    return out;
}

}  // namespace

WhatsAppMessage WhatsAppMessage::fromJson(const Json& object)
{
    std::array<const Json*, kMessageKeyCount> v{};
    if (object.is_object())
        for (auto it = object.begin(); it != object.end(); ++it)
            if (const int k = messageKey(it.key()); k >= 0 && !v[size_t(k)])
                v[size_t(k)] = &it.value();

    WhatsAppMessage m;
    m.uid = optionalTextOf(v[kUid]).value_or(QString());
    m.wamid = nonNull(v[kWamid]) ? optionalTextOf(v[kWamid]) : optionalTextOf(v[kMessageId]);
    m.message = optionalTextOf(v[kMessage]).value_or(QString());
    m.isIncoming = isTrue(v[kIsIncoming]);
    m.status = optionalTextOf(v[kStatus]).value_or(m.status);
    m.messagedAt = optionalTextOf(v[kMessagedAt]);

    const std::optional<QString> fallbackTime = optionalTextOf(v[kTimeFormatted]);
    const QString when = m.messagedAt ? *m.messagedAt : fallbackTime.value_or(QString());
    m.timeFormatted = when.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatTime(when);
    if (m.timeFormatted.isEmpty())
        m.timeFormatted = fallbackTime.value_or(QString());

    m.errorMessage = optionalTextOf(v[kErrorMessage]);
    m.mediaType = optionalTextOf(v[kMediaType]);
    m.mediaUrl = optionalTextOf(v[kMediaUrl]);
    m.fileName = optionalTextOf(v[kFileName]);
    m.fileSize = optionalTextOf(v[kFileSize]);
    m.deliveredAt = optionalTextOf(v[kDeliveredAt]);
    m.readAt = optionalTextOf(v[kReadAt]);
    m.durationSeconds = integerOf(v[kDurationSeconds]);
    if (!m.durationSeconds)
        m.durationSeconds = integerOf(v[kDuration]);

    if (const Json* samples = v[kWaveformSamples]; samples && samples->is_array()) {
        m.waveformSamples.reserve(qsizetype(samples->size()));
        for (const Json& s : *samples) {
            if (!s.is_number())
                throw std::runtime_error("waveform_samples holds a value that is not a number");
            m.waveformSamples << s.get<double>();
        }
    }
    m.replyToSnippet = optionalTextOf(v[kReplyToSnippet]);
    m.replyToAuthor = optionalTextOf(v[kReplyToAuthor]);
    m.reactions = textListOf(v[kReactions]);
    m.isStarred = isTrue(v[kIsStarred]);
    return m;
}

ConversationChatData ConversationChatData::fromJson(const Json& data)
{
    const Json& chat = whatsapp::unwrapOnce(data);
    const auto contactIt = chat.find("contact");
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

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

WindowState windowStateOf(cjson::View contact)
{
    const cjson::View hoursValue = contact.member("window_hours_remaining");
    const qint64 hours = hoursValue.is_number_integer() ? hoursValue.whole() : 0;
    if (contact.contains("is_window_open")) {
        const cjson::View open = contact.member("is_window_open");
        return {open.is_boolean() && open.boolean(), hours};
    }

    cjson::View stampValue = cjson::find(contact, {"last_customer_message_at", "last_message_at"});
    const std::optional<QString> stamp = stampValue ? std::optional<QString>(cjson::toText(stampValue)) : std::nullopt;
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

int messageKey(std::string_view key)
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
std::optional<QString> optionalTextOf(cjson::View value)
{
    return value && !value.is_null() ? std::optional<QString>(cjson::toText(value)) : std::nullopt;
}

// A status or media type, the few texts every message repeats, shared rather than written again
// per message.
std::optional<QString> commonTextOf(cjson::View value)
{
    static const QString kCommon[] = {QStringLiteral("sent"),  QStringLiteral("delivered"), QStringLiteral("read"),
                                      QStringLiteral("failed"), QStringLiteral("text"),     QStringLiteral("image"),
                                      QStringLiteral("audio"),  QStringLiteral("document"), QStringLiteral("video")};
    if (value.is_string()) {
        const std::string_view text = value.text();
        for (const QString& common : kCommon)
            if (QLatin1StringView(text.data(), qsizetype(text.size())) == common)
                return common;
    }
    return optionalTextOf(value);
}

std::optional<qint64> integerOf(cjson::View value)
{
    return value.is_number_integer() ? std::optional<qint64>(value.whole()) : std::nullopt;
}

bool isTrue(cjson::View value)
{
    return value.is_boolean() && value.boolean();
}

QStringList textListOf(cjson::View value)
{
    QStringList out;
    if (value.is_array()) {
        out.reserve(qsizetype(value.size()));
        for (const cjson::View e : value)
            out << cjson::toText(e);
    }
    return out;
}

// A tree read as the document reader reads its text, for callers that hold a tree.
template <typename Record>
Record readTree(const Json& value)
{
    const std::optional<cjson::Document> document = cjson::Document::parse(cjson::dump(value));
    return Record::fromJson(document ? document->root() : cjson::View());
}

}  // namespace

WhatsAppMessage WhatsAppMessage::fromJson(const Json& object)
{
    return readTree<WhatsAppMessage>(object);
}

WhatsAppMessage WhatsAppMessage::fromJson(cjson::View object)
{
    std::array<cjson::View, kMessageKeyCount> v{};
    for (const cjson::Member member : object.items())
        if (const int k = messageKey(member.key); k >= 0 && !v[size_t(k)])
            v[size_t(k)] = member.value;

    WhatsAppMessage m;
    m.uid = optionalTextOf(v[kUid]).value_or(QString());
    m.wamid = !v[kWamid].is_null() ? optionalTextOf(v[kWamid]) : optionalTextOf(v[kMessageId]);
    m.message = optionalTextOf(v[kMessage]).value_or(QString());
    m.isIncoming = isTrue(v[kIsIncoming]);
    m.status = commonTextOf(v[kStatus]).value_or(m.status);
    m.messagedAt = optionalTextOf(v[kMessagedAt]);

    const std::optional<QString> fallbackTime = optionalTextOf(v[kTimeFormatted]);
    const QString when = m.messagedAt ? *m.messagedAt : fallbackTime.value_or(QString());
    m.timeFormatted = when.isEmpty() ? QString() : CorvaniTimezoneFormatter::formatTime(when);
    if (m.timeFormatted.isEmpty())
        m.timeFormatted = fallbackTime.value_or(QString());

    m.errorMessage = optionalTextOf(v[kErrorMessage]);
    m.mediaType = commonTextOf(v[kMediaType]);
    m.mediaUrl = optionalTextOf(v[kMediaUrl]);
    m.fileName = optionalTextOf(v[kFileName]);
    m.fileSize = optionalTextOf(v[kFileSize]);
    m.deliveredAt = optionalTextOf(v[kDeliveredAt]);
    m.readAt = optionalTextOf(v[kReadAt]);
    m.durationSeconds = integerOf(v[kDurationSeconds]);
    if (!m.durationSeconds)
        m.durationSeconds = integerOf(v[kDuration]);

    if (const cjson::View samples = v[kWaveformSamples]; samples.is_array()) {
        m.waveformSamples.reserve(qsizetype(samples.size()));
        for (const cjson::View s : samples) {
            if (!s.is_number())
                throw std::runtime_error("waveform_samples holds a value that is not a number");
            m.waveformSamples << s.real();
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
    return readTree<ConversationChatData>(data);
}

ConversationChatData ConversationChatData::fromJson(cjson::View data)
{
    // One level of the service's nesting, as whatsapp::unwrapOnce reads a tree.
    const cjson::View inner = data.is_object() ? data.member("data") : cjson::View();
    const cjson::View chat = inner.is_object() ? inner : data;
    const cjson::View found = chat.is_object() ? chat.member("contact") : cjson::View();
    const cjson::View contact = found.is_object() ? found : cjson::View();

    ConversationChatData d;
    d.uid = optionalTextOf(contact.member("uid")).value_or(QString());
    d.name = optionalTextOf(contact.member("name")).value_or(d.name);
    d.waId = optionalTextOf(contact.member("wa_id")).value_or(QString());
    for (const char* key : {"assigned_agent", "operator_name"})
        if (!d.assignedAgent)
            d.assignedAgent = optionalTextOf(contact.member(key));
    d.email = optionalTextOf(contact.member("email"));
    d.tags = textListOf(contact.member("tags"));
    d.country = optionalTextOf(contact.member("country")).value_or(d.country);
    const whatsapp::WindowState window = whatsapp::windowStateOf(contact);
    d.isWindowOpen = window.isOpen;
    d.windowHoursRemaining = window.hoursRemaining;

    if (const cjson::View messages = chat.is_object() ? chat.member("messages") : cjson::View(); messages.is_array()) {
        d.messages.reserve(qsizetype(messages.size()));
        for (const cjson::View m : messages)
            d.messages << WhatsAppMessage::fromJson(m);
    }
    return d;
}

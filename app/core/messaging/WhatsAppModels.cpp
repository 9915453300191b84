/*
 * Reads the service's WhatsApp replies into conversation, account, message and chat records, and
 * holds the helpers these share: phone digits, one level of "data" nesting, the customer-care
 * window and times formatted on demand. Each Json overload passes its tree to
 * cjson::readAsDocument with its record type. The View readers pick members through fixed key
 * tables with cjson::membersOf and take texts through cjson::RecordTexts. waReadMessage fills a
 * message where it is stored, and both WhatsAppMessage::fromJson and
 * ConversationChatData::fromJson use it.
 */
#include "core/messaging/WhatsAppModels.h"

#include "core/json/RecordTexts.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/time/IsoTime.h"

#include <QStringDecoder>

#include <array>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace whatsapp {

// Only the ASCII range is kept, so "+91 98-76" gives "919876", and digits from other scripts are
// dropped.
QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

// Only one level is unwrapped: {"data":{"data":{}}} yields the middle object, and a "data" that is
// not an object leaves the outer object.
cjson::View unwrapOnce(cjson::View data)
{
    if (!data.is_object())
        return {};
    const cjson::View inner = data.member("data");
    return inner.is_object() ? inner : data;
}

WindowState windowStateOf(cjson::View contact)
{
    const cjson::View hoursValue = contact.member("window_hours_remaining");
    // Hours count only when given as a JSON integer; anything else reads as 0.
    const qint64 hours = hoursValue.is_number_integer() ? cjson::wholeValue(hoursValue).value_or(0) : 0;
    // Once the key is present it alone decides openness, even when its value is null (which reads
    // as closed), and the stamps below are not consulted.
    if (contact.contains("is_window_open")) {
        const cjson::View open = contact.member("is_window_open");
        return {open.is_boolean() && open.boolean(), hours};
    }

    cjson::View stampValue = cjson::find(contact, {"last_customer_message_at", "last_message_at"});
    const std::optional<QString> stamp = stampValue ? std::optional<QString>(cjson::toText(stampValue)) : std::nullopt;
    if (stamp) {
        if (const auto instant = isotime::parseLocalByDefault(*stamp)) {
            // For example, a stamp 5.5 hours old gives 19,800,000 ms and 5 whole hours, so the
            // window is open with 19 hours left. A future stamp, or one 24 or more hours old,
            // falls through to closed.
            const qint64 elapsedMs = instant->msecsTo(CorvaniTimezoneFormatter::now());
            const qint64 elapsedHours = elapsedMs / 3'600'000;
            if (elapsedMs >= 0 && elapsedHours <= 23)
                return {true, 24 - elapsedHours};
        }
    }
    // A closed window still reports the service's own hour count.
    return {false, hours};
}

// An empty stamp with a service time "10:30" leaves the text empty at first, so nothing is pending
// and "10:30" is kept as it is, unformatted. With neither value the text stays empty and is never
// formatted.
ShownTime ShownTime::of(std::optional<QString> stamp, std::optional<QString> serviceText)
{
    ShownTime t;
    // Without a stamp the service's own time stands for itself, formatted as a stamp would be.
    t.m_text = stamp ? std::move(*stamp) : serviceText.value_or(QString());
    t.m_fallback = serviceText.value_or(QString());
    t.m_pending = !t.m_text.isEmpty();
    if (!t.m_pending)
        t.m_text = std::move(t.m_fallback);
    return t;
}

const QString& ShownTime::text() const
{
    // Formatting runs once, on the first read. When the formatter gives nothing, the service's
    // time is shown instead, and the fallback is cleared so that only m_text holds state
    // afterwards.
    if (m_pending) {
        QString shown = CorvaniTimezoneFormatter::formatTime(m_text);
        m_text = shown.isEmpty() ? std::move(m_fallback) : std::move(shown);
        m_fallback.clear();
        m_pending = false;
    }
    return m_text;
}

bool ShownTime::operator==(const ShownTime& other) const
{
    // The same stamp and fallback read the same: a refresh compares thousands of messages.
    if (m_pending && other.m_pending && m_text == other.m_text && m_fallback == other.m_fallback)
        return true;
    // Otherwise both sides are formatted, so two different stamps that show the same text compare
    // equal.
    return text() == other.text();
}

}  // namespace whatsapp

namespace {

// Each enumerator indexes kMessageKeys, so the two lists must keep the same order and length.
enum MessageKey {
    kUid, kWamid, kMessageId, kMessage, kIsIncoming, kStatus, kMessagedAt, kTimeFormatted, kErrorMessage,
    kMediaType, kMediaUrl, kFileName, kFileSize, kDeliveredAt, kReadAt, kDurationSeconds, kDuration,
    kWaveformSamples, kReplyToSnippet, kReplyToAuthor, kReactions, kIsStarred
};
constexpr std::string_view kMessageKeys[]{
    "uid", "wamid", "message_id", "message", "is_incoming", "status", "messaged_at", "time_formatted",
    "error_message", "media_type", "media_url", "file_name", "file_size", "delivered_at", "read_at",
    "duration_seconds", "duration", "waveform_samples", "reply_to_snippet", "reply_to_author", "reactions",
    "is_starred"};

// Indexes kConversationKeys; the order of the two lists must match.
enum ConversationKey {
    kcUid, kcName, kcPhoneNumber, kcAvatarUrl, kcProfilePic, kcProfileImage, kcUnreadCount, kcLastMessage,
    kcLastMessageTime, kcIsWindowOpen
};
constexpr std::string_view kConversationKeys[]{
    "uid", "name", "phone_number", "avatar_url", "profile_pic", "profile_image", "unread_count", "last_message",
    "last_message_time", "is_window_open"};

// The value when present and not null.
std::optional<QString> optionalTextOf(cjson::View value)
{
    return cjson::present(value) ? std::optional<QString>(cjson::toText(value)) : std::nullopt;
}

// A status or media type, the few texts every message repeats, shared rather than written again
// per message.
std::optional<QString> commonTextOf(cjson::View value)
{
    // Only exact byte matches share the table's text, so "Sent" takes the general path. A value
    // that is not a string goes to optionalTextOf.
    struct Common {
        std::string_view bytes;
        QString text;
    };
    static const Common kCommon[] = {{"sent", QStringLiteral("sent")},     {"delivered", QStringLiteral("delivered")},
                                     {"read", QStringLiteral("read")},     {"failed", QStringLiteral("failed")},
                                     {"text", QStringLiteral("text")},     {"image", QStringLiteral("image")},
                                     {"audio", QStringLiteral("audio")},   {"document", QStringLiteral("document")},
                                     {"video", QStringLiteral("video")}};
    if (value.is_string()) {
        const std::string_view text = value.text();
        for (const Common& common : kCommon)
            if (common.bytes == text)
                return common.text;
    }
    return optionalTextOf(value);
}

std::optional<qint64> integerOf(cjson::View value)
{
    // 3.5 and "3" yield nothing.
    return value.is_number_integer() ? cjson::wholeValue(value) : std::nullopt;
}

bool isTrue(cjson::View value)
{
    return value.is_boolean() && value.boolean();
}

QStringList textListOf(cjson::View value)
{
    // A value that is not an array gives an empty list. Every element is taken through toText,
    // including ones that are not strings.
    QStringList out;
    if (value.is_array()) {
        out.reserve(qsizetype(value.size()));
        for (const cjson::View e : value)
            out << cjson::toText(e);
    }
    return out;
}


// Declared ahead so the fromJson readers above its definition can call it.
void waReadMessage(WhatsAppMessage& m, cjson::View object);

}  // namespace

WhatsAppConversation WhatsAppConversation::fromJson(const Json& object)
{
    return cjson::readAsDocument<WhatsAppConversation>(object);
}

WhatsAppConversation WhatsAppConversation::fromJson(cjson::View object)
{
    const auto v = cjson::membersOf<kConversationKeys>(object);
    cjson::RecordTexts texts(v, cjson::RecordTexts::LeadingMark::kept);
    WhatsAppConversation c;
    c.uid = texts.text(v[kcUid]);
    c.name = texts.text(v[kcName], c.name);
    c.phoneNumber = texts.text(v[kcPhoneNumber]);
    // The first of avatar_url, profile_pic and profile_image that yields a value wins; the later
    // keys are skipped.
    for (const int key : {kcAvatarUrl, kcProfilePic, kcProfileImage})
        if (!c.avatarUrl)
            c.avatarUrl = texts.optional(v[size_t(key)]);
    // The unread count is 0 unless it is a JSON integer.
    c.unreadCount = integerOf(v[kcUnreadCount]).value_or(0);
    c.lastMessage = texts.text(v[kcLastMessage]);
    c.lastMessageTime = texts.optional(v[kcLastMessageTime]);
    c.isWindowOpen = isTrue(v[kcIsWindowOpen]);
    return c;
}

WhatsAppAccountInfo WhatsAppAccountInfo::fromJson(const Json& data)
{
    return cjson::readAsDocument<WhatsAppAccountInfo>(data);
}

WhatsAppAccountInfo WhatsAppAccountInfo::fromJson(cjson::View data)
{
    const cjson::View o = whatsapp::unwrapOnce(data);
    // Only a present, non-null value that is not a string throws, and the check runs before any
    // field is read. Three of these keys are checked but not stored.
    for (const char* key : {"phone_number", "health_status", "phone_number_id", "waba_id"})
        if (const cjson::View v = o.member(key); cjson::present(v) && !v.is_string())
            throw std::runtime_error(std::string(key) + " is not a text");
    const cjson::View unread = o.member("unread_count");
    // For example, 3.5 or "3" throws, while null or no key gives 0.
    if (cjson::present(unread) && !unread.is_number_integer())
        throw std::runtime_error("unread_count is not an integer");

    WhatsAppAccountInfo a;
    a.isReady = isTrue(o.member("is_ready"));
    a.phoneNumber = optionalTextOf(o.member("phone_number")).value_or(QString());
    a.tokenExpired = isTrue(o.member("token_expired"));
    a.unreadCount = integerOf(unread).value_or(0);
    return a;
}

WhatsAppMessage WhatsAppMessage::fromJson(const Json& object)
{
    return cjson::readAsDocument<WhatsAppMessage>(object);
}

WhatsAppMessage WhatsAppMessage::fromJson(cjson::View object)
{
    WhatsAppMessage m;
    waReadMessage(m, object);
    return m;
}

namespace {

// Fills a fresh message where it stands: a chat reads thousands into their list, and a record of
// this size moved there once more costs as much as reading some of its fields.
void waReadMessage(WhatsAppMessage& m, cjson::View object)
{
    auto v = cjson::membersOf<kMessageKeys>(object);

    // The uid has a block of its own: the thread's measured heights are keyed by it and outlive
    // the message, and a key sharing the block would keep all of its texts.
    m.uid = cjson::RecordTexts(std::array{v[kUid]}).text(v[kUid]);
    // Clearing the slot keeps the uid out of the texts block built on the next line.
    v[kUid] = {};
    cjson::RecordTexts texts(v, cjson::RecordTexts::LeadingMark::kept);
    // A "wamid" that is present but not a string still wins over "message_id".
    m.wamid = cjson::present(v[kWamid]) ? texts.optional(v[kWamid]) : texts.optional(v[kMessageId]);
    m.message = texts.text(v[kMessage]);
    m.isIncoming = isTrue(v[kIsIncoming]);
    // The status stays "sent" when the value is missing or null.
    m.status = commonTextOf(v[kStatus]).value_or(m.status);
    m.messagedAt = texts.optional(v[kMessagedAt]);

    // The message keeps its own copy of the stamp; the time is formatted only when it is first
    // shown.
    m.timeFormatted = whatsapp::ShownTime::of(m.messagedAt, texts.optional(v[kTimeFormatted]));

    m.errorMessage = texts.optional(v[kErrorMessage]);
    m.mediaType = commonTextOf(v[kMediaType]);
    m.mediaUrl = texts.optional(v[kMediaUrl]);
    m.fileName = texts.optional(v[kFileName]);
    m.fileSize = texts.optional(v[kFileSize]);
    m.deliveredAt = texts.optional(v[kDeliveredAt]);
    m.readAt = texts.optional(v[kReadAt]);
    // "duration" is read only when "duration_seconds" is not a JSON integer.
    m.durationSeconds = integerOf(v[kDurationSeconds]);
    if (!m.durationSeconds)
        m.durationSeconds = integerOf(v[kDuration]);

    // A value that is not an array leaves the samples empty. One element that is not a number
    // throws, and the whole message is lost along with any chat reply being read.
    if (const cjson::View samples = v[kWaveformSamples]; samples.is_array()) {
        m.waveformSamples.reserve(qsizetype(samples.size()));
        for (const cjson::View s : samples) {
            if (!s.is_number())
                throw std::runtime_error("waveform_samples holds a value that is not a number");
            m.waveformSamples << s.real();
        }
    }
    m.replyToSnippet = texts.optional(v[kReplyToSnippet]);
    m.replyToAuthor = texts.optional(v[kReplyToAuthor]);
    m.reactions = textListOf(v[kReactions]);
    m.isStarred = isTrue(v[kIsStarred]);
}

}  // namespace

ConversationChatData ConversationChatData::fromJson(const Json& data)
{
    return cjson::readAsDocument<ConversationChatData>(data);
}

ConversationChatData ConversationChatData::fromJson(cjson::View data)
{
    // A chat that is not an object, or a "contact" that is not an object, leaves an empty View, so
    // every member read below gives its field's default.
    const cjson::View chat = whatsapp::unwrapOnce(data);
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

    // Messages are filled where they are stored through emplace_back. A throw from any message
    // ends the whole chat read.
    if (const cjson::View messages = chat.is_object() ? chat.member("messages") : cjson::View(); messages.is_array()) {
        d.messages.reserve(qsizetype(messages.size()));
        for (const cjson::View m : messages)
            waReadMessage(d.messages.emplace_back(), m);
    }
    return d;
}

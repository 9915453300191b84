#include "core/messaging/WhatsAppModels.h"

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

QString digitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            out += c;
    return out;
}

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
    return text() == other.text();
}

}  // namespace whatsapp

namespace {

// The values of the keys a record is read from (`Names`, in the order of its key enum), found in
// one pass over the object: a list can hold thousands of records, and each lookup by name walks
// the object's keys. A key is compared only with the names of its length.
template <const auto& Names>
auto waMembersOf(cjson::View object)
{
    constexpr size_t kCount = std::size(Names);
    constexpr size_t kLongest = 24, kPerLength = 4;
    static constexpr auto byLength = [] {
        std::array<std::array<std::int8_t, kPerLength>, kLongest + 1> table{};
        for (auto& bucket : table)
            bucket.fill(-1);
        for (size_t k = 0; k < kCount; ++k) {
            auto& bucket = table.at(Names[k].size());
            size_t free = 0;
            while (bucket.at(free) >= 0)
                ++free;
            bucket.at(free) = std::int8_t(k);
        }
        return table;
    }();
    std::array<cjson::View, kCount> v{};
    for (const cjson::Member member : object.items()) {
        if (member.key.size() > kLongest)
            continue;
        for (const std::int8_t k : byLength[member.key.size()]) {
            if (k < 0)
                break;
            const std::string_view name = Names[size_t(k)];
            if (name.front() == member.key.front() && name == member.key) {
                if (!v[size_t(k)])
                    v[size_t(k)] = member.value;
                break;
            }
        }
    }
    return v;
}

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
    return value && !value.is_null() ? std::optional<QString>(cjson::toText(value)) : std::nullopt;
}

// The texts of one record converted into one block of UTF-16 that its fields share: a list
// reads thousands of records, and a block of its own for every field would be an allocation
// each. A field shares the block the way copies of a QString share theirs, so changing one
// copies it first and the others keep their text.
class WaTexts
{
public:
    // Room for the texts among `values`.
    template <size_t N>
    explicit WaTexts(const std::array<cjson::View, N>& values)
    {
        qsizetype units = 0;
        for (const cjson::View& value : values)
            if (value.is_string())
                units += qsizetype(value.text().size());  // UTF-8 never takes fewer bytes than UTF-16 units
        if (units == 0)
            return;
        m_block = QString(units, Qt::Uninitialized);
        m_next = reinterpret_cast<char16_t*>(m_block.data());
        m_end = m_next + units;
    }

    // The value when present and not null, a text read into the block.
    std::optional<QString> optional(cjson::View value)
    {
        if (!value || value.is_null())
            return std::nullopt;
        const std::string_view utf8 = value.is_string() ? value.text() : std::string_view();
        if (utf8.empty() || qsizetype(utf8.size()) > m_end - m_next)
            return cjson::toText(value);
        char16_t* const start = m_next;
        m_next = reinterpret_cast<char16_t*>(m_decoder.appendToBuffer(
            reinterpret_cast<QChar*>(m_next), QByteArrayView(utf8.data(), qsizetype(utf8.size()))));
        QString::DataPointer& block = m_block.data_ptr();
        block.d_ptr()->ref();
        return QString(QString::DataPointer(block.d_ptr(), start, m_next - start));
    }
    QString text(cjson::View value, const QString& fallback = {}) { return optional(value).value_or(fallback); }

private:
    // As QString::fromUtf8 reads a text (a byte-order mark kept), each text on its own.
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
    QString m_block;
    char16_t* m_next = nullptr;
    char16_t* m_end = nullptr;
};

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

WhatsAppConversation WhatsAppConversation::fromJson(const Json& object)
{
    return readTree<WhatsAppConversation>(object);
}

WhatsAppConversation WhatsAppConversation::fromJson(cjson::View object)
{
    const auto v = waMembersOf<kConversationKeys>(object);
    WaTexts texts(v);
    WhatsAppConversation c;
    c.uid = texts.text(v[kcUid]);
    c.name = texts.text(v[kcName], c.name);
    c.phoneNumber = texts.text(v[kcPhoneNumber]);
    for (const int key : {kcAvatarUrl, kcProfilePic, kcProfileImage})
        if (!c.avatarUrl)
            c.avatarUrl = texts.optional(v[size_t(key)]);
    c.unreadCount = integerOf(v[kcUnreadCount]).value_or(0);
    c.lastMessage = texts.text(v[kcLastMessage]);
    c.lastMessageTime = texts.optional(v[kcLastMessageTime]);
    c.isWindowOpen = isTrue(v[kcIsWindowOpen]);
    return c;
}

WhatsAppAccountInfo WhatsAppAccountInfo::fromJson(const Json& data)
{
    return readTree<WhatsAppAccountInfo>(data);
}

WhatsAppAccountInfo WhatsAppAccountInfo::fromJson(cjson::View data)
{
    const cjson::View o = whatsapp::unwrapOnce(data);
    for (const char* key : {"phone_number", "health_status", "phone_number_id", "waba_id"})
        if (const cjson::View v = o.member(key); v && !v.is_null() && !v.is_string())
            throw std::runtime_error(std::string(key) + " is not a text");
    const cjson::View unread = o.member("unread_count");
    if (unread && !unread.is_null() && !unread.is_number_integer())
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
    return readTree<WhatsAppMessage>(object);
}

WhatsAppMessage WhatsAppMessage::fromJson(cjson::View object)
{
    auto v = waMembersOf<kMessageKeys>(object);

    // The uid has a block of its own: the thread's measured heights are keyed by it and outlive
    // the message, and a key sharing the block would keep all of its texts.
    WhatsAppMessage m;
    m.uid = optionalTextOf(v[kUid]).value_or(QString());
    v[kUid] = {};
    WaTexts texts(v);
    m.wamid = !v[kWamid].is_null() ? texts.optional(v[kWamid]) : texts.optional(v[kMessageId]);
    m.message = texts.text(v[kMessage]);
    m.isIncoming = isTrue(v[kIsIncoming]);
    m.status = commonTextOf(v[kStatus]).value_or(m.status);
    m.messagedAt = texts.optional(v[kMessagedAt]);

    m.timeFormatted = whatsapp::ShownTime::of(m.messagedAt, texts.optional(v[kTimeFormatted]));

    m.errorMessage = texts.optional(v[kErrorMessage]);
    m.mediaType = commonTextOf(v[kMediaType]);
    m.mediaUrl = texts.optional(v[kMediaUrl]);
    m.fileName = texts.optional(v[kFileName]);
    m.fileSize = texts.optional(v[kFileSize]);
    m.deliveredAt = texts.optional(v[kDeliveredAt]);
    m.readAt = texts.optional(v[kReadAt]);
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
    m.replyToSnippet = texts.optional(v[kReplyToSnippet]);
    m.replyToAuthor = texts.optional(v[kReplyToAuthor]);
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

    if (const cjson::View messages = chat.is_object() ? chat.member("messages") : cjson::View(); messages.is_array()) {
        d.messages.reserve(qsizetype(messages.size()));
        for (const cjson::View m : messages)
            d.messages << WhatsAppMessage::fromJson(m);
    }
    return d;
}

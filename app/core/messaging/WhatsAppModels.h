#pragma once
// The WhatsApp records the message service reads from the service's replies. Every reader
// gives each field its default on a missing, null or odd value; only the few typed fields
// noted below throw, which makes the whole reply unreadable. Booleans are true only for JSON
// true and integers only for JSON integers: the lenient cjson helpers are not used here.
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

struct WhatsAppConversation {
    QString uid;
    QString name = QStringLiteral("Unknown Contact");
    QString phoneNumber;
    std::optional<QString> avatarUrl;
    qint64 unreadCount = 0;
    QString lastMessage;
    std::optional<QString> lastMessageTime;
    bool isWindowOpen = false;

    static WhatsAppConversation fromJson(cjson::View object);
    static WhatsAppConversation fromJson(const Json& object);  // a tree, read as its text would be
};
// What names each record across a list's reloads.
inline QString recordKey(const WhatsAppConversation& c) { return c.uid; }

struct WhatsAppAccountInfo {
    bool isReady = false;
    QString phoneNumber;
    bool tokenExpired = false;
    qint64 unreadCount = 0;

    // Throws std::runtime_error when "phone_number", "health_status", "phone_number_id" or
    // "waba_id" is not a text, or "unread_count" not an integer.
    static WhatsAppAccountInfo fromJson(cjson::View data);
    static WhatsAppAccountInfo fromJson(const Json& data);  // a tree, read as its text would be
};

namespace whatsapp {

// A message's time as the thread shows it: the service's stamp formatted in the workspace's zone
// when it is first shown (a chat reads thousands of messages and shows a screenful), else the
// service's own formatted time. Reads and compares as the text it stands for.
class ShownTime
{
public:
    ShownTime() = default;
    ShownTime(QString shown) : m_text(std::move(shown)) {}  // a time already formatted
    // From the stamp, else the service's formatted time.
    static ShownTime of(std::optional<QString> stamp, std::optional<QString> serviceText);

    const QString& text() const;
    operator const QString&() const { return text(); }
    bool operator==(const ShownTime& other) const;

private:
    mutable QString m_text;      // the stamp until formatted, then the time shown
    mutable QString m_fallback;  // the service's formatted time, while the stamp waits
    mutable bool m_pending = false;
};

}  // namespace whatsapp

struct WhatsAppMessage {
    QString uid;
    std::optional<QString> wamid;
    QString message;
    bool isIncoming = false;
    QString status = QStringLiteral("sent");
    std::optional<QString> messagedAt;
    whatsapp::ShownTime timeFormatted;
    std::optional<QString> errorMessage;
    std::optional<QString> mediaType;
    std::optional<QString> mediaUrl;
    std::optional<QString> fileName;
    std::optional<QString> fileSize;
    std::optional<QString> deliveredAt;
    std::optional<QString> readAt;
    std::optional<qint64> durationSeconds;
    QList<double> waveformSamples;
    std::optional<QString> replyToSnippet;
    std::optional<QString> replyToAuthor;
    QStringList reactions;
    bool isStarred = false;

    // Throws std::runtime_error when an element of "waveform_samples" is not a number.
    static WhatsAppMessage fromJson(cjson::View object);
    static WhatsAppMessage fromJson(const Json& object);  // a tree, read as its text would be
};
// What names each record across a list's reloads.
inline QString recordKey(const WhatsAppMessage& m) { return m.uid.isEmpty() ? m.wamid.value_or(QString()) : m.uid; }

struct ConversationChatData {
    QString uid;
    QString name = QStringLiteral("Contact");
    QString waId;
    std::optional<QString> email;
    std::optional<QString> assignedAgent;
    QStringList tags;
    QString country = QStringLiteral("India (+91)");
    bool isWindowOpen = false;
    qint64 windowHoursRemaining = 0;
    QList<WhatsAppMessage> messages;

    static ConversationChatData fromJson(cjson::View data);
    static ConversationChatData fromJson(const Json& data);  // a tree, read as its text would be
};

namespace whatsapp {

// The ASCII digits 0 to 9 of a text, in order: a phone number as the links and sends use it.
QString digitsOnly(const QString& text);

// One level of the service's nesting: an object's "data" when that is an object, else the
// value itself when it is an object, else an empty object.
cjson::View unwrapOnce(cjson::View data);

// The customer-care window of a contact object: open, and the hours left.
struct WindowState {
    bool isOpen = false;
    qint64 hoursRemaining = 0;
};
WindowState windowStateOf(cjson::View contact);

}  // namespace whatsapp

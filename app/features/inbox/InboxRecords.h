#pragma once
// The unified inbox's records, read in place from the reply's document on the reader thread.
// A key that is missing or null reads as absent everywhere, as the tree readers read it; texts
// are kept as read and dates formatted when a row is first painted.
#include "core/json/Json.h"
#include "core/json/JsonDoc.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

namespace inbox {

using DateValue = CorvaniTimezoneFormatter::DateValue;

// A value the inbox sends back as it came (a conversation's uid or channel): its text, and the
// value itself when it is not a text, so a number goes back as a number.
struct Echo {
    QString text;
    bool present = false;         // there and not null
    std::optional<Json> nonText;  // the value when it is a number, a boolean, a list or an object

    static Echo of(cjson::View value);  // a missing or null value: absent
    static Echo ofText(const QString& text);
    // The value for a request body: null when absent.
    Json json() const;
};

// One conversation of the list.
struct Conversation {
    Echo uid;
    Echo channel;
    std::optional<QString> customerName;
    QString name;  // "name": the avatar's letter when there is no customer name
    QString customerHandle;
    QString picture;    // the first present picture key
    QString avatarUrl;  // "avatar_url" alone: the customer pane's fallback
    int unread = 0;   // a non-integer count is 0
    QString lastMessage;
    // The messaging window: the time it is measured from (the first present of the customer's
    // last message, the update, the last message), the service's own open flag and hours.
    std::optional<QString> windowFrom;
    bool markedOpen = false;
    std::optional<qint64> markedHours;  // "window_hours_remaining" as a whole number
    bool takeover = false;
    std::optional<QString> contactUid;
    std::optional<QString> phoneNumber;
    std::optional<QString> assignedUserName;
    std::optional<QString> assignedAgent;
    DateValue updated;  // "updated_at", else "last_message_at"
    mutable std::optional<QString> shownTime;  // the list's time, formatted when first painted

    static Conversation fromJson(cjson::View object);
};

// One conversation of the list. Shared so the selection is the very row of the list: an edit
// through either shows in both.
using Row = std::shared_ptr<Conversation>;
// What names a conversation across a list's reloads.
inline QString recordKey(const Row& row) { return row ? row->uid.text : QString(); }

// The list reply's rows and the unread totals by channel.
struct ConversationList {
    std::vector<Row> rows;
    int whatsappUnread = 0;
    int instagramUnread = 0;
};
ConversationList conversationListOf(cjson::View data);

// One message of a thread.
struct Message {
    QString uid;
    QString channel;
    bool incoming = false;
    std::optional<QString> message;
    QString mediaType;
    std::optional<QString> fileName;
    QString replySnippet;
    QStringList reactions;
    DateValue timestamp;
    QString status;
    mutable std::optional<QString> shownTime;  // formatted when first painted

    QString text() const { return message.value_or(QString()); }
    static Message fromJson(cjson::View object);
};
std::vector<Message> messagesOf(cjson::View data);
inline QString recordKey(const Message& m) { return m.uid; }
// Whether two messages read the same (the formatted time, a cache, aside).
bool sameMessage(const Message& a, const Message& b);

// The customer behind a conversation, from the CRM.
struct Customer {
    std::optional<QString> fullName;
    std::optional<QString> firstName;
    std::optional<QString> avatarUrl;
    std::optional<QString> profileImage;
    std::optional<QString> phoneNumber;
    std::optional<QString> email;
    std::optional<QString> stage;  // the lead's stage, else "lead_stage"
    QStringList tags;
    QString notes;  // a non-empty text only

    static Customer fromJson(cjson::View object);
};
// The customer of a contact reply's data: its "data" object, else the data itself when it
// looks like a contact, else none.
std::optional<Customer> customerOfReply(cjson::View data);

// A team member of the assignment dialog.
struct Member {
    std::optional<qint64> id;
    QString name;
    QString role;
};
std::vector<Member> membersOf(cjson::View data);

}  // namespace inbox

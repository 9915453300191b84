#pragma once
// What the unified inbox makes of its records: names, pictures, the messaging-window rule, the
// customer pane's view, replies and message actions. Pure functions, so the screen and its
// tests share one reading.
#include "features/inbox/InboxRecords.h"
#include "shared/controls/Avatar.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace inbox {

// The channel's look: "whatsapp" is WhatsApp, every other value Instagram.
bool isWhatsApp(const Conversation& row);
QString nameOf(const Conversation& row);     // the list's name: "customer_name", else "Contact"
QString initialOf(const Conversation& row);  // the avatar letter

Avatar::Style avatarStyle(bool whatsApp);

// The messaging window of a conversation at `now`: open, and the hours left.
struct Window {
    bool open = true;
    qint64 hours = 24;
};
// True when a non-WhatsApp conversation is under human takeover: the 7-day window applies.
bool humanAgentWindow(const Conversation& row);
bool isMetaWindowOpen(const Conversation& row, const QDateTime& now);
qint64 windowHoursRemaining(const Conversation& row, const QDateTime& now);
Window windowOf(const Conversation& row, const QDateTime& now);

// The strip under the thread's header.
struct Notice {
    enum class Kind { whatsAppOpen, whatsAppClosed, instagramTakeover, instagramClosed, instagramOpen };
    Kind kind;
    QString text;
    QString icon;
};
Notice noticeFor(const Conversation& row, const QDateTime& now);

// What the customer pane shows for the selection `row` and its customer (none: not known).
struct CustomerView {
    QString name;
    QString avatarName;
    QString avatarUrl;
    bool whatsApp = true;
    QString phone;
    QString email;
    QString stage;
    QString operatorName;
    QStringList tags;
    QString notes;
    bool operator==(const CustomerView&) const = default;
};
CustomerView customerViewOf(const Conversation& row, const std::optional<Customer>& customer);
// The customer of a row without a contact: its name only.
Customer customerOfRow(const Conversation& row);
// The name shown after assigning `chosen` (nothing: the pool).
QString assignedName(const std::vector<Member>& members, std::optional<qint64> chosen);

// The list's time of a row and a message's time, formatted once when first asked for.
QString shownTimeOf(const Conversation& row);
QString shownTimeOf(const Message& message);

// --- replying ---

// A refused send that speaks of the closed window: its message holds "131047" or, in any
// letter case, "window".
bool refusalNamesWindow(const QString& message);
// A message row built before the service answers: outgoing, no reactions, stamped now in UTC.
Message outgoingRow(const Conversation& conversation, const QString& message, const QString& mediaType,
                    const QString& status, const QDateTime& now);
// Every "{{1}}" of a template's text replaced by the conversation's customer name.
QString fillCustomerName(const QString& text, const Conversation* conversation);

// --- message actions ---

// The six quick reactions, in the sheet's order.
QStringList reactionMarks();
// Takes `mark` back when the row has it (its first occurrence), else adds it at the end.
void toggleReaction(Message& message, const QString& mark);
// The rows' texts at `positions` in that order, one a line; positions past the end skipped.
QString joinedTexts(const std::vector<Message>& rows, const QList<int>& positions);

}  // namespace inbox

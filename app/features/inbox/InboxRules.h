#pragma once
// What the unified inbox reads from the service's raw conversation, message, contact and
// member objects, and its messaging-window rule. Pure functions over JSON, so the screen and
// its tests share one reading.
#include "core/json/Json.h"
#include "shared/controls/Avatar.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace inbox {

// One conversation of the list. Shared so the selection is the very row of the list: an edit
// through either shows in both.
using Row = std::shared_ptr<Json>;

// The channel's look: "whatsapp" is WhatsApp, every other value Instagram.
bool isWhatsApp(const Json& row);
QString textOf(const Json& object, const char* key, const QString& fallback = {});
bool has(const Json& object, const char* key);
QString nameOf(const Json& row);          // the list's name: "customer_name", else "Contact"
QString initialOf(const Json& row);       // the avatar letter
QString pictureOf(const Json& row);       // the first present picture key, as text
int unreadOf(const Json& row);            // a non-integer count is 0
// The rows of a list reply's data: its "data" list's objects, copied, in order.
std::vector<Row> rowsOf(const Json& data);
// A total of "unread_totals": the number truncated toward zero; anything else 0.
int unreadTotal(const Json& data, const char* channel);
// The objects of a reply data's "data" list, in order.
std::vector<Json> objectsOf(const Json& data);

Avatar::Style avatarStyle(bool whatsApp);

// The messaging window of a conversation at `now`: open, and the hours left.
struct Window {
    bool open = true;
    qint64 hours = 24;
};
// The takeover flag: JSON true only.
bool takeoverOf(const Json& row);
// True when a non-WhatsApp conversation is under human takeover: the 7-day window applies.
bool humanAgentWindow(const Json& row);
bool isMetaWindowOpen(const Json& row, const QDateTime& now);
qint64 windowHoursRemaining(const Json& row, const QDateTime& now);
Window windowOf(const Json& row, const QDateTime& now);

// The strip under the thread's header.
struct Notice {
    enum class Kind { whatsAppOpen, whatsAppClosed, instagramTakeover, instagramClosed, instagramOpen };
    Kind kind;
    QString text;
    QString icon;
};
Notice noticeFor(const Json& row, const QDateTime& now);

// What the customer pane shows for the selection `row` and the customer context (null: none).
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
};
CustomerView customerViewOf(const Json& row, const Json& context);
// The customer context of a contact reply's data: its "data" object, else the data itself
// when it looks like a contact, else null.
Json contextOfReply(const Json& data);
// The context of a row without a contact: its name only.
Json contextOfRow(const Json& row);

// A team member of the assignment dialog.
struct Member {
    std::optional<qint64> id;
    QString name;
    QString role;
};
std::vector<Member> membersOf(const Json& data);
// The name shown after assigning `chosen` (nothing: the pool).
QString assignedName(const std::vector<Member>& members, std::optional<qint64> chosen);

// --- replying ---

// A refused send that speaks of the closed window: its message holds "131047" or, in any
// letter case, "window".
bool refusalNamesWindow(const QString& message);
// A message row built before the service answers: outgoing, no reactions, stamped now in UTC.
Json outgoingRow(const Json& conversation, const QString& message, const QString& mediaType, const QString& status,
                 const QDateTime& now);
// Every "{{1}}" of a template's text replaced by the conversation's customer name.
QString fillCustomerName(const QString& text, const Json& conversation);

// --- message actions ---

// The six quick reactions, in the sheet's order.
QStringList reactionMarks();
// Takes `mark` back when the row has it (its first occurrence), else adds it at the end.
void toggleReaction(Json& message, const QString& mark);
// The rows' texts at `positions` in that order, one a line; positions past the end skipped.
QString joinedTexts(const std::vector<Json>& rows, const QList<int>& positions);

}  // namespace inbox

/*
 * Turns inbox records into what the screen shows: the channel, names and avatar letters, the
 * messaging window and its notice strip, the customer pane's fields, outgoing rows built before
 * the service answers, and message actions. The window rule is layered: isMetaWindowOpen and
 * windowHoursRemaining both read the elapsed time through elapsedSecs, windowOf pairs their
 * answers, and noticeFor picks one of five notices from that pair and the channel. Most functions
 * only read their arguments; toggleReaction edits a message's reactions, and the shown-time
 * helpers fill a cached text the first time they are asked.
 */
#include "features/inbox/InboxRules.h"

#include "core/time/IsoTime.h"
#include "ui/theme/AppTheme.h"

#include <algorithm>

namespace inbox {

namespace {

// The standard window and the extended one under human takeover, both in hours; 7 * 24 = 168.
constexpr qint64 kCareHours = 24;
constexpr qint64 kAgentHours = 7 * 24;

// Seconds from the reference time to `now`, or nothing when the row has none or it is unreadable.
std::optional<qint64> elapsedSecs(const Conversation& row, const QDateTime& now)
{
    if (!row.windowFrom)
        return std::nullopt;
    // Text that cannot be read yields no value rather than a zero time, so callers treat it like a
    // missing stamp.
    const auto when = isotime::parseLocalByDefault(*row.windowFrom);
    if (!when)
        return std::nullopt;
    // This is negative when the stamp lies after `now`. For example, a stamp two hours ahead gives
    // -7200, and windowHoursRemaining then reports 24 - (-2) = 26 hours.
    return when->secsTo(now);
}
}  // namespace

bool isWhatsApp(const Conversation& row)
{
    // The channel must be present and be exactly the lowercase "whatsapp". A missing channel
    // counts as not WhatsApp here, while humanAgentWindow and customerViewOf count it as WhatsApp.
    return row.channel.present && row.channel.text == QLatin1String("whatsapp");
}

QString nameOf(const Conversation& row)
{
    return row.customerName.value_or(QStringLiteral("Contact"));
}

QString initialOf(const Conversation& row)
{
    // Uses the row's own name when no customer name is set. The channel's letter, W or I, goes to
    // Avatar::initialOf as its second argument.
    const QString name = row.customerName ? *row.customerName : row.name;
    return Avatar::initialOf(name, isWhatsApp(row) ? QStringLiteral("W") : QStringLiteral("I"));
}

Avatar::Style avatarStyle(bool whatsApp)
{
    QColor fill = whatsApp ? Palette::whatsApp : Palette::instagram;
    // The fill is the brand colour at 15% opacity; the ink colour stays opaque.
    fill.setAlphaF(0.15);
    return Avatar::Style{fill, whatsApp ? Palette::confirm : Palette::instagramInk};
}

bool humanAgentWindow(const Conversation& row)
{
    // A missing channel counts as WhatsApp here, so such a row never gets the 7-day window even
    // under takeover.
    const bool whatsApp = !row.channel.present || row.channel.text == QLatin1String("whatsapp");
    return !whatsApp && row.takeover;
}

bool isMetaWindowOpen(const Conversation& row, const QDateTime& now)
{
    // A row flagged open skips the clock entirely, and a row with no readable stamp also counts as
    // open.
    if (row.markedOpen)
        return true;
    const auto secs = elapsedSecs(row, now);
    if (!secs)
        return true;
    if (humanAgentWindow(row))
        return *secs / (24 * 3600) < 7;
    // The check counts whole hours. At 23 h 59 min the value is 23 < 24, so the window is open; at
    // 24 h it closes.
    return *secs / 3600 < kCareHours;
}

qint64 windowHoursRemaining(const Conversation& row, const QDateTime& now)
{
    // A flagged row reports its own hours, or 24 when it has none.
    if (row.markedOpen)
        return row.markedHours.value_or(kCareHours);
    const auto secs = elapsedSecs(row, now);
    if (!secs)
        return kCareHours;
    // For example, a takeover row 30 hours old gives 168 - 30 = 138. A standard row 30 hours old
    // gives 24 - 30 = -6, which is clamped to 0.
    const qint64 left = (humanAgentWindow(row) ? kAgentHours : kCareHours) - *secs / 3600;
    return left > 0 ? left : 0;
}

Window windowOf(const Conversation& row, const QDateTime& now)
{
    return {isMetaWindowOpen(row, now), windowHoursRemaining(row, now)};
}

Notice noticeFor(const Conversation& row, const QDateTime& now)
{
    const Window w = windowOf(row, now);
    const QString hours = QString::number(w.hours);
    // WhatsApp is checked first, so takeover changes the notice only for other channels.
    if (isWhatsApp(row)) {
        if (w.open)
            return {Notice::Kind::whatsAppOpen,
                    QStringLiteral("WhatsApp Care Window Active (~%1 hrs remaining). Free-form messaging permitted.").arg(hours),
                    QStringLiteral("check-circle")};
        return {Notice::Kind::whatsAppClosed,
                QStringLiteral("24-Hour Session Closed. Free-form text blocked by Meta (131047). Send template to reopen."),
                QStringLiteral("alert")};
    }
    // Takeover wins over the window state: its notice shows even when the hours have run out.
    if (row.takeover)
        return {Notice::Kind::instagramTakeover,
                QStringLiteral("Human Agent Extended: 7-Day Meta Policy Window active (~%1 hrs remaining).").arg(hours),
                QStringLiteral("users")};
    if (!w.open)
        return {Notice::Kind::instagramClosed,
                QStringLiteral("Instagram 24-hr session closed. Turn on Agent Takeover for 7-day extended window."),
                QStringLiteral("alarm")};
    return {Notice::Kind::instagramOpen,
            QStringLiteral("Instagram Standard 24h Window Active (~%1 hrs remaining).").arg(hours),
            QStringLiteral("camera")};
}

CustomerView customerViewOf(const Conversation& row, const std::optional<Customer>& customer)
{
    // A static empty customer stands in when none is known, so every field falls through to the
    // row's values and the defaults below.
    static const Customer kNone;
    const Customer& c = customer ? *customer : kNone;
    CustomerView v;
    // Unlike isWhatsApp alone, a missing channel counts as WhatsApp here.
    v.whatsApp = !row.channel.present || isWhatsApp(row);
    // Tries the contact's avatar first, then its profile image, then the row's picture.
    v.avatarUrl = c.avatarUrl ? *c.avatarUrl : c.profileImage ? *c.profileImage : row.avatarUrl;
    v.avatarName = c.fullName       ? *c.fullName
                 : c.firstName      ? *c.firstName
                 : row.customerName ? *row.customerName
                                    : QStringLiteral("Customer");
    // `name` uses only the contact's full name, while avatarName also tries the first name and the
    // row's customer name.
    v.name = c.fullName.value_or(QStringLiteral("Customer"));
    v.phone = c.phoneNumber ? *c.phoneNumber : row.phoneNumber.value_or(QStringLiteral("N/A"));
    v.email = c.email.value_or(QStringLiteral("Not specified"));
    // The stage is upper-cased, so the default reads "ACTIVE CUSTOMER".
    v.stage = c.stage.value_or(QStringLiteral("Active Customer")).toUpper();
    v.operatorName = row.assignedUserName ? *row.assignedUserName : row.assignedAgent.value_or(QStringLiteral("Unassigned"));
    v.tags = c.tags;
    v.notes = c.notes.isEmpty() ? QStringLiteral("No notes entered for this contact.") : c.notes;
    return v;
}

Customer customerOfRow(const Conversation& row)
{
    Customer c;
    c.fullName = row.customerName;
    return c;
}

QString assignedName(const std::vector<Member>& members, std::optional<qint64> chosen)
{
    // The first member whose id matches `chosen` wins; with no match the result is "Unassigned".
    for (const Member& m : members)
        if (m.id == chosen)
            return m.name;
    return QStringLiteral("Unassigned");
}

namespace {
// A record's time as `format` writes it, formatted on first use and kept.
QString inboxCachedTime(std::optional<QString>& shown, const DateValue& when, QString (*format)(const DateValue&))
{
    // The text is formatted only once. Later calls return the kept text, so a relative time does
    // not change as the clock moves on.
    if (!shown)
        shown = format(when);
    return *shown;
}
}  // namespace

QString shownTimeOf(const Conversation& row)
{
    return inboxCachedTime(row.shownTime, row.updated, &CorvaniTimezoneFormatter::formatRelativeOrTime);
}

QString shownTimeOf(const Message& message)
{
    return inboxCachedTime(message.shownTime, message.timestamp, &CorvaniTimezoneFormatter::formatTime);
}

bool refusalNamesWindow(const QString& message)
{
    return message.contains(QLatin1String("131047")) || message.contains(QLatin1String("window"), Qt::CaseInsensitive);
}

Message outgoingRow(const Conversation& conversation, const QString& message, const QString& mediaType,
                    const QString& status, const QDateTime& now)
{
    Message row;
    row.channel = conversation.channel.present ? conversation.channel.text : QString();
    row.incoming = false;
    row.message = message;
    row.mediaType = mediaType;
    // Writes UTC with milliseconds and a literal Z, for example ...T14:05:09.007Z.
    row.timestamp = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
    row.status = status;
    return row;
}

QString fillCustomerName(const QString& text, const Conversation* conversation)
{
    const QString name = conversation && conversation->customerName ? *conversation->customerName : QStringLiteral("Customer");
    // Replaces in a copy, so the caller's text stays untouched. A null conversation, or one with
    // no customer name, fills in "Customer".
    return QString(text).replace(QLatin1String("{{1}}"), name);
}

QStringList reactionMarks()
{
    return {QString::fromUtf8("\U0001F44D"), QString::fromUtf8("\u2764\uFE0F"), QString::fromUtf8("\U0001F602"),
            QString::fromUtf8("\U0001F62E"), QString::fromUtf8("\U0001F622"), QString::fromUtf8("\U0001F64F")};
}

void toggleReaction(Message& message, const QString& mark)
{
    // removeOne reports whether it removed a copy, so one call both checks for the mark and takes
    // it away.
    if (!message.reactions.removeOne(mark))
        message.reactions.append(mark);
}

QString joinedTexts(const std::vector<Message>& rows, const QList<int>& positions)
{
    QStringList texts;
    for (int i : positions)
        if (i >= 0 && i < int(rows.size()))
            texts << rows[size_t(i)].text();
    return texts.join(QLatin1Char('\n'));
}

}  // namespace inbox

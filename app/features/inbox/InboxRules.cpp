#include "features/inbox/InboxRules.h"

#include "core/time/IsoTime.h"
#include "ui/theme/AppTheme.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace inbox {

namespace {

constexpr qint64 kCareHours = 24;
constexpr qint64 kAgentHours = 7 * 24;

// Seconds from the reference time to `now`, or nothing when the row has none or it is unreadable.
std::optional<qint64> elapsedSecs(const Json& row, const QDateTime& now)
{
    const Json* reference = cjson::find(row, {"last_customer_message_at", "updated_at", "last_message_at"});
    if (!reference)
        return std::nullopt;
    const auto when = isotime::parseLocalByDefault(cjson::toText(*reference));
    if (!when)
        return std::nullopt;
    return when->secsTo(now);
}

// A JSON number toward zero; nothing for any other value, and for a real outside the 64-bit
// range (which no cast can hold) or NaN.
std::optional<qint64> wholeNumber(const Json& value)
{
    if (value.is_number_unsigned())
        return value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                                   : std::optional<qint64>(value.get<qint64>());
    if (value.is_number_integer())
        return value.get<qint64>();
    if (!value.is_number_float())
        return std::nullopt;
    const double real = std::trunc(value.get<double>());
    constexpr double kLimit = 9223372036854775808.0;  // 2^63
    if (!(real >= -kLimit && real < kLimit))
        return std::nullopt;
    return qint64(real);
}

bool markedOpen(const Json& row)
{
    const Json* flag = cjson::find(row, {"is_window_open"});
    return flag && flag->is_boolean() && flag->get<bool>();
}
}  // namespace

bool has(const Json& object, const char* key)
{
    return object.is_object() && cjson::find(object, {key}) != nullptr;
}

QString textOf(const Json& object, const char* key, const QString& fallback)
{
    const Json* value = object.is_object() ? cjson::find(object, {key}) : nullptr;
    return value ? cjson::toText(*value) : fallback;
}

bool isWhatsApp(const Json& row)
{
    return textOf(row, "channel") == QLatin1String("whatsapp");
}

QString nameOf(const Json& row)
{
    return textOf(row, "customer_name", QStringLiteral("Contact"));
}

QString initialOf(const Json& row)
{
    const QString name = has(row, "customer_name") ? textOf(row, "customer_name") : textOf(row, "name");
    return Avatar::initialOf(name, isWhatsApp(row) ? QStringLiteral("W") : QStringLiteral("I"));
}

QString pictureOf(const Json& row)
{
    const Json* url = row.is_object() ? cjson::find(row, {"avatar_url", "profile_pic", "avatar", "profile_image"}) : nullptr;
    return url ? cjson::toText(*url) : QString();
}

int unreadOf(const Json& row)
{
    const Json* count = row.is_object() ? cjson::find(row, {"unread_count"}) : nullptr;
    if (!count || !count->is_number_integer())
        return 0;
    return int(std::clamp<qint64>(count->get<qint64>(), 0, std::numeric_limits<int>::max()));
}

std::vector<Row> rowsOf(const Json& data)
{
    std::vector<Row> rows;
    for (Json& object : objectsOf(data))
        rows.push_back(std::make_shared<Json>(std::move(object)));
    return rows;
}

std::vector<Json> objectsOf(const Json& data)
{
    std::vector<Json> out;
    const Json* list = data.is_object() ? cjson::find(data, {"data"}) : nullptr;
    if (!list || !list->is_array())
        return out;
    out.reserve(list->size());
    for (const Json& element : *list)
        if (element.is_object())
            out.push_back(element);
    return out;
}

int unreadTotal(const Json& data, const char* channel)
{
    const Json* totals = data.is_object() ? cjson::find(data, {"unread_totals"}) : nullptr;
    if (!totals || !totals->is_object())
        return 0;
    const Json* value = cjson::find(*totals, {channel});
    const std::optional<qint64> n = value ? wholeNumber(*value) : std::nullopt;
    if (!n)
        return 0;
    return int(std::clamp<qint64>(*n, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

Avatar::Style avatarStyle(bool whatsApp)
{
    QColor fill = whatsApp ? Palette::whatsApp : Palette::instagram;
    fill.setAlphaF(0.15);
    return Avatar::Style{fill, whatsApp ? Palette::confirm : Palette::instagramInk};
}

bool takeoverOf(const Json& row)
{
    const Json* takeover = row.is_object() ? cjson::find(row, {"is_human_takeover"}) : nullptr;
    return takeover && takeover->is_boolean() && takeover->get<bool>();
}

bool humanAgentWindow(const Json& row)
{
    const Json* channel = cjson::find(row, {"channel"});
    const bool whatsApp = !channel || cjson::toText(*channel) == QLatin1String("whatsapp");
    return !whatsApp && takeoverOf(row);
}

bool isMetaWindowOpen(const Json& row, const QDateTime& now)
{
    if (markedOpen(row))
        return true;
    const auto secs = elapsedSecs(row, now);
    if (!secs)
        return true;
    if (humanAgentWindow(row))
        return *secs / (24 * 3600) < 7;
    return *secs / 3600 < kCareHours;
}

qint64 windowHoursRemaining(const Json& row, const QDateTime& now)
{
    if (markedOpen(row)) {
        const Json* hours = cjson::find(row, {"window_hours_remaining"});
        return (hours ? wholeNumber(*hours) : std::nullopt).value_or(kCareHours);
    }
    const auto secs = elapsedSecs(row, now);
    if (!secs)
        return kCareHours;
    const qint64 left = (humanAgentWindow(row) ? kAgentHours : kCareHours) - *secs / 3600;
    return left > 0 ? left : 0;
}

Window windowOf(const Json& row, const QDateTime& now)
{
    return {isMetaWindowOpen(row, now), windowHoursRemaining(row, now)};
}

Notice noticeFor(const Json& row, const QDateTime& now)
{
    const Window w = windowOf(row, now);
    const QString hours = QString::number(w.hours);
    if (isWhatsApp(row)) {
        if (w.open)
            return {Notice::Kind::whatsAppOpen,
                    QStringLiteral("WhatsApp Care Window Active (~%1 hrs remaining). Free-form messaging permitted.").arg(hours),
                    QStringLiteral("check-circle")};
        return {Notice::Kind::whatsAppClosed,
                QStringLiteral("24-Hour Session Closed. Free-form text blocked by Meta (131047). Send template to reopen."),
                QStringLiteral("alert")};
    }
    if (takeoverOf(row))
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

CustomerView customerViewOf(const Json& row, const Json& context)
{
    const Json c = context.is_object() ? context : Json::object();
    CustomerView v;
    v.whatsApp = !has(row, "channel") || isWhatsApp(row);
    v.avatarUrl = has(c, "avatar_url") ? textOf(c, "avatar_url")
                : has(c, "profile_image") ? textOf(c, "profile_image")
                                          : textOf(row, "avatar_url");
    v.avatarName = has(c, "full_name")       ? textOf(c, "full_name")
                 : has(c, "first_name")      ? textOf(c, "first_name")
                 : has(row, "customer_name") ? textOf(row, "customer_name")
                                             : QStringLiteral("Customer");
    v.name = textOf(c, "full_name", QStringLiteral("Customer"));
    v.phone = has(c, "phone_number") ? textOf(c, "phone_number") : textOf(row, "phone_number", QStringLiteral("N/A"));
    v.email = textOf(c, "email", QStringLiteral("Not specified"));
    const Json* lead = cjson::find(c, {"lead"});
    const Json* stage = lead && lead->is_object() ? cjson::find(*lead, {"stage"}) : nullptr;
    if (!stage)
        stage = cjson::find(c, {"lead_stage"});
    v.stage = (stage ? cjson::toText(*stage) : QStringLiteral("Active Customer")).toUpper();
    v.operatorName = has(row, "assigned_user_name") ? textOf(row, "assigned_user_name")
                                                    : textOf(row, "assigned_agent", QStringLiteral("Unassigned"));
    if (const Json* tags = cjson::find(c, {"tags"}); tags && tags->is_array())
        for (const Json& tag : *tags)
            v.tags << (tag.is_object() ? textOf(tag, "title") : cjson::toText(tag));
    const Json* notes = cjson::find(c, {"notes"});
    v.notes = notes && notes->is_string() && !notes->get_ref<const std::string&>().empty()
                  ? cjson::toText(*notes)
                  : QStringLiteral("No notes entered for this contact.");
    return v;
}

Json contextOfReply(const Json& data)
{
    if (!data.is_object())
        return nullptr;
    if (const Json* inner = cjson::find(data, {"data"}); inner && inner->is_object())
        return *inner;
    if (data.contains("full_name") || data.contains("phone_number"))
        return data;
    return nullptr;
}

Json contextOfRow(const Json& row)
{
    Json context = Json::object();
    if (const Json* name = cjson::find(row, {"customer_name"}))
        context["full_name"] = *name;
    return context;
}

std::vector<Member> membersOf(const Json& data)
{
    std::vector<Member> members;
    for (const Json& object : objectsOf(data)) {
        Member m;
        if (const Json* id = cjson::find(object, {"id"}); id && id->is_number_integer())
            m.id = id->get<qint64>();
        m.name = textOf(object, "name", QStringLiteral("Agent"));
        m.role = textOf(object, "role_title", QStringLiteral("Agent"));
        members.push_back(std::move(m));
    }
    return members;
}

QString assignedName(const std::vector<Member>& members, std::optional<qint64> chosen)
{
    for (const Member& m : members)
        if (m.id == chosen)
            return m.name;
    return QStringLiteral("Unassigned");
}

}  // namespace inbox

namespace inbox {

bool refusalNamesWindow(const QString& message)
{
    return message.contains(QLatin1String("131047")) || message.contains(QLatin1String("window"), Qt::CaseInsensitive);
}

Json outgoingRow(const Json& conversation, const QString& message, const QString& mediaType, const QString& status,
                 const QDateTime& now)
{
    Json row = Json::object();
    row["channel"] = textOf(conversation, "channel").toStdString();
    row["is_incoming"] = false;
    row["message"] = message.toStdString();
    row["media_type"] = mediaType.toStdString();
    row["reactions"] = Json::array();
    row["timestamp"] = now.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")).toStdString();
    row["status"] = status.toStdString();
    return row;
}

QString fillCustomerName(const QString& text, const Json& conversation)
{
    return QString(text).replace(QLatin1String("{{1}}"), textOf(conversation, "customer_name", QStringLiteral("Customer")));
}

QStringList reactionMarks()
{
    return {QString::fromUtf8("\U0001F44D"), QString::fromUtf8("\u2764\uFE0F"), QString::fromUtf8("\U0001F602"),
            QString::fromUtf8("\U0001F62E"), QString::fromUtf8("\U0001F622"), QString::fromUtf8("\U0001F64F")};
}

void toggleReaction(Json& message, const QString& mark)
{
    Json marks = Json::array();
    if (const Json* old = cjson::find(message, {"reactions"}); old && old->is_array())
        marks = *old;
    const std::string wanted = mark.toStdString();
    const auto found = std::find_if(marks.begin(), marks.end(),
                                    [&](const Json& m) { return m.is_string() && m.get<std::string>() == wanted; });
    if (found != marks.end())
        marks.erase(found);
    else
        marks.push_back(wanted);
    message["reactions"] = std::move(marks);
}

QString joinedTexts(const std::vector<Json>& rows, const QList<int>& positions)
{
    QStringList texts;
    for (int i : positions)
        if (i >= 0 && i < int(rows.size()))
            texts << textOf(rows[size_t(i)], "message");
    return texts.join(QLatin1Char('\n'));
}

}  // namespace inbox

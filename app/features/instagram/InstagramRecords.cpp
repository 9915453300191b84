/*
 * Turns the service's loosely typed JSON into the Instagram records the screen shows: the link
 * status with its detail rows, DM conversations cut down to row text, and rules kept whole and
 * read on demand. Missing keys fall back to fixed text, so a partial reply still renders.
 */
#include "features/instagram/InstagramRecords.h"

#include <QStringList>
#include <limits>

// A number counts only when it is exactly 1, and a string only as "1" or "true"; a null pointer,
// JSON null, objects and arrays are all off.
bool instagramIsOn(const Json* value)
{
    if (!value)
        return false;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() == 1.0;
    return value->is_string() && (*value == "1" || *value == "true");
}

namespace {

// Stricter than instagramIsOn: only a JSON boolean true passes, so 1 or "true" reads as false.
bool isTrue(const Json& object, const char* key)
{
    const Json* v = cjson::find(object, {key});
    return v && *v == true;
}

// Falls back whenever cjson::find returns nothing for `keys`; it is templated so it serves both
// Json objects and views.
template <typename Object>
QString textOf(const Object& object, std::initializer_list<const char*> keys, const QString& fallback)
{
    const auto v = cjson::find(object, keys);
    return v ? cjson::toText(*v) : fallback;
}

}  // namespace

InstagramStatus InstagramStatus::fromJson(const Json& data)
{
    InstagramStatus s;
    s.connected = isTrue(data, "is_connected");
    if (const Json* account = cjson::find(data, {"account"}); account && account->is_object())
        s.account = *account;
    if (const Json* message = cjson::find(data, {"message"}))
        s.note = cjson::toText(*message);
    return s;
}

// A connected status without a "username" gets the generic heading; a username of ana gives
// "@ana".
QString InstagramStatus::heading() const
{
    if (!connected)
        return QStringLiteral("No Account Linked");
    if (account)
        if (const Json* user = cjson::find(*account, {"username"}))
            return QLatin1Char('@') + cjson::toText(*user);
    return QStringLiteral("Connected Account");
}

// A missing account reads as an empty object, so all five rows still appear with their fallbacks.
std::vector<std::pair<QString, QString>> InstagramStatus::detailRows() const
{
    const Json a = account.value_or(Json::object());
    const auto enabled = [&](const char* key) {
        return isTrue(a, key) ? QStringLiteral("Enabled") : QStringLiteral("Disabled");
    };
    return {{QStringLiteral("Account Name"), textOf(a, {"name"}, QStringLiteral("N/A"))},
            {QStringLiteral("Business Account ID"), textOf(a, {"business_id"}, QStringLiteral("N/A"))},
            {QStringLiteral("AI DM Response"), enabled("is_ai_dm_enabled")},
            {QStringLiteral("Comment-to-DM"), enabled("is_comment_to_dm_enabled")},
            {QStringLiteral("Last Synchronized"), textOf(a, {"last_checked"}, QStringLiteral("Active"))}};
}

// A missing "sender_username" becomes "User", so the title then reads "@User".
template <typename Object>
IgConversation IgConversation::read(const Object& record)
{
    IgConversation c;
    c.username = textOf(record, {"sender_username"}, QStringLiteral("User"));
    c.preview = textOf(record, {"last_incoming_text", "last_outgoing_text"}, {});
    const QString at = textOf(record, {"last_message_at"}, {});
    c.date = at.left(at.indexOf(QLatin1Char(' ')));  // the date before the time; all of it without one
    return c;
}

IgConversation IgConversation::fromJson(const Json& record) { return read(record); }
IgConversation IgConversation::fromJson(cjson::View record) { return read(record); }

// The "IG" fallback shows only for a username that is present but empty, since a missing key
// already gave "User".
QString IgConversation::avatar() const
{
    return username.isEmpty() ? QStringLiteral("IG") : username.left(1).toUpper();
}

// A present "_id" wins even when it is not an integer; "id" is then not tried and the result is
// none. Values outside the int range also give none.
std::optional<int> IgRule::id() const
{
    const auto it = record.find("_id");
    const Json* v = it != record.end() ? &*it : cjson::find(record, {"id"});
    const std::optional<qint64> n = v && v->is_number_integer() ? cjson::wholeValue(*v) : std::nullopt;
    if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*n);
}

QString IgRule::title() const { return textOf(record, {"name", "title"}, QStringLiteral("Rule")); }

QString IgRule::trigger() const { return textOf(record, {"trigger_type"}, QStringLiteral("Keyword")); }

// Null elements print as "null", and an empty list gives "[]" rather than empty text.
QString IgRule::keywords() const
{
    const Json* v = cjson::find(record, {"keywords"});
    if (!v)
        return {};
    if (!v->is_array())
        return cjson::toText(*v);
    QStringList parts;
    for (const Json& element : *v)
        parts << (element.is_null() ? QStringLiteral("null") : cjson::toText(element));
    return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
}

bool IgRule::active() const { return instagramIsOn(cjson::find(record, {"is_active"})); }

// Non-object elements are dropped, so the result can be shorter than the reply's array; a "data"
// that is not an array gives none.
std::vector<IgConversation> conversationsFromJson(cjson::View data)
{
    std::vector<IgConversation> out;
    const cjson::View list = cjson::find(data, {"data"});
    if (!list.is_array())
        return out;
    out.reserve(list.size());
    for (const cjson::View element : list)
        if (element.is_object())
            out.push_back(IgConversation::fromJson(element));
    return out;
}

std::vector<IgRule> rulesFromJson(const Json& data)
{
    std::vector<IgRule> out;
    for (const Json& element : cjson::listAt(data, {"data"}))
        if (element.is_object())
            out.push_back(IgRule{element});
    return out;
}

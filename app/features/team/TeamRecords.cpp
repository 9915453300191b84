/*
 * Reads member rows kept as raw JSON. It covers integers that may arrive as text, an identifier
 * that must work as a path segment, status and role, and the match against the signed-in user.
 * Each reader falls back instead of throwing when the row is not an object or the key is missing.
 */
#include "features/team/TeamRecords.h"

#include "core/api/ApiEndpoints.h"

#include <QRegularExpression>

namespace team {

std::optional<qint64> wholeNumber(const TeamMember& member, const char* key)
{
    if (!member.is_object())
        return std::nullopt;
    const auto it = member.find(key);
    if (it == member.end())
        return std::nullopt;
    if (it->is_number_integer())
        return cjson::wholeValue(*it);
    if (it->is_string()) {
        // At most 18 digits keeps every match inside qint64, so toLongLong cannot overflow; "12a",
        // " 2" and "" match nothing and give nothing.
        static const QRegularExpression digits(QStringLiteral("^-?[0-9]{1,18}$"));
        const QString text = cjson::fromStd(it->get<std::string>());
        if (digits.match(text).hasMatch())
            return text.toLongLong();
    }
    return std::nullopt;
}

QString identifierOf(const TeamMember& member)
{
    const QString id = cjson::identifier(member, {"uid", "id"});
    // "." and ".." cannot stand as a path segment: such a member has no usable identifier.
    return ApiEndpoints::segment(id).isNull() ? QString() : id;
}

bool isActive(const TeamMember& member)
{
    // A missing or null status is active; otherwise "1" written as text is active too, and text
    // such as "active" counts as suspended because it is no whole number.
    if (!member.is_object() || !member.contains("status") || member["status"].is_null())
        return true;
    return wholeNumber(member, "status") == 1;
}

bool isAdmin(const TeamMember& member) { return wholeNumber(member, "role_id") == kRoleAdmin; }

int startRole(const TeamMember& member)
{
    const auto role = wholeNumber(member, "role_id");
    // Any role other than 2, including a missing or unreadable one, starts the dialog at the agent
    // role 3.
    return role == kRoleAdmin ? kRoleAdmin : kRoleAgent;
}

QString textOr(const TeamMember& member, const char* key, const QString& fallback)
{
    if (!member.is_object())
        return fallback;
    const auto it = member.find(key);
    if (it == member.end() || it->is_null())
        return fallback;
    return cjson::toText(*it);
}

QString roleTitle(const TeamMember& member)
{
    return textOr(member, "role_title", isAdmin(member) ? QStringLiteral("Admin") : QStringLiteral("Agent"));
}

std::vector<TeamMember> membersFrom(const Json& data)
{
    std::vector<TeamMember> rows;
    if (!data.is_object())
        return rows;
    const auto it = data.find("data");
    if (it == data.end() || !it->is_array())
        return rows;
    for (const Json& element : *it)
        if (element.is_object())
            rows.push_back(element);
    return rows;
}

bool isSelf(const TeamMember& member, const Json& user)
{
    if (!member.is_object() || !user.is_object())
        return false;
    const auto mine = wholeNumber(user, "id");
    const auto theirs = wholeNumber(member, "id");
    // When both records have a numeric id, those ids alone decide, even if they differ; uid and
    // email are tried only when an id is missing.
    if (mine && theirs)
        return *mine == *theirs;
    const QString uid = textOr(user, "uid", {});
    if (!uid.isEmpty() && textOr(member, "uid", {}) == uid)
        return true;
    const QString email = textOr(user, "email", {}).trimmed();
    // Emails are trimmed and compared without case; an empty email on the user never matches
    // anyone.
    return !email.isEmpty() && textOr(member, "email", {}).trimmed().compare(email, Qt::CaseInsensitive) == 0;
}

}  // namespace team

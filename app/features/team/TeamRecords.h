#pragma once
#include "core/json/Json.h"

#include <QString>
#include <optional>
#include <vector>

// One row of the workspace's member list, kept as the service sent it: the inbox's assignment
// dialog reads the same rows, so nothing is converted or dropped.
using TeamMember = Json;

namespace team {

constexpr int kRoleAdmin = 2;  // vendor administrator
constexpr int kRoleAgent = 3;  // vendor agent / operator

// An integer, or an integer written as text ("2"); nothing for anything else.
std::optional<qint64> wholeNumber(const TeamMember& member, const char* key);
// "uid" as text, else "id" as text: the member's segment in the member paths; empty when
// neither is there or the value cannot be a segment.
QString identifierOf(const TeamMember& member);
// Active unless "status" says otherwise: a missing status is active, 1 is active, any other
// value is suspended.
bool isActive(const TeamMember& member);
bool isAdmin(const TeamMember& member);
// The role the role dialog starts at: the member's 2 or 3, else the agent role.
int startRole(const TeamMember& member);
QString roleTitle(const TeamMember& member);
// A present value as text (texts as they are, other values in compact form), else `fallback`.
QString textOr(const TeamMember& member, const char* key, const QString& fallback);
// The elements of the reply data's "data" list that are objects, in order.
std::vector<TeamMember> membersFrom(const Json& data);
// True when the row is the signed-in user's own account (`user` is its stored record).
bool isSelf(const TeamMember& member, const Json& user);

}  // namespace team

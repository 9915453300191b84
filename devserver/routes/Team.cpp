// The workspace's team: invitations, role changes, access toggles and removals on the
// "team_members" collection (the list itself is served with the inbox's routes). Only
// administrators manage the team, and nobody changes their own access.
#include "devserver/DevServer.h"
#include "devserver/Routes.h"

#include <QDateTime>
#include <QRegularExpression>
#include <variant>

namespace team_routes {
namespace {

using Reply = DevServer::Reply;
using Request = DevServer::Request;

// A caller counts as an agent only when a session user exists and its role_id is 3, the role that
// invite and changeRole label "Agent". A request with no session user is not refused by this
// check.
bool isAgent(const Request& req) { return req.sessionUser && req.sessionUser->value("role_id", 0) == 3; }

Reply refusedToAgent()
{
    return Reply::fail(QStringLiteral("Only workspace administrators can manage the team."), 403);
}

// The member whose "uid" or, failing that, integer "id" is the path's identifier.
Json* memberOf(Json& members, const QString& id)
{
    // Two passes make a uid match win over an id match anywhere in the list: a path of "5" picks a
    // member whose uid is "5" even if another member has integer id 5.
    for (Json& m : members) {
        const auto uid = m.find("uid");
        if (uid != m.end() && uid->is_string() && QString::fromStdString(uid->get<std::string>()) == id)
            return &m;
    }
    for (Json& m : members) {
        const auto num = m.find("id");
        if (num != m.end() && num->is_number_integer() && QString::number(num->get<qint64>()) == id)
            return &m;
    }
    return nullptr;
}

bool isCaller(const Request& req, const Json& member)
{
    // Without a session user no member is the caller, so the self-change guard does not apply.
    if (!req.sessionUser)
        return false;
    const auto id = member.find("id");
    // A member is the caller when its integer id equals the session user's id, or else when its
    // non-empty email equals the session email exactly; this comparison is case-sensitive, unlike
    // invite's duplicate check.
    if (id != member.end() && id->is_number_integer() && req.sessionUser->value("id", Json()) == *id)
        return true;
    const std::string email = member.value("email", std::string());
    return !email.empty() && req.sessionUser->value("email", std::string()) == email;
}

// The member action's checks in order: the caller's role, the member, the caller's own row.
std::variant<Json*, Reply> target(DevServer& server, const Request& req)
{
    // The checks run in this order, so an agent gets 403 even for an unknown member, and a missing
    // member gets 404 before the self check. The variant carries either the member's address or
    // the refusal to return.
    if (isAgent(req))
        return refusedToAgent();
    Json* member = memberOf(server.collection(req, "team_members"), req.pathArgs.value(0));
    if (!member)
        return Reply::fail(QStringLiteral("Team member not found."), 404);
    if (isCaller(req, *member))
        return Reply::fail(QStringLiteral("You cannot change your own access."), 422);
    return member;
}

Reply invite(DevServer& server, const Request& req)
{
    if (isAgent(req))
        return refusedToAgent();
    static const QRegularExpression address(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = req.text("email").trimmed();
    if (!address.match(email).hasMatch())
        return Reply::fail(QStringLiteral("Please enter a valid email address."), 422);
    Json& members = server.collection(req, "team_members");
    for (const Json& m : members)
        if (QString::fromStdString(m.value("email", std::string())).compare(email, Qt::CaseInsensitive) == 0)
            return Reply::fail(QStringLiteral("This user is already a member of your workspace."), 422);
    // Any role value other than "2", including a missing one, invites an agent with role 3.
    const bool admin = req.text("role") == QLatin1String("2");
    const QString local = email.section(QLatin1Char('@'), 0, 0);
    members.push_back(Json{{"id", DevServer::nextId(members)},
                           {"uid", DevServer::newUid(QStringLiteral("usr")).toStdString()},
                           {"name", local.toStdString()},
                           {"email", email.toStdString()},
                           {"role_id", admin ? 2 : 3},
                           {"role_title", admin ? "Vendor Admin" : "Agent"},
                           {"status", 1},
                           {"created_at", DevServer::isoTime(QDateTime::currentDateTimeUtc())}});
    return Reply::ok(Json::array(), QStringLiteral("Invitation sent to %1").arg(email));
}

Reply changeRole(DevServer& server, const Request& req)
{
    auto found = target(server, req);
    if (auto* refusal = std::get_if<Reply>(&found))
        return *refusal;
    Json& member = *std::get<Json*>(found);
    // Same rule as invite: only "2" makes an admin and anything else sets 3; the title is kept in
    // step with the id.
    const int role = req.text("role_id") == QLatin1String("2") ? 2 : 3;
    member["role_id"] = role;
    member["role_title"] = role == 2 ? "Vendor Admin" : "Agent";
    return Reply::ok(Json::array(), QStringLiteral("Role updated successfully."));
}

Reply toggleStatus(DevServer& server, const Request& req)
{
    auto found = target(server, req);
    if (auto* refusal = std::get_if<Reply>(&found))
        return *refusal;
    Json& member = *std::get<Json*>(found);
    // A missing or null status counts as active, as does 1. Any other value, such as 0 or the
    // string "1", counts as suspended. So a member without a status is set to 0 on the first
    // toggle.
    const bool active = !member.contains("status") || member["status"].is_null() || member["status"] == 1;
    member["status"] = active ? 0 : 1;
    return Reply::ok(Json::array(), active ? QStringLiteral("Access suspended.") : QStringLiteral("Access restored."));
}

Reply removeMember(DevServer& server, const Request& req)
{
    auto found = target(server, req);
    if (auto* refusal = std::get_if<Reply>(&found))
        return *refusal;
    // The pointer from target addresses an element of this same collection, so the member is found
    // by address rather than by id or uid.
    Json& members = server.collection(req, "team_members");
    const Json* member = std::get<Json*>(found);
    for (auto it = members.begin(); it != members.end(); ++it)
        if (&*it == member) {
            // erase invalidates both the iterator and the member pointer, so the loop stops at
            // once.
            members.erase(it);
            break;
        }
    return Reply::ok(Json::array(), QStringLiteral("Member removed."));
}

}  // namespace
}  // namespace team_routes

void registerTeamRoutes(DevServer& server)
{
    using namespace team_routes;
    // Every team route is POST with the same flag; in the paths, "<id>" supplies pathArgs[0],
    // which target reads.
    const auto on = [&server](const char* path, Reply (*handler)(DevServer&, const Request&)) {
        server.route("POST", QString::fromLatin1(path), true,
                     [&server, handler](const Request& req) { return handler(server, req); });
    };
    on("/api/vendor/team/members/invite", invite);
    on("/api/vendor/team/member/<id>/role", changeRole);
    on("/api/vendor/team/member/<id>/status", toggleStatus);
    on("/api/vendor/team/member/<id>/delete", removeMember);
}

/*
 * Wraps the team service calls as coroutines. members reads the rows through team::membersFrom.
 * Each administrator action posts to its own path and hands the reply to outcomeOf with that
 * action's fallback text.
 */
#include "features/team/TeamRepository.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"

namespace {
// Built outside the coroutines: GCC 12 cannot keep an initializer list in a coroutine frame.
Json teamInviteBody(const QString& email, const QString& role)
{
    // Both fields go out as strings, so the role is sent as text such as "2".
    return Json{{"email", cjson::toStd(email)}, {"role", cjson::toStd(role)}};
}
Json teamRoleBody(int roleId) { return Json{{"role_id", roleId}}; }
}  // namespace

namespace TeamRepository {

QCoro::Task<Result<std::vector<TeamMember>>> members()
{
    using R = Result<std::vector<TeamMember>>;
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/team/members"), {}, cjson::objectOrEmpty);
    // A reply that succeeds but carries no data is a failure too, with the service's message or
    // the fixed text when that message is empty.
    if (!reply.success() || !reply.data)
        co_return R::failure(reply.message.isEmpty()
                                 ? QStringLiteral("Unable to load workspace team members from server.")
                                 : reply.message);
    // Data without a "data" array gives an empty but successful list, still carrying the service's
    // message.
    co_return R::success(team::membersFrom(*reply.data), reply.message);
}

QCoro::Task<Result<bool>> invite(QString email, QString role)
{
    const ApiResponse reply =
        co_await ApiClient::post(QStringLiteral("/api/vendor/team/members/invite"), teamInviteBody(email, role));
    co_return outcomeOf(reply, QStringLiteral("Failed to send invitation."));
}

QCoro::Task<Result<bool>> changeRole(QString memberId, int roleId)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::teamMemberRoleUpdate(memberId), teamRoleBody(roleId));
    co_return outcomeOf(reply, QStringLiteral("Failed to update role."));
}

QCoro::Task<Result<bool>> toggleStatus(QString memberId)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::teamMemberStatusToggle(memberId));
    co_return outcomeOf(reply, QStringLiteral("Failed to update status."));
}

QCoro::Task<Result<bool>> remove(QString memberId)
{
    const ApiResponse reply = co_await ApiClient::post(ApiEndpoints::teamMemberDelete(memberId));
    co_return outcomeOf(reply, QStringLiteral("Failed to remove member."));
}

}  // namespace TeamRepository

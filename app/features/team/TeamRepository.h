#pragma once
#include "core/api/Result.h"
#include "features/team/TeamRecords.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

// The workspace's team: the member list and the administrator's actions on it. The actions read
// nothing back but success and message.
namespace TeamRepository {
QCoro::Task<Result<std::vector<TeamMember>>> members();
// `role` as the service takes it here: "2" or "3".
QCoro::Task<Result<bool>> invite(QString email, QString role);
QCoro::Task<Result<bool>> changeRole(QString memberId, int roleId);
QCoro::Task<Result<bool>> toggleStatus(QString memberId);
QCoro::Task<Result<bool>> remove(QString memberId);
}  // namespace TeamRepository

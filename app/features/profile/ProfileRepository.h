#pragma once
#include "core/api/Result.h"
#include "core/json/Json.h"

#include <QString>
#include <qcoro/qcorotask.h>

// The business profile, its edits and the plan status shown beside it.
namespace ProfileRepository {
// The profile object (the data's "profile" when that is an object, else the data itself).
QCoro::Task<Result<Json>> profile();
// The subscription record (see profile::subscriptionOf).
QCoro::Task<Result<Json>> subscription();
// Sends the given keys; they replace the stored ones.
QCoro::Task<Result<bool>> update(Json fields, QString fallback);
}  // namespace ProfileRepository

#pragma once
#include "core/api/Result.h"
#include "features/onboarding/OnboardingRecords.h"

#include <qcoro/qcorotask.h>

// The workspace's setup checklist kept by the service.
namespace OnboardingRepository {
QCoro::Task<Result<OnboardingState>> state();
QCoro::Task<Result<bool>> saveStep(qint64 step);
}  // namespace OnboardingRepository

#include "features/onboarding/OnboardingRepository.h"

#include "core/api/ApiClient.h"

#include <stdexcept>

namespace {
// Built outside the coroutine: GCC 12 cannot keep an initializer list in a coroutine frame.
Json stepBody(qint64 step) { return Json{{"step", step}}; }

// The state is an object: any other data makes the reply unreadable in the service client,
// which then says so as it says of a body that is not JSON.
Json objectData(Json data)
{
    if (!data.is_object())
        throw std::runtime_error("data is not an object");
    return data;
}

Result<OnboardingState> readState(const ApiResponse& reply)
{
    if (!reply.success() || !reply.data)
        return Result<OnboardingState>::failure(
            reply.message.isEmpty() ? QStringLiteral("Unable to load onboarding status right now.") : reply.message);
    try {
        return Result<OnboardingState>::success(OnboardingState::fromJson(*reply.data), reply.message);
    } catch (const std::exception& e) {
        return Result<OnboardingState>::failure(
            QStringLiteral("Failed to load onboarding state: %1").arg(QString::fromUtf8(e.what())));
    }
}
}  // namespace

namespace OnboardingRepository {

QCoro::Task<Result<OnboardingState>> state()
{
    const ApiResponse reply = co_await ApiClient::get(QStringLiteral("/api/vendor/onboarding"), {}, objectData);
    co_return readState(reply);
}

QCoro::Task<Result<bool>> saveStep(qint64 step)
{
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/vendor/onboarding/save-step"), stepBody(step));
    co_return outcomeOf(reply, QStringLiteral("Could not save step %1.").arg(step));
}

}  // namespace OnboardingRepository

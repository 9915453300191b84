/*
 * Restores the stored session at start-up, keeping it only when its role id maps to an admitted
 * role type and clearing it otherwise; sign-out simply clears it.
 */
#include "core/auth/SessionManager.h"

#include "core/auth/TokenManager.h"

#include <qcoro/qcorofuture.h>

QCoro::Task<bool> SessionManager::restoreSession()
{
    co_await TokenManager::init();
    if (!TokenManager::isAuthenticated())
        co_return false;
    // A missing or non-integer role maps to unauthorized through the value_or(0) default.
    if (userRoleTypeFromId(TokenManager::userRole()) != UserRoleType::unauthorized)
        co_return true;
    co_await TokenManager::clearSession();
    co_return false;
}

QCoro::Task<void> SessionManager::terminateSession()
{
    co_await TokenManager::clearSession();
}

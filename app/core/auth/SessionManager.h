#pragma once
#include <qcoro/qcorotask.h>

// Restores or ends the session at start-up and sign-out.
class SessionManager {
public:
    // True when a token with an admitted role (1, 2 or 3) is stored; any other stored role
    // is cleared.
    static QCoro::Task<bool> restoreSession();
    static QCoro::Task<void> terminateSession();
};

#pragma once
#include "core/api/Result.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

// The session a sign-in stored: the role that decides which home opens (none when the service
// said yes without a session to keep).
struct SignedIn {
    std::optional<qint64> role;
};

// Sign-in, registration, password recovery and sign-out against the service.
class AuthRepository {
public:
    static QCoro::Task<Result<SignedIn>> login(QString email, QString password, bool rememberMe);
    // Registration and recovery hand back the service's confirmation (empty when it sent none).
    static QCoro::Task<Result<QString>> registerVendor(QString email, QString firstName, QString lastName,
                                                       QString mobileNumber, QString password,
                                                       QString passwordConfirmation, bool termsAccepted,
                                                       QString vendorTitle);
    static QCoro::Task<Result<QString>> forgotPassword(QString email);
    // The session is cleared here whatever the service answers.
    static QCoro::Task<Result<bool>> logout();
};

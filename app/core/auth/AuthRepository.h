#pragma once
#include "core/api/ApiResponse.h"

#include <QString>
#include <qcoro/qcorotask.h>

// Sign-in, registration, password recovery and sign-out against the service.
class AuthRepository {
public:
    static QCoro::Task<ApiResponse> login(QString email, QString password, bool rememberMe);
    static QCoro::Task<ApiResponse> registerVendor(QString email, QString firstName, QString lastName,
                                                   QString mobileNumber, QString password,
                                                   QString passwordConfirmation, bool termsAccepted,
                                                   QString vendorTitle);
    static QCoro::Task<ApiResponse> forgotPassword(QString email);
    static QCoro::Task<ApiResponse> logout();
};

#include "core/auth/AuthRepository.h"

#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"

#include <qcoro/qcorofuture.h>

QCoro::Task<ApiResponse> AuthRepository::login(QString email, QString password, bool rememberMe)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["remember"] = rememberMe ? "1" : "0";
    ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/user/login-process"), body, cjson::objectOrEmpty);
    if (!reply.success() || !reply.data)
        co_return reply;
    const Json* token = cjson::find(*reply.data, {"access_token"});
    const Json* info = cjson::find(*reply.data, {"auth_info"});
    // A token that is empty or not a text, or a record that is not an object, cannot make a
    // session: nothing is stored and the sign-in fails.
    if (!token || !info || !token->is_string() || token->get_ref<const std::string&>().empty() || !info->is_object())
        co_return ApiResponse::error(QStringLiteral("Incomplete session payload returned by server"));
    co_await TokenManager::saveSession(QString::fromStdString(token->get<std::string>()), *info);
    co_return reply;
}

QCoro::Task<ApiResponse> AuthRepository::registerVendor(QString email, QString firstName, QString lastName,
                                                        QString mobileNumber, QString password,
                                                        QString passwordConfirmation, bool termsAccepted,
                                                        QString vendorTitle)
{
    Json body = Json::object();
    body["first_name"] = firstName.trimmed().toStdString();
    body["last_name"] = lastName.trimmed().toStdString();
    body["vendor_title"] = vendorTitle.trimmed().toStdString();
    body["email"] = email.trimmed().toStdString();
    body["mobile_number"] = mobileNumber.trimmed().toStdString();
    body["phone_number"] = mobileNumber.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = passwordConfirmation.toStdString();
    body["terms_and_conditions"] = termsAccepted ? "1" : "0";
    co_return co_await ApiClient::post(QStringLiteral("/api/user/process-sign-up"), body, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> AuthRepository::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    co_return co_await ApiClient::post(QStringLiteral("/api/user/forgot-password"), body, cjson::objectOrEmpty);
}

QCoro::Task<ApiResponse> AuthRepository::logout()
{
    ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/user/logout"));
    co_await TokenManager::clearSession();
    co_return reply;
}

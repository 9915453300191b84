/*
 * Sends sign-in, vendor registration, password recovery and sign-out requests to the service
 * through ApiClient, and turns each reply into a Result. Login stores a session through
 * TokenManager only when the reply carries a non-empty text token and an object record. It then
 * reports the role that TokenManager reads back from what it holds. Registration and recovery
 * share authConfirmation, which passes the service's message through, or a fixed fallback when a
 * failed reply has none. Logout waits for the service's reply and only then clears the stored
 * session.
 */
#include "core/auth/AuthRepository.h"

#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"

#include <qcoro/qcorofuture.h>

namespace {
// The role is read back from what was stored, the one place the rest of the app reads it too.
Result<SignedIn> authSignedInNow(const QString& message)
{
    // The role comes from whatever record TokenManager holds at this moment, so it is none when no
    // record is held.
    SignedIn session;
    session.role = TokenManager::userRole();
    return Result<SignedIn>::success(session, message);
}

Result<QString> authConfirmation(const ApiResponse& reply, const QString& fallback)
{
    // The fallback is used only for a failure that came with an empty message; a success with an
    // empty message yields an empty value.
    if (!reply.success())
        return Result<QString>::failure(reply.message.isEmpty() ? fallback : reply.message);
    return Result<QString>::success(reply.message, reply.message);
}
}  // namespace

QCoro::Task<Result<SignedIn>> AuthRepository::login(QString email, QString password, bool rememberMe)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    body["password"] = password.toStdString();
    // Sent as the text "1" or "0", not as a JSON boolean.
    body["remember"] = rememberMe ? "1" : "0";
    QCoro::Task<ApiResponse> request = ApiClient::post(QStringLiteral("/api/user/login-process"), body, cjson::objectOrEmpty);
    const ApiResponse reply = co_await std::move(request);
    if (!reply.success())
        co_return Result<SignedIn>::failure(reply.message.isEmpty() ? QStringLiteral("Login failed. Please check your credentials.")
                                                                    : reply.message);
    // A success with no data stores nothing and still counts as signed in.
    if (!reply.data)
        co_return authSignedInNow(reply.message);
    const Json* token = cjson::find(*reply.data, {"access_token"});
    const Json* info = cjson::find(*reply.data, {"auth_info"});
    // A token that is empty or not a text, or a record that is not an object, cannot make a
    // session: nothing is stored and the sign-in fails.
    if (!token || !info || !token->is_string() || token->get_ref<const std::string&>().empty() || !info->is_object())
        co_return Result<SignedIn>::failure(QStringLiteral("Incomplete session payload returned by server"));
    // saveSession updates memory at once; awaiting it also waits until the queued file write has
    // finished.
    co_await TokenManager::saveSession(QString::fromStdString(token->get<std::string>()), *info);
    co_return authSignedInNow(reply.message);
}

QCoro::Task<Result<QString>> AuthRepository::registerVendor(QString email, QString firstName, QString lastName,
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
    // The same trimmed number goes under both mobile_number and phone_number.
    body["phone_number"] = mobileNumber.trimmed().toStdString();
    body["password"] = password.toStdString();
    body["password_confirmation"] = passwordConfirmation.toStdString();
    // As with remember, the terms flag travels as the text "1" or "0".
    body["terms_and_conditions"] = termsAccepted ? "1" : "0";
    // Started outside the co_await: GCC 12 mishandles the temporaries of such expressions.
    QCoro::Task<ApiResponse> request = ApiClient::post(QStringLiteral("/api/user/process-sign-up"), body, cjson::objectOrEmpty);
    const ApiResponse reply = co_await std::move(request);
    co_return authConfirmation(reply, QStringLiteral("Registration failed. Please verify your details."));
}

QCoro::Task<Result<QString>> AuthRepository::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = email.trimmed().toStdString();
    QCoro::Task<ApiResponse> request = ApiClient::post(QStringLiteral("/api/user/forgot-password"), body, cjson::objectOrEmpty);
    const ApiResponse reply = co_await std::move(request);
    co_return authConfirmation(reply, QStringLiteral("Unable to send password reset link. Please verify your email."));
}

QCoro::Task<Result<bool>> AuthRepository::logout()
{
    // The reply is awaited first, so the session is still held while the logout request is made
    // and sent.
    const ApiResponse reply = co_await ApiClient::post(QStringLiteral("/api/user/logout"));
    // clearSession does nothing when the running chain acts for an account that has already ended.
    co_await TokenManager::clearSession();
    co_return outcomeOf(reply, QStringLiteral("Logout failed"));
}

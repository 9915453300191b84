#pragma once
#include "core/json/Json.h"

#include <QFuture>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

// The process-wide session: the bearer token and the signed-in user's record, mirrored in
// the encrypted session file. Memory changes at once; the file follows through the queue
// of SessionFile, so callers may fire the returned futures and forget them.
class TokenManager {
public:
    static QCoro::Task<void> init();
    static QFuture<void> saveSession(const QString& token, const Json& authInfo);
    static QFuture<void> updateRefreshedToken(const QString& token);
    static QFuture<void> clearSession();
    // The service refused the session a request was made under (a 401, or reaction 9): it is
    // cleared, and, when one was held, the handler hears the reply's message. Later replies of that session are
    // stale by then and never come here.
    static QFuture<void> rejectSession(const QString& message);
    // What happens when the service refuses the session; the UI layer shows the sign-in page.
    // Returns the handler it replaces.
    static std::function<void(const QString& message)> setRejectedHandler(
        std::function<void(const QString& message)> handler);
    static QCoro::Task<std::optional<Json>> getUserData();

    // The role id as the whole number it was sent as; none when absent or not a JSON integer.
    static std::optional<qint64> userRole();
    static std::optional<QString> userTimezone();
    static bool isAuthenticated();
    // The stored base-address override; `error` is set when the preferences cannot be read.
    static std::optional<QString> getCustomBaseUrl(QString* error = nullptr);

    static const std::optional<QString>& accessToken();
    static const std::optional<Json>& authInfo();
    static bool isInitialized();
    // Changes whenever a session is saved or cleared; a reply to a request built under an
    // older generation must not touch the current session.
    static quint64 sessionGeneration();

    static void resetForTesting();
};

// The four roles, chosen from the role id.
enum class UserRoleType { superAdmin, vendorAdmin, vendorUser, unauthorized };
UserRoleType userRoleTypeFromId(std::optional<qint64> roleId);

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

    // The account a piece of code acts for. What a chain of requests does after a reply acts for
    // the account its request was made under: the service client resumes it inside a scope of
    // that generation, and refuses to build a request for one that is no longer current. A
    // sign-in or sign-out made inside a scope moves the scope along; a refusal by the service
    // does not (the chain it ended belongs to the account that is gone).
    class AccountScope {
    public:
        explicit AccountScope(quint64 generation);
        ~AccountScope();
        AccountScope(const AccountScope&) = delete;
        AccountScope& operator=(const AccountScope&) = delete;

    private:
        friend class TokenManager;
        quint64 _generation;
        AccountScope* _outer;
    };
    // The generation the running code acts for: its innermost scope's, else the current one.
    static quint64 actingGeneration();
    // What runs when a session ends (signed out or refused), with the generation that ended and
    // the service's reason when it refused the session: the service client ends that account's
    // exchanges still under way. Returns the one replaced.
    static std::function<void(quint64 ended, const QString& reason)> setSessionEndedHook(
        std::function<void(quint64 ended, const QString& reason)> hook);

    static void resetForTesting();

private:
    // Ends the session; `moveScope` says whether the running chain goes on for the signed-out
    // state (its own sign-out) or stays with the account that ended (a refusal by the service).
    static QFuture<void> endSession(bool moveScope, const QString& reason = {});
};

// The four roles, chosen from the role id.
enum class UserRoleType { superAdmin, vendorAdmin, vendorUser, unauthorized };
UserRoleType userRoleTypeFromId(std::optional<qint64> roleId);

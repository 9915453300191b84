#include "core/auth/TokenManager.h"

#include "core/auth/Preferences.h"
#include "core/auth/SessionFile.h"
#include "core/time/CorvaniTimezoneFormatter.h"

#include <limits>
#include <utility>
#include <qcoro/qcorofuture.h>

namespace {
const QString kTokenKey = QStringLiteral("cv_secure_access_token");
const QString kAuthInfoKey = QStringLiteral("cv_secure_auth_info");

std::optional<QString> g_accessToken;
std::optional<Json> g_authInfo;
bool g_initialized = false;
quint64 g_generation = 0;
std::function<void(const QString&)> g_onRejected;
std::function<void(quint64, const QString&)> g_onEnded;
// The innermost account scope of this thread (the UI thread's chains; workers have none).
thread_local TokenManager::AccountScope* t_scope = nullptr;

// A code path that acts for an account signed out since may not change the session of the next.
bool actsForEndedAccount() { return TokenManager::actingGeneration() != TokenManager::sessionGeneration(); }

void applyUserTimezone()
{
    if (auto zone = TokenManager::userTimezone(); zone && !zone->isEmpty())
        CorvaniTimezoneFormatter::setWorkspaceTimezone(*zone);
}

QFuture<void> asVoid(QFuture<bool> f)
{
    return f.then([](bool) {});
}
}  // namespace

QCoro::Task<void> TokenManager::init()
{
    if (g_initialized)
        co_return;
    const quint64 generation = g_generation;
    const auto entries = co_await SessionFile::readAll();
    // A sign-in or sign-out that happened while the file was read wins over the file.
    if (g_initialized || generation != g_generation)
        co_return;
    g_accessToken.reset();
    g_authInfo.reset();
    if (entries) {
        g_accessToken = entries->value(kTokenKey, QString());
        if (!entries->contains(kTokenKey))
            g_accessToken.reset();
        const QString info = entries->value(kAuthInfoKey);
        bool ok = true;
        if (!info.isEmpty()) {
            auto parsed = cjson::parse(info.toUtf8());
            if (!parsed || !(parsed->is_object() || parsed->is_null()))
                ok = false;
            else if (parsed->is_object())
                g_authInfo = *parsed;
        }
        if (ok)
            applyUserTimezone();
        else {
            g_accessToken.reset();
            g_authInfo.reset();
        }
    }
    g_initialized = true;
}

QFuture<void> TokenManager::saveSession(const QString& token, const Json& authInfo)
{
    g_accessToken = token;
    g_authInfo = authInfo;
    g_initialized = true;
    ++g_generation;
    // The chain that signed in acts for the new account.
    if (t_scope)
        t_scope->_generation = g_generation;
    applyUserTimezone();
    return asVoid(SessionFile::write({{kTokenKey, token}, {kAuthInfoKey, cjson::dumpText(authInfo)}}));
}

QFuture<void> TokenManager::updateRefreshedToken(const QString& token)
{
    // Only a live session takes a new token; a late reply never revives a cleared one.
    if (!g_accessToken || actsForEndedAccount())
        return QtFuture::makeReadyFuture();
    g_accessToken = token;
    return asVoid(SessionFile::write({{kTokenKey, token}}));
}

QFuture<void> TokenManager::endSession(bool moveScope, const QString& reason)
{
    const quint64 ended = g_generation;
    g_accessToken.reset();
    g_authInfo.reset();
    ++g_generation;
    if (moveScope && t_scope)
        t_scope->_generation = g_generation;
    CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
    QFuture<void> removed = asVoid(SessionFile::remove({kTokenKey, kAuthInfoKey}));
    if (g_onEnded)
        g_onEnded(ended, reason);
    return removed;
}

QFuture<void> TokenManager::clearSession()
{
    if (actsForEndedAccount())
        return QtFuture::makeReadyFuture();
    return endSession(true);
}

QFuture<void> TokenManager::rejectSession(const QString& message)
{
    if (actsForEndedAccount())
        return QtFuture::makeReadyFuture();
    // A refusal with no session held (a sign-in the service answers with 401) ends nothing: the
    // page that asked shows the refusal itself.
    const bool live = g_accessToken.has_value();
    QFuture<void> cleared = endSession(false, message);
    // The sign-in page that follows belongs to no ended account.
    if (live && g_onRejected) {
        const AccountScope signedOut(g_generation);
        g_onRejected(message);
    }
    return cleared;
}

TokenManager::AccountScope::AccountScope(quint64 generation) : _generation(generation), _outer(t_scope)
{
    t_scope = this;
}

TokenManager::AccountScope::~AccountScope() { t_scope = _outer; }

quint64 TokenManager::actingGeneration() { return t_scope ? t_scope->_generation : g_generation; }

std::function<void(quint64, const QString&)> TokenManager::setSessionEndedHook(
    std::function<void(quint64, const QString&)> hook)
{
    return std::exchange(g_onEnded, std::move(hook));
}

std::function<void(const QString&)> TokenManager::setRejectedHandler(std::function<void(const QString&)> handler)
{
    return std::exchange(g_onRejected, std::move(handler));
}

QCoro::Task<std::optional<Json>> TokenManager::getUserData()
{
    if (!g_initialized)
        co_await init();
    // A copy: QCoro moves from a non-const lvalue handed to co_return.
    const std::optional<Json> record = g_authInfo;
    co_return record;
}

std::optional<qint64> TokenManager::userRole()
{
    if (!g_authInfo)
        return std::nullopt;
    const Json* v = cjson::find(*g_authInfo, {"role_id"});
    if (!v)
        v = cjson::find(*g_authInfo, {"user_roles__id"});
    // A role that is not an integer admits nobody. It is read whole: one cut to fewer bits
    // could land on an admitted role. (Past 64 bits it is no role at all.)
    if (!v || !v->is_number_integer())
        return std::nullopt;
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        return std::nullopt;
    return v->get<qint64>();
}

std::optional<QString> TokenManager::userTimezone()
{
    if (!g_authInfo)
        return std::nullopt;
    const Json& info = *g_authInfo;
    auto zoneIn = [](const Json& level) -> std::optional<QString> {
        const Json* v = cjson::find(level, {"timezone"});
        if (!v)
            return std::nullopt;
        if (v->is_string() || v->is_number() || v->is_boolean())
            return cjson::toText(*v);
        return std::nullopt;
    };
    if (auto z = zoneIn(info))
        return z;
    for (const char* level : {"profile", "vendor", "settings"}) {
        const Json* nested = cjson::find(info, {level});
        if (nested && nested->is_object())
            if (auto z = zoneIn(*nested))
                return z;
    }
    return std::nullopt;
}

bool TokenManager::isAuthenticated() { return g_accessToken && !g_accessToken->isEmpty(); }

std::optional<QString> TokenManager::getCustomBaseUrl(QString* error)
{
    return Preferences::text(QStringLiteral("cv_base_url"), error);
}

const std::optional<QString>& TokenManager::accessToken() { return g_accessToken; }
const std::optional<Json>& TokenManager::authInfo() { return g_authInfo; }
bool TokenManager::isInitialized() { return g_initialized; }
quint64 TokenManager::sessionGeneration() { return g_generation; }

void TokenManager::resetForTesting()
{
    SessionFile::waitForPending();
    g_accessToken.reset();
    g_authInfo.reset();
    g_initialized = false;
    ++g_generation;
    Preferences::resetForTesting();
}

UserRoleType userRoleTypeFromId(std::optional<qint64> roleId)
{
    switch (roleId.value_or(0)) {
    case 1: return UserRoleType::superAdmin;
    case 2: return UserRoleType::vendorAdmin;
    case 3: return UserRoleType::vendorUser;
    default: return UserRoleType::unauthorized;
    }
}

#include "core/api/ApiClient.h"

#include "core/api/BuildConfig.h"
#include "core/api/SecureUrl.h"
#include "core/auth/TokenManager.h"
#include "core/net/Http.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <coroutine>
#include <utility>

namespace {
int g_jsonTimeoutMs = 20000;
int g_uploadTimeoutMs = 60000;
HttpSession* g_client = nullptr;
QThreadPool* g_readerPool = nullptr;

// An exchange under way, JSON or upload: the application's end aborts it, and so does the end
// of the account it was made for.
struct OpenExchange {
    QPointer<HttpReply> reply;
    quint64 account = 0;
    // Set when the account's end aborted it: the service's reason when it refused the account,
    // else empty.
    std::optional<QString>* accountEnded = nullptr;
};
QList<OpenExchange> g_open;

const QString kNoInternet = QStringLiteral("No internet connection. Please check your network.");
// ApiEndpoints hands over a null path when an identifier cannot be a path segment: the record
// has none that can be sent, and nothing goes out.
const QString kBadPath = QStringLiteral("This record has no identifier.");
// What a request of an account that has signed out ends with: never sent, or ended under way.
const QString kAccountEnded = QStringLiteral("Request cancelled: the account that made it has signed out.");

// The account's exchanges still under way end with it: nothing of theirs reaches the next one.
void endExchangesOf(quint64 account, const QString& reason)
{
    const QList<OpenExchange> open = g_open;
    for (const OpenExchange& exchange : open)
        if (exchange.account == account && exchange.reply && !exchange.reply->isFinished()) {
            *exchange.accountEnded = reason;
            exchange.reply->abort();
        }
}

void shutDownWithTheApplication()
{
    static const bool registered = [] {
        qAddPostRoutine(ApiClient::shutdown);
        TokenManager::setSessionEndedHook(endExchangesOf);
        return true;
    }();
    (void)registered;
}

HttpSession* client()
{
    if (!g_client) {
        g_client = new HttpSession;
        shutDownWithTheApplication();
    }
    return g_client;
}

// The bearer token travels only over TLS, or to this machine.
bool mayCarryToken(const QUrl& url) { return isSecureOrLoopback(url); }

// The account a request is made for: the generation the running chain acts for, and the session
// its reply may act on, the one whose token it carries. A request sent without a token (before
// the session was restored, or from a page of an earlier session) says nothing about the
// session, so its reply can neither refresh nor end it.
constexpr quint64 kNoSession = ~quint64(0);
struct Account {
    quint64 generation = 0;
    quint64 session = kNoSession;
};
Account accountOf(const HeaderList& headers)
{
    Account account{TokenManager::actingGeneration(), kNoSession};
    for (const auto& h : headers)
        if (h.first == "Authorization")
            account.session = TokenManager::sessionGeneration();
    return account;
}

// No request is built for an account that has signed out since the chain asking began.
std::optional<ApiResponse> refuseForEndedAccount()
{
    if (TokenManager::actingGeneration() != TokenManager::sessionGeneration())
        return ApiResponse::error(kAccountEnded);
    return std::nullopt;
}

// Resumes a chain inside the scope of its account: what it does up to its next wait (its next
// request included) acts for that account.
void resumeFor(quint64 account, std::coroutine_handle<> waiting)
{
    const TokenManager::AccountScope scope(account);
    waiting.resume();
}

// One thread reads the replies handed to a worker: the memory of what it builds comes from one
// heap arena, which the next reply reuses, where a pool of threads would each keep their own.
QThreadPool* readerPool()
{
    if (!g_readerPool) {
        g_readerPool = new QThreadPool(QCoreApplication::instance());
        g_readerPool->setMaxThreadCount(1);
        QObject::connect(g_readerPool, &QObject::destroyed, [] { g_readerPool = nullptr; });
    }
    return g_readerPool;
}

// Runs `work` on the reader thread; the awaiting chain resumes on this thread, in its account's
// scope. (A posted call, not a future watcher: the application's end delivers it.)
template <typename T>
class OnReader {
public:
    OnReader(std::function<T()> work, quint64 account) : _work(std::move(work)), _account(account) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        readerPool()->start([this, waiting] {
            _result.emplace(_work());
            _work = {};
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [waiting, account = _account] { resumeFor(account, waiting); },
                Qt::QueuedConnection);
        });
    }
    T await_resume() { return std::move(*_result); }

private:
    std::function<T()> _work;
    quint64 _account;
    std::optional<T> _result;
};

// Waits for `reply` to finish; the chain resumes in its account's scope.
class FinishedFor {
public:
    FinishedFor(HttpReply* reply, quint64 account) : _reply(reply), _account(account) {}
    bool await_ready() const noexcept { return !_reply || _reply->isFinished(); }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        _connection = QObject::connect(
            _reply, &HttpReply::finished, _reply,
            [this, waiting] {
                QObject::disconnect(_connection);
                resumeFor(_account, waiting);
            },
            Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}

private:
    QPointer<HttpReply> _reply;
    quint64 _account;
    QMetaObject::Connection _connection;
};

}  // namespace

void ApiClient::setTimeoutsForTesting(int jsonMs, int uploadMs)
{
    g_jsonTimeoutMs = jsonMs;
    g_uploadTimeoutMs = uploadMs;
}

void ApiClient::shutdown()
{
    // A coroutine waiting on a reply that is deleted unfinished never resumes: its frames and
    // those of every caller up the chain would stay suspended for good. Aborted replies read
    // as failures; the queued wake-ups of the coroutines are delivered here, as no event loop
    // runs any more. A chain that sends another request on a failure is ended in the next
    // round; the last round delivers what the ended chains passed on.
    // Replies being read on the reader thread are finished first: their chains go on with them.
    for (int round = 0; round < 8; ++round) {
        const QList<OpenExchange> open = std::exchange(g_open, {});
        for (const OpenExchange& exchange : open)
            if (exchange.reply && !exchange.reply->isFinished())
                exchange.reply->abort();
        const bool reading = g_readerPool && g_readerPool->activeThreadCount() > 0;
        if (g_readerPool)
            g_readerPool->waitForDone();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (open.isEmpty() && !reading)
            break;
    }
    delete g_client;
    g_client = nullptr;
}

QString ApiClient::getBaseUrl(QString* error)
{
    QString readError;
    const auto custom = TokenManager::getCustomBaseUrl(&readError);
    if (!readError.isEmpty()) {
        if (error)
            *error = readError;
        return {};
    }
    if (custom && !custom->isEmpty()) {
        QString base = *custom;
        while (base.endsWith(QLatin1Char('/')))
            base.chop(1);
        // An override is used only when it is an absolute https address, or http to this
        // machine; anything else could send the session to a stranger.
        if (!isSecureOrLoopback(QUrl(base, QUrl::StrictMode))) {
            if (error)
                *error = QStringLiteral("unusable base address override \"%1\"").arg(base);
            return {};
        }
        return base;
    }
    return BuildConfig::backendOrigin();
}

QueryParams ApiClient::mergedQuery(const QString& endpoint, const QueryParams& queryParams)
{
    return querytext::merged(endpoint, queryParams);
}

QString ApiClient::wireQuery(const QueryParams& params) { return querytext::wire(params); }

QString ApiClient::canonicalizeEndpointForSigning(const QString& endpoint, const QueryParams& queryParams)
{
    return querytext::canonical(endpoint, queryParams);
}

QByteArray ApiClient::signature(const QString& token, const QString& method, const QString& canonicalPath,
                                const QByteArray& timestamp, const QByteArray& nonce, const QByteArray& body)
{
    QString path = canonicalPath;
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    const QByteArray bodyHash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    const QByteArray signedText = method.toUpper().toUtf8() + '\n' + path.toUtf8() + '\n' + timestamp + '\n'
        + nonce + '\n' + bodyHash;
    return QMessageAuthenticationCode::hash(signedText, token.toUtf8(), QCryptographicHash::Sha256).toHex();
}

static QPair<QByteArray, QByteArray> timestampAndNonce()
{
    using namespace std::chrono;
    const auto seconds = duration_cast<std::chrono::seconds>(system_clock::now().time_since_epoch()).count();
    const auto micros = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    // Seeded from the system once per process; every request draws a fresh value.
    const quint32 n = QRandomGenerator::global()->bounded(quint32(0x7FFFFFFF));  // 0 <= n < 2^31 - 1
    return {QByteArray::number(qint64(seconds)), QByteArray::number(qint64(micros)) + '_' + QByteArray::number(n, 16)};
}

HeaderList ApiClient::_buildHeaders(const QByteArray& body, const QString& canonicalPath, const QString& method,
                                    bool allowBearer)
{
    const QByteArray marker = BuildConfig::requestMarker().toUtf8();
    const auto [timestamp, nonce] = timestampAndNonce();
    HeaderList headers{
        {"Accept", "application/json"},
        {"Content-Type", "application/json"},
        {"User-Agent", "Corvani-OS-Client/1.0"},
        {"X-Requested-With", "XMLHttpRequest"},
        {"Api-Request-Signature", marker},
        {"X-Corvani-Mobile-Signature", marker},
        {"X-Corvani-Timestamp", timestamp},
        {"X-Corvani-Nonce", nonce},
    };
    if (allowBearer && TokenManager::isAuthenticated()) {
        const QString token = *TokenManager::accessToken();
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
        headers.append({"X-Corvani-Signature-V2", signature(token, method, canonicalPath, timestamp, nonce, body)});
    }
    return headers;
}

ApiResponse ApiClient::_handleResponse(const RawReply& reply, const Converter& fromJson, quint64 generation)
{
    return _applyToSession(parseReply(reply, fromJson), generation);
}

ApiResponse ApiClient::_applyToSession(ParsedReply parsed, quint64 generation)
{
    // Only the session the request was made under may be refreshed or ended by its reply.
    if (generation == TokenManager::sessionGeneration()) {
        if (!parsed.refreshedToken.isEmpty())
            TokenManager::updateRefreshedToken(parsed.refreshedToken);
        if (parsed.endsSession)
            TokenManager::rejectSession(parsed.response.message);
    }
    return std::move(parsed.response);
}

std::optional<QString> ApiClient::transportFailure(int error, bool hasStatus, const QString& errorText,
                                                   const QString& failurePrefix)
{
    switch (error) {
    case net::noError:
        return std::nullopt;
    case net::connectionRefused:
    case net::hostNotFound:
    case net::temporaryNetworkFailure:
    case net::networkSessionFailed:
    case net::proxyConnectionRefused:
    case net::proxyNotFound:
    // Qt has no code of its own for "network unreachable" and "host unreachable": it reports
    // them as an unknown network error before any reply arrived.
    case net::unknownNetwork:
        if (!hasStatus)
            return kNoInternet;
        break;
    default:
        break;
    }
    // Codes from 200 up to the protocol ones stand for HTTP statuses: the reply is there to be
    // read. Anything below (connection, TLS, proxy) broke the exchange, even after its head.
    // (407 is the one status Qt files among the proxy codes.)
    const bool brokeExchange = (error < net::contentAccessDenied && error != net::proxyAuthenticationRequired)
        || error == net::protocolFailure;
    if (!hasStatus || brokeExchange)
        return failurePrefix + errorText;
    return std::nullopt;
}

namespace {
enum class Outcome { Finished, TimedOut, TooLarge, AccountEnded };

// An exchange as it ended, and its body as it arrived.
struct Arrived {
    Outcome outcome = Outcome::Finished;
    QString endedWith;  // why the account it was made for ended under way, when it did
    QList<QByteArray> body;  // the pieces as the network delivered them
    qint64 size = 0;
};

// Takes what has arrived of the body, each piece as the network delivered it (nothing copied
// here: the reader joins them), up to what a reply may hold.
void takeArrived(Arrived& arrived, HttpReply* reply)
{
    if (arrived.outcome != Outcome::Finished || !reply->isOpen())
        return;
    QByteArray piece = reply->readAll();
    if (piece.isEmpty())
        return;
    arrived.size += piece.size();
    arrived.body.append(std::move(piece));
}

// Runs one exchange with a limit on the whole of it (or, for uploads, on its head) and
// stops reading a body that grows beyond what a JSON reply may be. The chain resumes in the
// scope of `account`.
QCoro::Task<Arrived> awaitWithLimit(HttpReply* reply, int limitMs, bool headOnly, quint64 account)
{
    shutDownWithTheApplication();
    Arrived arrived;
    std::optional<QString> accountEnded;
    g_open.append({reply, account, &accountEnded});
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, reply, [&arrived, reply] {
        arrived.outcome = Outcome::TimedOut;
        reply->abort();
    });
    if (headOnly)
        QObject::connect(reply, &HttpReply::metaDataChanged, &timer, &QTimer::stop);
    const QMetaObject::Connection progress = QObject::connect(
        reply, &HttpReply::downloadProgress, reply, [&arrived, reply](qint64 received, qint64 total) {
            if (arrived.outcome == Outcome::Finished
                && (received > ApiClient::kMaxReplyBytes || total > ApiClient::kMaxReplyBytes)) {
                arrived.outcome = Outcome::TooLarge;
                arrived.body.clear();
                QMetaObject::invokeMethod(reply, &HttpReply::abort, Qt::QueuedConnection);
            }
        });
    const QMetaObject::Connection pieces =
        QObject::connect(reply, &HttpReply::readyRead, reply, [&arrived, reply] { takeArrived(arrived, reply); });
    timer.start(limitMs);
    const QPointer<HttpReply> guard(reply);
    FinishedFor finished(reply, account);
    co_await finished;
    timer.stop();
    if (guard) {
        QObject::disconnect(progress);
        QObject::disconnect(pieces);
        takeArrived(arrived, reply);
    }
    g_open.removeIf([reply](const OpenExchange& open) { return !open.reply || open.reply == reply; });
    if (accountEnded) {
        arrived.outcome = Outcome::AccountEnded;
        arrived.endedWith = accountEnded->isEmpty() ? kAccountEnded : *accountEnded;
    }
    co_return arrived;
}

// Redirects come back as the reply: the signed request is never sent on elsewhere.
net::Request buildRequest(QByteArray method, const QUrl& url, const HeaderList& headers, QByteArray body = {})
{
    net::Request request;
    request.method = std::move(method);
    request.url = url;
    request.headers = headers;
    request.body = std::move(body);
    return request;
}

QUrl joinUrl(const QString& base, const QString& path, const QString& query = {})
{
    QUrl url(base + path, QUrl::TolerantMode);
    if (!query.isEmpty())
        url.setQuery(query, QUrl::StrictMode);
    return url;
}

// A reply with an HTTP status is a reply to read, whatever the network calls an error;
// only a reply without status is a transport failure.
// A reply cut off mid-body carries a status and an error: the whole exchange must complete.
std::optional<ApiResponse> failureOf(HttpReply* reply, const Arrived& arrived, const QString& timeoutMessage,
                                     const QString& failurePrefix)
{
    const Outcome outcome = arrived.outcome;
    // Ended with its account: with the service's reason when the service refused the account.
    if (outcome == Outcome::AccountEnded)
        return ApiResponse::error(arrived.endedWith);
    if (outcome == Outcome::TimedOut)
        return ApiResponse::error(timeoutMessage);
    if (outcome == Outcome::TooLarge)
        return ApiResponse::error(failurePrefix
                                  + QStringLiteral("reply larger than %1 MB").arg(ApiClient::kMaxReplyBytes >> 20));
    const bool hasStatus = reply->status().has_value();
    if (const auto failure = ApiClient::transportFailure(reply->error(), hasStatus, reply->errorString(), failurePrefix))
        return ApiResponse::error(*failure);
    return std::nullopt;
}

// How a reply's data is read: through a converter of its tree, or in place by a view reader.
struct ReplyReading {
    Converter convert;
    ViewReader view;
};

ParsedReply parseWith(const RawReply& raw, const ReplyReading& how)
{
    return how.view ? parseReply(raw, how.view) : parseReply(raw, how.convert);
}

QByteArray joined(QList<QByteArray> pieces)
{
    if (pieces.size() == 1)
        return std::move(pieces.front());
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    QByteArray whole;
    whole.reserve(size);
    for (QByteArray& piece : pieces) {
        whole.append(piece);
        piece = QByteArray();
    }
    return whole;
}

// Reads a reply that arrived whole: a small one here, anything larger on the reader thread, so
// the window never waits for a long reply, whoever asked for it and whether or not anyone
// still wants it. What the reply does to the session is done here, on this thread.
QCoro::Task<ApiResponse> readArrived(RawReply head, Arrived arrived, ReplyReading how, Account account)
{
    if (arrived.size <= ApiClient::kReadHereBytes) {
        head.body = joined(std::move(arrived.body));
        co_return ApiClient::_applyToSession(parseWith(head, how), account.session);
    }
    OnReader<ParsedReply> reading(
        [raw = std::move(head), pieces = std::move(arrived.body), how = std::move(how)]() mutable {
            raw.body = joined(std::move(pieces));
            return parseWith(raw, how);
        },
        account.generation);
    ParsedReply parsed = co_await reading;
    co_return ApiClient::_applyToSession(std::move(parsed), account.session);
}

// The reply's status and headers, its body left to be read.
RawReply headOf(HttpReply* reply)
{
    RawReply raw;
    raw.status = reply->status().value_or(0);
    for (const auto& h : reply->rawHeaderPairs())
        raw.headers.append({h.first, h.second});
    return raw;
}

QCoro::Task<ApiResponse> runJson(QByteArray method, QUrl url, HeaderList headers, QByteArray body, ReplyReading reading,
                                 Account account)
{
    HttpReply* reply = client()->send(buildRequest(std::move(method), url, headers, std::move(body)));
    const QPointer<HttpReply> guard(reply);
    Arrived arrived = co_await awaitWithLimit(reply, g_jsonTimeoutMs, false, account.generation);
    if (!guard)
        co_return ApiResponse::error(QStringLiteral("Network request failed: request was cancelled"));
    reply->deleteLater();
    const QString timeoutMessage = QStringLiteral("Connection timed out. Server is taking too long to respond.");
    if (auto failure = failureOf(reply, arrived, timeoutMessage, QStringLiteral("Network request failed: ")))
        co_return std::move(*failure);
    co_return co_await readArrived(headOf(reply), std::move(arrived), std::move(reading), account);
}

// Why a JSON request cannot be sent at all (its account has signed out, a refused identifier,
// an unusable base address), or nothing with `base` set.
std::optional<ApiResponse> refuseBeforeSending(const QString& endpoint, QString* base)
{
    if (auto ended = refuseForEndedAccount())
        return ended;
    if (endpoint.isNull())
        return ApiResponse::error(kBadPath);
    QString error;
    *base = ApiClient::getBaseUrl(&error);
    if (base->isEmpty())
        return ApiResponse::error(QStringLiteral("Network request failed: ") + error);
    return std::nullopt;
}

QCoro::Task<ApiResponse> getWith(QString endpoint, QueryParams queryParams, ReplyReading reading)
{
    QString base;
    if (auto refused = refuseBeforeSending(endpoint, &base))
        co_return *refused;
    const QUrl url = joinUrl(base, querytext::pathPart(endpoint),
                             ApiClient::wireQuery(ApiClient::mergedQuery(endpoint, queryParams)));
    const HeaderList headers = ApiClient::_buildHeaders(
        {}, ApiClient::canonicalizeEndpointForSigning(endpoint, queryParams), QStringLiteral("GET"), mayCarryToken(url));
    co_return co_await runJson("GET", url, headers, {}, std::move(reading), accountOf(headers));
}
}  // namespace

QCoro::Task<ApiResponse> ApiClient::get(QString endpoint, QueryParams queryParams, Converter fromJson)
{
    ReplyReading reading{std::move(fromJson), {}};
    co_return co_await getWith(std::move(endpoint), std::move(queryParams), std::move(reading));
}

QCoro::Task<ApiResponse> ApiClient::getRead(QString endpoint, QueryParams queryParams, ViewReader read)
{
    ReplyReading reading{{}, std::move(read)};
    co_return co_await getWith(std::move(endpoint), std::move(queryParams), std::move(reading));
}

QCoro::Task<ApiResponse> ApiClient::post(QString endpoint, std::optional<Json> body, Converter fromJson)
{
    QString base;
    if (auto refused = refuseBeforeSending(endpoint, &base))
        co_return *refused;
    if (!endpoint.startsWith(QLatin1Char('/')))
        endpoint.prepend(QLatin1Char('/'));
    const QByteArray bodyText = body ? cjson::dump(*body) : QByteArray();
    const qsizetype q = endpoint.indexOf(QLatin1Char('?'));
    const QUrl url = q < 0 ? joinUrl(base, endpoint) : joinUrl(base, endpoint.left(q), endpoint.mid(q + 1));
    const HeaderList headers =
        _buildHeaders(bodyText, canonicalizeEndpointForSigning(endpoint), QStringLiteral("POST"), mayCarryToken(url));
    ReplyReading reading{std::move(fromJson), {}};
    co_return co_await runJson("POST", url, headers, bodyText, std::move(reading), accountOf(headers));
}

QCoro::Task<ApiResponse> ApiClient::uploadMultipartFile(QueryParams fields, QByteArray fileBytes, QString fileName,
                                                        QString mimeType)
{
    if (auto ended = refuseForEndedAccount())
        co_return *ended;
    QString error;
    const QString base = getBaseUrl(&error);
    if (base.isEmpty())
        co_return ApiResponse::error(QStringLiteral("Multipart upload failed: ") + error);
    const QUrl url = joinUrl(base, QStringLiteral("/api/vendor/chat/send-media"));

    HeaderList headers;
    for (const auto& h : _buildHeaders({}, QString(), QStringLiteral("POST"), false)) {
        if (h.first != "Content-Type")
            headers.append(h);
    }
    if (mayCarryToken(url) && TokenManager::isAuthenticated())
        headers.append({"Authorization", "Bearer " + TokenManager::accessToken()->toUtf8()});

    net::Request request = buildRequest("POST", url, headers);
    for (const auto& field : fields) {
        QString name = field.first;
        name.replace(QLatin1Char('"'), QStringLiteral("%22"));
        request.form.append({QStringLiteral("form-data; name=\"%1\"").arg(name), QString(), field.second.toUtf8()});
    }
    QString safeName = fileName;
    safeName.replace(QLatin1Char('"'), QStringLiteral("%22")).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    QString contentType = QStringLiteral("application/octet-stream");
    if (mimeType.contains(QLatin1Char('/'))) {
        const QStringList pieces = mimeType.split(QLatin1Char('/'));
        contentType = pieces.at(0) + QLatin1Char('/') + pieces.at(1);
    }
    request.form.append({QStringLiteral("form-data; name=\"file\"; filename=\"%1\"").arg(safeName), contentType,
                         std::move(fileBytes)});

    // Each upload has its own connection, closed once its reply has been read.
    HttpSession uploadClient;
    HttpReply* reply = uploadClient.send(request);
    const Account account = accountOf(headers);
    Arrived arrived = co_await awaitWithLimit(reply, g_uploadTimeoutMs, true, account.generation);
    std::unique_ptr<HttpReply> owned(reply);
    if (auto failure = failureOf(reply, arrived, QStringLiteral("Upload timed out. Server is taking too long to respond."),
                                 QStringLiteral("Multipart upload failed: ")))
        co_return std::move(*failure);
    co_return co_await readArrived(headOf(reply), std::move(arrived), {}, account);
}

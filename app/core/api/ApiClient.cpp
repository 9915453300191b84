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
#include <QtConcurrent/QtConcurrentRun>
#include <chrono>
#include <utility>
#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

namespace {
int g_jsonTimeoutMs = 20000;
int g_uploadTimeoutMs = 60000;
HttpSession* g_client = nullptr;
// The exchanges under way, JSON and uploads alike: the application's end aborts them.
QList<QPointer<HttpReply>> g_open;

void shutDownWithTheApplication()
{
    static const bool registered = [] {
        qAddPostRoutine(ApiClient::shutdown);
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

const QString kNoInternet = QStringLiteral("No internet connection. Please check your network.");
// ApiEndpoints hands over a null path when an identifier cannot be a path segment: the record
// has none that can be sent, and nothing goes out.
const QString kBadPath = QStringLiteral("This record has no identifier.");

// The bearer token travels only over TLS, or to this machine.
bool mayCarryToken(const QUrl& url) { return isSecureOrLoopback(url); }

// The session a request may act on: the one whose token it carries. A request sent without a
// token (before the session was restored, or from a page of an earlier session) says nothing
// about the session, so its reply can neither refresh nor end it.
constexpr quint64 kNoSession = ~quint64(0);
quint64 sessionOf(const HeaderList& headers)
{
    for (const auto& h : headers)
        if (h.first == "Authorization")
            return TokenManager::sessionGeneration();
    return kNoSession;
}

// One thread reads the replies handed to a worker: the memory of what it builds comes from one
// heap arena, which the next reply reuses, where a pool of threads would each keep their own.
QThreadPool* readerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(1);
        return p;
    }();
    return pool;
}

ApiClient::RawReply rawReplyOf(HttpReply* reply)
{
    ApiClient::RawReply raw;
    raw.status = reply->status().value_or(0);
    for (const auto& h : reply->rawHeaderPairs())
        raw.headers.append({h.first, h.second});
    raw.body = reply->readAll();
    return raw;
}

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
    for (int round = 0; round < 8; ++round) {
        const QList<QPointer<HttpReply>> open = std::exchange(g_open, {});
        for (const QPointer<HttpReply>& reply : open)
            if (reply && !reply->isFinished())
                reply->abort();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        if (open.isEmpty())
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
enum class Outcome { Finished, TimedOut, TooLarge };

// Runs one exchange with a limit on the whole of it (or, for uploads, on its head) and
// stops reading a body that grows beyond what a JSON reply may be.
QCoro::Task<Outcome> awaitWithLimit(HttpReply* reply, int limitMs, bool headOnly)
{
    shutDownWithTheApplication();
    g_open.append(reply);
    Outcome outcome = Outcome::Finished;
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire up to 5% early.
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, reply, [&outcome, reply] {
        outcome = Outcome::TimedOut;
        reply->abort();
    });
    if (headOnly)
        QObject::connect(reply, &HttpReply::metaDataChanged, &timer, &QTimer::stop);
    QObject::connect(reply, &HttpReply::downloadProgress, reply, [&outcome, reply](qint64 received, qint64 total) {
        if (outcome == Outcome::Finished && (received > ApiClient::kMaxReplyBytes || total > ApiClient::kMaxReplyBytes)) {
            outcome = Outcome::TooLarge;
            QMetaObject::invokeMethod(reply, &HttpReply::abort, Qt::QueuedConnection);
        }
    });
    timer.start(limitMs);
    if (!reply->isFinished())
        co_await qCoro(reply, &HttpReply::finished);
    timer.stop();
    g_open.removeIf([reply](const QPointer<HttpReply>& open) { return !open || open == reply; });
    co_return outcome;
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
std::optional<ApiResponse> failureOf(HttpReply* reply, Outcome outcome, const QString& timeoutMessage,
                                     const QString& failurePrefix)
{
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

ApiResponse readReply(HttpReply* reply, Outcome outcome, const QString& timeoutMessage, const QString& failurePrefix,
                      const Converter& fromJson, quint64 generation)
{
    if (auto failure = failureOf(reply, outcome, timeoutMessage, failurePrefix))
        return std::move(*failure);
    return ApiClient::_handleResponse(rawReplyOf(reply), fromJson, generation);
}

// How a reply's data is read: through a converter of its tree, or in place by a view reader
// (always on the worker).
struct ReplyReading {
    Converter convert;
    ViewReader view;
};

QCoro::Task<ApiResponse> runJson(QByteArray method, QUrl url, HeaderList headers, QByteArray body, ReplyReading reading,
                                 quint64 generation, ApiClient::ReadOn readOn = ApiClient::ReadOn::caller)
{
    const Converter& fromJson = reading.convert;
    HttpReply* reply = client()->send(buildRequest(std::move(method), url, headers, std::move(body)));
    const QPointer<HttpReply> guard(reply);
    const Outcome outcome = co_await awaitWithLimit(reply, g_jsonTimeoutMs, false);
    if (!guard)
        co_return ApiResponse::error(QStringLiteral("Network request failed: request was cancelled"));
    reply->deleteLater();
    const QString timeoutMessage = QStringLiteral("Connection timed out. Server is taking too long to respond.");
    const QString failurePrefix = QStringLiteral("Network request failed: ");
    if (readOn == ApiClient::ReadOn::caller && !reading.view)
        co_return readReply(reply, outcome, timeoutMessage, failurePrefix, fromJson, generation);
    if (auto failure = failureOf(reply, outcome, timeoutMessage, failurePrefix))
        co_return std::move(*failure);
    // The session is read and changed on this thread only: the worker parses, the caller applies.
    // (The future is a named local: GCC destroys temporaries of a co_await's full expression twice.)
    QFuture<ParsedReply> parsing = QtConcurrent::run(readerPool(), [raw = rawReplyOf(reply), how = std::move(reading)] {
        return how.view ? parseReply(raw, how.view) : parseReply(raw, how.convert);
    });
    ParsedReply parsed = co_await parsing;
    co_return ApiClient::_applyToSession(std::move(parsed), generation);
}
// Why a JSON request cannot be sent at all (a refused identifier, an unusable base address),
// or nothing with `base` set.
std::optional<ApiResponse> refuseBeforeSending(const QString& endpoint, QString* base)
{
    if (endpoint.isNull())
        return ApiResponse::error(kBadPath);
    QString error;
    *base = ApiClient::getBaseUrl(&error);
    if (base->isEmpty())
        return ApiResponse::error(QStringLiteral("Network request failed: ") + error);
    return std::nullopt;
}

QCoro::Task<ApiResponse> getWith(QString endpoint, QueryParams queryParams, ReplyReading reading, ApiClient::ReadOn readOn)
{
    QString base;
    if (auto refused = refuseBeforeSending(endpoint, &base))
        co_return *refused;
    const QUrl url = joinUrl(base, querytext::pathPart(endpoint),
                             ApiClient::wireQuery(ApiClient::mergedQuery(endpoint, queryParams)));
    const HeaderList headers = ApiClient::_buildHeaders(
        {}, ApiClient::canonicalizeEndpointForSigning(endpoint, queryParams), QStringLiteral("GET"), mayCarryToken(url));
    co_return co_await runJson("GET", url, headers, {}, std::move(reading), sessionOf(headers), readOn);
}
}  // namespace

QCoro::Task<ApiResponse> ApiClient::get(QString endpoint, QueryParams queryParams, Converter fromJson, ReadOn readOn)
{
    ReplyReading reading{std::move(fromJson), {}};
    co_return co_await getWith(std::move(endpoint), std::move(queryParams), std::move(reading), readOn);
}

QCoro::Task<ApiResponse> ApiClient::getRead(QString endpoint, QueryParams queryParams, ViewReader read)
{
    ReplyReading reading{{}, std::move(read)};
    co_return co_await getWith(std::move(endpoint), std::move(queryParams), std::move(reading), ReadOn::worker);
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
    co_return co_await runJson("POST", url, headers, bodyText, std::move(reading), sessionOf(headers));
}

QCoro::Task<ApiResponse> ApiClient::uploadMultipartFile(QueryParams fields, QByteArray fileBytes, QString fileName,
                                                        QString mimeType)
{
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
    const quint64 generation = sessionOf(headers);
    const Outcome outcome = co_await awaitWithLimit(reply, g_uploadTimeoutMs, true);
    std::unique_ptr<HttpReply> owned(reply);
    co_return readReply(reply, outcome, QStringLiteral("Upload timed out. Server is taking too long to respond."),
                        QStringLiteral("Multipart upload failed: "), {}, generation);
}

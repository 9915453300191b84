// The devserver, driven over real HTTP with a plain QNetworkAccessManager: markers, V2
// signatures computed here from first principles, sign-in, registration, faults, routing,
// uploads, the request log and releases.
#include "support/TestEnv.h"
#include "devserver/DevServer.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QHttpMultiPart>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>
#include <QElapsedTimer>
#include <QTemporaryFile>
#include <memory>

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Registers Fault with the meta-type system so QFETCH can carry Fault values through the data
// tables of faults_data and refreshedToken_data.
Q_DECLARE_METATYPE(Fault)

namespace {

// The marker sent in both marker headers. markers() expects the server's built-in default to
// accept it, and to refuse it once another marker has been configured.
const QByteArray kMarker = "cv-desktop-7f3a9c21";

// Holds what one HTTP exchange produced. send parents the reply to the network manager, so
// header() can still read it until cleanup resets the manager.
struct Answer {
    // A reply that never got a status, such as one ended by the transfer timeout in unanswered(),
    // yields an invalid attribute whose toInt() is 0.
    int status = 0; // 0: no HTTP reply at all
    QByteArray body;
    QNetworkReply* reply = nullptr;
    QByteArray header(const QByteArray& name) const { return reply ? reply->rawHeader(name) : QByteArray(); }
    // The third argument, false, asks the parser not to throw. An HTML, empty or broken body then
    // gives a value that is not an object, and message() and reaction() fall back instead of
    // failing the test with an exception.
    Json json() const { return Json::parse(body.toStdString(), nullptr, false); }
    std::string message() const
    {
        const Json j = json();
        // The two fallbacks differ so a failed QCOMPARE shows whether the body lacked "message" or
        // was not a JSON object at all.
        return j.is_object() ? j.value("message", std::string("<none>")) : std::string("<not an object>");
    }
    int reaction() const
    {
        const Json j = json();
        // -1 covers both a missing field and a non-object body. The tests compare against 1 for
        // success, 2 for a refusal and 9 for an ended session.
        return j.is_object() ? j.value("reaction", -1) : -1;
    }
};

// Waits for the reply and takes what the server said.
Answer finish(QNetworkReply* reply)
{
    // The spy is attached before isFinished is checked, so a finished signal emitted in between is
    // still caught. An already finished reply skips the wait, and the wait is bounded by
    // kEventWaitMs.
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        finished.wait(kEventWaitMs);
    Answer a;
    a.reply = reply;
    // With no HTTP status at all, for example after a timeout or a refused connection, the invalid
    // attribute converts to 0, which matches Answer's "no reply" value.
    a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The body is read only while the device is open; an aborted or closed reply leaves body
    // empty.
    if (reply->isOpen())
        a.body = reply->readAll();
    return a;
}

// Both headers carry the same value. markers() shows that a missing or differing value in either
// one gets a 403. The parameter lets a row build headers for a reconfigured marker such as
// "demo-42".
Headers markerHeaders(const QByteArray& marker = kMarker)
{
    return {{"Api-Request-Signature", marker}, {"X-Corvani-Mobile-Signature", marker}};
}

// Computes the V2 signature on its own, without the server's code. The signed text is five
// newline-joined lines with no trailing newline: method, canonical path and query, timestamp,
// nonce, and the lowercase hex SHA-256 of the body. It is keyed with HMAC-SHA256 and hex-encoded.
// An empty body still contributes the digest of zero bytes, so a bodiless POST signs too.
QByteArray v2(const QByteArray& key, const QByteArray& method, const QByteArray& canonical, const QByteArray& ts,
    const QByteArray& nonce, const QByteArray& body)
{
    // Only the body's hash enters the text, yet changing any byte of the body changes the
    // signature; the "body changed" row relies on that.
    const QByteArray text = method + '\n' + canonical + '\n' + ts + '\n' + nonce + '\n' +
        QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// Markers, timestamp, nonce, bearer and a signature over `canonical` and `body`.
Headers signedHeaders(
    const QString& token, const QByteArray& method, const QByteArray& canonical, const QByteArray& body)
{
    // The timestamp is in whole seconds. The nonce is the millisecond clock times 1000 plus a
    // fixed suffix, so millisecond 1234 gives "1234000_1f3a".
    const QByteArray ts = QByteArray::number(QDateTime::currentSecsSinceEpoch());
    const QByteArray nonce = QByteArray::number(QDateTime::currentMSecsSinceEpoch() * 1000) + "_1f3a";
    Headers h = markerHeaders();
    // The same token is both the bearer and the HMAC key. That is why re-signing with another key
    // while keeping the live bearer (Tamper::OtherKey) must be refused.
    h += {{"Content-Type", "application/json"}, {"X-Corvani-Timestamp", ts}, {"X-Corvani-Nonce", nonce},
        {"Authorization", "Bearer " + token.toUtf8()},
        {"X-Corvani-Signature-V2", v2(token.toUtf8(), method, canonical, ts, nonce, body)}};
    return h;
}

Headers jsonHeaders()
{
    Headers h = markerHeaders();
    h.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    return h;
}

// Rewrites the value of every header whose name matches, ignoring case. A name that is absent is
// not added, so the tamper rows can only change headers signedHeaders already produced.
void setHeader(Headers& headers, const QByteArray& name, const QByteArray& value)
{
    for (auto& h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            h.second = value;
}

// dump() with its defaults gives compact JSON. The exact bytes sent must be the bytes hashed, so
// callers sign this result rather than re-serialising.
QByteArray jsonBytes(const Json& j)
{
    return QByteArray::fromStdString(j.dump());
}

} // namespace

// Each slot, and each data row, runs against a fresh server and network manager made in init and
// destroyed in cleanup. Routes, faults, sessions, delays and the request log therefore never carry
// over from one row to the next.
class DevServerTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void markers_data();
    void markers();
    void signature_data();
    void signature();
    void signIn_data();
    void signIn();
    void logoutEndsSession();
    void registration_data();
    void registration();
    void forgotPassword_data();
    void forgotPassword();
    void faults_data();
    void faults();
    void faultScope();
    void unanswered_data();
    void unanswered();
    void refreshedToken_data();
    void refreshedToken();
    void routing_data();
    void routing();
    void multipartUpload();
    void requestLog();
    void chunkedAndPipelined();
    void releases();
    void loadSeed();
    void demoDataReadsAsTheServiceSendsIt();
    void workspaceStore();
    void halfSurrogatesComeBack_data();
    void halfSurrogatesComeBack();
    void relativeSeedTimes();
    void laterTodayStaysOnTheWorkspacesDay_data();
    void laterTodayStaysOnTheWorkspacesDay();
    void seedLaterTodayUsesTheVendorsZone();
    void bulkFill();
    void delayPerPath();
    void approvedOfflinePaymentActivatesThePlan();

private:
    // By default only the marker headers go out, with no bearer and no signature. A
    // transferTimeoutMs of 0 leaves Qt's own transfer timeout in place.
    Answer send(const QByteArray& method, const QString& target, const QByteArray& body = {},
        const Headers& headers = markerHeaders(), int transferTimeoutMs = 0);
    // A null Json means no body at all (empty bytes), not the text "null".
    Answer sendSigned(const QByteArray& method, const QString& target, const Json& body = nullptr);
    Answer login(const QString& email, const QString& password);

    std::unique_ptr<DevServer> _server;
    std::unique_ptr<QNetworkAccessManager> _nam;
    // Swapped during logoutEndsSession, refreshedToken and approvedOfflinePaymentActivatesThePlan,
    // so sendSigned signs as whichever user this currently holds.
    QString _token; // a live session of vendor@corvani.test
};

void DevServerTest::init()
{
    _server = std::make_unique<DevServer>();
    QVERIFY(_server->listen());
    _nam = std::make_unique<QNetworkAccessManager>();
    // issueToken creates a session without going through sign-in. An empty token would leave every
    // signed request unauthenticated, so the slot stops early.
    _token = _server->issueToken(QStringLiteral("vendor@corvani.test"));
    QVERIFY(!_token.isEmpty());

    // An echo of what a handler sees, behind a session.
    const auto echo = [](const DevServer::Request& r) {
        Json query = Json::object();
        for (auto it = r.query.cbegin(); it != r.query.cend(); ++it)
            query[it.key().toStdString()] = it.value().toStdString();
        return DevServer::Reply::ok(
            {{"query", query}, {"body", r.body}, {"user", r.sessionUser ? r.sessionUser->value("email", "") : ""}});
    };
    // The true flag makes the route require a session. A request without a bearer to such a route
    // gets 401 "Unauthenticated.", as the routing row shows.
    _server->route("GET", QStringLiteral("/api/test/echo"), true, echo);
    _server->route("POST", QStringLiteral("/api/test/echo"), true, echo);
    // The <name> capture serves the encoded-path rows of signature(), which request
    // "/api/test/echo/ab%20c".
    _server->route("GET", QStringLiteral("/api/test/echo/<name>"), true, echo);
}

void DevServerTest::cleanup()
{
    // The manager, which owns every reply, is reset first and the server second; the next init
    // rebuilds both.
    _nam.reset();
    _server.reset();
}

Answer DevServerTest::send(const QByteArray& method, const QString& target, const QByteArray& body,
    const Headers& headers, int transferTimeoutMs)
{
    // The target is appended to origin() as given, so each data row chooses the path and query the
    // request carries.
    QNetworkRequest request(QUrl(_server->origin() + target));
    for (const auto& [name, value] : headers)
        request.setRawHeader(name, value);
    if (transferTimeoutMs > 0)
        request.setTransferTimeout(transferTimeoutMs);
    // sendCustomRequest lets one helper send GET, POST or DELETE with any body, including an empty
    // one.
    QNetworkReply* reply = _nam->sendCustomRequest(request, method, body);
    // Keeps the reply alive under the manager, so Answer::header can read it until cleanup.
    reply->setParent(_nam.get());
    return finish(reply);
}

Answer DevServerTest::sendSigned(const QByteArray& method, const QString& target, const Json& body)
{
    // For a GET, the null default gives an empty body, and the signature covers the hash of zero
    // bytes.
    const QByteArray bytes = body.is_null() ? QByteArray() : jsonBytes(body);
    // The target itself is signed as the canonical form, so a target passed here needs its query
    // already in canonical order. A single key, as in "?status=pending", always is.
    return send(method, target, bytes, signedHeaders(_token, method, target.toUtf8(), bytes));
}

Answer DevServerTest::login(const QString& email, const QString& password)
{
    // Sign-in carries only the markers and the content type: no bearer and no signature.
    const Headers h = jsonHeaders();
    return send("POST", QStringLiteral("/api/user/login-process"),
        jsonBytes({{"email", email.toStdString()}, {"password", password.toStdString()}, {"remember", "1"}}), h);
}

// ---------------------------------------------------------------------------------------

void DevServerTest::markers_data()
{
    QTest::addColumn<QString>("serverMarker"); // empty: the built-in default
    QTest::addColumn<Headers>("headers");
    QTest::addColumn<int>("status");

    // The five rows with an empty first column keep the default marker; only a row with both
    // headers equal to it passes.
    QTest::newRow("both markers") << QString() << markerHeaders() << 200;
    QTest::newRow("no markers") << QString() << Headers() << 403;
    QTest::newRow("only api marker") << QString() << Headers{{"Api-Request-Signature", kMarker}} << 403;
    QTest::newRow("wrong mobile marker") << QString()
                                         << Headers{{"Api-Request-Signature", kMarker},
                                                {"X-Corvani-Mobile-Signature", "cv-desktop-0"}}
                                         << 403;
    QTest::newRow("configured marker") << QStringLiteral("demo-42") << markerHeaders("demo-42") << 200;
    // Once the server is set to "demo-42", the default marker is refused.
    QTest::newRow("default after reconfiguring") << QStringLiteral("demo-42") << markerHeaders() << 403;
}

void DevServerTest::markers()
{
    QFETCH(QString, serverMarker);
    QFETCH(Headers, headers);
    QFETCH(int, status);
    // An empty column leaves the server's built-in marker in place.
    if (!serverMarker.isEmpty())
        _server->setRequestMarker(serverMarker);

    // The releases endpoint needs no session, so only the markers decide the result.
    const Answer a = send("GET", QStringLiteral("/api/app-releases/latest?platform=windows"), {}, headers);
    QCOMPARE(a.status, status);
    // The refusal body is exactly these two members, with reaction 2.
    if (status == 403)
        QCOMPARE(a.json(), Json({{"reaction", 2}, {"message", "Invalid request signature"}}));
    else
        QCOMPARE(a.reaction(), 1);
}

// The ways signature() spoils an otherwise valid request after signing. DeadToken instead ends the
// session before signing, so the signature itself is still correct.
enum class Tamper { None, Body, Timestamp, Nonce, OtherKey, NoSignature, DeadToken };
Q_DECLARE_METATYPE(Tamper)

void DevServerTest::signature_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target"); // path and query as put on the wire
    QTest::addColumn<QByteArray>("canonical"); // what the client signs
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<Tamper>("tamper");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("reaction");

    const QString path = QStringLiteral("/api/test/echo");
    const QByteArray body = R"({"name":"Zoë","qty":2})";
    QTest::newRow("get, no query") << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray()
                                   << Tamper::None << 200 << 1;
    // Worked example: the query "b=2&a=x+y&Z=%C3%A9&m=!*'()&e&sp=a%20b%2Bc" is signed with keys
    // sorted bytewise (uppercase Z first), '+' turned into %20, the bare key "e" written as "e="
    // and %2B kept encoded. That gives "Z=%C3%A9&a=x%20y&b=2&e=&m=!*'()&sp=a%20b%2Bc".
    QTest::newRow("get, query sorted and re-encoded")
        << QByteArray("GET") << path + QStringLiteral("?b=2&a=x+y&Z=%C3%A9&m=!*'()&e&sp=a%20b%2Bc")
        << QByteArray("/api/test/echo?Z=%C3%A9&a=x%20y&b=2&e=&m=!*'()&sp=a%20b%2Bc") << QByteArray() << Tamper::None
        << 200 << 1;
    // With a repeated key the last value wins, so "?k=1&k=2" signs as "k=2".
    QTest::newRow("repeated key keeps last value")
        << QByteArray("GET") << path + QStringLiteral("?k=1&k=2") << QByteArray("/api/test/echo?k=2") << QByteArray()
        << Tamper::None << 200 << 1;
    // The encoded path may be signed decoded, as "ab c", or as sent, as "ab%20c" in the next row;
    // both rows expect 200.
    QTest::newRow("encoded path signed as written")
        << QByteArray("GET") << path + QStringLiteral("/ab%20c") << QByteArray("/api/test/echo/ab c") << QByteArray()
        << Tamper::None << 200 << 1;
    QTest::newRow("encoded path signed encoded")
        << QByteArray("GET") << path + QStringLiteral("/ab%20c") << QByteArray("/api/test/echo/ab%20c") << QByteArray()
        << Tamper::None << 200 << 1;
    QTest::newRow("post with body") << QByteArray("POST") << path << QByteArray("/api/test/echo") << body
                                    << Tamper::None << 200 << 1;
    QTest::newRow("post without body") << QByteArray("POST") << path << QByteArray("/api/test/echo") << QByteArray()
                                       << Tamper::None << 200 << 1;
    QTest::newRow("body changed") << QByteArray("POST") << path << QByteArray("/api/test/echo") << body << Tamper::Body
                                  << 401 << 2;
    // The signature covers a=1 but a=2 is sent, so the server's recomputed text differs: 401 with
    // reaction 2.
    QTest::newRow("query changed") << QByteArray("GET") << path + QStringLiteral("?a=2")
                                   << QByteArray("/api/test/echo?a=1") << QByteArray() << Tamper::None << 401 << 2;
    // Signing the raw '+' fails because the server turns '+' into %20 before checking, as the
    // sorted-query row shows.
    QTest::newRow("query signed with + for space")
        << QByteArray("GET") << path + QStringLiteral("?a=x+y") << QByteArray("/api/test/echo?a=x+y") << QByteArray()
        << Tamper::None << 401 << 2;
    QTest::newRow("timestamp changed") << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray()
                                       << Tamper::Timestamp << 401 << 2;
    QTest::newRow("nonce changed") << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray()
                                   << Tamper::Nonce << 401 << 2;
    QTest::newRow("signed with another key")
        << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray() << Tamper::OtherKey << 401 << 2;
    QTest::newRow("no signature header") << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray()
                                         << Tamper::NoSignature << 401 << 2;
    // Reaction 9 tells an ended session apart from a bad signature, which gets 2.
    QTest::newRow("well signed, session ended")
        << QByteArray("GET") << path << QByteArray("/api/test/echo") << QByteArray() << Tamper::DeadToken << 401 << 9;
}

void DevServerTest::signature()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(QByteArray, canonical);
    QFETCH(QByteArray, body);
    QFETCH(Tamper, tamper);
    QFETCH(int, status);
    QFETCH(int, reaction);

    // The session is revoked before signing, so the signature is made with a token the server no
    // longer accepts. The log still marks it valid, as checked below.
    if (tamper == Tamper::DeadToken)
        _server->revokeSession(_token);
    Headers h = signedHeaders(_token, method, canonical, body);
    QByteArray sentBody = body;
    switch (tamper) {
    // Every '2' in the sent body becomes '3', so qty 3 goes out while the signature covers qty 2.
    case Tamper::Body: sentBody.replace("2", "3"); break;
    // The timestamp and nonce rows send fixed header values that differ from the signed ones, so
    // the server's recomputation does not match.
    case Tamper::Timestamp: setHeader(h, "X-Corvani-Timestamp", "1700000000"); break;
    case Tamper::Nonce: setHeader(h, "X-Corvani-Nonce", "1700000000000000_ff"); break;
    case Tamper::OtherKey: {
        // The headers are re-signed with another key and the live bearer is put back. The session
        // is found, but its token no longer matches the HMAC key.
        const Headers other = signedHeaders(QStringLiteral("not-the-token"), method, canonical, body);
        h = other;
        setHeader(h, "Authorization", "Bearer " + _token.toUtf8());
        break;
    }
    // removeIf compares names exactly, matching the spelling signedHeaders used.
    case Tamper::NoSignature: h.removeIf([](const auto& p) { return p.first == "X-Corvani-Signature-V2"; }); break;
    default: break;
    }

    const Answer a = send(method, target, sentBody, h);
    QCOMPARE(a.status, status);
    QCOMPARE(a.reaction(), reaction);
    // Without an argument, lastRequest gives the newest logged request.
    const auto logged = _server->lastRequest();
    QVERIFY(logged);
    // Every row keeps the Authorization header, so the log records a bearer even for refused
    // requests.
    QVERIFY(logged->hadBearer);
    // Signature validity is logged apart from session liveness: it is true for every 200 row and
    // for DeadToken, whose signature is correct although its session has ended.
    QCOMPARE(logged->signatureValid, tamper == Tamper::DeadToken || status == 200);
    if (status == 401) {
        // A 401 with reaction 9 carries the expired-session text; a 401 with reaction 2 carries
        // the signature text.
        QCOMPARE(a.message(), reaction == 9 ? "Session expired. Please sign in again." : "Invalid request signature");
        return;
    }
    const Json data = a.json()["data"];
    QCOMPARE(data["user"], "vendor@corvani.test");
    // Only the sorted-query row's canonical contains "Z=". Its decoded query shows '+' as a space,
    // %2B as '+', and the bare key as an empty string.
    if (canonical.contains("Z=")) {
        QCOMPARE(data["query"]["a"], "x y");
        QCOMPARE(data["query"]["Z"], "é");
        QCOMPARE(data["query"]["e"], "");
        QCOMPARE(data["query"]["sp"], "a b+c");
    }
    // A non-empty body comes back parsed, with the non-ASCII name intact. An empty body leaves the
    // echo's body member null.
    if (!body.isEmpty())
        QCOMPARE(data["body"]["name"], "Zoë");
    else
        QVERIFY(data["body"].is_null());
}

void DevServerTest::signIn_data()
{
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("role"); // 0: refused

    QTest::newRow("administrator") << "admin@corvani.test"
                                   << "Admin@12345" << 200 << "Login successful." << 1;
    // The identifier may be an e-mail in any case, a user name or a phone number; each resolves to
    // its account.
    QTest::newRow("vendor admin, e-mail in other case") << "Vendor@Corvani.TEST"
                                                        << "Vendor@12345" << 200 << "Login successful." << 2;
    QTest::newRow("agent by user name") << "priya.nair"
                                        << "Agent@12345" << 200 << "Login successful." << 3;
    QTest::newRow("vendor admin by phone") << "+919812345671"
                                           << "Vendor@12345" << 200 << "Login successful." << 2;
    // Passwords compare case-sensitively, so a lower-case first letter fails. Wrong credentials
    // still answer HTTP 200 with reaction 2, while missing fields answer 422.
    QTest::newRow("wrong password") << "vendor@corvani.test"
                                    << "vendor@12345" << 200
                                    << "Invalid credentials. Please check your email and password." << 0;
    QTest::newRow("another user's password")
        << "agent@corvani.test"
        << "Vendor@12345" << 200 << "Invalid credentials. Please check your email and password." << 0;
    QTest::newRow("unknown account") << "nobody@corvani.test"
                                     << "Vendor@12345" << 200
                                     << "Invalid credentials. Please check your email and password." << 0;
    // An identifier of spaces counts as missing, which gives the 422 row.
    QTest::newRow("missing identifier") << "  "
                                        << "Vendor@12345" << 422 << "The email field is required." << 0;
    QTest::newRow("missing password") << "vendor@corvani.test"
                                      << "" << 422 << "The password field is required." << 0;
}

void DevServerTest::signIn()
{
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(int, status);
    QFETCH(QString, message);
    QFETCH(int, role);

    const Answer a = this->login(login, password);
    QCOMPARE(a.status, status);
    QCOMPARE(QString::fromStdString(a.message()), message);
    // Every successful sign-in gives reaction 1. Every refusal gives 2, whether its status is 200
    // or 422.
    QCOMPARE(a.reaction(), role ? 1 : 2);
    if (!role) {
        // A refusal must carry no token, whether data is absent or only lacks access_token.
        QVERIFY(!a.json().contains("data") || !a.json()["data"].contains("access_token"));
        return;
    }
    const Json data = a.json()["data"];
    const QString token = QString::fromStdString(data["access_token"].get<std::string>());
    // The returned token is a live server session at once.
    QVERIFY(_server->isLiveSession(token));
    const Json& info = data["auth_info"];
    QCOMPARE(info["role_id"], role);
    // auth_info never includes the password field, not even the stored hash.
    QVERIFY(!info.contains("password"));
    for (const char* key : {"name", "email", "phone", "role", "tenant_id"})
        QVERIFY2(info.contains(key), key);
    QVERIFY(!info["profile"]["full_name"].get<std::string>().empty());
    // The administrator row has a null vendor. The vendor-side rows carry the seeded vendor's
    // title and time zone.
    if (role == 1) {
        QVERIFY(info["vendor"].is_null());
    } else {
        QCOMPARE(info["vendor"]["title"], "Sunrise Organics");
        QCOMPARE(info["vendor"]["timezone"], "Asia/Kolkata");
    }
}

void DevServerTest::logoutEndsSession()
{
    // Signs in as the agent and swaps _token, so the following sendSigned calls sign as that
    // session.
    const Answer signedIn = login(QStringLiteral("agent@corvani.test"), QStringLiteral("Agent@12345"));
    _token = QString::fromStdString(signedIn.json()["data"]["access_token"].get<std::string>());

    const Answer out = sendSigned("POST", QStringLiteral("/api/user/logout"));
    QCOMPARE(out.status, 200);
    QCOMPARE(out.reaction(), 1);
    QVERIFY(!_server->isLiveSession(_token));

    // The same signed request again: the signature still checks out, but the session is gone, so
    // the answer is 401 with reaction 9.
    const Answer again = sendSigned("POST", QStringLiteral("/api/user/logout"));
    QCOMPARE(again.status, 401);
    QCOMPARE(again.reaction(), 9);

    // Without any bearer the message is "Unauthenticated.", which differs from the ended-session
    // reply.
    const Answer anonymous = send("POST", QStringLiteral("/api/user/logout"));
    QCOMPARE(anonymous.status, 401);
    QCOMPARE(anonymous.message(), "Unauthenticated.");
}

void DevServerTest::registration_data()
{
    QTest::addColumn<Json>("changes");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // An empty object leaves the valid base body unchanged.
    QTest::newRow("valid") << Json::object() << 200
                           << "Registration successful. Please check your email to activate your account.";
    QTest::newRow("first name blank") << Json{{"first_name", "  "}} << 422 << "The first name field is required.";
    QTest::newRow("business name of one letter")
        << Json{{"vendor_title", "K"}} << 422 << "The vendor title must be at least 2 characters.";
    QTest::newRow("e-mail without domain dot")
        << Json{{"email", "owner@greenleaf"}} << 422 << "The email must be a valid email address.";
    // The uniqueness check ignores case, so an upper-cased form of an existing address counts as
    // taken.
    QTest::newRow("e-mail taken, other case")
        << Json{{"email", "VENDOR@corvani.test"}} << 422 << "The email has already been taken.";
    // The mobile number must be 9 to 15 digits only: a dash fails, and so do 16 digits.
    QTest::newRow("mobile with a dash") << Json{{"mobile_number", "98765-43210"}} << 422
                                        << "The mobile number must be between 9 and 15 digits.";
    QTest::newRow("mobile of 16 digits") << Json{{"mobile_number", "9876543210123456"}} << 422
                                         << "The mobile number must be between 9 and 15 digits.";
    // Password and confirmation are both changed, so only the length rule trips, at 7 characters.
    QTest::newRow("password of 7") << Json{{"password", "Abc@123"}, {"password_confirmation", "Abc@123"}} << 422
                                   << "The password must be at least 8 characters.";
    // The confirmation is compared case-sensitively against "Green@Leaf1".
    QTest::newRow("confirmation differs in case")
        << Json{{"password_confirmation", "green@leaf1"}} << 422 << "The password confirmation does not match.";
    QTest::newRow("terms not accepted") << Json{{"terms_and_conditions", "0"}} << 422
                                        << "The terms and conditions must be accepted.";
}

void DevServerTest::registration()
{
    QFETCH(Json, changes);
    QFETCH(int, status);
    QFETCH(QString, message);

    Json body = {{"first_name", "Kavya"}, {"last_name", "Rao"}, {"vendor_title", "Greenleaf Foods"},
        {"email", "kavya@greenleaf.test"}, {"mobile_number", "919876543210"}, {"phone_number", "919876543210"},
        {"password", "Green@Leaf1"}, {"password_confirmation", "Green@Leaf1"}, {"terms_and_conditions", "1"}};
    // update() overwrites only the keys present in the row's changes, so each row breaks exactly
    // one rule.
    body.update(changes);
    const Headers h = jsonHeaders();
    const Answer a = send("POST", QStringLiteral("/api/user/process-sign-up"), jsonBytes(body), h);
    QCOMPARE(a.status, status);
    QCOMPARE(QString::fromStdString(a.message()), message);

    // The account exists exactly when the status is 200; a rejected sign-up stores nothing.
    const Json* created = _server->findUserByLogin(QStringLiteral("kavya@greenleaf.test"));
    QCOMPARE(created != nullptr, status == 200);
    if (status != 200)
        return;
    // A new account starts as "pending" with role_id 2.
    QCOMPARE((*created)["status"], "pending");
    QCOMPARE((*created)["role_id"], 2);
    QVERIFY(created->dump().find("Green@Leaf1") == std::string::npos); // only the salted hash is kept
    // The new account exists but cannot sign in before activation; a second sign-up is refused.
    QCOMPARE(login(QStringLiteral("kavya@greenleaf.test"), QStringLiteral("Green@Leaf1")).message(),
        "Your account is not activated yet. Please check your email to activate it.");
    // Resending the identical body now fails the uniqueness check.
    QCOMPARE(send("POST", QStringLiteral("/api/user/process-sign-up"), jsonBytes(body), h).message(),
        "The email has already been taken.");
}

void DevServerTest::forgotPassword_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<int>("reaction");
    QTest::addColumn<QString>("message");

    // Surrounding spaces are trimmed before the lookup, so this address is found.
    QTest::newRow("registered") << " agent@corvani.test " << 1 << "We have e-mailed your password reset link.";
    QTest::newRow("unknown") << "ghost@corvani.test" << 2 << "We can't find a user with that email address.";
    // The format check runs before the lookup, so a malformed address gets the format message, not
    // the unknown-user one.
    QTest::newRow("not an address") << "agent-at-corvani" << 2 << "The email must be a valid email address.";
}

void DevServerTest::forgotPassword()
{
    QFETCH(QString, email);
    QFETCH(int, reaction);
    QFETCH(QString, message);
    const Headers h = jsonHeaders();
    const Answer a =
        send("POST", QStringLiteral("/api/user/forgot-password"), jsonBytes({{"email", email.toStdString()}}), h);
    // Only reaction and message are compared; the HTTP status is left unchecked.
    QCOMPARE(a.reaction(), reaction);
    QCOMPARE(QString::fromStdString(a.message()), message);
}

void DevServerTest::faults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body"); // exact body; empty with text/html: any page

    QTest::newRow("html 200") << Fault::HtmlOk << 200 << QByteArray("text/html") << QByteArray();
    QTest::newRow("html 500") << Fault::HtmlServerError << 500 << QByteArray("text/html") << QByteArray();
    QTest::newRow("html 401") << Fault::HtmlUnauthorized << 401 << QByteArray("text/html") << QByteArray();
    QTest::newRow("json list") << Fault::JsonList << 200 << QByteArray("application/json") << QByteArray("[1,2]");
    QTest::newRow("json list 401") << Fault::JsonListUnauthorized << 401 << QByteArray("application/json")
                                   << QByteArray(R"(["Unauthenticated."])");
    QTest::newRow("json 500") << Fault::JsonServerError << 500 << QByteArray("application/json")
                              << QByteArray(R"({"reaction":2,"message":"Server Error"})");
    QTest::newRow("401") << Fault::Unauthorized << 401 << QByteArray("application/json")
                         << QByteArray(R"({"reaction":2,"message":"Unauthenticated."})");
    QTest::newRow("reaction 9") << Fault::ReactionNine << 200 << QByteArray("application/json")
                                << QByteArray(R"({"reaction":9,"message":"Session expired"})");
    // 204 has no content type. An empty prefix makes startsWith true for any header value,
    // including an absent one.
    QTest::newRow("204") << Fault::NoContent << 204 << QByteArray() << QByteArray();
}

void DevServerTest::faults()
{
    QFETCH(Fault, fault);
    QFETCH(int, status);
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);

    // The fault applies to any path starting with "/api/test/". Without a count argument it is
    // used once, as the second request shows.
    _server->injectFault(fault, "/api/test/");
    // Faults come before every check: an anonymous request without markers gets them too.
    const Answer a = send("GET", QStringLiteral("/api/test/echo"), {}, {});
    QCOMPARE(a.status, status);
    // startsWith lets a parameter such as a charset follow the expected type.
    QVERIFY(a.header("Content-Type").startsWith(contentType));
    if (contentType == "text/html")
        QVERIFY(a.body.contains("<html>"));
    else
        QCOMPARE(a.body, body);

    // Used up: the next request is answered normally.
    const Answer next = sendSigned("GET", QStringLiteral("/api/test/echo"));
    QCOMPARE(next.status, 200);
    QCOMPARE(next.reaction(), 1);
}

void DevServerTest::faultScope()
{
    // The third argument counts uses: 2 here, while -1 keeps a fault until clearFaults. The first
    // matching fault in injection order answers.
    _server->injectFault(Fault::JsonServerError, "/api/app-releases/", 2);
    // An empty prefix matches every path.
    _server->injectFault(Fault::Unauthorized, {}, -1);
    const QString check = QStringLiteral("/api/app-releases/latest?platform=windows");

    QCOMPARE(send("GET", check).status, 500); // first matching fault in injection order
    QCOMPARE(send("GET", check).status, 500);
    QCOMPARE(send("GET", check).status, 401); // the prefix fault is used up; the catch-all stays
    // The catch-all fault also answers a path the prefix fault never covered.
    QCOMPARE(send("GET", QStringLiteral("/api/test/echo")).status, 401);
    QCOMPARE(send("GET", check).status, 401);

    // clearFaults removes the unlimited fault as well, so the check answers normally again.
    _server->clearFaults();
    QCOMPARE(send("GET", check).status, 200);
}

void DevServerTest::unanswered_data()
{
    QTest::addColumn<bool>("stall");
    QTest::newRow("stall fault") << true;
    QTest::newRow("long response delay") << false;
}

void DevServerTest::unanswered()
{
    QFETCH(bool, stall);
    // Both the stall fault and a 60 s delay leave the connection silent; the client's 300 ms
    // transfer timeout ends the wait.
    if (stall)
        _server->injectFault(Fault::Stall, "/api/app-releases/");
    else
        _server->setResponseDelayMs(60000);
    // The spy is attached before the request, so the arrival is counted although no answer
    // follows.
    QSignalSpy received(_server.get(), &DevServer::requestReceived);

    // The client gives up after a short silence; the server must not have said anything.
    const Answer a = send("GET", QStringLiteral("/api/app-releases/latest?platform=windows"), {}, markerHeaders(), 300);
    // One arrival, status 0 and an empty body: the server read the request but wrote nothing back.
    QCOMPARE(received.count(), 1);
    QCOMPARE(a.status, 0);
    QVERIFY(a.reply->error() != QNetworkReply::NoError);
    QVERIFY(a.body.isEmpty());

    // The server keeps serving other connections.
    _server->setResponseDelayMs(0);
    const Answer next = send("GET", QStringLiteral("/api/app-releases/latest?platform=windows"));
    QCOMPARE(next.status, 200);
    QCOMPARE(next.reaction(), 1);
}

void DevServerTest::refreshedToken_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::newRow("in header") << Fault::RefreshedTokenHeader;
    QTest::newRow("in body") << Fault::RefreshedTokenBody;
}

void DevServerTest::refreshedToken()
{
    QFETCH(Fault, fault);
    // The fault is scoped to exactly the echo path.
    _server->injectFault(fault, "/api/test/echo");

    const Answer a = sendSigned("GET", QStringLiteral("/api/test/echo"));
    QCOMPARE(a.status, 200);
    QCOMPARE(a.reaction(), 1);
    const Json j = a.json();
    QString fresh;
    // The two forms are exclusive: the header row has no "additional" member, and the body row
    // sends no header.
    if (fault == Fault::RefreshedTokenHeader) {
        fresh = QString::fromUtf8(a.header("X-Refreshed-Token"));
        QVERIFY(!j.contains("additional"));
    } else {
        fresh = QString::fromStdString(j["additional"]["token_refreshed"].get<std::string>());
        QVERIFY(a.header("X-Refreshed-Token").isEmpty());
    }
    QVERIFY(!fresh.isEmpty());
    // The refreshed token must differ from the one that signed the request.
    QVERIFY(fresh != _token);

    // The new token is a session of the same user and signs like any other.
    const QString old = _token;
    _token = fresh;
    const Answer next = sendSigned("GET", QStringLiteral("/api/test/echo"));
    QCOMPARE(next.status, 200);
    QCOMPARE(next.json()["data"]["user"], "vendor@corvani.test");
    // The refresh fault was single-use, so the next reply carries no new token.
    QVERIFY(next.header("X-Refreshed-Token").isEmpty());
    // The old session stays live after the refresh; both tokens are accepted.
    QVERIFY(_server->isLiveSession(old));
}

void DevServerTest::routing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<int>("status");
    QTest::addColumn<Json>("expected"); // the reply's data, or the whole body when not 200

    // The capture is decoded after the path is split, so %2F stays inside the single argument "ab
    // c/1" instead of adding a segment.
    QTest::newRow("one capture, decoded") << QByteArray("GET") << QStringLiteral("/api/test/items/ab%20c%2F1") << false
                                          << 200 << Json{{"route", "item"}, {"args", {"ab c/1"}}};
    // The literal "new" wins over the <id> capture, although the capture route was registered
    // first.
    QTest::newRow("literal beats capture") << QByteArray("GET") << QStringLiteral("/api/test/items/new") << false << 200
                                           << Json{{"route", "new"}, {"args", Json::array()}};
    QTest::newRow("two captures") << QByteArray("POST") << QStringLiteral("/api/test/items/7/notes/n-9") << true << 200
                                  << Json{{"route", "note"}, {"args", {"7", "n-9"}}};
    // Patterns that differ only in a capture's name count as one route, and the later registration
    // replaces the earlier handler.
    QTest::newRow("re-registered pattern") << QByteArray("GET") << QStringLiteral("/api/test/items/3/info") << false
                                           << 200 << Json{{"route", "info, newer"}, {"args", {"3"}}};
    // A trailing slash is ignored, so "/items/7/" matches "/items/<id>" with argument "7".
    QTest::newRow("trailing slash") << QByteArray("GET") << QStringLiteral("/api/test/items/7/") << false << 200
                                    << Json{{"route", "item"}, {"args", {"7"}}};
    QTest::newRow("session route without bearer")
        << QByteArray("POST") << QStringLiteral("/api/test/items/7/notes/1") << false << 401
        << Json{{"reaction", 2}, {"message", "Unauthenticated."}};
    // A known path with another method gives 405; an unknown path gives 404.
    QTest::newRow("wrong method") << QByteArray("DELETE") << QStringLiteral("/api/test/items/7") << false << 405
                                  << Json{{"reaction", 2}, {"message", "Method not allowed"}};
    QTest::newRow("unknown path") << QByteArray("GET") << QStringLiteral("/api/test/nothing/here") << false << 404
                                  << Json{{"reaction", 2}, {"message", "Not found"}};
}

void DevServerTest::routing()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, target);
    QFETCH(bool, withSession);
    QFETCH(int, status);
    QFETCH(Json, expected);

    // Builds a handler that answers with its own name and the decoded path arguments, so each row
    // can tell which route matched.
    const auto named = [](const char* name) {
        return [name](const DevServer::Request& r) {
            Json args = Json::array();
            for (const QString& a : r.pathArgs)
                args.push_back(a.toStdString());
            return DevServer::Reply::ok({{"route", name}, {"args", args}});
        };
    };
    // Registered again for each row; init's fresh server keeps these from piling up.
    _server->route("GET", QStringLiteral("/api/test/items/<id>"), false, named("item"));
    _server->route("GET", QStringLiteral("/api/test/items/new"), false, named("new"));
    _server->route("POST", QStringLiteral("/api/test/items/<id>/notes/<noteId>"), true, named("note"));
    _server->route("GET", QStringLiteral("/api/test/items/<id>/info"), false, named("info"));
    _server->route("GET", QStringLiteral("/api/test/items/<key>/info"), false, named("info, newer"));

    // Only the session row is signed. The 401 row uses send, so its request carries no bearer.
    const Answer a = withSession ? sendSigned(method, target) : send(method, target);
    QCOMPARE(a.status, status);
    QCOMPARE(status == 200 ? a.json()["data"] : a.json(), expected);
}

void DevServerTest::multipartUpload()
{
    // The handler reports each file part and the form fields, so the test sees how the server
    // split the multipart body.
    _server->route("POST", QStringLiteral("/api/test/upload"), true, [](const DevServer::Request& r) {
        Json files = Json::array();
        for (const auto& f : r.files)
            files.push_back({{"name", f.name.toStdString()}, {"file_name", f.fileName.toStdString()},
                {"type", f.contentType.toStdString()}, {"hex", f.bytes.toHex().toStdString()}});
        return DevServer::Reply::ok({{"contact", r.formFields.value("contact_uid").toStdString()},
            {"caption", r.formFields.value("caption").toStdString()}, {"files", files},
            {"user", r.sessionUser ? r.sessionUser->value("email", "") : ""}});
    });
    const auto upload = [this](const QString& token) {
        // After post, the multipart object is parented to the reply and freed with it.
        auto* multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        const auto field = [multi](const char* name, const QByteArray& value) {
            QHttpPart part;
            part.setHeader(
                QNetworkRequest::ContentDispositionHeader, QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value);
            multi->append(part);
        };
        field("contact_uid", "ct_81");
        // A non-ASCII caption checks that text form fields are read as UTF-8.
        field("caption", "Voice note ✓");
        QHttpPart file;
        file.setHeader(QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"file\"; filename=\"voice_note_1.m4a\""));
        file.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("audio/mp4"));
        // The length 7 is given explicitly because the bytes begin with a zero byte. They also
        // contain "--\r\n", which must not cut the part; the expected hex, "00012d2d0d0aff", is
        // these same 7 bytes.
        file.setBody(QByteArray("\x00\x01--\r\n\xff", 7));
        multi->append(file);

        QNetworkRequest request(QUrl(_server->origin() + QStringLiteral("/api/test/upload")));
        for (const auto& [name, value] : markerHeaders())
            request.setRawHeader(name, value);
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // post with a multipart object sets the form-data Content-Type with its boundary, which
        // send's raw headers could not do.
        QNetworkReply* reply = _nam->post(request, multi);
        multi->setParent(reply);
        return finish(reply);
    };

    // Uploads carry no V2 signature; a live bearer is enough.
    const Answer a = upload(_token);
    QCOMPARE(a.status, 200);
    const Json data = a.json()["data"];
    QCOMPARE(data["contact"], "ct_81");
    QCOMPARE(data["caption"], "Voice note ✓");
    QCOMPARE(data["user"], "vendor@corvani.test");
    QCOMPARE(data["files"].size(), 1u);
    QCOMPARE(data["files"][0]["name"], "file");
    QCOMPARE(data["files"][0]["file_name"], "voice_note_1.m4a");
    QCOMPARE(data["files"][0]["type"], "audio/mp4");
    QCOMPARE(data["files"][0]["hex"], "00012d2d0d0aff");
    // lastRequest with a prefix gives the newest matching entry. Its signature is not valid
    // because there is no V2 header, yet the upload got 200.
    QVERIFY(!_server->lastRequest("/api/test/upload")->signatureValid);

    // A bearer that is no live session gets 401 with reaction 9, the same as an ended session.
    const Answer dead = upload(QStringLiteral("cv_not_a_session"));
    QCOMPARE(dead.status, 401);
    QCOMPARE(dead.reaction(), 9);
}

void DevServerTest::requestLog()
{
    QSignalSpy received(_server.get(), &DevServer::requestReceived);
    const QByteArray body = R"({"note":"hi"})";
    // The single-key query is already canonical, so the bytes sent are also what is signed.
    Headers h = signedHeaders(_token, "POST", "/api/test/echo?x=%C3%A9", body);
    h.append(qMakePair(QByteArray("X-Trace-Id"), QByteArray("Abc-1")));
    QCOMPARE(send("POST", QStringLiteral("/api/test/echo?x=%C3%A9"), body, h).status, 200);
    QCOMPARE(send("GET", QStringLiteral("/api/app-releases/latest?platform=windows")).status, 200);
    QCOMPARE(received.count(), 2);

    // The log holds both requests, matching the spy's count.
    QCOMPARE(_server->requests().size(), 2);
    const auto post = _server->lastRequest("/api/test/");
    QVERIFY(post);
    QCOMPARE(post->method, "POST");
    QCOMPARE(post->path, "/api/test/echo");
    // The path is logged without its query, and rawQuery keeps the percent-encoding as sent.
    QCOMPARE(post->rawQuery, "x=%C3%A9");
    QCOMPARE(post->body, body);
    QVERIFY(post->hadBearer);
    QVERIFY(post->signatureValid);
    // header() finds names in any case, while the stored header list keeps the case sent.
    QCOMPARE(post->header("x-trace-id"), "Abc-1");
    QCOMPARE(post->header("AUTHORIZATION"), "Bearer " + _token.toUtf8());
    QVERIFY(std::any_of(post->headers.cbegin(), post->headers.cend(),
        [](const auto& p) { return p.first == "X-Trace-Id"; })); // original case kept

    const auto last = _server->lastRequest();
    QCOMPARE(last->path, "/api/app-releases/latest");
    QVERIFY(!last->hadBearer);
    // A prefix with no matching request gives an empty result.
    QVERIFY(!_server->lastRequest("/api/user/"));

    // After clearRequests the log is empty and lastRequest finds nothing.
    _server->clearRequests();
    QVERIFY(_server->requests().isEmpty());
    QVERIFY(!_server->lastRequest());
}

void DevServerTest::chunkedAndPipelined()
{
    // A chunked body and a second request written before the first is answered, on one
    // connection: both are read whole and answered in order.
    QTcpSocket socket;
    // A raw socket lets the test decide the chunking and the pipelining, which
    // QNetworkAccessManager would choose for itself.
    socket.connectToHost(QHostAddress::LocalHost, _server->port());
    QVERIFY(socket.waitForConnected(kEventWaitMs));
    const QByteArray json = R"({"email":"agent@corvani.test"})";
    const QByteArray marks =
        "Api-Request-Signature: " + kMarker + "\r\nX-Corvani-Mobile-Signature: " + kMarker + "\r\n";
    // Worked example: the JSON is 30 bytes, so it goes out as a chunk of size "a" (10 bytes), a
    // chunk of size "14" (20 bytes) and the terminating zero chunk. The GET follows in the same
    // write, before any answer.
    socket.write("POST /api/user/forgot-password HTTP/1.1\r\nHost: x\r\n" + marks +
        "Content-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n" + QByteArray::number(10, 16) + "\r\n" +
        json.left(10) + "\r\n" + QByteArray::number(json.size() - 10, 16) + "\r\n" + json.mid(10) + "\r\n0\r\n\r\n" +
        "GET /api/app-releases/latest?platform=windows HTTP/1.1\r\nHost: x\r\n" + marks + "\r\n");
    QByteArray received;
    // Each retry appends what has arrived and stops once two status lines are in the buffer.
    QTRY_VERIFY_WITH_TIMEOUT((received += socket.readAll()).count("HTTP/1.1 200 OK") == 2, kEventWaitMs);

    // The forgot-password answer comes before the release answer, in request order.
    QVERIFY(received.indexOf("We have e-mailed your password reset link.") < received.indexOf("\"latest_version\""));
    QCOMPARE(_server->requests().size(), 2);
    // The log holds the reassembled body, identical to the original JSON.
    QCOMPARE(_server->requests()[0].body, json);
}

void DevServerTest::releases()
{
    const QString check =
        QStringLiteral("/api/app-releases/check-update?platform=windows&version=9.0.8&version_code=908");
    // The client's version code 908 equals the current latest, so the update is not mandatory.
    const Answer current = send("GET", check);
    QCOMPARE(current.reaction(), 1);
    QCOMPARE(current.json()["data"]["latest_version_code"], 908);
    QCOMPARE(current.json()["data"]["is_mandatory"], false);

    // 2048 bytes: "MZ" followed by 2046 bytes of 0x5a.
    const QByteArray installer = "MZ" + QByteArray(2046, '\x5a');
    const QString url = _server->origin() + QStringLiteral("/download/app/CorvaniOS_Setup_9.1.0.exe");
    // The file is stored before the release is published, so the published URL serves these bytes.
    _server->setDownloadFile(QStringLiteral("CorvaniOS_Setup_9.1.0.exe"), installer);
    _server->publishRelease(
        {{"platform", "windows"}, {"latest_version", "9.1.0"}, {"latest_version_code", 912}, {"is_mandatory", true},
            {"sha256", QCryptographicHash::hash(installer, QCryptographicHash::Sha256).toHex().toStdString()},
            {"installer_type", "inno_setup"}, {"direct_platform_download_url", url.toStdString()}});

    // check-update and latest both return the newly published release.
    for (const QString& target : {check, QStringLiteral("/api/app-releases/latest?platform=windows")}) {
        const Answer a = send("GET", target);
        QCOMPARE(a.reaction(), 1);
        QCOMPARE(a.json()["data"]["latest_version_code"], 912);
        QCOMPARE(a.json()["data"]["is_mandatory"], true);
        QCOMPARE(a.json()["data"]["direct_platform_download_url"], url.toStdString());
    }
    // No release exists for another platform, so the answer has reaction 2.
    QCOMPARE(send("GET", QStringLiteral("/api/app-releases/latest?platform=macos")).reaction(), 2);

    // The installer download carries none of the client's headers.
    const Answer download = send("GET", QStringLiteral("/download/app/CorvaniOS_Setup_9.1.0.exe"), {},
        {{"User-Agent", "Corvani-OS-Updater/windows"}});
    QCOMPARE(download.status, 200);
    QCOMPARE(download.body, installer);
    // Content-Length equals the installer's 2048 bytes.
    QCOMPARE(download.header("Content-Length"), QByteArray::number(installer.size()));
    // An unknown download name gives 404 even without markers.
    QCOMPARE(send("GET", QStringLiteral("/download/app/android"), {}, {}).status, 404);
}

void DevServerTest::loadSeed()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("seed.json"));
    // The password is stored through hashPassword, so the server can check it like any seeded
    // account.
    Json user = {{"id", 7}, {"email", "owner@lotus.test"}, {"name", "Lotus Owner"}, {"role_id", 2},
        {"status", "active"}, {"password", DevServer::hashPassword(QStringLiteral("Lotus@2024"))}};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(jsonBytes({{"users", {user}}, {"vendors", Json::array()}}));
    file.close();

    QVERIFY(_server->loadSeed(path));
    // Loading a seed replaces the data and ends every session, including the token from init.
    QVERIFY(!_server->isLiveSession(_token)); // sessions end with the old data
    QCOMPARE(login(QStringLiteral("owner@lotus.test"), QStringLiteral("Lotus@2024")).reaction(), 1);
    // The built-in vendor account is gone once the seed replaces the data.
    QCOMPARE(login(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345")).reaction(), 2);

    // A missing file and a top-level JSON array are both refused, and the loaded data stays as it
    // was.
    QVERIFY(!_server->loadSeed(dir.filePath(QStringLiteral("missing.json"))));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[1,2]");
    file.close();
    QVERIFY(!_server->loadSeed(path));
    QCOMPARE(_server->data()["users"][0]["email"], "owner@lotus.test"); // unchanged
}

// The demo workspace as the service would send it: every customer with a conversation has the
// name the lists show, templates carry the body the cards read, and the bot's fallback names
// the workspace itself.
void DevServerTest::demoDataReadsAsTheServiceSendsIt()
{
    const Json& data = _server->data();
    // Workspaces are keyed by the string "1", not by a number.
    const Json& workspace = data["workspaces"]["1"];
    QSet<QString> talking;
    for (const Json& m : workspace["messages"])
        talking.insert(QString::fromStdString(m.value("contact_uid", "")));
    // More than ten distinct contact ids in the messages, so the check below covers a real set.
    QVERIFY(talking.size() > 10);
    for (const Json& c : workspace["contacts"]) {
        const QString uid = QString::fromStdString(c.value("uid", ""));
        if (talking.contains(uid))
            QVERIFY2(c.contains("full_name") && c["full_name"].is_string() && !c["full_name"].get<std::string>().empty(), qPrintable(uid));
    }
    for (const Json& t : workspace["templates"])
        QVERIFY2(t.contains("body_text") && t["body_text"].is_string(), t.dump().c_str());
    // The first vendor's title must appear inside the bot's fallback text.
    const std::string vendor = data["vendors"][0]["title"].get<std::string>();
    const std::string fallback = workspace["bot_settings"]["fallback_message"].get<std::string>();
    QVERIFY2(fallback.find(vendor) != std::string::npos, fallback.c_str());
}

// Builds a main that runs the slots with a QCoreApplication, which gives the event loop that
// sockets, timers and signal spies need.
QTEST_GUILESS_MAIN(DevServerTest)


void DevServerTest::workspaceStore()
{
    // What a request creates in the caller's workspace is what the next read returns, and
    // another workspace never sees it.
    _server->route("POST", QStringLiteral("/api/test/items"), true, [this](const DevServer::Request& r) {
        // collection(r, ...) picks the list of the caller's workspace from the request and returns
        // a reference, so push_back persists between requests.
        Json& items = _server->collection(r, "test_items");
        // The test expects the second item created to get id 2.
        items.push_back(Json{{"id", DevServer::nextId(items)}, {"name", r.text("name").toStdString()}});
        return DevServer::Reply::ok(items.back());
    });
    _server->route("GET", QStringLiteral("/api/test/items"), true,
        [this](const DevServer::Request& r) { return DevServer::Reply::ok(_server->collection(r, "test_items")); });
    QCOMPARE(sendSigned("POST", QStringLiteral("/api/test/items"), Json{{"name", "Asha"}}).status, 200);
    QCOMPARE(sendSigned("POST", QStringLiteral("/api/test/items"), Json{{"name", "Bilal"}}).status, 200);
    const Answer read = sendSigned("GET", QStringLiteral("/api/test/items"));
    // The list is the reply's "data" member.
    const Json list = Json::parse(read.body.toStdString())["data"];
    QCOMPARE(list.size(), size_t(2));
    QCOMPARE(list[1]["id"].get<int>(), 2);
    QCOMPARE(list[1]["name"].get<std::string>(), std::string("Bilal"));
    // Workspace 2 stays empty; only the caller's workspace 1 holds the items.
    QVERIFY(_server->collection(2, "test_items").empty());
    // findRecord matches the numeric id against the text "2"; "3" finds nothing.
    QVERIFY(DevServer::findRecord(_server->collection(1, "test_items"), "id", QStringLiteral("2")));
    QVERIFY(!DevServer::findRecord(_server->collection(1, "test_items"), "id", QStringLiteral("3")));
}

void DevServerTest::halfSurrogatesComeBack_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("lone high") << QByteArray(R"(Tea \ud800)") << QByteArray(R"(Tea \ud800)");
    QTest::newRow("lone low") << QByteArray(R"(\uDC00 Tea)") << QByteArray(R"(\udc00 Tea)");
    QTest::newRow("high then a non-low") << QByteArray(R"(Tea \ud83d\u0041)") << QByteArray(R"(Tea \ud83dA)");
    // The first, lone high surrogate stays escaped, while the following high and low join into one
    // 4-byte UTF-8 character.
    QTest::newRow("two highs then a low") << QByteArray(R"(\ud800\ud83d\ude00)") << QByteArray("\\ud800\xF0\x9F\x98\x80");
    QTest::newRow("whole pair") << QByteArray(R"(Tea \ud83d\ude00)") << QByteArray("Tea \xF0\x9F\x98\x80");
    QTest::newRow("an escaped backslash before u") << QByteArray(R"(Tea \\ud800)") << QByteArray(R"(Tea \\ud800)");
    // 300 plain characters check a long value with no escapes at all.
    QTest::newRow("a long ordinary name") << QByteArray(300, 'x') << QByteArray(300, 'x');
}

void DevServerTest::halfSurrogatesComeBack()
{
    // The service keeps such a text as it was sent: the request is taken, and the record reads
    // back with the same escape.
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, stored);
    const QString create = QStringLiteral("/api/vendor/commerce/categories/create");
    // The body is built by hand so the escapes reach the server exactly as typed; building it
    // through Json would encode them again.
    const QByteArray body = R"({"name":")" + sent + R"(","description":""})";
    const Answer created = send("POST", create, body, signedHeaders(_token, "POST", create.toUtf8(), body));
    // The member is searched as raw bytes in both the create reply and the list reply.
    const QByteArray member = "\"name\":\"" + stored + '"';
    QCOMPARE(created.status, 200);
    QVERIFY2(created.body.contains(member), created.body.constData());
    const Answer read = sendSigned("GET", QStringLiteral("/api/vendor/commerce/categories"));
    QVERIFY2(read.body.contains(member), read.body.constData());
}

void DevServerTest::relativeSeedTimes()
{
    QTemporaryFile seed;
    QVERIFY(seed.open());
    // Three real markers (@now, 30 minutes ago, minus two days plus three hours) and two texts
    // that only resemble markers.
    seed.write(R"({"users": [], "workspaces": {"1": {"things": [
        {"at": "@now"}, {"at": "@now-30m"}, {"at": "@now-2d+3h"}, {"at": "@nowhere"}, {"at": "@now-5x"}]}}})");
    seed.close();
    QVERIFY(_server->loadSeed(seed.fileName()));
    // seedTime is the instant the markers were resolved against.
    const QDateTime now = _server->seedTime();
    const Json& things = _server->collection(1, "things");
    const auto at = [&](int i) {
        return QDateTime::fromString(QString::fromStdString(things[i]["at"].get<std::string>()), Qt::ISODateWithMs);
    };
    QCOMPARE(at(0).toSecsSinceEpoch(), now.toSecsSinceEpoch());
    QCOMPARE(now.toSecsSinceEpoch() - at(1).toSecsSinceEpoch(), 30 * 60);
    // Worked example: -2d+3h is -172800 + 10800 seconds, so now minus at is 162000 s.
    QCOMPARE(now.toSecsSinceEpoch() - at(2).toSecsSinceEpoch(), 2 * 86400 - 3 * 3600);
    // Texts that only look alike stay as they are.
    QCOMPARE(things[3]["at"].get<std::string>(), std::string("@nowhere"));
    QCOMPARE(things[4]["at"].get<std::string>(), std::string("@now-5x"));
}

void DevServerTest::laterTodayStaysOnTheWorkspacesDay_data()
{
    QTest::addColumn<QString>("localNow");  // wall time in Asia/Kolkata
    QTest::newRow("morning") << QStringLiteral("2026-12-17T10:00:00");
    QTest::newRow("22:30") << QStringLiteral("2026-12-17T22:30:00");
    QTest::newRow("23:45") << QStringLiteral("2026-12-17T23:45:00");
    QTest::newRow("a minute to midnight") << QStringLiteral("2026-12-17T23:59:00");
}

// The demo's three tasks due later today (in 30 minutes, one hour, two hours) stay today, ahead
// of now and in their order, whatever the hour; in the day they keep their exact times.
void DevServerTest::laterTodayStaysOnTheWorkspacesDay()
{
    QFETCH(QString, localNow);
    const QTimeZone zone("Asia/Kolkata");
    // The text carries no zone; its date and time are then placed in Asia/Kolkata and converted to
    // UTC.
    const QDateTime now = QDateTime::fromString(localNow, Qt::ISODate);
    const QDateTime nowUtc = QDateTime(now.date(), now.time(), zone).toUTC();
    QDateTime previous = nowUtc;
    for (const qint64 ahead : {30 * 60, 3600, 2 * 3600}) {
        const QDateTime at = DevServer::laterToday(nowUtc, ahead, zone);
        QCOMPARE(at.toTimeZone(zone).date(), now.date());
        QVERIFY2(at > previous, qPrintable(at.toString(Qt::ISODate)));
        // Before 20:00 even two hours ahead stays in the day, so each time must be exactly now
        // plus ahead. The later rows demand only the same local day and rising order.
        if (now.time() < QTime(20, 0))
            QCOMPARE(nowUtc.secsTo(at), ahead);
        previous = at;
    }
}

void DevServerTest::seedLaterTodayUsesTheVendorsZone()
{
    QTemporaryFile seed;
    QVERIFY(seed.open());
    // Vendor 1's time zone governs "@today+2h". "@today-2h" is not resolved and stays as text.
    seed.write(R"({"users": [], "vendors": [{"id": 1, "timezone": "Pacific/Kiritimati"}],
        "workspaces": {"1": {"things": [{"at": "@today+2h"}, {"at": "@today-2h"}]}}})");
    seed.close();
    QVERIFY(_server->loadSeed(seed.fileName()));
    const QDateTime now = _server->seedTime();
    const QTimeZone zone("Pacific/Kiritimati");
    const Json& things = _server->collection(1, "things");
    const QDateTime at = QDateTime::fromString(QString::fromStdString(things[0]["at"].get<std::string>()), Qt::ISODateWithMs);
    QVERIFY(at.isValid());
    // The seeded value equals laterToday(now, 7200, zone) to the second.
    QCOMPARE(at.toSecsSinceEpoch(), DevServer::laterToday(now, 2 * 3600, zone).toSecsSinceEpoch());
    QCOMPARE(at.toTimeZone(zone).date(), now.toTimeZone(zone).date());
    // Only times ahead are kept on today; a text that only looks alike stays as it is.
    QCOMPARE(things[1]["at"].get<std::string>(), std::string("@today-2h"));
}

void DevServerTest::bulkFill()
{
    // The filler is called with the server, a vendor id and a row count, and appends ids 1 to
    // rows.
    _server->registerBulkFiller(QStringLiteral("test"), [](DevServer& s, qint64 vendor, int rows) {
        Json& list = s.collection(vendor, "bulk");
        for (int i = 0; i < rows; ++i)
            list.push_back(Json{{"id", i + 1}});
    });
    // An unknown area returns false.
    QVERIFY(!_server->fillBulk(5, QStringLiteral("no-such-area")));
    // The first argument is the row count; the check below finds the rows under vendor 1.
    QVERIFY(_server->fillBulk(10000, QStringLiteral("test")));
    QCOMPARE(_server->collection(1, "bulk").size(), size_t(10000));
    QVERIFY(_server->bulkAreas().contains(QStringLiteral("test")));
}

void DevServerTest::delayPerPath()
{
    // The longest matching prefix decides; other paths answer at once.
    _server->setPathDelayMs("/api/test", 1500);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(sendSigned("GET", QStringLiteral("/api/test/echo")).status, 200);
    QVERIFY(timer.elapsed() >= 1400);
    // After the longer prefix is set to 0, the request still waits: the 1500 ms on "/api/test"
    // keeps applying.
    _server->setPathDelayMs("/api/test/echo", 0);
    timer.restart();
    QCOMPARE(sendSigned("GET", QStringLiteral("/api/test/echo")).status, 200);
    QVERIFY(timer.elapsed() >= 1400);  // the shorter prefix still holds it
    // Held past the wait for the answer, a delay left in place would leave no answer at all:
    // how long an answer takes on a busy machine decides nothing.
    _server->setPathDelayMs("/api/test", 4 * kEventWaitMs);
    _server->setPathDelayMs("/api/test", 0);
    QCOMPARE(sendSigned("GET", QStringLiteral("/api/test/echo")).status, 200);
}

// The vendor reports a transfer, the administrator approves it: the vendor's own subscription
// then shows the plan paid for, with an invoice in its history. A payment the console seeded
// (named by plan title only) activates its vendor the same way.
void DevServerTest::approvedOfflinePaymentActivatesThePlan()
{
    const QString vendorToken = _token;
    // The administrator session is issued directly, like the vendor's in init.
    const QString adminToken = _server->issueToken(QStringLiteral("admin@corvani.test"));
    QVERIFY(!adminToken.isEmpty());
    const Answer before = sendSigned("GET", QStringLiteral("/api/vendor/subscription/status"));
    QCOMPARE(before.status, 200);
    // Before the approval, the vendor is not on plan_enterprise.
    QVERIFY(before.json()["data"].value("plan_uid", std::string()) != "plan_enterprise");

    // The transfer date sent is the day before the current local date.
    const QString today = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    const Answer reported = sendSigned("POST", QStringLiteral("/api/vendor/billing/submit-offline-payment"),
        Json{{"plan_uid", "plan_enterprise"}, {"payment_method", "upi"}, {"txn_reference", "UPI/770011223344"},
             {"txn_date", today.toStdString()}, {"remarks", ""}});
    QCOMPARE(reported.status, 200);

    _token = adminToken;
    // With _token swapped, sendSigned now signs as the administrator and lists the pending
    // payments.
    const Answer queue = sendSigned("GET", QStringLiteral("/api/central/manual-payments/queue?status=pending"));
    QCOMPARE(queue.status, 200);
    QString id;
    const Json pending = queue.json()["data"]["payments"];
    // The payment is found by the transfer reference the vendor reported.
    for (const Json& p : pending)
        if (p.value("payment_reference", std::string()) == "UPI/770011223344")
            id = QString::number(p.value("id", qint64(0)));
    QVERIFY(!id.isEmpty());
    const Answer approved = sendSigned("POST", QStringLiteral("/api/central/manual-payments/approve/") + id, Json::object());
    QCOMPARE(approved.status, 200);
    QCOMPARE(approved.message(), "Manual payment approved successfully.");
    // A second approval answers "Payment already processed." and changes nothing.
    QCOMPARE(sendSigned("POST", QStringLiteral("/api/central/manual-payments/approve/") + id, Json::object()).message(),
             "Payment already processed.");  // a second approval changes nothing

    // Back on the vendor's token, the subscription shows the approved plan.
    _token = vendorToken;
    const Json sub = sendSigned("GET", QStringLiteral("/api/vendor/subscription/status")).json()["data"];
    QCOMPARE(sub.value("plan_uid", std::string()), "plan_enterprise");
    QCOMPARE(sub.value("plan_title", std::string()), "Enterprise");
    // At least 28 days remain on the new period.
    QVERIFY(sub.value("days_remaining", 0) >= 28);
    QCOMPARE(sub.value("cancel_at_period_end", true), false);
    const Json invoices = sendSigned("GET", QStringLiteral("/api/vendor/billing/invoices")).json()["data"]["data"];
    QVERIFY(invoices.is_array() && !invoices.empty());
    QCOMPARE(invoices[0].value("plan_name", std::string()), "Enterprise");
    QCOMPARE(invoices[0].value("payment_method", std::string()), "UPI");

    _token = adminToken;
    // The payment with id 41 comes from the seed data. Its approval is checked directly on the
    // server, through workspace 119's subscription.
    QCOMPARE(sendSigned("POST", QStringLiteral("/api/central/manual-payments/approve/41"), Json::object()).status, 200);
    QCOMPARE(_server->workspace(119)["subscription"].value("plan_title", std::string()), "Growth");
    QCOMPARE(_server->workspace(119)["subscription"].value("plan_uid", std::string()), "plan_growth");
}

#include "tst_devserver.moc"

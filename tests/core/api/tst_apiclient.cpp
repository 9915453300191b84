// The service client against the in-process devserver: what goes on the wire, what the
// devserver accepts as signed, and every way a reply can fail.
#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/api/EndpointPath.h"
#include "core/api/BuildConfig.h"
#include "core/api/ResultFetch.h"
#include "core/auth/AuthRepository.h"
#include "core/auth/SessionFile.h"
#include "core/auth/TokenManager.h"
#include "support/RawHttpServer.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QThread>
#include <QtTest>
#include <qcoro/qcorofuture.h>

namespace {
// The record saved beside every token in these tests; no test reads its fields back.
const Json kRecord = Json::parse(R"({"id":2,"role_id":2,"name":"Asha","timezone":"Asia/Kolkata"})");

// QCoro::waitFor turns an event loop until the task finishes, so a test can call the asynchronous
// client as if it were blocking.
ApiResponse run(QCoro::Task<ApiResponse> task) { return QCoro::waitFor(std::move(task)); }

// A record that keeps one field of its row.
struct Named {
    QString name;
    // Both overloads read only the name field, so the tree reader and the in-place reader in
    // recordsReadWhereTheReplyIs build equal records.
    static Named fromJson(const Json& row) { return {cjson::str(row, {"name"})}; }
    static Named fromJson(cjson::View row) { return {cjson::str(row, {"name"})}; }
};
}  // namespace

// One DevServer serves the whole class: routes are added once in initTestCase, while session,
// faults, recorded requests, delay and timeouts are reset before each test in init, so a fault
// left by one test does not reach the next.
class ApiClientTest : public QObject {
    Q_OBJECT
    DevServer server;

    // Signs the demo vendor in on the devserver and keeps that session in the client.
    void signIn()
    {
        // The devserver issues this token itself, so it recognises it as a live session on the
        // secure routes.
        const QString token = server.issueToken(QStringLiteral("vendor@corvani.test"));
        QVERIFY(!token.isEmpty());
        // Waiting for the save puts the token in place before the test's first request is built.
        TokenManager::saveSession(token, kRecord).waitForFinished();
    }

private slots:
    void initTestCase()
    {
        // Isolation comes before any preference or session file is written.
        TestEnv::isolateFolders();
        QVERIFY(server.listen());
        // GET /api/x is the route most tests and injected faults aim at; it answers data
        // {"value":1}.
        server.route("GET", QStringLiteral("/api/x"), false, [](const DevServer::Request&) {
            return DevServer::Reply::ok(Json{{"value", 1}});
        });
        // The POST route echoes the request body back as data, which lets postBodies read its
        // numbers back.
        server.route("POST", QStringLiteral("/api/x"), false, [](const DevServer::Request& r) {
            return DevServer::Reply::ok(r.body);
        });
        server.route("GET", QStringLiteral("/api/secure"), true, [](const DevServer::Request&) {
            return DevServer::Reply::ok(Json{{"ok", true}});
        });
        // The <step> segment lands in pathArgs, so each chain request is answered with its own
        // step.
        server.route("GET", QStringLiteral("/api/chain/<step>"), true, [](const DevServer::Request& r) {
            return DevServer::Reply::ok(Json{{"step", r.pathArgs.value(0).toStdString()}});
        });
        // A reply of `pad` bytes more than its data, with `status` (its envelope a failure then).
        server.route("GET", QStringLiteral("/api/sized"), false, [](const DevServer::Request& r) {
            // pad is the number of 'x' characters added to the data, so a test can push a body
            // past ApiClient::kReadHereBytes; a missing pad reads as 0.
            const Json data{{"value", 1}, {"pad", std::string(size_t(r.query.value(QStringLiteral("pad")).toInt()), 'x')}};
            // status defaults to 200; any other value wraps the same padded data in a reaction-2
            // envelope, so a 401 reply still carries data for a converter.
            const int status = r.query.value(QStringLiteral("status"), QStringLiteral("200")).toInt();
            if (status == 200)
                return DevServer::Reply::ok(data);
            return DevServer::Reply::json(status, Json{{"reaction", 2}, {"message", "Unauthenticated."}, {"data", data}});
        });
        // Echoes each uploaded part's name, file name, content type and byte count, and every form
        // field as a key and value pair, so multipartUpload can see what the client put on the
        // wire.
        server.route("POST", QStringLiteral("/api/vendor/chat/send-media"), true, [](const DevServer::Request& r) {
            Json files = Json::array();
            for (const auto& f : r.files)
                files.push_back({{"name", f.name.toStdString()}, {"file_name", f.fileName.toStdString()},
                                 {"content_type", f.contentType.toStdString()}, {"size", f.bytes.size()}});
            Json fields = Json::array();
            for (auto it = r.formFields.begin(); it != r.formFields.end(); ++it)
                fields.push_back({it.key().toStdString(), it.value().toStdString()});
            return DevServer::Reply::ok(Json{{"files", files}, {"fields", fields}});
        });
    }

    // Each test starts with no session, the client aimed at the devserver, no recorded requests,
    // no faults and no reply delay.
    void init()
    {
        TestEnv::resetSession();
        TestEnv::pointClientAt(server);
        server.clearRequests();
        server.clearFaults();
        server.setResponseDelayMs(0);
        // Timeouts go back to 20000 and 60000 ms, as several tests shorten them.
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }

    // Each row pairs an endpoint and parameters with the query expected on the wire and the
    // separate form the client signs.
    void queryOnTheWireAndSigned_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QueryParams>("params");
        QTest::addColumn<QByteArray>("wireQuery");
        QTest::addColumn<QString>("canonical");
        // A parameter replaces an existing key where it stands and new keys go last, while signing
        // sorts keys: wire b=2&a=9&c=3, signed a=9&b=2&c=3.
        QTest::newRow("merge keeps place, sorts for signing")
            << "/api/x?b=2&a=1" << QueryParams{{"c", "3"}, {"a", "9"}} << QByteArray("b=2&a=9&c=3")
            << "/api/x?a=9&b=2&c=3";
        // On the wire a space becomes + and an empty value loses its =, while the signed form
        // writes %20 and keeps e=.
        QTest::newRow("space and empty value")
            << "/api/x" << QueryParams{{"q", "a b"}, {"e", ""}} << QByteArray("q=a+b&e") << "/api/x?e=&q=a%20b";
        // Query text already in the endpoint is decoded and encoded again, so + and %20 both reach
        // the wire as + and the signed form as %20.
        QTest::newRow("endpoint query is decoded")
            << "/api/x?q=a+b&r=c%20d" << QueryParams{} << QByteArray("q=a+b&r=c+d") << "/api/x?q=a%20b&r=c%20d";
        // The wire form percent-encodes ' ( ) ! * but keeps ~, whereas the signed form leaves
        // those marks literal; é is UTF-8 percent-encoded in both.
        QTest::newRow("marks and non-ascii")
            << "/api/x" << QueryParams{{"s", "it's (ok)!*~"}, {"n", "é"}}
            << QByteArray("s=it%27s+%28ok%29%21%2A~&n=%C3%A9") << "/api/x?n=%C3%A9&s=it's%20(ok)!*~";
        // A missing leading slash is added, and the fragment reaches neither the wire nor the
        // signature.
        QTest::newRow("no leading slash, fragment dropped")
            << "api/x#frag" << QueryParams{} << QByteArray() << "/api/x";
        // A repeated key keeps only its last value, k=2, in both forms.
        QTest::newRow("repeated key keeps last value")
            << "/api/x?k=1&k=2" << QueryParams{} << QByteArray("k=2") << "/api/x?k=2";
        // A nameless pair with an empty value is no text on the wire: signing it made the
        // service's reading of the query differ from what was signed.
        QTest::newRow("nameless parameters are dropped")
            << "/api/x?=v&a=1&=" << QueryParams{{"", ""}} << QByteArray("a=1") << "/api/x?a=1";
    }
    // The canonical form is compared directly, then a real signed request lets the devserver check
    // the signature against its own reading of the wire query; a wire form and signed form that
    // disagree show up as signatureValid false.
    void queryOnTheWireAndSigned()
    {
        QFETCH(QString, endpoint);
        QFETCH(QueryParams, params);
        QFETCH(QByteArray, wireQuery);
        QFETCH(QString, canonical);
        QCOMPARE(ApiClient::canonicalizeEndpointForSigning(endpoint, params), canonical);
        signIn();
        const ApiResponse r = run(ApiClient::get(endpoint, params));
        QVERIFY2(r.success(), qPrintable(r.message));
        const auto req = server.lastRequest();
        QVERIFY(req);
        // The path excludes the query, so rawQuery is the only check of how parameters were
        // encoded.
        QCOMPARE(req->path, QByteArray("/api/x"));
        QCOMPARE(req->rawQuery, wireQuery);
        QVERIFY(req->hadBearer);
        QVERIFY(req->signatureValid);
    }

    // Without a session the fixed headers, timestamp and nonce are still sent, but no
    // Authorization or V2 signature.
    void headersWithoutSession()
    {
        const ApiResponse r = run(ApiClient::get(QStringLiteral("/api/x")));
        QVERIFY(r.success());
        const auto req = server.lastRequest();
        QCOMPARE(req->header("Accept"), QByteArray("application/json"));
        QCOMPARE(req->header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(req->header("User-Agent"), QByteArray("Corvani-OS-Client/1.0"));
        QCOMPARE(req->header("X-Requested-With"), QByteArray("XMLHttpRequest"));
        QCOMPARE(req->header("Api-Request-Signature"), BuildConfig::requestMarker().toUtf8());
        QCOMPARE(req->header("X-Corvani-Mobile-Signature"), BuildConfig::requestMarker().toUtf8());
        const qint64 ts = req->header("X-Corvani-Timestamp").toLongLong();
        // The timestamp is in seconds since the epoch and may differ from the test's clock by at
        // most five seconds.
        QVERIFY(qAbs(ts - QDateTime::currentSecsSinceEpoch()) <= 5);
        // A nonce is 16 digits, an underscore, then a lowercase hex number with no leading zero,
        // or a lone 0.
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{16}_(0|[1-9a-f][0-9a-f]*)$"))
                    .match(QString::fromLatin1(req->header("X-Corvani-Nonce")))
                    .hasMatch());
        QVERIFY(req->header("Authorization").isEmpty());
        QVERIFY(req->header("X-Corvani-Signature-V2").isEmpty());
    }

    void emptyTokenSendsNoBearer()
    {
        // An empty saved token counts as no token: the request still succeeds but carries no
        // bearer and no V2 signature.
        TokenManager::saveSession(QString(), kRecord).waitForFinished();
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/x"))).success());
        QVERIFY(!server.lastRequest()->hadBearer);
        QVERIFY(server.lastRequest()->header("X-Corvani-Signature-V2").isEmpty());
    }

    void postBodies()
    {
        signIn();
        // Without body: nothing is sent, the empty text is signed.
        ApiResponse r = run(ApiClient::post(QStringLiteral("/api/x")));
        QVERIFY2(r.success(), qPrintable(r.message));
        auto req = server.lastRequest();
        QVERIFY(req->body.isEmpty());
        QVERIFY(req->signatureValid);
        QCOMPARE(req->header("Content-Type"), QByteArray("application/json"));

        // With body: compact JSON in key order, non-ASCII as it is.
        Json body = Json::object();
        body["z"] = "Zoë";
        // The keys go in as z, a, f, and the expected body keeps that order; 1500 stays an integer
        // and 1.5 a real.
        body["a"] = 1500;
        body["f"] = 1.5;
        // The path without its leading slash still reaches /api/x.
        r = run(ApiClient::post(QStringLiteral("api/x"), body));
        QVERIFY(r.success());
        req = server.lastRequest();
        QCOMPARE(req->path, QByteArray("/api/x"));
        QCOMPARE(req->body, QByteArray("{\"z\":\"Zoë\",\"a\":1500,\"f\":1.5}"));
        QVERIFY(req->signatureValid);
        // POST /api/x echoes the body, so the reply's data holds a = 1500.
        QCOMPARE((*r.data)["a"].get<int>(), 1500);
    }

    // Each row is a whole preferences file; ORIGIN is replaced by the devserver's origin when the
    // test runs.
    void baseAddressOverride_data()
    {
        QTest::addColumn<QByteArray>("prefs");
        QTest::addColumn<bool>("usable");
        // ORIGIN/// loses its trailing slashes, and requests then go to the devserver.
        QTest::newRow("trailing slashes removed") << QByteArray("{\"cv.cv_base_url\": \"ORIGIN///\"}") << true;
        // Plain http is refused for example.com, although the loopback origins this file points
        // the client at are accepted.
        QTest::newRow("plain http elsewhere refused") << QByteArray("{\"cv.cv_base_url\": \"http://example.com\"}") << false;
        QTest::newRow("not an address") << QByteArray("{\"cv.cv_base_url\": \"file:///etc\"}") << false;
        QTest::newRow("not JSON") << QByteArray("{broken") << false;
        QTest::newRow("not a text") << QByteArray("{\"cv.cv_base_url\": 5}") << false;
    }
    // An unusable override ends the request with a Network request failed message, and the
    // devserver records nothing.
    void baseAddressOverride()
    {
        QFETCH(QByteArray, prefs);
        QFETCH(bool, usable);
        prefs.replace("ORIGIN", server.origin().toUtf8());
        TestEnv::writePreferences(prefs);
        const ApiResponse r = run(ApiClient::get(QStringLiteral("/api/x")));
        if (usable) {
            QVERIFY(r.success());
            // getBaseUrl returns the override without its slashes.
            QCOMPARE(ApiClient::getBaseUrl(), server.origin());
        } else {
            QVERIFY(r.message.startsWith(QStringLiteral("Network request failed: ")));
            QVERIFY(server.requests().isEmpty());
        }
    }

    // An empty override gives the build's own origin; other keys are ignored and one trailing
    // slash is removed.
    void baseAddressDefaults()
    {
        TestEnv::writePreferences("{\"cv.cv_base_url\": \"\"}");
        QCOMPARE(ApiClient::getBaseUrl(), BuildConfig::backendOrigin());
        TestEnv::writePreferences("{\"other\": \"https://x.example\", \"cv.cv_base_url\": \"https://api.example.com/\"}");
        QCOMPARE(ApiClient::getBaseUrl(), QStringLiteral("https://api.example.com"));
    }

    // Each fault makes the devserver answer /api/x badly; the row gives the message and the
    // reaction 2 the client must report.
    void failures_data()
    {
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reaction");
        // A JSON list where an object is expected is a format error, distinct from a parse error.
        QTest::newRow("list") << DevServer::Fault::JsonList << "Unexpected server response format" << 2;
        QTest::newRow("html 200") << DevServer::Fault::HtmlOk << "Failed to parse server response" << 2;
        // Non-JSON error pages report their HTTP status, while a JSON 500 body supplies its own
        // message.
        QTest::newRow("html 500") << DevServer::Fault::HtmlServerError << "Server error (HTTP 500)" << 2;
        QTest::newRow("json 500") << DevServer::Fault::JsonServerError << "Server Error" << 2;
        // A 204 has no body to parse.
        QTest::newRow("204") << DevServer::Fault::NoContent << "Failed to parse server response" << 2;
        // An HTML 401 is read as an error page and, as rejectedSession also expects, leaves the
        // session alone.
        QTest::newRow("html 401") << DevServer::Fault::HtmlUnauthorized << "Server error (HTTP 401)" << 2;
    }
    void failures()
    {
        QFETCH(DevServer::Fault, fault);
        QFETCH(QString, message);
        QFETCH(int, reaction);
        signIn();
        server.injectFault(fault);
        const ApiResponse r = run(ApiClient::get(QStringLiteral("/api/x")));
        QCOMPARE(r.message, message);
        QCOMPARE(r.reaction, reaction);
        QVERIFY(!r.success());
        // A failed reply carries no data at all.
        QVERIFY(!r.data);
        QVERIFY(TokenManager::isAuthenticated());  // none of these ends the session
    }

    void closedPortAndTimeout()
    {
        // A port is bound and released to get one nothing listens on, so the connection is refused
        // and reported as no connection.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        const quint16 closedPort = probe.serverPort();
        probe.close();
        TestEnv::writePreferences("{\"cv.cv_base_url\": \"http://127.0.0.1:" + QByteArray::number(closedPort) + "\"}");
        QCOMPARE(run(ApiClient::get(QStringLiteral("/api/x"))).message,
                 QStringLiteral("No internet connection. Please check your network."));

        TestEnv::pointClientAt(server);
        // With 300 ms limits and a stalled server the request times out quickly; the upload
        // reports its own timeout text.
        ApiClient::setTimeoutsForTesting(300, 300);
        server.injectFault(DevServer::Fault::Stall);
        QCOMPARE(run(ApiClient::get(QStringLiteral("/api/x"))).message,
                 QStringLiteral("Connection timed out. Server is taking too long to respond."));
        // The stall is injected again for the upload, this test's second request.
        server.injectFault(DevServer::Fault::Stall);
        QCOMPARE(run(ApiClient::uploadMultipartFile({}, "x", QStringLiteral("a.bin"))).message,
                 QStringLiteral("Upload timed out. Server is taking too long to respond."));
    }

    // Hostile replies end in a clear failure, for JSON requests and uploads alike; nothing
    // crashes on a deep tree and nothing reads a body without end.
    void hostileReplies_data()
    {
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<QString>("reason");  // after "Network request failed: " / "Multipart upload failed: "
        QTest::addColumn<QString>("message"); // a reply that is read
        // Nesting past cjson's depth limit becomes a parse failure.
        QTest::newRow("deep json") << DevServer::Fault::DeepJson << "" << "Failed to parse server response";
        // A body over 16 MB is not read, so no message comes from it; the failure names the
        // reason.
        QTest::newRow("huge body") << DevServer::Fault::HugeBody << "reply larger than 16 MB" << "";
        // 2 << 20 gives 2,097,152 'm' characters, and a message that long must reach the caller
        // whole.
        QTest::newRow("long message") << DevServer::Fault::LongMessage << "" << QString(2 << 20, QLatin1Char('m'));
    }
    void hostileReplies()
    {
        QFETCH(DevServer::Fault, fault);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        server.injectFault(fault);
        const ApiResponse got = run(ApiClient::get(QStringLiteral("/api/x")));
        // An empty reason means the reply was read and message is the whole expected text;
        // otherwise the request kind's failure prefix goes before the reason.
        QCOMPARE(got.message, reason.isEmpty() ? message : QStringLiteral("Network request failed: ") + reason);
        QVERIFY(!got.success());
        server.injectFault(fault);
        const ApiResponse uploaded = run(ApiClient::uploadMultipartFile({}, "x", QStringLiteral("a.bin")));
        QCOMPARE(uploaded.message, reason.isEmpty() ? message : QStringLiteral("Multipart upload failed: ") + reason);
    }

    void nestingLimit_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        const auto nested = [](int depth) {
            // nested(d) puts d-1 arrays inside the outer object, so the document is exactly d
            // levels deep; nested(3) is {"reaction":1,"data":[[]]}.
            return "{\"reaction\":1,\"data\":" + QByteArray(depth - 1, '[') + QByteArray(depth - 1, ']') + '}';
        };
        QTest::newRow("at the limit") << nested(cjson::kMaxDepth) << true;
        QTest::newRow("one beyond") << nested(cjson::kMaxDepth + 1) << false;
        // kMaxDepth nested objects inside the outer one make kMaxDepth+1 levels, and kMaxDepth+1
        // braces close them all.
        QTest::newRow("objects beyond") << QByteArray("{\"reaction\":1,\"data\":")
                + QByteArray("{\"a\":").repeated(cjson::kMaxDepth) + '1' + QByteArray(cjson::kMaxDepth + 1, '}')
                                        << false;
        // Brackets inside a string, even after an escaped quote, do not count toward depth.
        QTest::newRow("brackets in a text") << "{\"reaction\":1,\"message\":\"" + QByteArray(5000, '[') + "\\\"[\"}" << true;
    }
    void nestingLimit()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        // _handleResponse is given a finished reply, so no request is sent and only parsing is
        // tested.
        const ApiResponse r = ApiClient::_handleResponse({200, {{"Content-Type", "application/json"}}, json},
                                                         cjson::unwrapObjectOrEmpty, 0);
        QCOMPARE(r.success(), readable);
        if (!readable)
            QCOMPARE(r.message, QStringLiteral("Failed to parse server response"));
    }

    // A body cut off before its announced length is a failed exchange, never a reply.
    void cutOffBody_data()
    {
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("readable part") << QByteArray("{\"reaction\":1,\"message\":\"partial\"}");
        QTest::newRow("unreadable part") << QByteArray("{\"reaction\":1,\"mess");
    }
    void cutOffBody()
    {
        QFETCH(QByteArray, sent);
        RawHttpServer raw;
        // RawHttpServer answers with this fixed head and body, and Content-Length 100 is more than
        // either body holds.
        raw.head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 100\r\n\r\n";
        raw.body = sent;
        TestEnv::writePreferences("{\"cv.cv_base_url\": \"" + raw.origin().toUtf8() + "\"}");
        const ApiResponse got = run(ApiClient::get(QStringLiteral("/api/x")));
        // Even the readable part must not be taken for a reply.
        QVERIFY2(got.message.startsWith(QStringLiteral("Network request failed: ")), qPrintable(got.message));
        QVERIFY(!got.success());
        const ApiResponse uploaded = run(ApiClient::uploadMultipartFile({}, "x", QStringLiteral("a.bin")));
        QVERIFY2(uploaded.message.startsWith(QStringLiteral("Multipart upload failed: ")), qPrintable(uploaded.message));
    }

    // How QNetworkReply's verdicts read: an HTTP status with its body is a reply; a broken
    // connection is a failure even after the head; no route at all is no connection.
    void transportFailures_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("hasStatus");
        QTest::addColumn<QString>("message");  // empty: the reply is read
        const QString none = QStringLiteral("No internet connection. Please check your network.");
        // Without an HTTP status, unreachable, refused and unknown-host errors all read as no
        // connection.
        QTest::newRow("network unreachable") << int(QNetworkReply::UnknownNetworkError) << false << none;
        QTest::newRow("refused") << int(QNetworkReply::ConnectionRefusedError) << false << none;
        QTest::newRow("host not found") << int(QNetworkReply::HostNotFoundError) << false << none;
        // A TLS failure is not a missing connection: it reads as the prefix plus the error text,
        // "P: boom".
        QTest::newRow("tls") << int(QNetworkReply::SslHandshakeFailedError) << false << "P: boom";
        // Once a status has arrived, a connection broken in the middle of the body is still a
        // failure.
        QTest::newRow("closed mid-body") << int(QNetworkReply::RemoteHostClosedError) << true << "P: boom";
        QTest::newRow("unknown mid-body") << int(QNetworkReply::UnknownNetworkError) << true << "P: boom";
        // HTTP error codes that come with a status leave the body to be read, so transportFailure
        // gives nothing and value_or gives the empty string.
        QTest::newRow("500 read") << int(QNetworkReply::InternalServerError) << true << "";
        QTest::newRow("400 read") << int(QNetworkReply::ProtocolInvalidOperationError) << true << "";
        QTest::newRow("407 read") << int(QNetworkReply::ProxyAuthenticationRequiredError) << true << "";
        QTest::newRow("fine") << int(QNetworkReply::NoError) << true << "";
    }
    void transportFailures()
    {
        QFETCH(int, error);
        QFETCH(bool, hasStatus);
        QFETCH(QString, message);
        QCOMPARE(ApiClient::transportFailure(error, hasStatus, QStringLiteral("boom"), QStringLiteral("P: ")).value_or(QString()),
                 message);
    }

    // A limit never fires before its time (coarse timers may fire up to 5% early).
    void limitIsNeverEarly()
    {
        ApiClient::setTimeoutsForTesting(1000, 1000);
        server.injectFault(DevServer::Fault::Stall);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(run(ApiClient::get(QStringLiteral("/api/x"))).message,
                 QStringLiteral("Connection timed out. Server is taking too long to respond."));
        // The elapsed time must reach the full 1000 ms; a timer firing even 1 ms early fails this.
        QVERIFY2(clock.elapsed() >= 1000, qPrintable(QString::number(clock.elapsed())));
    }

    void rejectedSession_data()
    {
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<bool>("cleared");
        // A 401 with a JSON object body, or reaction 9, ends the session.
        QTest::newRow("401 object clears") << DevServer::Fault::Unauthorized << true;
        QTest::newRow("reaction 9 clears") << DevServer::Fault::ReactionNine << true;
        // A 401 whose body is a list or HTML keeps it.
        QTest::newRow("401 list keeps") << DevServer::Fault::JsonListUnauthorized << false;
        QTest::newRow("401 html keeps") << DevServer::Fault::HtmlUnauthorized << false;
    }
    void rejectedSession()
    {
        QFETCH(DevServer::Fault, fault);
        QFETCH(bool, cleared);
        signIn();
        server.injectFault(fault);
        // The reply itself is ignored; only its effect on the session is checked.
        run(ApiClient::get(QStringLiteral("/api/x")));
        // The memory copy is gone before the caller sees the reply; the file follows.
        QCOMPARE(TokenManager::isAuthenticated(), !cleared);
        QCOMPARE(TokenManager::authInfo().has_value(), !cleared);
        // drain waits for pending session-file writes, so the read below sees their result.
        SessionFile::drain().waitForFinished();
        const auto stored = SessionFile::readAll().result();
        QVERIFY(stored);
        // The file keeps its token only when the session was kept.
        QCOMPARE(stored->contains(QStringLiteral("cv_secure_access_token")), !cleared);
    }

    void staleReplyLeavesNewSessionAlone()
    {
        signIn();
        // The 300 ms delay keeps the 401 in flight while the session is replaced.
        server.setResponseDelayMs(300);
        server.injectFault(DevServer::Fault::Unauthorized);
        auto pending = ApiClient::get(QStringLiteral("/api/x"));
        // Someone else signs in while the old request is on its way.
        TokenManager::clearSession().waitForFinished();
        TokenManager::saveSession(QStringLiteral("new-session"), kRecord).waitForFinished();
        const ApiResponse r = QCoro::waitFor(std::move(pending));
        // The stale reply still reports a failure, reaction 2, to its own caller.
        QCOMPARE(r.reaction, 2);
        QCOMPARE(*TokenManager::accessToken(), QStringLiteral("new-session"));
    }

    // A request sent before the stored session was read carries no token; its rejection or a
    // token it hands back belongs to no session and must not end or replace the restored one.
    void tokenlessReplyLeavesRestoredSessionAlone_data()
    {
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::newRow("401") << DevServer::Fault::Unauthorized;
        QTest::newRow("reaction 9") << DevServer::Fault::ReactionNine;
        QTest::newRow("refreshed token") << DevServer::Fault::RefreshedTokenHeader;
    }
    void tokenlessReplyLeavesRestoredSessionAlone()
    {
        QFETCH(DevServer::Fault, fault);
        signIn();
        const QString stored = *TokenManager::accessToken();
        SessionFile::drain().waitForFinished();
        TokenManager::resetForTesting();  // as at start, before the file is read
        server.setResponseDelayMs(300);
        server.injectFault(fault);
        // Sent before the session is restored, so it carries no token.
        auto pending = ApiClient::get(QStringLiteral("/api/x"));
        // The session is restored while the delayed reply is still on its way.
        QCoro::waitFor(TokenManager::init());
        QCOMPARE(*TokenManager::accessToken(), stored);
        QCoro::waitFor(std::move(pending));
        // Shows the request really went out before the restore, without a token.
        QVERIFY(server.lastRequest()->header("Authorization").isEmpty());
        QVERIFY(TokenManager::isAuthenticated());
        QCOMPARE(*TokenManager::accessToken(), stored);
    }

    // A chain of requests belongs to the account that began it. Its first reply is held while
    // that account signs out (or is signed out by a 401) and another signs in: the held request
    // ends as a failure, the chain sends nothing more, and the old requests' 401s could not reach
    // the new account anyway.
    void chainEndsWithItsAccount_data()
    {
        QTest::addColumn<QString>("end");
        QTest::newRow("signed out") << "logout";
        QTest::newRow("signed out by a 401") << "401";
    }
    void chainEndsWithItsAccount()
    {
        QFETCH(QString, end);
        signIn();
        // The reply to step 0 is held until releaseHeld, so the chain waits in its first await
        // while accounts change.
        server.holdReplies("/api/chain/0");
        QStringList messages;
        bool done = false;
        // The coroutine writes through pointers to locals of the test, which outlive it because
        // the test waits for finished.
        auto chain = [](QStringList* out, bool* finished) -> QCoro::Task<> {
            for (int step = 0; step < 4; ++step) {
                const ApiResponse r = co_await ApiClient::get(QStringLiteral("/api/chain/%1").arg(step));
                out->append(r.success() ? QStringLiteral("ok") : r.message);
            }
            *finished = true;
        };
        // The task is kept for the whole test; its steps run as QTRY turns the event loop.
        const QCoro::Task<> running = chain(&messages, &done);
        // Waits until the devserver holds the first chain request.
        QTRY_COMPARE(server.heldCount(), 1);
        if (end == QLatin1String("logout")) {
            QVERIFY(QCoro::waitFor(AuthRepository::logout()).ok());
        } else {
            // Here the account ends through a 401 to another of its own requests.
            server.injectFault(DevServer::Fault::Unauthorized, "/api/secure");
            run(ApiClient::get(QStringLiteral("/api/secure")));
        }
        QVERIFY(!TokenManager::isAuthenticated());
        const QString next = server.issueToken(QStringLiteral("agent@corvani.test"));
        TokenManager::saveSession(next, kRecord).waitForFinished();
        // The service would refuse the old account's requests now.
        server.injectFault(DevServer::Fault::Unauthorized, "/api/chain", -1);
        server.releaseHeld(0);
        QTRY_VERIFY(done);
        int sent = 0;
        for (const auto& request : server.requests())
            sent += request.path.startsWith("/api/chain") ? 1 : 0;
        // Only the held step 0 may have reached the server.
        QCOMPARE(sent, 1);
        const QString ended = QStringLiteral("Request cancelled: the account that made it has signed out.");
        // The held request ends with its account: with the service's reason when the service
        // refused the account; the rest are never sent.
        QStringList expected(4, ended);
        if (end == QLatin1String("401"))
            expected[0] = QStringLiteral("Unauthenticated.");
        QCOMPARE(messages, expected);
        QVERIFY(TokenManager::isAuthenticated());
        QCOMPARE(*TokenManager::accessToken(), next);
        // The new account's own requests go out as ever.
        server.clearFaults();
        // With faults cleared the 401s on /api/chain are gone, so the new account's request
        // succeeds.
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/chain/9"))).success());
    }

    // What a chain does after its reply acts for its account: signing in there moves it to the
    // new account, and a chain begun before a sign-out can neither sign the next account out nor
    // hand it a token.
    void chainActsForItsAccount()
    {
        signIn();
        server.holdReplies("/api/chain/0");
        std::optional<ApiResponse> after;
        auto chain = [](std::optional<ApiResponse>* out) -> QCoro::Task<> {
            (void)co_await ApiClient::get(QStringLiteral("/api/chain/0"));
            // An old chain's own sign-out and refreshed token change nothing of the next account.
            TokenManager::updateRefreshedToken(QStringLiteral("stale-token"));
            TokenManager::clearSession();
            *out = co_await ApiClient::get(QStringLiteral("/api/x"));
        };
        const QCoro::Task<> running = chain(&after);
        QTRY_COMPARE(server.heldCount(), 1);
        // While step 0 is held the session is replaced, so the chain resumes under another
        // account.
        TokenManager::clearSession().waitForFinished();
        TokenManager::saveSession(QStringLiteral("next-account"), kRecord).waitForFinished();
        server.releaseHeld(0);
        QTRY_VERIFY(after.has_value());
        // The chain's later request fails, its account being gone.
        QVERIFY(!after->success());
        QCOMPARE(*TokenManager::accessToken(), QStringLiteral("next-account"));

        // A chain that signs in goes on for the account it signed in.
        TokenManager::clearSession().waitForFinished();
        std::optional<ApiResponse> signedIn;
        auto signingIn = [](std::optional<ApiResponse>* out, QString token) -> QCoro::Task<> {
            (void)co_await ApiClient::get(QStringLiteral("/api/x"));
            // Saving a session inside the chain makes the chain act for that sign-in, so its next
            // request carries the new token.
            TokenManager::saveSession(token, kRecord);
            *out = co_await ApiClient::get(QStringLiteral("/api/secure"));
        };
        // The token comes from issueToken, so /api/secure accepts it.
        const QCoro::Task<> signing = signingIn(&signedIn, server.issueToken(QStringLiteral("vendor@corvani.test")));
        QTRY_VERIFY(signedIn.has_value());
        QVERIFY2(signedIn->success(), qPrintable(signedIn->message));
    }

    void refreshedTokens()
    {
        signIn();
        // A token in a reply header replaces the stored one, and the devserver knows it as a live
        // session.
        server.injectFault(DevServer::Fault::RefreshedTokenHeader);
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/x"))).success());
        const QString fromHeader = *TokenManager::accessToken();
        QVERIFY(server.isLiveSession(fromHeader));
        // The next request is signed with the new token and accepted.
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/secure"))).success());
        // The bearer header ends with the refreshed token.
        QVERIFY(server.lastRequest()->header("Authorization").endsWith(fromHeader.toUtf8()));

        // A token in the reply body replaces it as well.
        server.injectFault(DevServer::Fault::RefreshedTokenBody);
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/x"))).success());
        QVERIFY(*TokenManager::accessToken() != fromHeader);
        QVERIFY(run(ApiClient::get(QStringLiteral("/api/secure"))).success());
        // Once the writes drain, the file holds the current token.
        SessionFile::drain().waitForFinished();
        QCOMPARE(SessionFile::readAll().result()->value(QStringLiteral("cv_secure_access_token")),
                 *TokenManager::accessToken());
    }

    void refreshedTokenPrecedence_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        // With both present the header token wins; a non-text body token is ignored, and a list
        // body can still bring a header token.
        QTest::newRow("header wins") << QByteArray("from-header")
                                     << QByteArray(R"({"reaction":1,"additional":{"token_refreshed":"from-body"}})")
                                     << "from-header";
        QTest::newRow("body alone") << QByteArray() << QByteArray(R"({"reaction":1,"additional":{"token_refreshed":"from-body"}})")
                                    << "from-body";
        QTest::newRow("non-text ignored") << QByteArray() << QByteArray(R"({"reaction":1,"additional":{"token_refreshed":5}})")
                                          << "old";
        QTest::newRow("list body takes header only") << QByteArray("from-header") << QByteArray("[1]") << "from-header";
    }
    void refreshedTokenPrecedence()
    {
        QFETCH(QByteArray, header);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        TokenManager::saveSession(QStringLiteral("old"), kRecord).waitForFinished();
        ApiClient::RawReply reply;
        reply.status = 200;
        reply.headers = {{"Content-Type", "application/json"}};
        if (!header.isEmpty())
            reply.headers.append({"X-Refreshed-Token", header});
        reply.body = body;
        // The tree parser and the in-place ViewReader must find the same refreshed token.
        QCOMPARE(parseReply(reply, ViewReader()).refreshedToken, parseReply(reply, Converter()).refreshedToken);
        // Handled with the current session generation, as a reply to the session just saved.
        ApiClient::_handleResponse(reply, {}, TokenManager::sessionGeneration());
        QCOMPARE(*TokenManager::accessToken(), expected);
    }

    void refreshedTokenNeedsSession()
    {
        // With no session a refreshed-token header is ignored and no token appears.
        ApiClient::RawReply reply{200, {{"X-Refreshed-Token", "ghost"}}, R"({"reaction":1})"};
        ApiClient::_handleResponse(reply, {}, TokenManager::sessionGeneration());
        QVERIFY(!TokenManager::accessToken());
    }

    void bodyDecoding_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("utf-8 json") << QByteArray("application/json") << QByteArray("{\"message\":\"Zoë\"}") << "Zoë";
        // Without a charset a non-JSON type is read as Latin-1, so byte 0xEB becomes ë.
        QTest::newRow("latin-1 without charset")
            << QByteArray("text/plain") << QByteArray("{\"message\":\"Zo\xeb\"}") << "Zoë";
        // A named ISO-8859-1 charset does the same under application/json.
        QTest::newRow("named charset") << QByteArray("application/json; charset=ISO-8859-1")
                                       << QByteArray("{\"message\":\"Zo\xeb\"}") << "Zoë";
        // Under application/json without a charset the same lone byte is invalid UTF-8 and the
        // reply is unreadable.
        QTest::newRow("invalid utf-8") << QByteArray("application/json") << QByteArray("{\"message\":\"Zo\xeb\"}")
                                       << "Failed to parse server response";
        // A UTF-8 byte-order mark before the JSON is skipped, even when it appears twice.
        QTest::newRow("utf-8 with its mark") << QByteArray("application/json") << QByteArray("\xEF\xBB\xBF{\"message\":\"Zo\xC3\xAB\"}")
                                             << "Zoë";
        QTest::newRow("utf-8 with the mark twice")
            << QByteArray("application/json; charset=UTF-8") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF{\"message\":\"a\"}") << "a";
        // A surrogate encoded in UTF-8 is rejected, not passed through.
        QTest::newRow("utf-8 encoded surrogate") << QByteArray("application/json")
                                                 << QByteArray("{\"message\":\"\xED\xA0\x80\"}") << "Failed to parse server response";
        // An unknown charset name fails rather than being guessed.
        QTest::newRow("unknown charset") << QByteArray("application/json; charset=x-none")
                                         << QByteArray("{\"message\":\"a\"}") << "Failed to parse server response";
    }
    void bodyDecoding()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        ApiClient::RawReply reply{200, {{"Content-Type", contentType}}, body};
        QCOMPARE(ApiClient::_handleResponse(reply, {}, TokenManager::sessionGeneration()).message, message);
    }

    void envelope_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("reaction");
        QTest::addColumn<QString>("message");  // "!" = unreadable
        // success:true alone counts as reaction 1; the text "true" does not, and gives 2.
        QTest::newRow("success true") << QByteArray(R"({"success":true})") << 1 << "";
        QTest::newRow("success text") << QByteArray(R"({"success":"true"})") << 2 << "";
        // A reaction that is text or a real number makes the envelope unreadable, as does a
        // message that is a list.
        QTest::newRow("reaction text") << QByteArray(R"({"reaction":"1"})") << 0 << "!";
        QTest::newRow("reaction real") << QByteArray(R"({"reaction":1.0})") << 0 << "!";
        QTest::newRow("message list") << QByteArray(R"({"reaction":1,"message":[]})") << 0 << "!";
        // An empty top-level message gives way to data.message.
        QTest::newRow("data message") << QByteArray(R"({"reaction":1,"message":"","data":{"message":"Saved"}})") << 1 << "Saved";
        // A null message falls back to msg.
        QTest::newRow("msg fallback") << QByteArray(R"({"reaction":2,"message":null,"msg":"Nope"})") << 2 << "Nope";
        // A null reaction falls back to reaction_code.
        QTest::newRow("reaction code") << QByteArray(R"({"reaction":null,"reaction_code":9})") << 9 << "";
        // A data.message that is not text makes the envelope unreadable.
        QTest::newRow("data message not text") << QByteArray(R"({"reaction":1,"data":{"message":3}})") << 0 << "!";
        // A code beyond 32 bits must not wrap into 1 (success) or 9 (end of session).
        QTest::newRow("reaction 2^32+1") << QByteArray(R"({"reaction":4294967297,"message":"No"})") << 2 << "No";
        // 4294967305 is 2^32+9, which would truncate to 9; it reads as 2, like the other
        // out-of-range rows.
        QTest::newRow("reaction 2^32+9") << QByteArray(R"({"reaction":4294967305})") << 2 << "";
        QTest::newRow("reaction -2^32+1") << QByteArray(R"({"reaction":-4294967295})") << 2 << "";
        // 2^64-1 is beyond even signed 64 bits and still reads as 2.
        QTest::newRow("reaction 2^64-1") << QByteArray(R"({"reaction":18446744073709551615})") << 2 << "";
    }
    void envelope()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, reaction);
        QFETCH(QString, message);
        ApiClient::RawReply reply{200, {{"Content-Type", "application/json"}}, json};
        const ApiResponse r = ApiClient::_handleResponse(reply, {}, TokenManager::sessionGeneration());
        // Read as a document, the envelope means the same.
        const ApiResponse inPlace = parseReply(reply, ViewReader()).response;
        QCOMPARE(inPlace.reaction, r.reaction);
        QCOMPARE(inPlace.message, r.message);
        QCOMPARE(inPlace.data.has_value(), r.data.has_value());
        if (message == QLatin1String("!")) {
            QCOMPARE(r.message, QStringLiteral("Failed to parse server response"));
            // Under 422 an unreadable envelope reports the HTTP status instead of a parse failure.
            reply.status = 422;
            QCOMPARE(ApiClient::_handleResponse(reply, {}, 0).message, QStringLiteral("Server error (HTTP 422)"));
        } else {
            QCOMPARE(r.reaction, reaction);
            QCOMPARE(r.message, message);
            QCOMPARE(r.success(), reaction == 1);
        }
    }

    // The status decides only the end of the session and, under 401, that nothing succeeded:
    // a JSON object under any other status is read like any reply.
    void statusAndReaction_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("reaction");
        QTest::addColumn<bool>("endsSession");
        QTest::addColumn<bool>("signedIn");
        // One body as sent, with the reaction it stands for.
        struct Body {
            const char* name;
            QByteArray json;
            int sent;  // the reaction the body stands for
        };
        const QList<Body> bodies{
            {"reaction 1", R"({"reaction":1,"message":"Payment Verified"})", 1},
            {"success true", R"({"success":true,"message":"Payment Verified"})", 1},
            {"reaction 2", R"({"reaction":2,"message":"Payment Verified"})", 2},
            {"reaction 9", R"({"reaction":9,"message":"Payment Verified"})", 9},
        };
        // Each of the four bodies is tried under five statuses, twenty rows.
        for (const int status : {200, 201, 401, 404, 500}) {
            for (const auto& [name, json, sent] : bodies) {
                // A 401 turns reaction 1 into 2 and ends the session, and reaction 9 ends it under
                // any status: 401 with reaction 1 expects 2 and an end, 404 with reaction 9
                // expects 9 and an end.
                QTest::addRow("%d, %s", status, name)
                    << status << json << (status == 401 && sent == 1 ? 2 : sent) << (status == 401 || sent == 9) << true;
            }
        }
        // A sign-in refused with 401 or reaction 9 ends no session: there is none to end.
        QTest::newRow("no session, 401") << 401 << bodies[0].json << 2 << true << false;
        // Reaction 9 under 200 still reads as 9, but with no session the handler is never told.
        QTest::newRow("no session, reaction 9") << 200 << bodies[3].json << 9 << true << false;
    }
    void statusAndReaction()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, json);
        QFETCH(int, reaction);
        QFETCH(bool, endsSession);
        QFETCH(bool, signedIn);
        if (signedIn)
            signIn();
        QStringList heard;
        // The rejected handler is swapped for one that records messages, and the scope guard puts
        // the old one back even when a check fails.
        auto previous = TokenManager::setRejectedHandler([&heard](const QString& message) { heard << message; });
        const auto restore = qScopeGuard([&previous] { TokenManager::setRejectedHandler(std::move(previous)); });
        const ApiClient::RawReply reply{status, {{"Content-Type", "application/json"}}, json};
        // The in-place parser must agree on the reaction and on ending the session.
        const ParsedReply inPlace = parseReply(reply, ViewReader());
        QCOMPARE(inPlace.response.reaction, reaction);
        QCOMPARE(inPlace.endsSession, endsSession);
        const ApiResponse r = ApiClient::_handleResponse(reply, {}, TokenManager::sessionGeneration());
        QCOMPARE(r.reaction, reaction);
        QCOMPARE(r.success(), reaction == 1);
        // Whatever the status, the body's message reaches the caller.
        QCOMPARE(r.message, QStringLiteral("Payment Verified"));
        QCOMPARE(TokenManager::isAuthenticated(), signedIn && !endsSession);
        // The sign-in page comes up once, for a session that was held.
        QCOMPARE(heard, signedIn && endsSession ? QStringList{QStringLiteral("Payment Verified")} : QStringList{});
    }

    // Whoever asks, a reply larger than a few tens of KB is read off the window's thread and a
    // small one where it arrived; either way it means the same, and what it does to the session
    // still happens on the caller's thread.
    void largeRepliesAreReadOffTheWindowsThread_data()
    {
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dataRead");  // the reply has data for the converter
        QTest::newRow("success") << DevServer::Fault::None << 200 << true;
        QTest::newRow("refreshed token") << DevServer::Fault::RefreshedTokenHeader << 200 << true;
        QTest::newRow("session rejected") << DevServer::Fault::Unauthorized << 200 << false;
        QTest::newRow("session rejected, data read") << DevServer::Fault::None << 401 << true;
        QTest::newRow("html 500") << DevServer::Fault::HtmlServerError << 200 << false;
        QTest::newRow("too deep") << DevServer::Fault::DeepJson << 200 << false;
        QTest::newRow("stall") << DevServer::Fault::Stall << 200 << false;
    }
    void largeRepliesAreReadOffTheWindowsThread()
    {
        QFETCH(DevServer::Fault, fault);
        QFETCH(int, status);
        QFETCH(bool, dataRead);
        struct Seen {
            int reaction;
            QString message;
            QByteArray data;
            bool signedIn;
            bool tokenChanged;
        };
        // Slot 0 holds the unpadded reply and slot 1 one padded by kReadHereBytes, so the two land
        // on either side of the threshold.
        std::optional<Seen> seen[2];
        QThread* converterThread[2] = {nullptr, nullptr};
        QThread* readerThread[2] = {nullptr, nullptr};
        const int pads[2] = {0, int(ApiClient::kReadHereBytes)};
        for (int i = 0; i < 2; ++i) {
            // Each round starts from a fresh signed-in session, so its token change can be
            // measured against before.
            TestEnv::resetSession();
            TestEnv::pointClientAt(server);
            signIn();
            const QString before = *TokenManager::accessToken();
            const QueryParams query{{"pad", QString::number(pads[i])}, {"status", QString::number(status)}};
            server.injectFault(fault);
            // Short only for a request that is never answered: an answer may come late.
            ApiClient::setTimeoutsForTesting(fault == DevServer::Fault::Stall ? 500 : 20000, 60000);
            // The converter records its thread and drops the padding, so the data of both sizes
            // can be compared.
            const ApiResponse r = run(ApiClient::get(QStringLiteral("/api/sized"), query, [&converterThread, i](Json data) {
                converterThread[i] = QThread::currentThread();
                data.erase("pad");
                data["seen"] = true;
                return data;
            }));
            // tokenChanged reads the token only while signed in, when one is present.
            seen[i] = Seen{r.reaction, r.message, r.data ? cjson::dump(*r.data) : QByteArray(),
                           TokenManager::isAuthenticated(),
                           TokenManager::isAuthenticated() && *TokenManager::accessToken() != before};
            server.clearFaults();
            // The same in place from the reply's document.
            server.injectFault(fault);
            (void)run(ApiClient::getRead(QStringLiteral("/api/sized"), query,
                                         [&readerThread, i](cjson::View) { readerThread[i] = QThread::currentThread(); }));
            server.clearFaults();
            ApiClient::setTimeoutsForTesting(20000, 60000);
        }
        // Both sizes must give the same outcome.
        QCOMPARE(seen[1]->reaction, seen[0]->reaction);
        QCOMPARE(seen[1]->message, seen[0]->message);
        QCOMPARE(seen[1]->data, seen[0]->data);
        QCOMPARE(seen[1]->signedIn, seen[0]->signedIn);
        QCOMPARE(seen[1]->tokenChanged, seen[0]->tokenChanged);
        for (int i = 0; i < 2; ++i) {
            // The converter and reader run only when the reply had data for them.
            QCOMPARE(converterThread[i] != nullptr, dataRead);
            QCOMPARE(readerThread[i] != nullptr, dataRead);
        }
        if (dataRead) {
            // The small reply is read on the test's own thread and the large one on another.
            QCOMPARE(converterThread[0], QThread::currentThread());
            QVERIFY(converterThread[1] != QThread::currentThread());
            QCOMPARE(readerThread[0], QThread::currentThread());
            QVERIFY(readerThread[1] != QThread::currentThread());
            QVERIFY(seen[1]->data.contains("\"seen\":true"));
        }
    }

    // A list read where its reply is read: the records are built by the reader the client runs and
    // the outcome follows the reply as the screens' loads expect it.
    void recordsReadWhereTheReplyIs_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("names");
        // The list has a non-object 7 between two records; it is skipped, leaving a and b.
        const QByteArray rows = R"({"reaction":1,"message":"Loaded","data":{"data":[{"name":"a"},7,{"name":"b"}]}})";
        QTest::newRow("rows, non-objects skipped") << rows << true << "Loaded" << QStringList{"a", "b"};
        // data that is a list rather than an object gives success with no records.
        QTest::newRow("data not an object") << QByteArray(R"({"reaction":1,"data":[1]})") << true << "" << QStringList{};
        // Success without data is not ok: the reply's message is reported, or Fallback when it has
        // none.
        QTest::newRow("success without data") << QByteArray(R"({"reaction":1,"message":"Hi"})") << false << "Hi"
                                              << QStringList{};
        QTest::newRow("success without data or message") << QByteArray(R"({"reaction":1})") << false << "Fallback"
                                                         << QStringList{};
        // A failure reports its own message, or Fallback when it has none.
        QTest::newRow("failure with a message") << QByteArray(R"({"reaction":2,"message":"Nope","data":{"data":[]}})")
                                                << false << "Nope" << QStringList{};
        QTest::newRow("failure without one") << QByteArray(R"({"reaction":2})") << false << "Fallback" << QStringList{};
        // A reader that throws, here on a text data.data, becomes a parse failure.
        QTest::newRow("reader refuses") << QByteArray(R"({"reaction":1,"data":{"data":"x"}})") << false
                                        << "Failed to parse server response" << QStringList{};
        QTest::newRow("not JSON") << QByteArray("<html>") << false << "Failed to parse server response" << QStringList{};
    }
    void recordsReadWhereTheReplyIs()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QStringList, names);
        server.route("GET", QStringLiteral("/api/records"), false,
                     [body](const DevServer::Request&) { return DevServer::Reply::bytes(body, "application/json"); });
        // The shared pointer lets the copies of the capture in both readers write one slot.
        auto readOn = std::make_shared<QThread*>(nullptr);
        // The same reading from the reply's tree and in place from its document.
        const auto read = [readOn](auto& data) {
            *readOn = QThread::currentThread();
            // A present data.data that is not a list throws; a missing one is left to
            // recordsUnder.
            const auto list = cjson::find(data, {"data"});
            if (list && !list->is_array())
                throw std::runtime_error("not a list");
            QStringList out;
            for (const Named& row : recordsUnder<Named>(data))
                out << row.name;
            return out;
        };
        Result<QStringList> result = QCoro::waitFor(
            fetchResult<QStringList>(QStringLiteral("/api/records"), {}, QStringLiteral("Fallback"),
                                     [read](Json& data) { return read(data); }));
        Result<QStringList> inPlace = QCoro::waitFor(
            fetchResult<QStringList>(QStringLiteral("/api/records"), {}, QStringLiteral("Fallback"),
                                     [read](cjson::View data) { return read(data); }));
        // Both readers must produce the same Result.
        for (const Result<QStringList>* got : {&result, &inPlace}) {
            QCOMPARE(got->ok(), ok);
            QCOMPARE(got->message(), message);
            if (ok)
                QCOMPARE(got->value(), names);
        }
        // These replies are small: read where they arrived.
        if (*readOn)
            QCOMPARE(*readOn, QThread::currentThread());
    }

    void converters()
    {
        ApiClient::RawReply reply{200, {{"Content-Type", "application/json"}}, R"({"reaction":1,"data":[1,2]})"};
        // objectOrEmpty turns list data into an empty object.
        QCOMPARE(*ApiClient::_handleResponse(reply, cjson::objectOrEmpty, 0).data, Json::object());
        // A converter that throws gives the parse-failure message.
        const ApiResponse failed = ApiClient::_handleResponse(
            reply, [](const Json&) -> Json { throw std::runtime_error("bad"); }, 0);
        QCOMPARE(failed.message, QStringLiteral("Failed to parse server response"));
        // A null data field gives no data at all, and a reply with no headers still parses.
        QVERIFY(!ApiClient::_handleResponse({200, {}, R"({"reaction":1,"data":null})"}, {}, 0).data);
    }

    void endpointParameters_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");  // empty = refused
        QTest::newRow("plain uid") << ApiEndpoints::crmContactDetail(QStringLiteral("c_123-abc")) << "/api/vendor/crm/contact/c_123-abc";
        QTest::newRow("two params") << ApiEndpoints::unifiedMessages(QStringLiteral("whatsapp"), QStringLiteral("42"))
                                    << "/api/vendor/chat/unified/whatsapp/42/messages";
        // PathParam carries integers too; 9000000001 is beyond 32 bits and is written whole.
        QTest::newRow("numeric any") << ApiEndpoints::automationWorkflowRetry(PathParam(7), PathParam(qint64(9000000001)))
                                     << "/api/vendor/automation/workflow/7/retry/9000000001";
        QTest::newRow("integer only") << ApiEndpoints::instagramToggleRule(12) << "/api/vendor/instagram/rule/toggle/12";
        // Slashes inside a value are percent-encoded, so ../../central/x stays one segment.
        QTest::newRow("slash encoded") << ApiEndpoints::leadDetail(QStringLiteral("../../central/x"))
                                       << "/api/vendor/leads/detail/..%2F..%2Fcentral%2Fx";
        // ?, = and # are encoded, so a value cannot begin a query or a fragment.
        QTest::newRow("query chars encoded") << ApiEndpoints::chatMessages(QStringLiteral("a?b=c#d"))
                                             << "/api/vendor/chat/a%3Fb%3Dc%23d/messages";
        // Empty, . and .. values are refused with a null string.
        QTest::newRow("empty refused") << ApiEndpoints::crmContactDetail(QString()) << "";
        QTest::newRow("dot refused") << ApiEndpoints::campaignDetail(QStringLiteral(".")) << "";
        QTest::newRow("dotdot refused") << ApiEndpoints::webhookRetry(PathParam(QStringLiteral(".."))) << "";
        // A feature's own paths: the same one-segment encoding and refusals.
        const EndpointPath update("/api/vendor/commerce/product/update/{uid}");
        const EndpointPath nested("/api/central/vendors/{vendor}/invoices/{id}/pdf");
        QTest::newRow("own path") << update.with(QStringLiteral("p_42")) << "/api/vendor/commerce/product/update/p_42";
        // A space becomes %20, and an integer goes in as its digits.
        QTest::newRow("own path, two params") << nested.with(QStringLiteral("v 1"), 77)
                                              << "/api/central/vendors/v%201/invoices/77/pdf";
        QTest::newRow("own path, slash encoded") << update.with(QStringLiteral("../admin"))
                                                 << "/api/vendor/commerce/product/update/..%2Fadmin";
        QTest::newRow("own path, json number") << update.with(Json(12)) << "/api/vendor/commerce/product/update/12";
        QTest::newRow("own path, no placeholder") << EndpointPath("/api/vendor/commerce/summary").with()
                                                  << "/api/vendor/commerce/summary";
        QTest::newRow("own path, empty refused") << update.with(QString()) << "";
        QTest::newRow("own path, dot refused") << update.with(QStringLiteral(".")) << "";
        QTest::newRow("own path, dotdot refused") << nested.with(QStringLiteral("v1"), QStringLiteral("..")) << "";
        // Too few or too many values for the placeholders are refused.
        QTest::newRow("own path, too few refused") << nested.with(QStringLiteral("v1")) << "";
        QTest::newRow("own path, too many refused") << update.with(QStringLiteral("a"), QStringLiteral("b")) << "";
    }
    void endpointParameters()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // A refused path is null, not merely empty.
        if (expected.isEmpty())
            QVERIFY(path.isNull());
        else
            QCOMPARE(path, expected);
    }

    // An exchange still under way when the application closes ends as a failure, so whoever
    // awaits it runs to its end instead of staying suspended (and its memory held) for good.
    void shutdownEndsOpenExchanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("get") << "get" << "Network request failed: ";
        QTest::newRow("post") << "post" << "Network request failed: ";
        QTest::newRow("upload") << "upload" << "Multipart upload failed: ";
    }
    void shutdownEndsOpenExchanges()
    {
        QFETCH(QString, kind);
        QFETCH(QString, prefix);
        signIn();
        server.injectFault(DevServer::Fault::Stall);
        // send is a plain function returning the client's task, called once below while kind is
        // still in scope.
        auto send = [&kind]() -> QCoro::Task<ApiResponse> {
            if (kind == QLatin1String("get"))
                return ApiClient::get(QStringLiteral("/api/x"));
            if (kind == QLatin1String("post"))
                return ApiClient::post(QStringLiteral("/api/x"), Json{{"a", 1}});
            return ApiClient::uploadMultipartFile({}, "x", QStringLiteral("a.bin"));
        };
        std::optional<ApiResponse> got;
        // caller takes the task by value, so the coroutine owns it while it awaits.
        auto caller = [](QCoro::Task<ApiResponse> request, std::optional<ApiResponse>* out) -> QCoro::Task<> {
            *out = co_await std::move(request);
        };
        const QCoro::Task<> waiting = caller(send(), &got);
        QTRY_VERIFY(server.lastRequest().has_value());
        // A short wait shows the stalled exchange does not end by itself.
        QTest::qWait(50);
        QVERIFY(!got);  // the server is silent: only the shutdown can end it
        // got is checked right after without turning the event loop, so shutdown must complete the
        // waiting caller before it returns.
        ApiClient::shutdown();
        QVERIFY(got.has_value());
        QVERIFY(!got->success());
        QVERIFY2(got->message.startsWith(prefix), qPrintable(got->message));
    }

    void refusedPathSendsNothing()
    {
        // leadDelete refuses .., so post is given a refused path.
        const ApiResponse r = run(ApiClient::post(ApiEndpoints::leadDelete(QStringLiteral(".."))));
        QVERIFY(!r.success());
        // Nothing went out, so it is no network failure: the record has no identifier to send.
        QCOMPARE(r.message, QStringLiteral("This record has no identifier."));
        QVERIFY(server.requests().isEmpty());
        // An encoded identifier reaches the server as one segment.
        run(ApiClient::get(ApiEndpoints::crmContactDetail(QStringLiteral("a/b c"))));
        // / and the space become %2F and %20 within the one segment.
        QCOMPARE(server.lastRequest()->path, QByteArray("/api/vendor/crm/contact/a%2Fb%20c"));
    }

    void multipartUpload_data()
    {
        QTest::addColumn<QString>("mime");
        QTest::addColumn<QString>("partType");
        QTest::newRow("given") << "audio/mp4" << "audio/mp4";
        QTest::newRow("none") << "" << "application/octet-stream";
        // A type without a slash is not taken as a MIME type and falls back to
        // application/octet-stream, as does an empty one.
        QTest::newRow("no slash") << "audio" << "application/octet-stream";
    }
    void multipartUpload()
    {
        QFETCH(QString, mime);
        QFETCH(QString, partType);
        signIn();
        const QByteArray bytes(2048, 'v');
        // Two form fields come first, then the file part, which goes on the wire under the name
        // file.
        const ApiResponse r = run(ApiClient::uploadMultipartFile(
            {{"contact_uid", "c_1"}, {"type", "audio"}}, bytes, QStringLiteral("voice note.m4a"), mime));
        QVERIFY2(r.success(), qPrintable(r.message));
        const Json file = (*r.data)["files"][0];
        QCOMPARE(file["name"].get<std::string>(), "file");
        QCOMPARE(file["file_name"].get<std::string>(), "voice note.m4a");
        QCOMPARE(QString::fromStdString(file["content_type"].get<std::string>()), partType);
        QCOMPARE(file["size"].get<int>(), 2048);
        QCOMPARE((*r.data)["fields"].size(), size_t(2));
        const auto req = server.lastRequest();
        QVERIFY(req->header("Content-Type").startsWith("multipart/form-data; boundary="));
        // Uploads carry no V2 signature even when signed in, but still carry the bearer, the
        // marker and a nonce.
        QVERIFY(req->header("X-Corvani-Signature-V2").isEmpty());
        QVERIFY(req->header("Authorization").startsWith("Bearer "));
        QCOMPARE(req->header("Api-Request-Signature"), BuildConfig::requestMarker().toUtf8());
        QVERIFY(!req->header("X-Corvani-Nonce").isEmpty());
        // The field order of the form is kept on the wire.
        QVERIFY(req->body.indexOf("name=\"contact_uid\"") < req->body.indexOf("name=\"type\""));
        QVERIFY(req->body.indexOf("name=\"type\"") < req->body.indexOf("name=\"file\""));
    }
};

// QTEST_MAIN creates the application object and runs each private slot, with every _data slot
// feeding rows to its test.
QTEST_MAIN(ApiClientTest)
#include "tst_apiclient.moc"

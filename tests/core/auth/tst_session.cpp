// The stored session: what survives a restart, what a damaged file does, how roles and
// time zones are read, and what sign-in stores.
#include "core/auth/AuthRepository.h"
#include "core/auth/SessionFile.h"
#include "core/auth/SessionManager.h"
#include "core/auth/TokenManager.h"
#include "core/platform/DataProtection.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "support/TestEnv.h"

#include <QProcess>
#include <QtTest>
#include <qcoro/qcorofuture.h>

namespace {
template <typename T>
T wait(QCoro::Task<T> task)
{
    // Blocks until the task finishes, so each test reads session results in order.
    return QCoro::waitFor(std::move(task));
}

// Writes a session file as the client would, outside TokenManager.
void storeRaw(const QMap<QString, QString>& entries) { SessionFile::write(entries).waitForFinished(); }
}  // namespace

class SessionTest : public QObject {
    Q_OBJECT
    DevServer server;

private slots:
    void initTestCase()
    {
        TestEnv::isolateFolders();
        QVERIFY(server.listen());
    }
    void init()
    {
        // Each test starts with no session and with Asia/Kolkata as the workspace zone, so a test
        // can see whether a restore changed the zone.
        TestEnv::resetSession();
        TestEnv::pointClientAt(server);
        CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
        server.clearRequests();
        server.clearFaults();
    }

    void firstStartWithoutFile()
    {
        // Restoring with no file fails, and it does not create a file.
        QVERIFY(!wait(SessionManager::restoreSession()));
        SessionFile::waitForPending();
        QVERIFY(!QFile::exists(SessionFile::filePath()));
    }

    void restoreByStoredRecord_data()
    {
        QTest::addColumn<bool>("withToken");
        QTest::addColumn<QString>("record");
        QTest::addColumn<bool>("restored");
        QTest::addColumn<bool>("fileKeepsToken");
        QTest::addColumn<QString>("zone");
        // Roles 1, 2 and 3 restore; role 3 is found through user_roles__id when role_id is null.
        // Role 4 and a role given as text clear the session.
        QTest::newRow("role 2, London") << true << R"({"role_id":2,"timezone":"Europe/London"})" << true << true << "Europe/London";
        QTest::newRow("role 1") << true << R"({"role_id":1})" << true << true << "Asia/Kolkata";
        QTest::newRow("fallback role key") << true << R"({"role_id":null,"user_roles__id":3})" << true << true << "Asia/Kolkata";
        QTest::newRow("role 4 cleared") << true << R"({"role_id":4,"timezone":"Asia/Dubai"})" << false << false << "Asia/Kolkata";
        QTest::newRow("role as text cleared") << true << R"({"role_id":"2"})" << false << false << "Asia/Kolkata";
        // These values would pass if the role were cut to 32 bits: 2^32+1 and -2^32+1 both have
        // low bits 1, and 2^32+2 has low bits 2. The session is cleared, so no truncation happens.
        QTest::newRow("role 2^32+1 cleared") << true << R"({"role_id":4294967297})" << false << false << "Asia/Kolkata";
        QTest::newRow("role -2^32+1 cleared") << true << R"({"role_id":-4294967295})" << false << false << "Asia/Kolkata";
        QTest::newRow("role 2^32+2 cleared") << true << R"({"role_id":null,"user_roles__id":4294967298})" << false << false << "Asia/Kolkata";
        QTest::newRow("no record cleared") << true << "" << false << false << "Asia/Kolkata";
        // Without a token nothing is restored, yet the zone is still taken from vendor.timezone,
        // and the file is not touched.
        QTest::newRow("record without token") << false << R"({"role_id":2,"vendor":{"timezone":"Asia/Dubai"}})" << false << false << "Asia/Dubai";
    }
    void restoreByStoredRecord()
    {
        QFETCH(bool, withToken);
        QFETCH(QString, record);
        QFETCH(bool, restored);
        QFETCH(bool, fileKeepsToken);
        QFETCH(QString, zone);
        QMap<QString, QString> entries;
        if (withToken)
            entries.insert(QStringLiteral("cv_secure_access_token"), QStringLiteral("tok"));
        if (!record.isEmpty())
            entries.insert(QStringLiteral("cv_secure_auth_info"), record);
        storeRaw(entries);
        QCOMPARE(wait(SessionManager::restoreSession()), restored);
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), zone);
        SessionFile::waitForPending();
        const auto stored = SessionFile::readAll().result();
        // The token stays in the file only when the session was restored.
        QCOMPARE(stored->contains(QStringLiteral("cv_secure_access_token")), fileKeepsToken);
        // A record without a token is left alone.
        if (!withToken)
            QVERIFY(stored->contains(QStringLiteral("cv_secure_auth_info")));
    }

    void timezoneLookup_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("zone");  // empty = none
        // Lookup order is top level, then vendor, then settings, and a profile zone never wins
        // here. A null or non-object level is skipped, and a number is read as text, so 5 becomes
        // "5".
        QTest::newRow("top level") << R"({"timezone":"Asia/Dubai","profile":{"timezone":"UTC"}})" << "Asia/Dubai";
        QTest::newRow("vendor level") << R"({"timezone":null,"vendor":{"timezone":"Asia/Dubai"}})" << "Asia/Dubai";
        QTest::newRow("settings level") << R"({"profile":{},"settings":{"timezone":"UTC"}})" << "UTC";
        QTest::newRow("number as text") << R"({"timezone":5})" << "5";
        QTest::newRow("profile not an object") << R"({"profile":"x","settings":{"timezone":"GMT"}})" << "GMT";
        QTest::newRow("none") << R"({"name":"A"})" << "";
    }
    void timezoneLookup()
    {
        QFETCH(QString, record);
        QFETCH(QString, zone);
        // Saves the record through TokenManager so the zone is read the way a signed-in session
        // reads it.
        TokenManager::saveSession(QStringLiteral("t"), Json::parse(record.toStdString())).waitForFinished();
        QCOMPARE(TokenManager::userTimezone().value_or(QString()), zone);
    }

    void damagedFileIsRemoved_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The rows cover content that is not protected, empty content, protected text that is not
        // JSON, JSON that is not an object, and invalid UTF-8 inside a string. Each must end with
        // no session and no file.
        QTest::newRow("garbage") << QByteArray("not encrypted at all");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("protected non-JSON") << QByteArray::fromStdString(*platform::protectData("not json"));
        QTest::newRow("protected list") << QByteArray::fromStdString(*platform::protectData("[1,2]"));
        QTest::newRow("protected bad utf-8") << QByteArray::fromStdString(*platform::protectData("{\"a\":\"\xff\"}"));
    }
    void damagedFileIsRemoved()
    {
        QFETCH(QByteArray, content);
        // The session file lives in the support folder, which must exist before the raw bytes can
        // be written there.
        QDir().mkpath(TestEnv::supportFolder());
        QFile file(SessionFile::filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        QVERIFY(!wait(SessionManager::restoreSession()));
        QVERIFY(!TokenManager::accessToken());
        SessionFile::waitForPending();
        QVERIFY(!QFile::exists(SessionFile::filePath()));
    }

    void tamperedFileIsRemoved()
    {
        TokenManager::saveSession(QStringLiteral("tok"), Json{{"role_id", 2}}).waitForFinished();
        QFile file(SessionFile::filePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QByteArray bytes = file.readAll();
        // Flips the lowest bit of the middle byte, so the file keeps its size but its content no
        // longer matches what was protected.
        bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x01);
        file.seek(0);
        file.write(bytes);
        file.close();
        // Drops the in-memory session, so the restore has to read the changed file.
        TokenManager::resetForTesting();
        QVERIFY(!wait(SessionManager::restoreSession()));
        SessionFile::waitForPending();
        QVERIFY(!QFile::exists(SessionFile::filePath()));
    }

    void fileHoldsNoClearText()
    {
        TokenManager::saveSession(QStringLiteral("secret-token-123"), Json{{"role_id", 2}, {"name", "Asha"}}).waitForFinished();
        QFile file(SessionFile::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // Neither the token nor a field of the record appears in clear text in the file.
        QVERIFY(!bytes.contains("secret-token-123"));
        QVERIFY(!bytes.contains("Asha"));
    }

    // A real second process restores what the first stored.
    void survivesProcessRestart()
    {
        QProcess child;
        child.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        auto env = QProcessEnvironment::systemEnvironment();
        // The same test binary, started with this variable, runs the "save" branch of main() and
        // exits.
        env.insert(QStringLiteral("CORVANI_SESSION_CHILD"), QStringLiteral("save"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(kEventWaitMs));
        QCOMPARE(child.exitCode(), 0);
        // Forgets what this process holds in memory, so only the file written by the child can
        // restore the session.
        TokenManager::resetForTesting();
        QVERIFY(wait(SessionManager::restoreSession()));
        QCOMPARE(*TokenManager::accessToken(), QStringLiteral("child-token"));
        QCOMPARE(TokenManager::userRole(), std::optional<int>(3));
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Europe/Paris"));
    }

    // A key file that cannot be used is moved aside and replaced: the session it protected is
    // lost, but the next sign-in is stored and survives a restart.
    void unusableKeyIsReplaced_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("readable by others") << "chmod";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("too long") << "append";
    }
    void unusableKeyIsReplaced()
    {
        QFETCH(QString, damage);
        const QDir keyDir(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/corvani-os"));
        // Deletes moved-aside keys left by earlier rows, so the count below sees only this row's
        // key.
        for (const QString& name : keyDir.entryList({QStringLiteral("*.unusable-*")}, QDir::Files))
            QFile::remove(keyDir.filePath(name));
        TokenManager::saveSession(QStringLiteral("old"), Json{{"role_id", 2}}).waitForFinished();
        QFile key(keyDir.filePath(QStringLiteral("data-protection.key")));
        QVERIFY(key.exists());
        if (damage == QLatin1String("chmod"))
            QVERIFY(key.setPermissions(key.permissions() | QFile::ReadOther | QFile::ReadGroup));
        else if (damage == QLatin1String("truncate"))
            QVERIFY(key.resize(10));
        else {
            QVERIFY(key.open(QIODevice::Append));
            key.write("x");
            key.close();
        }

        TokenManager::resetForTesting();
        QVERIFY(!wait(SessionManager::restoreSession()));
        // Exactly one unusable key is moved aside, and the restore fails because the session it
        // protected is lost.
        QCOMPARE(keyDir.entryList({QStringLiteral("*.unusable-*")}, QDir::Files).size(), 1);
        TokenManager::saveSession(QStringLiteral("new"), Json{{"role_id", 2}}).waitForFinished();
        // The replacement key is written without group or other read permission.
        QCOMPARE(QFile(key.fileName()).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        TokenManager::resetForTesting();
        QVERIFY(wait(SessionManager::restoreSession()));
        QCOMPARE(*TokenManager::accessToken(), QStringLiteral("new"));
    }

    // Clients running at once each change their own keys; none undoes another's write.
    void concurrentProcessesKeepEveryWrite()
    {
        constexpr int kProcesses = 6;
        std::vector<std::unique_ptr<QProcess>> children;
        for (int i = 0; i < kProcesses; ++i) {
            auto env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("CORVANI_SESSION_CHILD"), QStringLiteral("write"));
            // Each child gets its own key and writes it 20 times, from 1 up to 20.
            env.insert(QStringLiteral("CORVANI_SESSION_KEY"), QStringLiteral("k%1").arg(i));
            auto child = std::make_unique<QProcess>();
            child->setProcessEnvironment(env);
            child->start(QCoreApplication::applicationFilePath(), {});
            children.push_back(std::move(child));
        }
        for (auto& child : children) {
            // Sixty seconds per child, because six processes write the same file one after
            // another.
            QVERIFY(child->waitForFinished(60000));
            QCOMPARE(child->exitCode(), 0);
        }
        const auto entries = SessionFile::readAll().result();
        QVERIFY(entries);
        for (int i = 0; i < kProcesses; ++i)
            QCOMPARE(entries->value(QStringLiteral("k%1").arg(i)), QStringLiteral("20"));
    }

    void readingTheRecordKeepsIt()
    {
        TokenManager::saveSession(QStringLiteral("t"), Json{{"role_id", 2}, {"name", "Asha"}}).waitForFinished();
        // Reading the record twice returns it both times, so the first read does not consume it.
        for (int i = 0; i < 2; ++i) {
            const auto record = wait(TokenManager::getUserData());
            QVERIFY(record);
            QCOMPARE((*record)["name"], "Asha");
        }
        QCOMPARE(TokenManager::userRole(), std::optional<int>(2));
    }

    void queuedWritesEndCleared()
    {
        // None of the three calls is awaited, so the writes are queued. The clear comes last, and
        // after the queue drains the file must be empty.
        TokenManager::saveSession(QStringLiteral("a"), Json{{"role_id", 2}});
        TokenManager::updateRefreshedToken(QStringLiteral("b"));
        TokenManager::clearSession();
        SessionFile::waitForPending();
        QVERIFY(SessionFile::readAll().result()->isEmpty());
        // Cleared means cleared: nothing is loaded from the file again.
        QVERIFY(!wait(TokenManager::getUserData()));
    }

    void loginReplies_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("authenticated");
        // "reaction" 1 means success. A success missing the token or the record stores nothing and
        // reports the incomplete-payload message. A success without data passes on the server's
        // own message, and so does a refusal.
        QTest::newRow("complete") << QByteArray(R"({"reaction":1,"data":{"access_token":"t1","auth_info":{"role_id":2}}})")
                                  << "" << true << true;
        QTest::newRow("empty token") << QByteArray(R"({"reaction":1,"data":{"access_token":"","auth_info":{"role_id":2}}})")
                                     << "Incomplete session payload returned by server" << false << false;
        QTest::newRow("no auth_info") << QByteArray(R"({"reaction":1,"data":{"access_token":"t1"}})")
                                      << "Incomplete session payload returned by server" << false << false;
        QTest::newRow("token not text") << QByteArray(R"({"reaction":1,"data":{"access_token":5,"auth_info":{}}})")
                                        << "Incomplete session payload returned by server" << false << false;
        QTest::newRow("record not object") << QByteArray(R"({"reaction":1,"data":{"access_token":"t","auth_info":[1]}})")
                                           << "Incomplete session payload returned by server" << false << false;
        QTest::newRow("success without data") << QByteArray(R"({"reaction":1,"message":"ok"})") << "ok" << false << false;
        QTest::newRow("refused") << QByteArray(R"({"reaction":2,"message":"Invalid credentials"})")
                                 << "Invalid credentials" << false << false;
    }
    void loginReplies()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        QFETCH(bool, authenticated);
        // A separate server with a single fixed reply, so each row controls exactly what the login
        // receives.
        DevServer fake;
        QVERIFY(fake.listen());
        fake.route("POST", QStringLiteral("/api/user/login-process"), false, [reply](const DevServer::Request&) {
            return DevServer::Reply::json(200, Json::parse(reply.toStdString()));
        });
        TestEnv::pointClientAt(fake);
        // The email is trimmed and the password is sent as given. With remember false the body
        // carries "0".
        const Result<SignedIn> r = wait(AuthRepository::login(QStringLiteral("  a@b.co "), QStringLiteral(" pw "), false));
        QCOMPARE(r.message(), message);
        QCOMPARE(TokenManager::isAuthenticated(), authenticated);
        SessionFile::waitForPending();
        QCOMPARE(QFile::exists(SessionFile::filePath()), stored);
        const Json body = Json::parse(fake.lastRequest()->body.toStdString());
        QCOMPARE(body, Json::parse(R"({"email":"a@b.co","password":" pw ","remember":"0"})"));
    }

    void loginAgainstDevserver()
    {
        const Result<SignedIn> r = wait(AuthRepository::login(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"), true));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        QCOMPARE(r.value().role, std::optional<int>(2));
        // With remember true the body carries "1".
        QCOMPARE(Json::parse(server.lastRequest()->body.toStdString())["remember"], "1");
        QCOMPARE(TokenManager::userRole(), std::optional<int>(2));
        // The stored token is one the devserver counts as a live session.
        QVERIFY(server.isLiveSession(*TokenManager::accessToken()));
    }

    void registrationBody()
    {
        wait(AuthRepository::registerVendor(QStringLiteral(" new@shop.in "), QStringLiteral(" Ravi "), QStringLiteral("Kumar "),
                                            QStringLiteral(" +91 98000 11111 "), QStringLiteral("Secret#123"),
                                            QStringLiteral("Secret#123"), true, QStringLiteral(" Ravi Stores ")));
        const auto req = server.lastRequest("/api/user/process-sign-up");
        QVERIFY(req);
        // Every text field is trimmed except the password, the mobile number fills both phone
        // fields, and the terms flag is sent as "1".
        QCOMPARE(QString::fromUtf8(req->body),
                 QStringLiteral(R"({"first_name":"Ravi","last_name":"Kumar","vendor_title":"Ravi Stores","email":"new@shop.in",)"
                                R"("mobile_number":"+91 98000 11111","phone_number":"+91 98000 11111","password":"Secret#123",)"
                                R"("password_confirmation":"Secret#123","terms_and_conditions":"1"})"));
        // Registering does not sign anyone in.
        QVERIFY(!TokenManager::isAuthenticated());
    }

    void logoutWhenUnreachable()
    {
        TokenManager::saveSession(QStringLiteral("t"), Json{{"role_id", 2}}).waitForFinished();
        // Port 1 on the loopback address, so the logout request cannot reach a server.
        TestEnv::writePreferences("{\"cv.cv_base_url\": \"http://127.0.0.1:1\"}");
        const Result<bool> r = wait(AuthRepository::logout());
        QVERIFY(!r.ok());
        QCOMPARE(r.message(), QStringLiteral("No internet connection. Please check your network."));
        // Even when the logout request fails, the local session is cleared and the file ends
        // empty.
        QVERIFY(!TokenManager::isAuthenticated());
        SessionFile::waitForPending();
        QVERIFY(SessionFile::readAll().result()->isEmpty());
    }

    void logoutEndsServerSession()
    {
        QVERIFY(wait(AuthRepository::login(QStringLiteral("agent@corvani.test"), QStringLiteral("Agent@12345"), false)).ok());
        const QString token = *TokenManager::accessToken();
        QVERIFY(wait(AuthRepository::logout()).ok());
        // The logout request carries a valid signature, and the server then counts the token as
        // ended.
        QVERIFY(server.lastRequest("/api/user/logout")->signatureValid);
        QVERIFY(!server.isLiveSession(token));
    }
};

int main(int argc, char** argv)
{
    // Child mode: store a session the way a first run would, then exit.
    if (qEnvironmentVariable("CORVANI_SESSION_CHILD") == QLatin1String("save")) {
        // A child needs only a core application to store the session. The full QApplication is
        // created only for the test run below.
        QCoreApplication app(argc, argv);
        TokenManager::saveSession(QStringLiteral("child-token"),
                                  Json{{"role_id", 3}, {"timezone", "Europe/Paris"}})
            .waitForFinished();
        return 0;
    }
    // Child mode: count one key up in the shared file, one write at a time.
    if (qEnvironmentVariable("CORVANI_SESSION_CHILD") == QLatin1String("write")) {
        QCoreApplication app(argc, argv);
        const QString key = qEnvironmentVariable("CORVANI_SESSION_KEY");
        // Writes the same key 20 times, one value per write, and exits with 1 if any write fails.
        // The parent checks each child for exit code 0.
        for (int n = 1; n <= 20; ++n)
            if (!SessionFile::write({{key, QString::number(n)}}).result())
                return 1;
        return 0;
    }
    QApplication app(argc, argv);
    // With no child variable set, the binary runs the session tests.
    SessionTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_session.moc"

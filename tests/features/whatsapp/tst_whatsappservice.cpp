// The WhatsApp message service against the in-process devserver: what every operation puts
// on the wire, how replies of every shape are read, the rewrite of a text send refused for
// the customer-care window, the devserver's own refusals, faults, and the bulk areas.
#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"
#include "devserver/HttpWire.h"
#include "core/messaging/WhatsAppService.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <functional>
#include <qcoro/qcorotask.h>


namespace {

// The vendor is the workspace administrator; the staff refusal rows sign in as the agent instead.
const QString kVendor = QStringLiteral("vendor@corvani.test");
const QString kAgent = QStringLiteral("agent@corvani.test");
const QString kOpen = QStringLiteral("ct_51a8e2d9c4");    // customer wrote minutes ago
const QString kClosed = QStringLiteral("ct_0f7d3a6e92");  // two days ago

// QCoro::waitFor runs an event loop until the task finishes, so each test can call the async
// service in a straight line.
template <typename T>
T wait(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

using Operation = std::function<ApiResponse()>;

// Reduces a typed Result to reaction 1 (ok) or 2 (failed) plus its message. This lets operations
// with different value types share one table; the value itself is dropped.
template <typename T>
ApiResponse envelope(const Result<T>& r)
{
    ApiResponse out;
    out.reaction = r.ok() ? 1 : 2;
    out.message = r.message();
    return out;
}

// Every operation by a short name, with the arguments the wire test expects.
const QHash<QString, Operation>& operations()
{
    // Each entry makes exactly one service call. The same entries are reused by refusals for the
    // staff rows.
    static const QHash<QString, Operation> all{
        {"conversations blank", [] { return envelope(wait(WhatsAppService::fetchConversations(QStringLiteral("   "), false))); }},
        {"conversations search", [] { return envelope(wait(WhatsAppService::fetchConversations(QStringLiteral("  Rahul S "), true))); }},
        {"account", [] { return envelope(wait(WhatsAppService::fetchAccountInfo())); }},
        {"chat", [] { return envelope(wait(WhatsAppService::fetchChatMessages(kOpen))); }},
        {"chat odd uid", [] { return envelope(wait(WhatsAppService::fetchChatMessages(QStringLiteral("a/b c?")))); }},
        {"text", [] { return envelope(wait(WhatsAppService::sendTextMessage(kOpen, QStringLiteral("Hello"), QString()))); }},
        {"text reply", [] { return envelope(wait(WhatsAppService::sendTextMessage(kOpen, QStringLiteral("Yes"), QStringLiteral("wamid.X")))); }},
        {"template bare", [] {
             return envelope(wait(WhatsAppService::sendTemplateMessage(kOpen, QStringLiteral("en"), QStringLiteral("store_hours"),
                                                              QString(), templates::Parameters())));
         }},
        {"template full", [] {
             return envelope(wait(WhatsAppService::sendTemplateMessage(
                 kOpen, QStringLiteral("en"), QStringLiteral("payment_reminder"), QStringLiteral("tpl_3c4d5e6f7a"),
                 templates::Parameters{{QStringLiteral("2"), QStringLiteral("INV-7")}, {QStringLiteral("10"), QStringLiteral("REF-9")}})));
         }},
        {"media by address", [] {
             // Passes no optional values, so the service's defaults ("attachment", empty caption)
             // show up in the wire body.
             return envelope(wait(WhatsAppService::sendMediaMessage(std::nullopt, kOpen, std::nullopt, QStringLiteral("image"),
                                                           QStringLiteral("https://cdn.test/a.jpg"))));
         }},
        {"profile", [] { return envelope(wait(WhatsAppService::fetchBusinessProfile())); }},
        {"profile update", [] {
             return envelope(wait(WhatsAppService::updateBusinessProfile(QStringLiteral("About"), QStringLiteral("Road 1"),
                                                                QStringLiteral("We sell oil"), QStringLiteral("a@b.test"),
                                                                {QStringLiteral("https://a.test")})));
         }},
        {"numbers", [] { return envelope(wait(WhatsAppService::fetchPhoneNumbers())); }},
        {"select", [] { return envelope(wait(WhatsAppService::selectPhoneNumber(QStringLiteral("109283746502")))); }},
        {"sync", [] { return envelope(wait(WhatsAppService::syncPhoneNumbers())); }},
    };
    return all;
}

}  // namespace

// A fresh devserver per test function, signed in as the vendor. Routes replaced by a test and data
// stored by a send therefore never carry into the next function.
class TestWhatsAppService : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> server;

    // Answers the next requests of one route with `reply`.
    void replace(const QByteArray& method, const QString& path, Reply reply)
    {
        // The reply is copied into the handler, so every later request on that route gets the same
        // answer until the server is recreated.
        server->route(method, path, true, [reply](const DevServer::Request&) { return reply; });
    }

private slots:
    void initTestCase()
    {
        TestEnv::isolateFolders();
    }
    void init()
    {
        // The client's own limits: a reply a busy machine sends late still arrives. A test
        // shortens them only for a request that is never answered.
        ApiClient::setTimeoutsForTesting(20000, 60000);
        // The order matters: the old session is dropped first, and the client is pointed at the
        // new server only after it listens and before signing in.
        TestEnv::resetSession();
        server = std::make_unique<DevServer>();
        QVERIFY(server->listen());
        TestEnv::pointClientAt(*server);
        QVERIFY(TestEnv::signIn(*server, kVendor));
    }
    // Destroying the server also discards any routes a test replaced.
    void cleanup() { server.reset(); }

    void onTheWire_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        const QByteArray none;
        // A search of only spaces trims to nothing, and unread_only false is left out, so no query
        // string is sent.
        QTest::newRow("conversations, blank search") << "conversations blank" << QByteArray("GET") << QByteArray("/api/vendor/chat/conversations") << none << none;
        // The search is trimmed to "Rahul S", and the space is encoded as '+'.
        QTest::newRow("conversations, search trimmed") << "conversations search" << QByteArray("GET") << QByteArray("/api/vendor/chat/conversations") << QByteArray("search=Rahul+S&unread_only=true") << none;
        QTest::newRow("account") << "account" << QByteArray("GET") << QByteArray("/api/vendor/whatsapp/account-info") << none << none;
        QTest::newRow("chat") << "chat" << QByteArray("GET") << QByteArray("/api/vendor/chat/ct_51a8e2d9c4/messages") << none << none;
        // The uid is percent-encoded as one path segment: '/' → %2F, ' ' → %20, '?' → %3F.
        QTest::newRow("chat, uid is one segment") << "chat odd uid" << QByteArray("GET") << QByteArray("/api/vendor/chat/a%2Fb%20c%3F/messages") << none << none;
        // An empty reply wamid leaves the key out of the body entirely.
        QTest::newRow("text, empty reply wamid") << "text" << QByteArray("POST") << QByteArray("/api/vendor/chat/send-message") << none
                                                 << QByteArray(R"({"contact_uid":"ct_51a8e2d9c4","message_body":"Hello"})");
        QTest::newRow("text, reply") << "text reply" << QByteArray("POST") << QByteArray("/api/vendor/chat/send-message") << none
                                     << QByteArray(R"({"contact_uid":"ct_51a8e2d9c4","message_body":"Yes","reply_to_message_wamid":"wamid.X"})");
        // Without a template uid or parameters, neither key appears in the body.
        QTest::newRow("template, bare") << "template bare" << QByteArray("POST") << QByteArray("/api/vendor/chat/send-template") << none
                                        << QByteArray(R"({"contact_uid":"ct_51a8e2d9c4","template_name":"store_hours","template_language":"en"})");
        // The parameters go as an object keyed by their names, in the order given.
        QTest::newRow("template, uid and parameters") << "template full" << QByteArray("POST") << QByteArray("/api/vendor/chat/send-template") << none
                                                      << QByteArray(R"({"contact_uid":"ct_51a8e2d9c4","template_name":"payment_reminder","template_uid":"tpl_3c4d5e6f7a","template_language":"en","parameters":{"2":"INV-7","10":"REF-9"}})");
        // The expected body is written with JSON-escaped slashes and then unescaped, so it holds
        // plain slashes. Bodies are compared byte for byte, key order included.
        QTest::newRow("media by address, defaults") << "media by address" << QByteArray("POST") << QByteArray("/api/vendor/chat/send-media") << none
                                                    << QByteArray(R"({"contact_uid":"ct_51a8e2d9c4","media_type":"image","media_url":"https:\/\/cdn.test\/a.jpg","file_name":"attachment","caption":""})").replace("\\/", "/");
        QTest::newRow("profile") << "profile" << QByteArray("GET") << QByteArray("/api/vendor/whatsapp/business-profile") << none << none;
        QTest::newRow("profile update") << "profile update" << QByteArray("POST") << QByteArray("/api/vendor/whatsapp/business-profile/update") << none
                                        << QByteArray(R"({"about":"About","address":"Road 1","description":"We sell oil","email":"a@b.test","websites":["https:\/\/a.test"]})").replace("\\/", "/");
        QTest::newRow("numbers") << "numbers" << QByteArray("GET") << QByteArray("/api/vendor/whatsapp/phone-numbers") << none << none;
        QTest::newRow("select") << "select" << QByteArray("POST") << QByteArray("/api/vendor/whatsapp/phone-numbers/select") << none
                                << QByteArray(R"({"phone_number_id":"109283746502"})");
        // Sync sends no body at all, not even an empty object.
        QTest::newRow("sync, no body") << "sync" << QByteArray("POST") << QByteArray("/api/vendor/whatsapp/phone-numbers/sync") << none << none;
    }
    void onTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        // Clearing the log first means the request below is the only one counted, which also
        // proves the call was not retried.
        server->clearRequests();
        const ApiResponse response = operations().value(operation)();
        QCOMPARE(server->requests().size(), 1);
        const DevServer::LoggedRequest r = server->requests().first();
        QCOMPARE(r.method, method);
        QCOMPARE(r.path, path);
        QCOMPARE(r.rawQuery, query);
        QCOMPARE(r.body, body);
        // The devserver reports whether the request's signature checked out against the signed-in
        // session.
        QVERIFY(r.signatureValid);
        // The odd uid names no contact, so its reply is a refusal; that row checks only the
        // request shape.
        if (operation != u"chat odd uid")
            QVERIFY2(response.success(), qPrintable(response.message));
    }

    // Uploads a file as multipart. The form fields come first, in order, and the empty caption
    // part is still sent.
    void mediaFileUpload()
    {
        const QByteArray pdf = "%PDF-1.4 ...";
        const auto r = wait(WhatsAppService::sendMediaFile(std::nullopt, kOpen, pdf, QStringLiteral("in\"voice.pdf"),
                                                           QStringLiteral("document"), QStringLiteral("application/pdf")));
        QVERIFY2(r.ok(), qPrintable(r.message()));
        const auto upload = server->lastRequest("/api/vendor/chat/send-media");
        const auto parts = devhttp::parseMultipart(upload->header("Content-Type"), upload->body);
        QVERIFY(parts);
        QStringList seen;
        for (const auto& p : *parts)
            seen << QString::fromUtf8(p.name + '=' + (p.isFile ? p.fileName + '|' + p.contentType + '|' + p.bytes : p.bytes));
        // The quote stays raw in the file_name field but is sent as %22 in the file part's file
        // name.
        QCOMPARE(seen, QStringList({"contact_uid=ct_51a8e2d9c4", "media_type=document", "file_name=in\"voice.pdf", "caption=",
                                    "file=in%22voice.pdf|application/pdf|%PDF-1.4 ..."}));
        // Stored with its name, size and type.
        const auto chat = wait(WhatsAppService::fetchChatMessages(kOpen));
        const WhatsAppMessage& last = chat.value().messages.last();
        QCOMPARE(last.mediaType, QStringLiteral("document"));
        QCOMPARE(last.fileName, QStringLiteral("in\"voice.pdf"));
        // The payload "%PDF-1.4 ..." is 12 bytes, which is stored as "12 B".
        QCOMPARE(last.fileSize, QStringLiteral("12 B"));
    }

    void readsTheSeededWorkspace()
    {
        const auto list = wait(WhatsAppService::fetchConversations());
        QVERIFY(list.ok());
        // The list has one row per contact in workspace 1's collection.
        QCOMPARE(list.value().size(), qsizetype(server->collection(1, "contacts").size()));
        QCOMPARE(list.value().first().uid, kOpen);                          // newest message first
        // A contact without any message is still listed (the CRM's contacts share the list).
        QVERIFY(std::any_of(list.value().cbegin(), list.value().cend(),
                            [](const auto& row) { return row.uid == QStringLiteral("ct_7e2b5d8f10"); }));
        const auto search = wait(WhatsAppService::fetchConversations(QStringLiteral("groundnut"), false));
        QVERIFY(search.value().isEmpty());  // only the last message is searched
        // A search by phone number finds the one contact with that number.
        const auto byNumber = wait(WhatsAppService::fetchConversations(QStringLiteral("919876543210"), false));
        QCOMPARE(byNumber.value().size(), 1);
        QCOMPARE(byNumber.value().first().name, QStringLiteral("Rahul Sharma"));
        QVERIFY(byNumber.value().first().isWindowOpen);
        QCOMPARE(byNumber.value().first().unreadCount, 2);
        // With unread_only, every returned row has a positive count. Their sum must equal the
        // account's unread total.
        const auto unread = wait(WhatsAppService::fetchConversations(QString(), true));
        qint64 total = 0;
        for (const auto& c : unread.value()) {
            QVERIFY(c.unreadCount > 0);
            total += c.unreadCount;
        }
        const auto account = wait(WhatsAppService::fetchAccountInfo());
        QVERIFY(account.value().isReady);
        QCOMPARE(account.value().unreadCount, total);

        const auto chat = wait(WhatsAppService::fetchChatMessages(kOpen));
        QVERIFY(chat.ok());
        QCOMPARE(chat.value().name, QStringLiteral("Rahul Sharma"));
        QVERIFY(chat.value().isWindowOpen);
        // The customer wrote minutes ago, which rounds up to a full 24 h.
        QCOMPARE(chat.value().windowHoursRemaining, 24);
        QStringList kinds;
        for (const auto& m : chat.value().messages)
            kinds << m.mediaType.value_or(QStringLiteral("text"));
        QCOMPARE(kinds.join(u','), QStringLiteral("text,text,image,text,document,audio,text,text"));
        const auto closing = wait(WhatsAppService::fetchChatMessages(QStringLiteral("ct_9e3c41b7a0")));
        QCOMPARE(closing.value().windowHoursRemaining, 1);  // 23 h 30 min ago
        QVERIFY(!wait(WhatsAppService::fetchChatMessages(kClosed)).value().isWindowOpen);
    }

    void sendsAreStored()
    {
        // A reply to a wamid is stored with the snippet of the quoted message.
        QVERIFY(wait(WhatsAppService::sendTextMessage(kOpen, QStringLiteral("Booked!"), QStringLiteral("wamid.HBgMOTE5ODEyMzQ1Njc0007FQIAERgS"))).ok());
        // A template may go to a contact whose window is closed, where a text send is refused.
        QVERIFY(wait(WhatsAppService::sendTemplateMessage(kClosed, QStringLiteral("en"), QStringLiteral("order_dispatched_v2"), std::nullopt,
                                                          templates::Parameters{{QStringLiteral("1"), QStringLiteral("Vikram")}, {QStringLiteral("2"), QStringLiteral("#88")}})).ok());
        const auto chat = wait(WhatsAppService::fetchChatMessages(kOpen));
        const WhatsAppMessage& text = chat.value().messages.last();
        QCOMPARE(text.message, QStringLiteral("Booked!"));
        QVERIFY(text.wamid && text.wamid->startsWith(QLatin1String("wamid.")));
        QCOMPARE(text.replyToSnippet, QStringLiteral("Sure, 2 cans of 5 L will be ₹1,840 with free delivery."));
        const auto other = wait(WhatsAppService::fetchChatMessages(kClosed));
        // Parameter 1 appears twice in the stored template text, so "Vikram" is filled in twice.
        QCOMPARE(other.value().messages.last().message, QStringLiteral("Hello Vikram! Good news Vikram, order #88 has been dispatched."));
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("as");
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown chat") << kVendor << "chat unknown" << "Contact not found.";
        QTest::newRow("text, closed window") << kVendor << "text closed" << WhatsAppService::kWindowClosedMessage;
        QTest::newRow("unknown template") << kVendor << "template unknown" << "Template not found.";
        QTest::newRow("odd media type") << kVendor << "media sticker" << "The media type must be image, video, document or audio.";
        QTest::newRow("empty upload") << kVendor << "upload empty" << "The uploaded file is empty.";
        QTest::newRow("upload of a sticker") << kVendor << "upload sticker" << "The media type must be image, video, document or audio.";
        // The limits are 139, 512 and 256 characters; each row sends one character more.
        QTest::newRow("about too long") << kVendor << "about 140" << "The about text may not be longer than 139 characters.";
        QTest::newRow("description too long") << kVendor << "description 513" << "The description may not be longer than 512 characters.";
        QTest::newRow("address too long") << kVendor << "address 257" << "The address may not be longer than 256 characters.";
        QTest::newRow("unknown number") << kVendor << "select unknown" << "Phone number not found.";
        QTest::newRow("staff select") << kAgent << "select" << "Only the workspace administrator can choose the active phone number.";
        QTest::newRow("staff sync") << kAgent << "sync" << "Only the workspace administrator can sync phone numbers.";
        QTest::newRow("staff profile") << kAgent << "profile update" << "Only the workspace administrator can change the business profile.";
    }
    void refusals()
    {
        QFETCH(QString, as);
        QFETCH(QString, what);
        QFETCH(QString, message);
        // Staff rows start a new session on the same server and sign in as the given user.
        if (as != kVendor) {
            TestEnv::resetSession();
            TestEnv::pointClientAt(*server);
            QVERIFY(TestEnv::signIn(*server, as));
        }
        const QString longText(600, QLatin1Char('x'));
        const QHash<QString, Operation> refused{
            {"chat unknown", [] { return envelope(wait(WhatsAppService::fetchChatMessages(QStringLiteral("ct_nobody")))); }},
            {"text closed", [] { return envelope(wait(WhatsAppService::sendTextMessage(kClosed, QStringLiteral("Hi")))); }},
            {"template unknown", [] { return envelope(wait(WhatsAppService::sendTemplateMessage(kOpen, QStringLiteral("en"), QStringLiteral("nope")))); }},
            {"media sticker", [] { return envelope(wait(WhatsAppService::sendMediaMessage(std::nullopt, kOpen, std::nullopt, QStringLiteral("sticker"), QStringLiteral("https://x.test/s.webp")))); }},
            {"upload empty", [] { return envelope(wait(WhatsAppService::sendMediaFile(std::nullopt, kOpen, {}, QStringLiteral("a.jpg"), QStringLiteral("image")))); }},
            {"upload sticker", [] { return envelope(wait(WhatsAppService::sendMediaFile(std::nullopt, kOpen, "x", QStringLiteral("a.webp"), QStringLiteral("sticker")))); }},
            {"about 140", [] { return envelope(wait(WhatsAppService::updateBusinessProfile(QString(140, u'a'), {}, {}, {}, {}))); }},
            {"description 513", [] { return envelope(wait(WhatsAppService::updateBusinessProfile({}, {}, QString(513, u'a'), {}, {}))); }},
            {"address 257", [] { return envelope(wait(WhatsAppService::updateBusinessProfile({}, QString(257, u'a'), {}, {}, {}))); }},
            {"select unknown", [] { return envelope(wait(WhatsAppService::selectPhoneNumber(QStringLiteral("999")))); }},
        };
        // Names missing from the local table are looked up among the shared operations, which is
        // how the staff rows reach select, sync and profile update.
        const ApiResponse r = refused.contains(what) ? refused.value(what)() : operations().value(what)();
        QVERIFY(!r.success());
        QCOMPARE(r.message, message);
    }

    void profileLimitsAreInclusive()
    {
        // Each field exactly at its limit is accepted, and the about text is stored at its full
        // 139 characters.
        QVERIFY(wait(WhatsAppService::updateBusinessProfile(QString(139, u'a'), QString(256, u'b'), QString(512, u'c'), {}, {})).ok());
        const auto profile = wait(WhatsAppService::fetchBusinessProfile());
        QCOMPARE(profile.value().about.size(), qsizetype(139));
    }

    void windowRewrite_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("rewritten");
        // The window code is matched even inside other words, and the HTTP status does not matter.
        // A 200 with reaction 2 is still rewritten.
        QTest::newRow("code inside words") << 200 << QByteArray(R"({"reaction":2,"message":"Meta said err131047re-engage"})") << true;
        QTest::newRow("24-hour in capitals") << 422 << QByteArray(R"({"reaction":2,"message":"Outside the 24-HOUR limit"})") << true;
        QTest::newRow("Window in any case") << 500 << QByteArray(R"({"reaction":2,"message":"Messaging WINDOW closed"})") << true;
        // The error code in data counts only as a number; the text "131047" is not matched.
        QTest::newRow("numeric error code") << 422 << QByteArray(R"({"reaction":2,"message":"Refused","data":{"error_code":131047}})") << true;
        QTest::newRow("text error code") << 422 << QByteArray(R"({"reaction":2,"message":"Refused","data":{"error_code":"131047"}})") << false;
        QTest::newRow("other refusal") << 422 << QByteArray(R"({"reaction":2,"message":"Number is blocked"})") << false;
        // A success is never rewritten, even if its message mentions the window and the code.
        QTest::newRow("success speaking of a window") << 200 << QByteArray(R"({"reaction":1,"message":"Sent inside the window, code 131047"})") << false;
    }
    void windowRewrite()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(bool, rewritten);
        const Json body = Json::parse(reply.toStdString());
        // Both send routes answer the same way, so the text send's rewrite can be compared with
        // the template send's unchanged message.
        replace("POST", QStringLiteral("/api/vendor/chat/send-message"), Reply::json(status, body));
        replace("POST", QStringLiteral("/api/vendor/chat/send-template"), Reply::json(status, body));
        const auto text = wait(WhatsAppService::sendTextMessage(kOpen, QStringLiteral("Hi")));
        const QString original = QString::fromStdString(body.value("message", std::string()));
        QCOMPARE(text.message(), rewritten ? WhatsAppService::kWindowClosedMessage : original);
        if (rewritten) {
            QVERIFY(!text.ok());
            // The rewritten refusal carries nothing of the service's reply.
            const ApiResponse plain = WhatsAppService::applyWindowRule(ApiResponse::fromJson(body));
            QCOMPARE(plain.reaction, 2);
            QVERIFY(!plain.data);
        }
        // Other sends pass refusals on unchanged.
        const auto tpl = wait(WhatsAppService::sendTemplateMessage(kOpen, QStringLiteral("en"), QStringLiteral("store_hours")));
        QCOMPARE(tpl.message(), original);
    }

    void timedOutTextStaysUnchanged()
    {
        // The route never answers. Timeouts are shortened only here, and the timeout message of a
        // text send is not rewritten.
        server->injectFault(Fault::Stall, "/api/vendor/chat/send-message");
        ApiClient::setTimeoutsForTesting(1500, 1500);
        const auto r = wait(WhatsAppService::sendTextMessage(kOpen, QStringLiteral("Hi")));
        QCOMPARE(r.message(), QStringLiteral("Connection timed out. Server is taking too long to respond."));
    }

    void listShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("direct") << QByteArray(R"({"conversations":[{"name":"A"},{"name":"B"}]})") << QStringList{"A", "B"};
        QTest::newRow("nested data") << QByteArray(R"({"data":{"conversations":[{"name":"A"},{"name":"B"}]}})") << QStringList{"A", "B"};
        // When data is a list it is not unwrapped, so the top-level conversations are used.
        QTest::newRow("nested list data") << QByteArray(R"({"data":[1],"conversations":[{"name":"A"}]})") << QStringList{"A"};
        QTest::newRow("no conversations") << QByteArray(R"({"items":[{"name":"A"}]})") << QStringList{};
        QTest::newRow("not a list") << QByteArray(R"({"conversations":{"name":"A"}})") << QStringList{};
        QTest::newRow("data is a list") << QByteArray(R"([{"name":"A"}])") << QStringList{};
        // Elements that are not objects still become rows with the default name.
        QTest::newRow("odd elements") << QByteArray(R"({"conversations":[3,"x",{"name":"C"}]})") << QStringList{"Unknown Contact", "Unknown Contact", "C"};
    }
    void listShapes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QStringList, names);
        // Every reply is wrapped as a successful envelope, so only the data's shape changes
        // between rows.
        replace("GET", QStringLiteral("/api/vendor/chat/conversations"),
                Reply::json(200, Json{{"reaction", 1}, {"data", Json::parse(data.toStdString())}}));
        const auto r = wait(WhatsAppService::fetchConversations());
        QVERIFY(r.ok());
        QStringList got;
        for (const auto& c : r.value())
            got << c.name;
        QCOMPARE(got, names);
    }

    void unreadableReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("message");
        QTest::newRow("account number not text") << "/api/vendor/whatsapp/account-info" << 200 << QByteArray(R"({"phone_number":919812345670})") << "Failed to parse server response";
        QTest::newRow("account unread as text") << "/api/vendor/whatsapp/account-info" << 200 << QByteArray(R"({"data":{"unread_count":"4"}})") << "Failed to parse server response";
        // A refused reply reports its HTTP status and does not reach the record reader, so the bad
        // type is never seen.
        QTest::newRow("account, refused with a bad type") << "/api/vendor/whatsapp/account-info" << 500 << QByteArray(R"({"waba_id":7})") << "Server error (HTTP 500)";
        QTest::newRow("waveform text") << "/api/vendor/chat/ct_51a8e2d9c4/messages" << 200 << QByteArray(R"({"messages":[{"waveform_samples":[0.5,"loud"]}]})") << "Failed to parse server response";
    }
    void unreadableReplies()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(QByteArray, data);
        QFETCH(QString, message);
        // A 200 reply is sent as reaction 1 and anything else as reaction 2.
        replace("GET", path, Reply::json(status, Json{{"reaction", status == 200 ? 1 : 2}, {"data", Json::parse(data.toStdString())}}));
        const ApiResponse r = path.contains(u"account") ? envelope(wait(WhatsAppService::fetchAccountInfo()))
                                                        : envelope(wait(WhatsAppService::fetchChatMessages(kOpen)));
        QCOMPARE(r.message, message);
        QVERIFY(!r.success());
    }

    void profileDataShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("about");
        QTest::newRow("list") << QByteArray(R"([1,2])") << "";
        // An inner "data" object takes precedence over the outer profile, so "N" wins over "X".
        QTest::newRow("nested") << QByteArray(R"({"data":{"profile":{"about":"N"}},"profile":{"about":"X"}})") << "N";
        QTest::newRow("plain") << QByteArray(R"({"profile":{"about":"A"}})") << "A";
    }
    void profileDataShapes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, about);
        replace("GET", QStringLiteral("/api/vendor/whatsapp/business-profile"),
                Reply::json(200, Json{{"reaction", 1}, {"data", Json::parse(data.toStdString())}}));
        const auto r = wait(WhatsAppService::fetchBusinessProfile());
        QVERIFY(r.ok());
        QCOMPARE(r.value().about, about);
    }

    // What the screens read of the settings' and the sends' replies: a success without data
    // has nothing to show, and the records take odd values as their defaults.
    void settingsReplies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("read");  // the record as the test prints it, or "failed: <message>"
        const QString qr = QStringLiteral("/api/vendor/whatsapp/qr-code");
        const QString numbers = QStringLiteral("/api/vendor/whatsapp/phone-numbers");
        const QString profile = QStringLiteral("/api/vendor/whatsapp/business-profile");
        const QString media = QStringLiteral("/api/vendor/chat/send-media");
        // A success without data fails with a fixed message, unless the reply brings its own
        // message.
        QTest::newRow("qr, no data") << qr << QByteArray(R"({"reaction":1})") << "failed: Unable to load WhatsApp QR code details right now.";
        QTest::newRow("qr, no data, a message") << qr << QByteArray(R"({"reaction":1,"message":"Not set up."})") << "failed: Not set up.";
        // Only the digits of " +91 98-1 " are kept, giving "91981". The deep link is trimmed.
        QTest::newRow("qr, switched off") << qr << QByteArray(R"({"reaction":1,"data":{"phone_number":" +91 98-1 ","is_configured":false,"deep_link":" wa.me/91981 "}})")
                                         << "91981|off|wa.me/91981";
        // A flag that is not a boolean leaves the default, which is "on".
        QTest::newRow("qr, flag not a boolean") << qr << QByteArray(R"({"reaction":1,"data":{"is_configured":0}})") << "|on|";
        QTest::newRow("numbers, no data") << numbers << QByteArray(R"({"reaction":1})") << "failed: Failed to load phone numbers.";
        // The nested data is unwrapped, and the numeric current id 7 reads as "7". A non-object
        // element gives defaults. A missing display number falls back to the id "9", the rating is
        // uppercased, and the text "true" does not select.
        QTest::newRow("numbers, odd elements") << numbers
                                               << QByteArray(R"({"reaction":1,"data":{"data":{"current_phone_number_id":7,"phone_numbers":[3,{"id":"9","quality_rating":"red","is_selected":"true"},{"id":"5","display_phone_number":"+1 5","verified_name":"Shop","is_selected":true}]}}})")
                                               << "7:|WABA Number|GREEN|no,9|WABA Number|RED|no,+1 5|Shop|GREEN|yes";
        QTest::newRow("profile, no data") << profile << QByteArray(R"({"reaction":2})") << "failed: Failed to load business profile.";
        // A numeric website entry is kept as its text, "4".
        QTest::newRow("profile, websites") << profile << QByteArray(R"({"reaction":1,"data":{"profile":{"email":"a@b.test","websites":["a.test",4]}}})")
                                           << "a@b.test|a.test,4";
        QTest::newRow("send, wamid") << media << QByteArray(R"({"reaction":1,"data":{"wamid":"wamid.A"}})") << "wamid.A";
        QTest::newRow("send, nested wamid") << media << QByteArray(R"({"reaction":1,"data":{"data":{"wamid":"wamid.B"}}})") << "wamid.B";
        // A numeric wamid reads as the text "12". A data list, in the next row, gives no wamid.
        QTest::newRow("send, wamid a number") << media << QByteArray(R"({"reaction":1,"data":{"wamid":12}})") << "12";
        QTest::newRow("send, none") << media << QByteArray(R"({"reaction":1,"data":[1]})") << "<none>";
        // A refusal with no message fails with an empty message, even though its data holds a
        // wamid.
        QTest::newRow("send refused, no message") << media << QByteArray(R"({"reaction":2,"data":{"wamid":"wamid.C"}})") << "failed: ";
    }
    void settingsReplies()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QString, read);
        const Json body = Json::parse(reply.toStdString());
        // Only the send route is a POST. Every row answers with HTTP 200, and the reaction in the
        // body decides success.
        replace(path.endsWith(u"send-media") ? "POST" : "GET", path, Reply::json(200, body));
        // Prints the value through the given printer, or the failure message when the result is
        // not ok.
        const auto shown = [](const auto& r, auto print) {
            return r.ok() ? print(r.value()) : QStringLiteral("failed: ") + r.message();
        };
        QString got;
        if (path.endsWith(u"qr-code")) {
            got = shown(wait(WhatsAppService::fetchQrDetails()), [](const WhatsAppQrDetails& q) {
                return QStringList{q.phoneDigits, q.configured ? "on" : "off", q.deepLink}.join(u'|');
            });
        } else if (path.endsWith(u"phone-numbers")) {
            got = shown(wait(WhatsAppService::fetchPhoneNumbers()), [](const WhatsAppPhoneNumbers& n) {
                QStringList rows;
                for (const WhatsAppPhoneNumber& p : n.numbers)
                    rows << QStringList{p.displayNumber, p.verifiedName, p.qualityRating, p.selected ? "yes" : "no"}.join(u'|');
                return n.currentId + u':' + rows.join(u',');
            });
        } else if (path.endsWith(u"business-profile")) {
            got = shown(wait(WhatsAppService::fetchBusinessProfile()), [](const WhatsAppBusinessProfile& p) {
                return p.email + u'|' + p.websites.join(u',');
            });
        } else {
            got = shown(wait(WhatsAppService::sendMediaMessage(std::nullopt, kOpen, std::nullopt, QStringLiteral("image"),
                                                               QStringLiteral("https://cdn.test/a.jpg"))),
                        [](const WhatsAppSent& sent) { return sent.wamid.value_or(QStringLiteral("<none>")); });
        }
        QCOMPARE(got, read);
    }

    void faults_data()
    {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("endsSession");
        QTest::newRow("stall") << Fault::Stall << "Connection timed out. Server is taking too long to respond." << false;
        QTest::newRow("HTML page") << Fault::HtmlOk << "Failed to parse server response" << false;
        QTest::newRow("500") << Fault::JsonServerError << "Server Error" << false;
        QTest::newRow("401") << Fault::Unauthorized << "Unauthenticated." << true;
        QTest::newRow("reaction 9") << Fault::ReactionNine << "Session expired" << true;
    }
    void faults()
    {
        QFETCH(Fault, fault);
        QFETCH(QString, message);
        QFETCH(bool, endsSession);
        server->injectFault(fault, "/api/vendor/chat/conversations");
        // Only the stalled route needs shorter timeouts; the other faults answer right away.
        if (fault == Fault::Stall)
            ApiClient::setTimeoutsForTesting(1500, 1500);
        const auto list = wait(WhatsAppService::fetchConversations());
        QCOMPARE(list.message(), message);
        QVERIFY(!list.ok());
        // Polls, so a sign-out that happens after the failed result has been returned is still
        // observed.
        QTRY_COMPARE(TokenManager::isAuthenticated(), !endsSession);
    }

    void bulkAreas()
    {
        const auto seeded = qsizetype(server->collection(1, "contacts").size());
        // Adds 300 conversations and 200 messages. The list then grows by 300 plus one more row,
        // which the test expects alongside the bulk chat fetched by uid below.
        QVERIFY(server->fillBulk(300, QStringLiteral("whatsapp")));
        QVERIFY(server->fillBulk(200, QStringLiteral("whatsapp-messages")));
        const auto list = wait(WhatsAppService::fetchConversations());
        QCOMPARE(list.value().size(), seeded + 300 + 1);
        const auto chat = wait(WhatsAppService::fetchChatMessages(QStringLiteral("ct_bulk_chat")));
        QVERIFY(chat.ok());
        QCOMPARE(chat.value().messages.size(), 200);
        QSet<QString> kinds, statuses;
        for (const auto& m : chat.value().messages) {
            kinds << m.mediaType.value_or(QStringLiteral("text"));
            statuses << m.status;
        }
        // Across the 200 bulk messages, all five kinds and all four statuses must appear at least
        // once.
        QCOMPARE(kinds, QSet<QString>({"text", "image", "document", "audio", "video"}));
        QCOMPARE(statuses, QSet<QString>({"read", "delivered", "sent", "failed"}));
    }
};

// Uses a core application without a GUI; the service calls need only its event loop.
QTEST_GUILESS_MAIN(TestWhatsAppService)
#include "tst_whatsappservice.moc"

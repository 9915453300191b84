// The live-notification poller against the in-process devserver: paging and the cursor,
// delivering each notification once, back-off, the unread count and read marks, desktop
// notifications only in the background, the user's toast setting, and forgetting everything
// when the session ends. Odd replies the devserver never sends come from a scripted client.
#include "core/api/ApiClient.h"
#include "core/auth/TokenManager.h"
#include "core/notifications/DBusNativeNotificationAdapter.h"
#include "core/notifications/LiveNotificationEvent.h"
#include "core/notifications/LiveNotificationService.h"
#include "core/notifications/WindowsNativeNotificationAdapter.h"
#include "core/platform/ToastScript.h"
#include "support/TestEnv.h"

#include <QDBusConnection>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QElapsedTimer>
#include <QtTest>
#include <climits>
#include <deque>
#include <limits>
#include <memory>
#include <qcoro/qcorotask.h>


namespace {

// Path of the sync endpoint: syncCursors() picks the requests logged under it, and the backoff
// tests inject their faults on it.
const QByteArray kSyncPath = "/api/vendor/notifications/sync";
// Logins for the three sessions used below: the vendor whose workspace the poller reads, an
// administrator under whom nothing is asked, and the staff user who signs in as the next user
// after a session change.
const QString kVendor = QStringLiteral("vendor@corvani.test");
const QString kAdmin = QStringLiteral("admin@corvani.test");
const QString kStaff = QStringLiteral("agent@corvani.test");

// One recorded showNotification call, keeping only the id, title and message the tests compare.
struct Toast {
    qint64 id;
    QString title;
    QString message;
};

// Records what the poller would show; answers the permission questions as told.
class FakeAdapter : public NativeNotificationAdapter {
public:
    // Both permission calls return `permitted`, and each call to either one adds to
    // permissionQueries. toastsOnlyInTheBackground expects 9 queries when nine toasts were shown
    // and 1 when only one was.
    bool permitted = true;
    int permissionQueries = 0;
    QList<Toast> shown;

    QCoro::Task<bool> hasPermission() override
    {
        ++permissionQueries;
        co_return permitted;
    }
    QCoro::Task<bool> requestPermission() override
    {
        ++permissionQueries;
        co_return permitted;
    }
    // The two leading string arguments are ignored. Only what the toast would display, and for
    // which notification, is kept.
    QCoro::Task<void> showNotification(QString, QString, qint64 id, QString message, QString title) override
    {
        shown.append({id, title, message});
        co_return;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Toast& t : shown)
            out << t.title;
        return out;
    }
};

// Answers fetchSync with scripted data objects (nothing = a failed reply), then empty pages.
class ScriptedClient : public NotificationApiClient {
public:
    // Replies are taken from the front, one per fetchSync. Once they run out, every fetch gets an
    // empty object, which reads as a successful empty page, so a scripted run settles into quiet
    // polls.
    std::deque<std::optional<Json>> replies;
    // The cursor each fetch was asked with, in call order. The cursor tests compare this list
    // instead of the dev server's request log.
    QList<qint64> sinceIds;
    // Runs inside fetchSync before the reply is taken, so a test can mark notifications read, note
    // the time or read the armed interval while a poll is still in flight.
    std::function<void()> onFetch;

    // The page size argument is ignored: each scripted reply is one whole page.
    QCoro::Task<std::optional<Json>> fetchSync(qint64 sinceId, int) override
    {
        sinceIds.append(sinceId);
        if (onFetch)
            onFetch();
        if (replies.empty())
            co_return Json::object();
        std::optional<Json> reply = replies.front();
        replies.pop_front();
        co_return reply;
    }
    // Read marks always succeed here without any request, so the scripted tests see only the sync
    // traffic.
    QCoro::Task<bool> markRead(qint64, QString) override { co_return true; }
    QCoro::Task<bool> markAllRead() override { co_return true; }
};

// calls records each program and argument list the Windows adapter asked to run. permissionResult
// is what the permission query gets back.
struct RunLog {
    QList<QPair<QString, QStringList>> calls;
    platform::RunResult permissionResult;
};

// Stands in for the process runner handed to WindowsNativeNotificationAdapter, so no PowerShell
// starts. Every call is logged, and the answer is chosen by the arguments.
QCoro::Task<platform::RunResult> fakeRun(std::shared_ptr<RunLog> log, QString program, QStringList arguments)
{
    log->calls.append({program, arguments});
    // A copy: QCoro 0.8 moves from a non-const lvalue handed to co_return.
    const platform::RunResult permission = log->permissionResult;
    // The whole argument list must equal toastPermissionArguments() for the scripted result to be
    // returned. Any other command, such as the toast itself, gets the fixed result on the next
    // line.
    if (arguments == platform::toastPermissionArguments())
        co_return permission;
    co_return platform::RunResult{true, true, 0, {}};
}

// Builds one record shaped like the dev server's notifications. A null title becomes "Order
// #<id>", for example "Order #300", and action_url ends in the id. The uid key is written only for
// a non-null uid, so QString() yields a record without "uid" while an empty string yields
// "uid":"".
Json notification(qint64 id, const QString& uid, const QString& title = {})
{
    Json n = {{"id", id},
              {"vendor_id", 1},
              {"category", "order"},
              {"title", (title.isNull() ? QStringLiteral("Order #%1").arg(id) : title).toStdString()},
              {"message", "3 items, cash on delivery"},
              {"action_url", "/commerce/orders/" + std::to_string(id)},
              {"is_read", false},
              {"created_at", "2025-06-02T06:03:55Z"}};
    if (!uid.isNull())
        n["uid"] = uid.toStdString();
    return n;
}

// Returns the uid of each event in delivery order, so comparisons check both which notifications
// arrived and their order.
QStringList uidsOf(const QList<LiveNotificationEvent>& events)
{
    QStringList out;
    for (const auto& e : events)
        out << e.uid;
    return out;
}

}  // namespace

// Each test gets a fresh dev server, a signed-in vendor session and a service using FakeAdapter.
// Tests that need scripted replies or another adapter replace `service` before syncing.
class TestLiveNotifications : public QObject {
    Q_OBJECT

    std::unique_ptr<DevServer> server;
    // Also held here, alongside the service, so a test can inspect the toasts and permission
    // queries after handing the adapter over.
    std::shared_ptr<FakeAdapter> adapter;
    std::unique_ptr<LiveNotificationService> service;

    // Issues a token on the dev server and saves it as the session together with the server's
    // public user record. Returns false when there is no token or no such user, so
    // QVERIFY(signIn(...)) fails. Signing in while a service exists is the session change the
    // service reacts to.
    bool signIn(const QString& email)
    {
        const QString token = server->issueToken(email);
        const Json* user = server->findUserByLogin(email);
        if (token.isEmpty() || !user)
            return false;
        TokenManager::saveSession(token, server->publicUser(*user));
        return true;
    }
    // A reference into the dev server's live data: edits made through it are served to the very
    // next sync request.
    Json& notifications() { return server->data()["notifications"]; }
    // Empties the list, then adds records with consecutive ids. For example, {"a","b"} with
    // firstId 1 gives ids 1 and 2.
    void replaceNotifications(const QStringList& uids, qint64 firstId = 1)
    {
        notifications() = Json::array();
        addNotifications(uids, firstId);
    }
    void addNotifications(const QStringList& uids, qint64 firstId)
    {
        for (qsizetype i = 0; i < uids.size(); ++i)
            notifications().push_back(notification(firstId + i, uids[i]));
    }
    // The since_id of every sync request so far.
    QList<qint64> syncCursors() const
    {
        // since_id is read back from each raw query string. A request without it would show up as
        // 0, because an empty QString converts to 0.
        QList<qint64> out;
        for (const auto& r : server->requests())
            if (r.path == kSyncPath)
                out << QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue(u"since_id"_qs).toLongLong();
        return out;
    }
    // Drives one syncNow() to completion by spinning the event loop, and returns only the events
    // that sync delivered.
    QList<LiveNotificationEvent> sync() { return QCoro::waitFor(service->syncNow()); }

private slots:
    void initTestCase()
    {
        TestEnv::isolateFolders();
        // Ten-second limits hold for every test. backoffSequence lowers the first one for its
        // stalled case and then restores it.
        ApiClient::setTimeoutsForTesting(10000, 10000);
    }

    void init()
    {
        // The session is reset and the client pointed at the new server before signIn, and the
        // service is created last, so it starts under a signed-in vendor. With a null client its
        // syncs still reach the dev server, as its request log shows.
        TestEnv::resetSession();
        server = std::make_unique<DevServer>();
        QVERIFY(server->listen());
        TestEnv::pointClientAt(*server);
        QVERIFY(signIn(kVendor));
        adapter = std::make_shared<FakeAdapter>();
        service = std::make_unique<LiveNotificationService>(nullptr, adapter);
    }

    void cleanup()
    {
        service.reset();
        server.reset();
    }

    void eventReading_data()
    {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("isRead");
        // The "empty record" row shows the defaults: id 0, a null uid, category "general", title
        // "Notification" and unread.
        QTest::newRow("complete") << QByteArray(R"({"id":7,"uid":"ntf_1","category":"lead","title":"New lead","is_read":true})")
                                  << qint64(7) << u"ntf_1"_qs << u"lead"_qs << u"New lead"_qs << true;
        QTest::newRow("empty record") << QByteArray("{}") << qint64(0) << QString() << u"general"_qs
                                      << u"Notification"_qs << false;
        QTest::newRow("nulls are absent") << QByteArray(R"({"id":null,"category":null,"title":null,"is_read":null})")
                                          << qint64(0) << QString() << u"general"_qs << u"Notification"_qs << false;
        // An id given as digit text reads as the number, a numeric uid reads as its digits, and
        // is_read 1 counts as read.
        QTest::newRow("id as text, uid as number") << QByteArray(R"({"id":"42","uid":17,"is_read":1})") << qint64(42)
                                                   << u"17"_qs << u"general"_qs << u"Notification"_qs << true;
        // "n-9" is not a number, so the id falls back to 0. Among the is_read forms shown, true, 1
        // and "1" mean read, while "true" as text and 2 do not.
        QTest::newRow("id not a number") << QByteArray(R"({"id":"n-9","is_read":"1"})") << qint64(0) << QString()
                                         << u"general"_qs << u"Notification"_qs << true;
        QTest::newRow("is_read as the text true") << QByteArray(R"({"is_read":"true"})") << qint64(0) << QString()
                                                  << u"general"_qs << u"Notification"_qs << false;
        QTest::newRow("is_read 2") << QByteArray(R"({"is_read":2})") << qint64(0) << QString() << u"general"_qs
                                   << u"Notification"_qs << false;
    }

    void eventReading()
    {
        QFETCH(QByteArray, record);
        QFETCH(qint64, id);
        QFETCH(QString, uid);
        QFETCH(QString, category);
        QFETCH(QString, title);
        QFETCH(bool, isRead);
        // Dereferenced without a check, because every record in the data is valid JSON.
        const auto e = LiveNotificationEvent::fromJson(*cjson::parse(record));
        QCOMPARE(e.id, id);
        QCOMPARE(e.uid, uid);
        QCOMPARE(e.category, category);
        QCOMPARE(e.title, title);
        QCOMPARE(e.isRead, isRead);

        // The notifications centre builds rows from toMap: all eight keys, typed, read back alike.
        const Json map = e.toMap();
        // toMap must produce exactly eight keys, with id an integer and is_read a boolean. Reading
        // the map back gives the same fields, so rows built from it match the event.
        QCOMPARE(map.size(), size_t(8));
        QVERIFY(map["id"].is_number_integer());
        QVERIFY(map["is_read"].is_boolean());
        const auto again = LiveNotificationEvent::fromJson(map);
        QCOMPARE(again.id, e.id);
        QCOMPARE(again.uid, e.uid);
        QCOMPARE(again.category, e.category);
        QCOMPARE(again.title, e.title);
        QCOMPARE(again.isRead, e.isRead);
    }

    void pagesAreFetchedInFull_data()
    {
        // Pages hold 25 records and one sync fetches at most ten pages. With 290 available, the
        // first sync asks from 0 to 225 and stops at 250 records; the second brings the last 40.
        QTest::addColumn<int>("available");
        QTest::addColumn<QList<qint64>>("firstSyncCursors");
        QTest::newRow("nothing new") << 0 << QList<qint64>{0};
        QTest::newRow("part of a page") << 7 << QList<qint64>{0};
        QTest::newRow("exactly one page") << 25 << QList<qint64>{0};
        QTest::newRow("three pages") << 60 << QList<qint64>{0, 25, 50};
        QTest::newRow("ten full pages") << 250 << QList<qint64>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225};
        QTest::newRow("beyond ten pages") << 290 << QList<qint64>{0, 25, 50, 75, 100, 125, 150, 175, 200, 225};
    }

    void pagesAreFetchedInFull()
    {
        QFETCH(int, available);
        QFETCH(QList<qint64>, firstSyncCursors);
        QStringList uids;
        for (int i = 1; i <= available; ++i)
            uids << u"ntf_%1"_qs.arg(i);
        replaceNotifications(uids);

        const auto first = sync();
        QCOMPARE(syncCursors(), firstSyncCursors);
        for (const auto& r : server->requests()) {
            // takeFirst pairs the i-th logged request with the i-th expected cursor. Every request
            // must be a GET whose query is exactly since_id followed by limit=25.
            const QByteArray since = QByteArray::number(firstSyncCursors.takeFirst());
            QCOMPARE(r.method + ' ' + r.rawQuery, "GET since_id=" + since + "&limit=25");
        }
        // mid(0, 250) caps the expectation at the ten-page limit; with fewer records it is the
        // whole list.
        QCOMPARE(uidsOf(first), uids.mid(0, 250));

        // The next sync goes on from the cursor reached and brings the rest.
        server->clearRequests();
        const auto second = sync();
        // Ids run from 1 to `available`, so the cursor reached is the last id delivered. With 60
        // records the next sync asks from 60; with 290 it asks from 250.
        QCOMPARE(syncCursors().value(0), qint64(qMin(available, 250)));
        QCOMPARE(uidsOf(first) + uidsOf(second), uids);
        // Every record built by notification() is unread, so the count equals the number served.
        QCOMPARE(service->unreadCount(), available);
    }

    void cursorNeverMovesBack_data()
    {
        // The first scripted reply sets the cursor to 10. A second page's next_cursor is taken
        // only when it is a whole number above 10: digit text counts, 12.9 truncates to 12, and
        // reals beyond 64 bits are ignored.
        QTest::addColumn<QByteArray>("secondPage");
        QTest::addColumn<qint64>("nextSince");
        QTest::newRow("smaller") << QByteArray(R"({"next_cursor":5})") << qint64(10);
        QTest::newRow("absent") << QByteArray(R"({})") << qint64(10);
        QTest::newRow("null") << QByteArray(R"({"next_cursor":null})") << qint64(10);
        QTest::newRow("not a number") << QByteArray(R"({"next_cursor":"later"})") << qint64(10);
        QTest::newRow("equal") << QByteArray(R"({"next_cursor":10})") << qint64(10);
        QTest::newRow("greater") << QByteArray(R"({"next_cursor":12})") << qint64(12);
        QTest::newRow("greater as text") << QByteArray(R"({"next_cursor":"12"})") << qint64(12);
        QTest::newRow("greater, nested under data") << QByteArray(R"({"data":{"next_cursor":12}})") << qint64(12);
        QTest::newRow("greater with a fraction") << QByteArray(R"({"next_cursor":12.9})") << qint64(12);
        QTest::newRow("a real beyond 64 bits") << QByteArray(R"({"next_cursor":4.2e85})") << qint64(10);
        // 2^63 is one past the largest qint64, so it is no number and the cursor stays at 10.
        QTest::newRow("2^63 as a real") << QByteArray(R"({"next_cursor":9223372036854775808.0})") << qint64(10);
    }

    // Reals are whole numbers only inside the 64-bit range; beyond it they are no number at all.
    void syncPageNumbers_data()
    {
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<int>("unread");
        QTest::addColumn<qint64>("cursor");  // -1: none
        QTest::newRow("integers") << QByteArray(R"({"unread_count":4,"next_cursor":30})") << 4 << qint64(30);
        QTest::newRow("fractions dropped") << QByteArray(R"({"unread_count":4.7,"next_cursor":30.2})") << 4 << qint64(30);
        // Far outside the 64-bit range, both values are dropped: the unread count reads 0 and
        // there is no cursor.
        QTest::newRow("far above the range") << QByteArray(R"({"unread_count":4.2e85,"next_cursor":4.2e85})") << 0
                                             << qint64(-1);
        QTest::newRow("far below the range") << QByteArray(R"({"unread_count":-4.2e85,"next_cursor":-1e19})") << 0
                                             << qint64(-1);
        // -2^63 is exactly representable as a real and lies inside the range, so it becomes the
        // lowest qint64.
        QTest::newRow("lowest 64-bit value as a real")
            << QByteArray(R"({"next_cursor":-9223372036854775808.0})") << 0 << std::numeric_limits<qint64>::min();
        // 1e12 fits in 64 bits but not in an int, so the unread count clamps to INT_MAX. With
        // next_cursor absent, the cursor stays none.
        QTest::newRow("above int, inside 64 bits") << QByteArray(R"({"unread_count":1e12})") << INT_MAX << qint64(-1);
    }

    void syncPageNumbers()
    {
        QFETCH(QByteArray, page);
        QFETCH(int, unread);
        QFETCH(qint64, cursor);
        const NotificationSyncPage read = NotificationSyncPage::fromJson(*cjson::parse(page));
        QCOMPARE(read.unreadCount, unread);
        QCOMPARE(read.nextCursor.value_or(-1), cursor);
    }

    void cursorNeverMovesBack()
    {
        QFETCH(QByteArray, secondPage);
        QFETCH(qint64, nextSince);
        // Three syncs: the first takes cursor 10, the second reads the page under test, and the
        // third runs out of replies. Its request shows which cursor was kept.
        auto client = std::make_shared<ScriptedClient>();
        client->replies = {Json{{"next_cursor", 10}}, *cjson::parse(secondPage)};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        sync();
        sync();
        sync();
        QCOMPARE(client->sinceIds, (QList<qint64>{0, 10, nextSince}));
    }

    void eachNotificationIsDeliveredOnce_data()
    {
        QTest::addColumn<QList<QStringList>>("batches");  // one sync after each; a null uid has no key
        QTest::addColumn<QStringList>("delivered");
        QTest::newRow("twice in one page") << QList<QStringList>{{u"a"_qs, u"a"_qs, u"b"_qs}} << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("again in a later sync") << QList<QStringList>{{u"a"_qs}, {u"b"_qs, u"a"_qs}}
                                               << QStringList{u"a"_qs, u"b"_qs};
        // Both an empty uid and a missing uid are left out of delivery, and neither gets a toast.
        QTest::newRow("empty or missing uid") << QList<QStringList>{{u"a"_qs, u""_qs, QString(), u"b"_qs}}
                                              << QStringList{u"a"_qs, u"b"_qs};
    }

    void eachNotificationIsDeliveredOnce()
    {
        QFETCH(QList<QStringList>, batches);
        QFETCH(QStringList, delivered);
        QSignalSpy events(service.get(), &LiveNotificationService::incomingEventStream);
        // Inactive counts as the background, so every delivered notification is also toasted and
        // checked against adapter->shown.
        service->onAppLifecycleChanged(Qt::ApplicationInactive);
        // Drops the seeded workspace, so only the batch records are served.
        notifications() = Json::array();
        qint64 nextId = 1;
        QStringList found;
        for (const QStringList& batch : batches) {
            addNotifications(batch, nextId);
            // Ids keep rising across batches, so each batch lies past the cursor the previous sync
            // reached. A repeated uid therefore comes back as a new record and must be caught by
            // its uid.
            nextId += batch.size();
            found += uidsOf(sync());
        }
        QCOMPARE(found, delivered);
        QStringList streamed;
        for (const auto& args : events)
            streamed << args.at(0).value<LiveNotificationEvent>().uid;
        QCOMPARE(streamed, delivered);
        // One toast per delivered notification, none for duplicates or records without a uid.
        QCOMPARE(adapter->shown.size(), delivered.size());
    }

    void recentUidsAreForgottenAfterFiveHundred_data()
    {
        QTest::addColumn<int>("newer");
        QTest::addColumn<bool>("deliveredAgain");
        QTest::newRow("499 newer") << 499 << false;
        QTest::newRow("500 newer") << 500 << true;
    }

    // "a" arrives, then `newer` other uids, then "a" again. With 499 in between it is still
    // remembered and withheld; with 500 it is forgotten and delivered a second time.
    void recentUidsAreForgottenAfterFiveHundred()
    {
        QFETCH(int, newer);
        QFETCH(bool, deliveredAgain);
        // The pages carry only new_notifications records holding a uid, which is enough for the
        // uid bookkeeping tested here.
        const auto page = [](const QStringList& uids) {
            Json list = Json::array();
            for (const QString& uid : uids)
                list.push_back({{"uid", uid.toStdString()}});
            return Json{{"new_notifications", list}};
        };
        QStringList others;
        for (int i = 0; i < newer; ++i)
            others << u"other_%1"_qs.arg(i);
        auto client = std::make_shared<ScriptedClient>();
        client->replies = {page({u"a"_qs}), page(others), page({u"a"_qs})};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        sync();
        // Every other uid is new, so the middle sync delivers all of them.
        QCOMPARE(sync().size(), newer);
        QCOMPARE(uidsOf(sync()) == QStringList{u"a"_qs}, deliveredAgain);
    }

    void backoffSequence_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("server error") << int(Fault::JsonServerError);
        QTest::newRow("not JSON") << int(Fault::HtmlOk);
        QTest::newRow("JSON list") << int(Fault::JsonList);
        QTest::newRow("stalled past the limit") << int(Fault::Stall);
    }

    void backoffSequence()
    {
        QFETCH(int, fault);
        const bool slow = Fault(fault) == Fault::Stall;
        ApiClient::setTimeoutsForTesting(slow ? 200 : 10000, 10000);
        // The interval starts at 4000 ms and grows by half per failure: 6000, 9000, 13500, 20250,
        // then stays capped at 30000. The stalled case runs two polls against a 200 ms limit.
        const QList<int> expected = slow ? QList<int>{6000, 9000} : QList<int>{6000, 9000, 13500, 20250, 30000, 30000};
        // The fault covers exactly as many sync requests as there are expected intervals, so the
        // sync after the loop succeeds.
        server->injectFault(Fault(fault), kSyncPath, int(expected.size()));
        QList<int> intervals;
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QVERIFY(sync().isEmpty());
            intervals << service->pollIntervalMs();
        }
        QCOMPARE(intervals, expected);
        // The short limit was for the stalled polls; the answered one may come late.
        ApiClient::setTimeoutsForTesting(10000, 10000);
        QCOMPARE(uidsOf(sync()).size(), 8);  // the first success brings the seed back to 4 s
        QCOMPARE(service->pollIntervalMs(), 4000);
    }

    void unreadableReplyBacksOffAndKeepsWhatWasDone()
    {
        auto client = std::make_shared<ScriptedClient>();
        // unread_count "3" reads as 3 and next_cursor is 9, but new_notifications is not a list.
        // The reply counts as a failure, 4000 becomes 6000, and the count it carried is kept.
        client->replies = {Json{{"unread_count", "3"}, {"next_cursor", 9}, {"new_notifications", "soon"}}, std::nullopt};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        QSignalSpy counts(service.get(), &LiveNotificationService::unreadCountStream);
        sync();
        QCOMPARE(service->pollIntervalMs(), 6000);
        QCOMPARE(service->unreadCount(), 3);
        QCOMPARE(counts.takeLast().at(0).toInt(), 3);
        sync();  // the failed reply
        QCOMPARE(service->pollIntervalMs(), 9000);
        // The unreadable page did not move the cursor: both fetches asked from 0.
        QCOMPARE(client->sinceIds, (QList<qint64>{0, 0}));
        QCOMPARE(service->unreadCount(), 3);
    }

    // When each poll begins it sees the interval set by the previous poll's outcome. Three
    // failures give 4000, 6000, 9000 and 13500; the fourth fetch gets an empty page, so the fifth
    // begins at 4000 again.
    void backoffTakesEffectOnePollLater()
    {
        auto client = std::make_shared<ScriptedClient>();
        client->replies = {std::nullopt, std::nullopt, std::nullopt};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        LiveNotificationService* s = service.get();
        QList<int> armed;  // the interval of the next timer as each poll begins
        client->onFetch = [&armed, s] { armed << s->armedPollIntervalMs(); };
        // The factor scales real waits, as backoffIsNeverEarly's division by ten for 0.1 shows:
        // here 4000 ms becomes about 40 ms.
        service->setTimingForTesting(0.01);
        service->start();
        QTRY_VERIFY_WITH_TIMEOUT(armed.size() >= 5, kEventWaitMs);
        // Cleared before `armed` goes out of scope, so later polls no longer write into a
        // destroyed local.
        client->onFetch = {};
        QCOMPARE(armed.mid(0, 5), (QList<int>{4000, 6000, 9000, 13500, 4000}));
    }

    // Each poll waits its whole interval: a coarse timer would fire up to 5% early.
    void backoffIsNeverEarly()
    {
        // Four failed replies, then empty pages, give five polls with the first four intervals
        // still growing.
        auto client = std::make_shared<ScriptedClient>();
        client->replies = {std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        LiveNotificationService* s = service.get();
        QElapsedTimer clock;
        QList<QPair<qint64, int>> polls;  // when each poll began, the interval armed for the next
        client->onFetch = [&] { polls.append({clock.elapsed(), s->armedPollIntervalMs()}); };
        service->setTimingForTesting(0.1);
        clock.start();
        service->start();
        QTRY_VERIFY_WITH_TIMEOUT(polls.size() >= 5, kEventWaitMs);
        client->onFetch = {};
        // Each timer is armed before its poll is noted, and a busy machine notes it late, so a
        // gap between two notes can be short by that delay. From the clock's start, though, poll i
        // comes after every interval before it. Whole milliseconds can lose one; a coarse timer
        // would lose tens.
        qint64 due = 0;
        for (int i = 1; i < 5; ++i) {
            // With the factor 0.1, armed intervals are ten times the real wait: 4000 then 6000 put
            // poll 2 due at 400 + 600 = 1000 ms.
            due += polls[i - 1].second / 10;
            // The +1 allows the single millisecond whole-millisecond timing can lose; a coarse
            // timer would miss by far more.
            QVERIFY2(polls[i].first + 1 >= due, qPrintable(QStringLiteral("poll %1 at %2 ms, due at %3 ms").arg(i).arg(polls[i].first).arg(due)));
        }
    }

    void returnToForegroundResetsBackoff()
    {
        // Three failing syncs: the poll start() makes at once gives 6000, and the two below give
        // 9000 and 13500.
        server->injectFault(Fault::JsonServerError, kSyncPath, 3);
        service->setTimingForTesting(100);  // no timer fires while this runs
        service->start();
        QTRY_COMPARE(service->pollIntervalMs(), 6000);
        sync();
        sync();
        QCOMPARE(service->pollIntervalMs(), 13500);

        // Through the application's own signal: start() registered the service for it.
        emit qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
        // Going to the background keeps the backoff as it is.
        QCOMPARE(service->pollIntervalMs(), 13500);
        const auto before = syncCursors().size();
        emit qGuiApp->applicationStateChanged(Qt::ApplicationActive);
        // Becoming active resets both the current and the armed interval to 4000 and polls once at
        // once. The faults are used up, so that poll succeeds and brings the seeded count of 6.
        QCOMPARE(service->pollIntervalMs(), 4000);
        QCOMPARE(service->armedPollIntervalMs(), 4000);
        QTRY_COMPARE(syncCursors().size(), before + 1);
        QTRY_COMPARE(service->unreadCount(), 6);
    }

    void unreadCountAndReadMarks()
    {
        QSignalSpy counts(service.get(), &LiveNotificationService::unreadCountStream);
        sync();
        QCOMPARE(service->unreadCount(), 6);  // the seeded workspace
        QCOMPARE(counts.takeLast().at(0).toInt(), 6);

        // `call` builds the coroutine for one step; `count` is the expected unread count after it,
        // carried over from the step before.
        struct Step {
            const char* name;
            std::function<QCoro::Task<bool>()> call;
            QByteArray path;  // empty: nothing is sent
            bool accepted;
            int count;
        };
        LiveNotificationService* s = service.get();
        // Steps run in order from 6: by uid gives 5, and by id gives 4 with the path built from
        // the id because the uid is null. The unknown uid is refused and the count stays. ".." is
        // never sent. All gives 0, and a later accepted mark keeps it at 0.
        const QList<Step> steps = {
            {"by uid", [s] { return s->markRead(103, u"ntf_3fa08c6d17"_qs); },
             "/api/vendor/notifications/mark-read/ntf_3fa08c6d17", true, 5},
            {"by id without uid", [s] { return s->markRead(104, QString()); }, "/api/vendor/notifications/mark-read/104",
             true, 4},
            {"unknown uid", [s] { return s->markRead(0, u"ntf_gone"_qs); }, "/api/vendor/notifications/mark-read/ntf_gone",
             false, 4},
            {"uid that is no path segment", [s] { return s->markRead(0, u".."_qs); }, {}, false, 4},
            {"all", [s] { return s->markAllRead(); }, "/api/vendor/notifications/mark-all-read", true, 0},
            {"one more at zero", [s] { return s->markRead(105, u"ntf_5d71c0f3b9"_qs); },
             "/api/vendor/notifications/mark-read/ntf_5d71c0f3b9", true, 0},
        };
        for (const Step& step : steps) {
            server->clearRequests();
            counts.clear();
            const bool accepted = QCoro::waitFor(step.call());
            QVERIFY2(accepted == step.accepted, step.name);
            QVERIFY2(service->unreadCount() == step.count, step.name);
            if (step.path.isEmpty()) {
                QVERIFY2(server->requests().isEmpty(), step.name);
                continue;
            }
            const auto sent = server->lastRequest(step.path);
            // Read marks are bodiless POSTs to the path that names the notification.
            QVERIFY2(sent && sent->method == "POST" && sent->body.isEmpty(), step.name);
            // A count is published only when it changes.
            const bool changed = accepted && step.name != QByteArray("one more at zero");
            QVERIFY2(counts.size() == (changed ? 1 : 0), step.name);
            if (changed)
                QVERIFY2(counts.last().at(0).toInt() == step.count, step.name);
        }

        // A failed mark-all leaves the count alone; the next sync's count replaces ours.
        notifications().push_back(notification(200, u"ntf_new"_qs));
        // After mark-all only the new record is unread, so the sync's count of 1 replaces the
        // local 0.
        sync();
        QCOMPARE(service->unreadCount(), 1);
        server->injectFault(Fault::JsonServerError, "/api/vendor/notifications/mark-all-read");
        QCOMPARE(QCoro::waitFor(service->markAllRead()), false);
        QCOMPARE(service->unreadCount(), 1);
    }

    // A sync asked before a read mark answers with the count from before it: that count is not
    // taken, the next sync's is.
    void countFromBeforeAReadMarkIsDropped()
    {
        // Each onFetch marks notifications read while the poll is in flight. The replies' count of
        // 6 was taken before the mark, so it is dropped and 0 stays. The third sync, with no mark,
        // takes 2.
        auto client = std::make_shared<ScriptedClient>();
        client->replies = {Json{{"unread_count", 6}}, Json{{"unread_count", 6}}, Json{{"unread_count", 2}}};
        service = std::make_unique<LiveNotificationService>(client, adapter);
        LiveNotificationService* s = service.get();
        QList<bool> marked;
        client->onFetch = [&marked, s] {
            marked << QCoro::waitFor(s->markAllRead());
            QCOMPARE(s->unreadCount(), 0);
        };
        sync();
        QCOMPARE(marked, QList<bool>{true});
        QCOMPARE(service->unreadCount(), 0);
        client->onFetch = [&marked, s] { marked << QCoro::waitFor(s->markRead(7, u"ntf_7"_qs)); };
        sync();
        QCOMPARE(service->unreadCount(), 0);
        client->onFetch = {};
        sync();
        QCOMPARE(service->unreadCount(), 2);
    }

    void toastsOnlyInTheBackground_data()
    {
        QTest::addColumn<bool>("background");
        QTest::newRow("background") << true;
        QTest::newRow("foreground") << false;
    }

    void toastsOnlyInTheBackground()
    {
        QFETCH(bool, background);
        if (background)
            service->onAppLifecycleChanged(Qt::ApplicationInactive);
        const auto found = sync();
        QCOMPARE(found.size(), 8);
        // The seeded workspace's eight titles in delivery order; the first toast is for id 101.
        const QStringList seedTitles = {u"New WhatsApp message"_qs, u"New lead captured"_qs, u"New order #SO-10482"_qs,
                                        u"Payment received"_qs,     u"Broadcast delivered"_qs, u"Follow-up due today"_qs,
                                        u"Customer is waiting"_qs,  u"Template approved"_qs};
        QCOMPARE(adapter->titles(), background ? seedTitles : QStringList());
        if (background)
            QCOMPARE(adapter->shown.first().id, qint64(101));

        // Seen in the foreground means never toasted later; only the newcomer is.
        service->onAppLifecycleChanged(Qt::ApplicationSuspended);
        notifications().push_back(notification(300, u"ntf_late"_qs, u"Late order"_qs));
        QCOMPARE(uidsOf(sync()), QStringList{u"ntf_late"_qs});
        QCOMPARE(adapter->titles(), (background ? seedTitles : QStringList()) + QStringList{u"Late order"_qs});
        // In both runs there is one permission query per toast shown: 8 + 1 in the background and
        // 1 in the foreground.
        QCOMPARE(adapter->permissionQueries, background ? 9 : 1);
    }

    void windowsToastSetting_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<bool>("shown");
        // The permission query's output decides: "0" suppresses the toast, while "1", empty output
        // or a PowerShell that cannot start all let it through.
        QTest::newRow("Enabled 0") << true << QByteArray("0\r\n") << false;
        QTest::newRow("Enabled 1") << true << QByteArray("1\r\n") << true;
        QTest::newRow("no value") << true << QByteArray() << true;
        QTest::newRow("PowerShell cannot run") << false << QByteArray() << true;
    }

    void windowsToastSetting()
    {
        QFETCH(bool, started);
        QFETCH(QByteArray, output);
        QFETCH(bool, shown);
        auto log = std::make_shared<RunLog>();
        // A run that cannot start is neither started nor finished and reports exit code -1 with no
        // output.
        log->permissionResult = {started, started, started ? 0 : -1, output.toStdString()};
        const QString powerShell = u"C:/Windows/System32/WindowsPowerShell/v1.0/powershell.exe"_qs;
        auto windows = std::make_shared<WindowsNativeNotificationAdapter>(
            [log](QString program, QStringList args) { return fakeRun(log, std::move(program), std::move(args)); },
            powerShell);
        service = std::make_unique<LiveNotificationService>(nullptr, windows);
        const QString title = u"Today's <b>sale</b>"_qs;
        const QString message = u"Buy 2 get 1 \u2019free\u2019"_qs;
        // Only the single record added next is served.
        replaceNotifications({});
        notifications().push_back(notification(1, u"ntf_sale"_qs, title));
        notifications()[0]["message"] = message.toStdString();
        service->onAppLifecycleChanged(Qt::ApplicationInactive);

        QCOMPARE(sync().size(), 1);
        // The permission query always runs first. When the setting allows toasts, the toast
        // command follows with the title and message as given; when it refuses, the second run is
        // the permission query again and no toast command runs.
        QList<QPair<QString, QStringList>> expected = {{powerShell, platform::toastPermissionArguments()}};
        expected << (shown ? qMakePair(powerShell, platform::toastCommandArguments(title, message))
                           : qMakePair(powerShell, platform::toastPermissionArguments()));
        QCOMPARE(log->calls, expected);
    }

    void dbusNotifications_data()
    {
        QTest::addColumn<bool>("serviceRunning");
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        // Summaries stay raw. The body is escaped only for a server that reports body-markup; a
        // plain-text server gets it unchanged.
        QTest::newRow("no notification service") << false << QStringList() << QString();
        QTest::newRow("plain-text server") << true << QStringList{u"body"_qs} << u"Today's <b>sale</b> & more"_qs;
        QTest::newRow("markup server") << true << QStringList{u"body"_qs, u"body-markup"_qs}
                                       << u"Today's &lt;b&gt;sale&lt;/b&gt; &amp; more"_qs;
    }

    // Defined after FakeNotificationDaemon, which it needs.
    void dbusNotifications();

    void noBusIsQuiet()
    {
        // A connection that never reached a bus: both permission answers are false, and
        // showNotification must finish without error.
        DBusNativeNotificationAdapter dbus(QDBusConnection(u"never-connected"_qs));
        QCOMPARE(QCoro::waitFor(dbus.hasPermission()), false);
        QCOMPARE(QCoro::waitFor(dbus.requestPermission()), false);
        QCoro::waitFor(dbus.showNotification({}, {}, 1, u"m"_qs, u"t"_qs));
    }

    void sessionChangeForgetsEverything_data()
    {
        QTest::addColumn<QString>("nextUser");  // empty: nobody signs in again at first
        QTest::addColumn<int>("nextCount");
        QTest::addColumn<int>("nextDelivered");
        // In both cases the cursor and the remembered uids start over, so all eight seeded
        // notifications and the count of 6 come back.
        QTest::newRow("sign-out") << QString() << 6 << 8;
        QTest::newRow("another user signs in") << kStaff << 6 << 8;
    }

    void sessionChangeForgetsEverything()
    {
        QFETCH(QString, nextUser);
        QFETCH(int, nextCount);
        QFETCH(int, nextDelivered);
        QCOMPARE(sync().size(), 8);
        QCOMPARE(service->unreadCount(), 6);
        QSignalSpy counts(service.get(), &LiveNotificationService::unreadCountStream);

        if (nextUser.isEmpty()) {
            // Signing out drops the count to 0 at once and publishes 0 exactly once, before any
            // poll.
            TokenManager::clearSession();
            QCOMPARE(service->unreadCount(), 0);  // at once, before any poll
            server->clearRequests();
            // While signed out a sync returns nothing and sends no request.
            QVERIFY(sync().isEmpty());
            QVERIFY(server->requests().isEmpty());
            QCOMPARE(counts.size(), 1);
            QCOMPARE(counts.first().at(0).toInt(), 0);
            QVERIFY(signIn(kVendor));
        } else {
            QVERIFY(signIn(nextUser));
            QCOMPARE(service->unreadCount(), 0);
        }

        server->clearRequests();
        counts.clear();
        QCOMPARE(sync().size(), nextDelivered);
        // After the change, syncing restarts from cursor 0.
        QCOMPARE(syncCursors().value(0), qint64(0));
        // The new sync first publishes 0, then the server's count.
        QCOMPARE(counts.first().at(0).toInt(), 0);
        QCOMPARE(counts.last().at(0).toInt(), nextCount);
        QCOMPARE(service->unreadCount(), nextCount);
    }

    void replyAfterSignOutIsDropped()
    {
        QSignalSpy events(service.get(), &LiveNotificationService::incomingEventStream);
        QSignalSpy counts(service.get(), &LiveNotificationService::unreadCountStream);
        // Signed out while the server holds the request.
        connect(server.get(), &DevServer::requestReceived, this, [] { TokenManager::clearSession(); });
        QVERIFY(sync().isEmpty());
        // Exactly one request went out; its reply yields no events, no published count and a count
        // of 0.
        QCOMPARE(syncCursors().size(), 1);
        QCOMPARE(events.size(), 0);
        QCOMPARE(counts.size(), 0);
        QCOMPARE(service->unreadCount(), 0);
    }

    void noPollsWhileSignedOut()
    {
        TokenManager::clearSession();
        int ticks = 0;
        // The hook counts timer ticks, so the test can wait for five ticks and then check that
        // none of them sent a request.
        service->setTimingForTesting(0.01, [&] { ++ticks; });
        service->start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, kEventWaitMs);
        QVERIFY(syncCursors().isEmpty());

        QVERIFY(signIn(kVendor));
        // Once a vendor signs in, polling resumes by itself from cursor 0, and every request
        // carries the bearer token.
        QTRY_VERIFY_WITH_TIMEOUT(!syncCursors().isEmpty(), kEventWaitMs);
        QCOMPARE(syncCursors().first(), qint64(0));
        for (const auto& r : server->requests())
            QVERIFY(r.hadBearer);
        QTRY_COMPARE(service->unreadCount(), 6);
    }

    // The notifications are a vendor workspace's: under an administrator's session nothing is
    // asked, and the vendor's next session starts from nothing as any other.
    void nothingAskedUnderAnAdministrator()
    {
        // A first vendor sync fills the cursor and the count, which the administrator's session
        // must wipe.
        QCOMPARE(sync().size(), 8);
        QVERIFY(signIn(kAdmin));
        server->clearRequests();
        int ticks = 0;
        service->setTimingForTesting(0.01, [&] { ++ticks; });
        service->start();
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, kEventWaitMs);
        // Under the administrator neither the ticks nor an explicit sync send a request, and the
        // count is 0.
        QVERIFY(sync().isEmpty());
        QVERIFY(server->requests().isEmpty());
        QCOMPARE(service->unreadCount(), 0);

        QVERIFY(signIn(kVendor));
        QTRY_COMPARE(service->unreadCount(), 6);
        QCOMPARE(syncCursors().value(0), qint64(0));
    }

    void startTwiceDoesNothing()
    {
        // The factor 100 keeps the timer from firing, so the single logged request is the poll the
        // first start() makes at once; the second start() adds none.
        service->setTimingForTesting(100);
        service->start();
        service->start();
        QTRY_COMPARE(service->unreadCount(), 6);
        QCOMPARE(syncCursors().size(), 1);
    }
};

// A fake notification daemon on a private bus.
class FakeNotificationDaemon : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    // GetCapabilities returns `capabilities`; `calls` records each Notify call.
    QStringList capabilities;
    QList<QStringList> calls;  // app name, summary, body

public slots:
    QStringList GetCapabilities() { return capabilities; }
    // The slot follows the Notify method of the freedesktop notification interface. Only the app
    // name, summary and body are kept, and the call count serves as a nonzero notification id.
    uint Notify(const QString& appName, uint, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int)
    {
        calls.append({appName, summary, body});
        return uint(calls.size());
    }
};

void TestLiveNotifications::dbusNotifications()
{
    QFETCH(bool, serviceRunning);
    QFETCH(QStringList, capabilities);
    QFETCH(QString, body);
    const QString daemonPath = QStandardPaths::findExecutable(u"dbus-daemon"_qs);
    if (daemonPath.isEmpty())
        QSKIP("dbus-daemon is not installed");
    QProcess daemon;
    // A private session bus that prints its address as the first line of its output, so nothing
    // touches the user's own bus.
    daemon.start(daemonPath, {u"--session"_qs, u"--nofork"_qs, u"--nopidfile"_qs, u"--print-address=1"_qs});
    QVERIFY(daemon.waitForStarted());
    QTRY_VERIFY(daemon.canReadLine());
    const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
    // On every exit, including a failed QVERIFY, both named connections are dropped and the daemon
    // is killed and waited for.
    const auto stop = qScopeGuard([&] {
        QDBusConnection::disconnectFromBus(u"fake-daemon"_qs);
        QDBusConnection::disconnectFromBus(u"adapter"_qs);
        daemon.kill();
        daemon.waitForFinished();
    });

    FakeNotificationDaemon fake;
    fake.capabilities = capabilities;
    QDBusConnection daemonSide = QDBusConnection::connectToBus(address, u"fake-daemon"_qs);
    QVERIFY(daemonSide.isConnected());
    // The object and service name are registered only when a running service is wanted; otherwise
    // the adapter finds nobody on the bus.
    if (serviceRunning) {
        QVERIFY(daemonSide.registerObject(u"/org/freedesktop/Notifications"_qs, &fake, QDBusConnection::ExportAllSlots));
        QVERIFY(daemonSide.registerService(u"org.freedesktop.Notifications"_qs));
    }
    // A separate named connection for the adapter, as a real client would have.
    auto dbus = std::make_shared<DBusNativeNotificationAdapter>(QDBusConnection::connectToBus(address, u"adapter"_qs));
    // The adapter reports permission exactly when the notification service is present.
    QCOMPARE(QCoro::waitFor(dbus->hasPermission()), serviceRunning);

    // Through the poller, in the background.
    service = std::make_unique<LiveNotificationService>(nullptr, dbus);
    replaceNotifications({});
    notifications().push_back(notification(1, u"ntf_sale"_qs, u"Flash <sale>"_qs));
    // The message holds markup characters, to show where escaping happens.
    notifications()[0]["message"] = "Today's <b>sale</b> & more";
    service->onAppLifecycleChanged(Qt::ApplicationInactive);
    QCOMPARE(sync().size(), 1);
    // The app name is the application's fixed name; the summary stays raw and the body is as the
    // data row expects.
    if (serviceRunning)
        QCOMPARE(fake.calls, (QList<QStringList>{{u"Corvani OS"_qs, u"Flash <sale>"_qs, body}}));
    else
        QVERIFY(fake.calls.isEmpty());
}

// QTEST_MAIN, not the GUI-less form, because the tests emit applicationStateChanged through
// qGuiApp.
QTEST_MAIN(TestLiveNotifications)
#include "tst_livenotifications.moc"

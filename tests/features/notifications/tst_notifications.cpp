// The notifications centre against the in-process devserver: routing by category and
// address under each role, live rows, read marks, and the shapes of the list reply.
#include "core/notifications/LiveNotificationService.h"
#include "devserver/Routes.h"
#include "features/notifications/NotificationRouting.h"
#include "features/notifications/NotificationsScreen.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/TitleBar.h"
#include "shared/list/RecordList.h"
#include "support/ScreenHarness.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QListView>
#include <QToolButton>
#include <QtTest>

namespace {
// Paths the tests route, fault and count requests against. kMarkRead ends in a slash because a
// row's uid is appended to it, as in kMarkRead + "ntf_tap", while the counts below match on the
// bare prefix and so take in every mark-read POST.
const QByteArray kNotificationsList = "/api/vendor/notifications/list";
const QByteArray kMarkRead = "/api/vendor/notifications/mark-read/";
const QByteArray kMarkAll = "/api/vendor/notifications/mark-all-read";

// Gives the runtime class name used to check which page the navigator shows. A null object yields
// an empty string, so a page that is absent fails the comparison instead of crashing the test.
QString classOf(const QObject* object) { return object ? QString::fromLatin1(object->metaObject()->className()) : QString(); }

// Builds one list row in the shape the list reply carries. An empty uid leaves the key out
// altogether, so rows with only an id can be tested. vendor defaults to 1; the tap test passes a
// null Json for administrator rows.
Json notification(qint64 id, const std::string& uid, const std::string& category, bool read, Json vendor = 1)
{
    Json n{{"id", id}, {"vendor_id", vendor}, {"category", category}, {"title", "Row " + std::to_string(id)},
           {"message", "Body"}, {"action_url", ""}, {"is_read", read}, {"created_at", "2025-06-02T04:12:09Z"}};
    if (!uid.empty())
        n["uid"] = uid;
    return n;
}
}  // namespace

// Each test mounts the notifications centre, drives it by taps, keys and emitted live events, then
// checks the navigator's current page, the screen's model and the requests the devserver recorded.
class TestNotifications : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Returns as soon as the screen is pushed, before its list reply has arrived, so callers wait
    // with loaded() before reading the model.
    NotificationsScreen* openCentre(int width = 1280)
    {
        // Pushed over a page, as the bell does, so back and Esc have somewhere to go.
        h.mount(new QWidget, width);
        auto* screen = new NotificationsScreen;
        h.navigator->push(screen);
        return screen;
    }

    // Returns false when the face is not reached in time, letting the caller's QVERIFY fail.
    // Content is the default because most tests expect a good load; failure tests pass error or
    // empty.
    bool loaded(NotificationsScreen* screen, DataPage::Face face = DataPage::Face::content)
    {
        return h.waitForFace(screen, face);
    }

    // Index of the first row with that exact title, or a negative value when none matches, which
    // callers check with row >= 0.
    int rowOf(NotificationsScreen* screen, const QString& title)
    {
        return screen->model()->find([&](const NotificationRow& r) { return r.title == title; });
    }

    // Clicks the centre of the row's visual rectangle. The row is scrolled into view first because
    // an off-screen row's rectangle lies outside the viewport, and a click there would land on
    // nothing.
    void tap(NotificationsScreen* screen, int row)
    {
        QListView* view = screen->list()->cardView();
        const QModelIndex index = screen->model()->index(row, 0);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    // Emits the service's incoming signal directly, as if an event had arrived. The tests compare
    // the model straight after this returns, so they rely on the connected slot running before
    // emit returns.
    static void emitLive(const Json& object)
    {
        emit LiveNotificationService::instance()->incomingEventStream(LiveNotificationEvent::fromJson(object));
    }

    // Replaces the list route with a fixed body, so a test can serve malformed or unusual replies
    // that the stored notifications would never produce.
    void answerListWith(const Json& body)
    {
        h.server.route("GET", QString::fromLatin1(kNotificationsList), true,
                       [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init() { h.init(); }
    // Tests replace the list route and may delay mark-read by 1500 ms. Registering the stock
    // routes again and setting the delay back to 0 keeps either from reaching the next test.
    void cleanup()
    {
        h.cleanup();
        registerNotificationRoutes(h.server);
        h.server.setPathDelayMs(kMarkRead, 0);
    }

    // Each row gives a category, an address, a role number and the expected route name. Matching
    // ignores case (PayMent, Broadcast, /Commerce/x). An address matched by an earlier rule beats
    // a later category: message with /orders/7 goes to commerce. The vendor-management target is
    // reached only under role 1; roles 2 and 3 get no target.
    void routesByCategoryThenAddress_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("role");
        QTest::addColumn<QString>("route");
        // An empty route: the row expects no target at all.
        const QString none;
        QTest::newRow("order") << "order" << "" << 2 << Routes::name::commerce;
        QTest::newRow("commerce address") << "" << "/Commerce/x" << 3 << Routes::name::commerce;
        QTest::newRow("lead") << "lead" << "" << 2 << Routes::name::crm;
        QTest::newRow("contact address") << "general" << "/crm/contacts/1" << 2 << Routes::name::crm;
        QTest::newRow("broadcast") << "Broadcast" << "" << 2 << Routes::name::campaigns;
        QTest::newRow("chat") << "chat" << "" << 2 << Routes::name::whatsAppCenter;
        QTest::newRow("payment in capitals") << "PayMent" << "" << 3 << Routes::name::subscription;
        QTest::newRow("subscription address") << "" << "/billing/subscription" << 2 << Routes::name::subscription;
        QTest::newRow("an earlier rule's address beats a category") << "message" << "/orders/7" << 2 << Routes::name::commerce;
        QTest::newRow("a campaign about a lead") << "campaign" << "/leads/4" << 2 << Routes::name::crm;
        QTest::newRow("vendor with order") << "" << "/central/vendor/order" << 1 << Routes::name::commerce;
        QTest::newRow("new vendor, administrator") << "new_vendor" << "" << 1 << Routes::name::adminVendors;
        QTest::newRow("vendor address, administrator") << "" << "/central/vendors" << 1 << Routes::name::adminVendors;
        QTest::newRow("new vendor, vendor admin") << "new_vendor" << "" << 2 << none;
        QTest::newRow("vendor address, agent") << "" << "/central/vendors" << 3 << none;
        QTest::newRow("info without address") << "info" << "" << 2 << none;
    }
    // Calls the routing function directly, with no screen or server involved.
    void routesByCategoryThenAddress()
    {
        QFETCH(QString, category);
        QFETCH(QString, address);
        QFETCH(int, role);
        QFETCH(QString, route);
        QCOMPARE(notificationTarget(category, address, role), route);
    }

    // Maps the signed-in account to the class the tap should push. For new_vendor, the vendor and
    // the agent get no target, so the centre itself stays current.
    void tapPushesTheTargetsClass_data()
    {
        QTest::addColumn<QByteArray>("email");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("pushed");
        const QByteArray admin = ScreenHarness::kAdminEmail, vendor = ScreenHarness::kVendorEmail,
                         agent = ScreenHarness::kStaffEmail;
        QTest::newRow("order, vendor") << vendor << "order" << "CommerceScreen";
        QTest::newRow("lead, agent") << agent << "lead" << "CrmScreen";
        QTest::newRow("campaign, vendor") << vendor << "campaign" << "CampaignsScreen";
        QTest::newRow("message, agent") << agent << "message" << "WhatsAppCenterScreen";
        QTest::newRow("billing, vendor") << vendor << "billing" << "SubscriptionScreen";
        QTest::newRow("new vendor, administrator") << admin << "new_vendor" << "AdminVendorsView";
        QTest::newRow("new vendor, vendor") << vendor << "new_vendor" << "NotificationsScreen";
        QTest::newRow("new vendor, agent") << agent << "new_vendor" << "NotificationsScreen";
    }
    void tapPushesTheTargetsClass()
    {
        QFETCH(QByteArray, email);
        QFETCH(QString, category);
        QFETCH(QString, pushed);
        // Initialised again with the row's account, so each row runs under a different role.
        h.init(email.constData());
        // The administrator's row gets a null vendor_id and the other accounts' rows vendor 1.
        const Json owner = email == ScreenHarness::kAdminEmail ? Json() : Json(1);
        h.server.data()["notifications"] = Json::array({notification(1, "ntf_tap", category.toStdString(), false, owner)});
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        // Cleared after the load, so the wait below sees only the mark-read that the tap sent.
        h.server.clearRequests();
        tap(screen, 0);
        // The row is read either way, and the service is told.
        QVERIFY(screen->model()->at(0).isRead);
        QVERIFY(h.waitForRequest("POST", kMarkRead + "ntf_tap"));

        // For the administrator, the vendors view is checked as a named child of the pushed page
        // rather than as the page's own class, and the page's title bar must read Vendors
        // Management.
        QWidget* page = h.navigator->current();
        if (pushed == QLatin1String("AdminVendorsView")) {
            QVERIFY(page->findChild<QWidget*>(QStringLiteral("AdminVendorsView")));
            QCOMPARE(classOf(page->findChild<QWidget*>(QStringLiteral("AdminVendorsView"))), pushed);
            QCOMPARE(page->findChild<TitleBar*>()->title(), QStringLiteral("Vendors Management"));
        } else {
            QCOMPARE(classOf(page), pushed);
        }
        // When nothing was pushed, the centre is still current and there is no back button to
        // press.
        if (page == screen)
            return;
        auto* back = page->findChild<QToolButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        // Back must return to this very screen instance, not to a newly built one.
        QTRY_COMPARE(h.navigator->current(), static_cast<QWidget*>(screen));
    }

    // The first Esc pops the page the tap pushed. The second pops the centre itself, leaving only
    // the page mounted under it, so depth falls to 1.
    void escapeLeavesAPushedPage()
    {
        h.server.data()["notifications"] = Json::array({notification(1, "ntf_esc", "lead", true)});
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        tap(screen, 0);
        QTRY_COMPARE(classOf(h.navigator->current()), QStringLiteral("CrmScreen"));
        QTest::keyClick(h.navigator->current(), Qt::Key_Escape);
        QTRY_COMPARE(h.navigator->current(), static_cast<QWidget*>(screen));
        QTest::keyClick(screen, Qt::Key_Escape);
        QTRY_COMPARE(h.navigator->depth(), 1);
    }

    // Uses the stored demo row titled New order #SO-10482, which starts unread.
    void unreadTapPushesBeforeTheReply()
    {
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        const int row = rowOf(screen, QStringLiteral("New order #SO-10482"));
        QVERIFY(row >= 0);
        QVERIFY(!screen->model()->at(row).isRead);
        // With mark-read held back by 1500 ms, CommerceScreen must already be current right after
        // the click, so the push does not wait for the reply.
        h.server.setPathDelayMs(kMarkRead, 1500);
        h.server.clearRequests();
        tap(screen, row);
        QCOMPARE(classOf(h.navigator->current()), QStringLiteral("CommerceScreen"));
        QVERIFY(h.waitForRequest("POST", kMarkRead + "ntf_3fa08c6d17"));
        // The 200 ms pause gives a second POST time to show up; exactly one may be counted.
        QTest::qWait(200);
        QCOMPARE(h.countRequests("POST", kMarkRead), 1);
    }

    // Rows for which a tap must send no mark-read. They cover a row already read, a row with
    // neither uid nor id, id 0, an id written as text, and a real number too large for 64 bits.
    // The last row's is_read is text and counts as unread, but it has no identifier either.
    void tapsThatSendNothing_data()
    {
        QTest::addColumn<QString>("row");
        QTest::newRow("read row") << R"({"id": 5, "uid": "ntf_r", "category": "lead", "is_read": true})";
        QTest::newRow("no identifier") << R"({"category": "lead", "is_read": false})";
        QTest::newRow("id zero") << R"({"id": 0, "category": "lead"})";
        QTest::newRow("id as text") << R"({"id": "12", "category": "lead"})";
        QTest::newRow("id a real beyond 64 bits") << R"({"id": 4.2e85, "category": "lead"})";
        QTest::newRow("read as text true is unread, but unnamed") << R"({"is_read": "true", "category": "lead"})";
    }
    void tapsThatSendNothing()
    {
        QFETCH(QString, row);
        // Wraps the single parsed row in a reply with reaction 1, under data.notifications.
        answerListWith(Json{{"reaction", 1}, {"data", {{"notifications", Json::array({*cjson::parse(row.toUtf8())})}}}});
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        h.server.clearRequests();
        tap(screen, 0);
        // Every row is a lead, so the tap still pushes CrmScreen and marks the row read locally,
        // even though nothing is sent.
        QCOMPARE(classOf(h.navigator->current()), QStringLiteral("CrmScreen"));
        QVERIFY(screen->model()->at(0).isRead);
        QTest::qWait(200);
        QCOMPARE(h.countRequests("POST", kMarkRead), 0);
    }

    // Pairs a row already listed with a live event; inserted says whether the event becomes a new
    // row. A shared uid, or a shared id above 0, is a duplicate. An id written as text does not
    // match a numeric 7, and id 0 with an empty uid matches nothing.
    void liveEventsSkipDuplicates_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("inserted");
        QTest::newRow("same uid") << R"({"id": 1, "uid": "ntf_a"})" << R"({"id": 99, "uid": "ntf_a"})" << false;
        QTest::newRow("same id above 0") << R"({"id": 7, "uid": "ntf_a"})" << R"({"id": 7, "uid": "ntf_b"})" << false;
        QTest::newRow("id written as text") << R"({"id": "7"})" << R"({"id": 7, "uid": "ntf_b"})" << true;
        QTest::newRow("both id 0") << R"({"id": 0})" << R"({"id": 0, "uid": ""})" << true;
        QTest::newRow("new") << R"({"id": 1, "uid": "ntf_a"})" << R"({"id": 2, "uid": "ntf_b"})" << true;
    }
    void liveEventsSkipDuplicates()
    {
        QFETCH(QString, row);
        QFETCH(QString, event);
        QFETCH(bool, inserted);
        answerListWith(Json{{"reaction", 1}, {"data", {{"notifications", Json::array({*cjson::parse(row.toUtf8())})}}}});
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        // Attached after the load, so it checks that the insertion caused by the live event is
        // reported consistently, failing through QtTest.
        QAbstractItemModelTester tester(screen->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        emitLive(*cjson::parse(event.toUtf8()));
        QCOMPARE(screen->model()->size(), inserted ? 2 : 1);
        if (inserted)
            QCOMPARE(screen->model()->at(0).uid, QString::fromStdString(cjson::parse(event.toUtf8())->value("uid", "")));
    }

    // Rows of the reply and live rows past it stay known as the identifiers outgrow the room
    // reserved for the reply: each is matched again by its uid alone and by its id alone.
    void duplicatesKnownAfterTheListGrows()
    {
        // 300 loaded rows plus 300 live rows give 600. Each row is then sent again twice: with id
        // 0 and its own uid, and with its own id and a fresh uid. A match must therefore come from
        // a single key.
        constexpr int kLoaded = 300, kLive = 300;
        Json rows = Json::array();
        for (int i = 1; i <= kLoaded; ++i)
            rows.push_back(notification(i, "ntf_" + std::to_string(i), "order", true));
        answerListWith(Json{{"reaction", 1}, {"data", {{"notifications", rows}}}});
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        QCOMPARE(screen->model()->size(), kLoaded);
        for (int i = kLoaded + 1; i <= kLoaded + kLive; ++i)
            emitLive(notification(i, "ntf_" + std::to_string(i), "order", false));
        QCOMPARE(screen->model()->size(), kLoaded + kLive);
        for (int i = 1; i <= kLoaded + kLive; ++i) {
            // No row matches id 0, so only the uid can mark this event as a duplicate.
            emitLive(notification(0, "ntf_" + std::to_string(i), "order", false));
            // The other_ uid is new, so only the id can mark this event as a duplicate.
            emitLive(notification(i, "other_" + std::to_string(i), "order", false));
        }
        QCOMPARE(screen->model()->size(), kLoaded + kLive);
        // A fresh uid with id 0, and a fresh id with no uid, are both new, which takes the count
        // from 600 to 602.
        emitLive(notification(0, "ntf_new", "order", false));
        emitLive(notification(kLoaded + kLive + 1, "", "order", false));
        QCOMPARE(screen->model()->size(), kLoaded + kLive + 2);
    }

    // Adds one row to the stored data and has the live service sync until the open centre grows.
    // The extra 100 ms pause catches a late second insertion, and the new row must sit first.
    void thePollerFeedsTheOpenCentre()
    {
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        const int before = screen->model()->size();
        Json arrived = notification(500, "ntf_arrived", "order", false);
        arrived["title"] = "New order #SO-20001";
        h.server.data()["notifications"].push_back(arrived);
        LiveNotificationService* service = LiveNotificationService::instance();
        service->start();
        // Rows already listed come again in the sync and must not double.
        QVERIFY(QTest::qWaitFor([&] {
            // Called on every poll of qWaitFor, so the test does not depend on the service's own
            // timer.
            service->syncNow();
            return screen->model()->size() > before;
        }, kEventWaitMs));
        QTest::qWait(100);
        QCOMPARE(screen->model()->size(), before + 1);
        QCOMPARE(screen->model()->at(0).title, QStringLiteral("New order #SO-20001"));
    }

    // The list answers with an HTML 500, reported as Server error (HTTP 500), and the model is
    // empty. A live event then switches the screen to its content face with that one row, and the
    // mark-all-read button appears.
    void liveEventAfterAFailedLoad()
    {
        h.server.injectFault(DevServer::Fault::HtmlServerError, kNotificationsList);
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen, DataPage::Face::error));
        QCOMPARE(screen->errorText(), QStringLiteral("Server error (HTTP 500)"));
        QCOMPARE(screen->model()->size(), 0);
        emitLive(notification(900, "ntf_live", "order", false));
        QCOMPARE(screen->face(), DataPage::Face::content);
        QCOMPARE(screen->model()->size(), 1);
        QVERIFY(h.find(QStringLiteral("markAllReadButton")));
    }

    // Reply shapes and the rows and face each gives. Rows may sit under data.data, where
    // non-object entries are skipped. data.notifications is used over data.data when both exist.
    // data given as a list gives the empty face, and reaction 2 is an error with or without a
    // message.
    void listReplyShapes_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("face");
        const int content = int(DataPage::Face::content), empty = int(DataPage::Face::empty), error = int(DataPage::Face::error);
        QTest::newRow("under data.data, non-objects skipped")
            << R"({"reaction": 1, "data": {"data": [{"id": 1}, 3, "x", null, {"id": 2}]}})" << 2 << content;
        QTest::newRow("notifications win over data") << R"({"reaction": 1, "data": {"notifications": [{"id": 1}], "data": [{}, {}]}})" << 1 << content;
        QTest::newRow("a list as data") << R"({"reaction": 1, "data": [{"id": 1}]})" << 0 << empty;
        QTest::newRow("failure with a message") << R"({"reaction": 2, "message": "Quota exceeded"})" << 0 << error;
        QTest::newRow("failure without a message") << R"({"reaction": 2})" << 0 << error;
    }
    void listReplyShapes()
    {
        QFETCH(QString, body);
        QFETCH(int, rows);
        QFETCH(int, face);
        answerListWith(*cjson::parse(body.toUtf8()));
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen, DataPage::Face(face)));
        QCOMPARE(screen->model()->size(), rows);
        // The error text is either the reply's message or a fixed fallback; each failure row
        // matches one of the two.
        if (face == int(DataPage::Face::error))
            QVERIFY(screen->errorText() == QLatin1String("Quota exceeded") ||
                    screen->errorText() == QLatin1String("Unable to load notifications from server."));
    }

    // A JSON 500 on an F5 reload must clear the rows already shown and remove the mark-all-read
    // button. The error reads Server Error, unlike the HTTP wording the HTML fault gives.
    void aFailedReloadEmptiesTheList()
    {
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        QVERIFY(screen->model()->size() > 0);
        h.server.injectFault(DevServer::Fault::JsonServerError, kNotificationsList);
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(loaded(screen, DataPage::Face::error));
        QCOMPARE(screen->errorText(), QStringLiteral("Server Error"));
        QCOMPARE(screen->model()->size(), 0);
        QVERIFY(!h.find(QStringLiteral("markAllReadButton")));
    }

    // Bar text for each outcome. Accepted leaves no unread row, under an accent bar. Refused shows
    // a danger bar and fetches the list again, so the rows the service still holds unread come
    // back.
    void markAllRead_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("bar");
        QTest::newRow("accepted") << false << "All notifications marked as read.";
        QTest::newRow("refused") << true << "Failed to mark all notifications as read.";
    }
    void markAllRead()
    {
        QFETCH(bool, fails);
        QFETCH(QString, bar);
        NotificationsScreen* screen = openCentre();
        QVERIFY(loaded(screen));
        if (fails)
            h.server.injectFault(DevServer::Fault::JsonServerError, kMarkAll);
        // Cleared before the click, so in the refused case the wait below finds the list GET sent
        // after it.
        h.server.clearRequests();
        QVERIFY(h.click(QStringLiteral("markAllReadButton")));
        QCOMPARE(h.barText(), bar);
        QCOMPARE(h.bar()->background(), fails ? Palette::danger : Palette::accent);
        if (fails) {
            // The list comes back as the service holds it.
            QVERIFY(h.waitForRequest("GET", kNotificationsList));
            QVERIFY(loaded(screen));
            QTRY_VERIFY(screen->model()->find([](const NotificationRow& r) { return !r.isRead; }) >= 0);
        } else {
            QCOMPARE(screen->model()->find([](const NotificationRow& r) { return !r.isRead; }), -1);
        }
    }
};

QTEST_MAIN(TestNotifications)
#include "tst_notifications.moc"

// The Home page against the in-process devserver: what it reads from the summary, the order
// of its requests, its banners, badge and shortcuts, and its state across shell rebuilds.
#include "core/notifications/LiveNotificationService.h"
#include "devserver/Routes.h"
#include "features/dashboard/DashboardScreen.h"
#include "features/shell/MainShell.h"
#include "shared/controls/Badge.h"
#include "support/ScreenHarness.h"
#include "ui/theme/AppTheme.h"

#include <QDir>
#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

namespace {
// Used as a route path, a fault and delay target, and a prefix when the request log is searched.
const QByteArray kSummary = "/api/vendor/dashboard/summary";

// A missing label yields a visible "<missing …>" string instead of a null pointer, so a QCOMPARE
// reports it instead of crashing.
QString textOf(QWidget* root, const QString& name)
{
    auto* label = root->findChild<QLabel*>(name);
    return label ? label->text() : QStringLiteral("<missing %1>").arg(name);
}

// Reads the four cards metric_0 to metric_3 in order; the "no whatsapp" row shows that order is
// total contacts, active 24h conversations, messages processed and unread messages.
QStringList metricValues(QWidget* root)
{
    QStringList out;
    for (int i = 0; i < 4; ++i)
        out << textOf(root->findChild<QWidget*>(QStringLiteral("metric_%1").arg(i)), QStringLiteral("metricValue"));
    return out;
}
}  // namespace

// Every slot shares the ScreenHarness; m_tabs records each page index the screen asks the shell to
// switch to.
class TestDashboard : public QObject {
    Q_OBJECT
    ScreenHarness h;
    QList<int> m_tabs;

    DashboardScreen* mountDashboard(int width = 1280)
    {
        // The callback stands in for the shell's page switch and only records the index; 1280 is
        // the wide layout and 700 the narrow one used below.
        auto* screen = new DashboardScreen([this](int index) { m_tabs << index; });
        h.mount(screen, width);
        return screen;
    }

    bool waitLoaded(DashboardScreen* screen)
    {
        // The content face also stays up over kept figures during a reload, so the state's loading
        // flag must be clear as well before the load counts as finished.
        return h.waitForFace(screen, DataPage::Face::content) &&
               QTest::qWaitFor([&] { return screen->state() && !screen->state()->loading; }, kEventWaitMs);
    }

    // A summary never read: the failure face with the reason and Retry, no cards with defaults.
    bool waitFailed(DashboardScreen* screen, const QString& reason)
    {
        // Besides the face and the exact reason, the Retry button must be present and neither the
        // sender label nor a first metric card may exist.
        return h.waitForFace(screen, DataPage::Face::error) && screen->errorText() == reason &&
               h.find(QStringLiteral("retryButton")) && !h.find(QStringLiteral("whatsappSender")) &&
               !h.find(QStringLiteral("metric_0"));
    }

    // The summary route answers with `data` as the reply's "data".
    void answerSummaryWith(const Json& data)
    {
        // Each reply is wrapped with "reaction": 1; passing nullptr sends "data": null, which the
        // tests treat as a failure without a message.
        h.server.route("GET", QString::fromLatin1(kSummary), true,
                       [data](const DevServer::Request&) { return DevServer::Reply::json(200, Json{{"reaction", 1}, {"data", data}}); });
    }

    // The CRM holds `count` contacts; Home counts them.
    void keepContacts(size_t count)
    {
        // Trims contacts from the end or appends contacts that carry only a uid; Home's total
        // contacts figure follows this collection, as onlyTheLatestLoadApplies shows with 2000.
        Json& contacts = h.server.collection(1, "contacts");
        while (contacts.size() > count)
            contacts.erase(contacts.size() - 1);
        while (contacts.size() < count)
            contacts.push_back(Json{{"uid", "ct_more_" + std::to_string(contacts.size())}});
    }

    void setUnread(int unread)
    {
        // Replaces the whole notification list with `unread` unread notifications for vendor 1,
        // using ids from 7000 upwards.
        Json list = Json::array();
        for (int i = 0; i < unread; ++i)
            list.push_back(Json{{"id", 7000 + i}, {"uid", "ntf_b_" + std::to_string(i)}, {"vendor_id", 1},
                                {"title", "Stock alert"}, {"is_read", false}, {"created_at", "@now"}});
        h.server.data()["notifications"] = list;
    }

    void publishRelease(int code, bool mandatory)
    {
        // In the updateBanner rows, a release code of 908 shows no banner and 910 shows one, so
        // the app's own code is at least 908 and below 910.
        Json& release = h.server.release();
        release["latest_version"] = "9.1.0";
        release["latest_version_code"] = code;
        release["is_mandatory"] = mandatory;
    }

    void saveShot(const QString& name)
    {
        // With the variable unset, no shot is taken; a failed save fails the calling test through
        // the QVERIFY here.
        const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(h.window->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
    }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        // Dashboard routes are registered again for every test, after the harness reset, so each
        // test starts from the default replies.
        registerDashboardRoutes(h.server);
        m_tabs.clear();
    }
    void cleanup() { h.cleanup(); }

    void readsTheSummary_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("whatsapp");
        QTest::addColumn<QString>("sender");

        const QStringList none{"\u2014", "\u2014", "\u2014", "\u2014"};
        // Figures nested in an inner "data" object are read as well; missing figures show 0 rather
        // than a dash.
        QTest::newRow("inner data") << R"({"data": {"vendor_title": "Inner Co", "total_contacts": 5, "whatsapp": {"is_ready": true, "phone_number": "+91 1"}}})"
                                    << "Inner Co" << QStringList{"5", "0", "0", "0"} << "Active" << "Sender: +91 1";
        QTest::newRow("no whatsapp") << R"({"vendor_title": "Plain", "total_contacts": 3, "active_conversations_24h": 2, "total_messages_processed": 9, "unread_messages_count": 1})"
                                     << "Plain" << QStringList{"3", "2", "9", "1"} << "Setup Required" << "Sender: Not Configured";
        // is_ready given as the string "true" does not count as ready, and an empty phone number
        // reads as "Not Configured"; without vendor_title the welcome title falls back to "Vendor
        // Workspace".
        QTest::newRow("ready as text") << R"({"whatsapp": {"is_ready": "true", "phone_number": ""}, "subscription": {"is_active": false}})"
                                       << "Vendor Workspace" << QStringList{"0", "0", "0", "0"} << "Setup Required"
                                       << "Sender: Not Configured";
        // The title's markup is shown as literal text, not rendered.
        QTest::newRow("markup stays text") << R"({"vendor_title": "<b>Bold</b>"})" << "<b>Bold</b>" << QStringList{"0", "0", "0", "0"}
                                           << "Setup Required" << "Sender: Not Configured";
    }
    void readsTheSummary()
    {
        QFETCH(QString, data);
        QFETCH(QString, title);
        QFETCH(QStringList, values);
        QFETCH(QString, whatsapp);
        QFETCH(QString, sender);
        answerSummaryWith(*cjson::parse(data.toUtf8()));
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        QCOMPARE(textOf(screen, "welcomeTitle"), title);
        QCOMPARE(metricValues(screen), values);
        QCOMPARE(textOf(screen, "whatsappState"), whatsapp);
        QCOMPARE(textOf(screen, "whatsappSender"), sender);
        // A successful first load shows no telemetry banner.
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("telemetryError"))->isVisibleTo(screen));
    }

    // A summary that cannot be read is a failure, never "Setup Required" and empty figures;
    // Retry reads it again.
    void unreadableSummaryIsAFailure_data()
    {
        QTest::addColumn<QString>("data");
        // A figure sent as a string, or a count with a fraction, makes the whole summary
        // unreadable.
        QTest::newRow("figure in quotes") << R"({"total_contacts": "12"})";
        QTest::newRow("fraction") << R"({"unread_messages_count": 1.5})";
    }
    void unreadableSummaryIsAFailure()
    {
        QFETCH(QString, data);
        answerSummaryWith(*cjson::parse(data.toUtf8()));
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitFailed(screen, QStringLiteral("Failed to parse server response")));
        // Retry must send the request again and pick up the new, readable reply.
        answerSummaryWith(Json{{"vendor_title", "Plain"}, {"total_contacts", 3}});
        QVERIFY(h.click(QStringLiteral("retryButton")));
        QVERIFY(waitLoaded(screen));
        QCOMPARE(textOf(screen, "welcomeTitle"), QStringLiteral("Plain"));
        QCOMPARE(metricValues(screen), (QStringList{"3", "0", "0", "0"}));
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("telemetryError"))->isVisibleTo(screen));
    }

    void subscriptionActiveOnlyFalseTurnsOff_data()
    {
        QTest::addColumn<QString>("subscription");
        QTest::addColumn<bool>("active");
        // Only a literal JSON false turns the subscription off; a missing key, 0 and the string
        // "false" all leave it active.
        QTest::newRow("missing") << "{}" << true;
        QTest::newRow("false") << R"({"is_active": false})" << false;
        QTest::newRow("zero") << R"({"is_active": 0})" << true;
        QTest::newRow("text") << R"({"is_active": "false"})" << true;
    }
    void subscriptionActiveOnlyFalseTurnsOff()
    {
        QFETCH(QString, subscription);
        QFETCH(bool, active);
        const Json data{{"subscription", *cjson::parse(subscription.toUtf8())}};
        QCOMPARE(DashboardSummaryModel::fromJson(data).subscriptionActive, active);
    }

    void liveFiguresFromTheDevserver()
    {
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        QCOMPARE(textOf(screen, "welcomeTitle"), QStringLiteral("Sunrise Organics"));
        QCOMPARE(textOf(screen, "welcomeEmail"), QStringLiteral("vendor@corvani.test"));
        QCOMPARE(textOf(screen, "welcomePlan"), QStringLiteral("Plan: Growth"));
        QCOMPARE(textOf(screen, "whatsappState"), QStringLiteral("Active"));
        // These figures come from the devserver's default summary; the unread card (84, 21, 260,
        // 31 → 31) is the fourth card and takes the danger tone.
        QCOMPARE(metricValues(screen), (QStringList{"84", "21", "260", "31"}));
        auto* unread = screen->findChild<QWidget*>(QStringLiteral("metric_3"));
        QCOMPARE(textOf(unread, "metricSubtitle"), QStringLiteral("Requires attention"));
        QLabel* unreadValue = unread->findChild<QLabel*>(QStringLiteral("metricValue"));
        QCOMPARE(unreadValue->property("tone").toString(), Palette::toneKey(Palette::ToneName::danger));
    }

    void releaseCheckComesBeforeTheSummary()
    {
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        // Finds the first log index of each request; the summary must come strictly after the
        // release check.
        int check = -1, summary = -1;
        const QList<DevServer::LoggedRequest> log = h.server.requests();
        for (int i = 0; i < log.size(); ++i) {
            if (check < 0 && log[i].path.startsWith("/api/app-releases/"))
                check = i;
            if (summary < 0 && log[i].path.startsWith(kSummary))
                summary = i;
        }
        QVERIFY(check >= 0);
        QVERIFY(summary > check);
    }

    void failedRefreshKeepsTheFigures()
    {
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        // The fault is set only after a good load, so the failure shows as a banner and the old
        // figures stay.
        h.server.injectFault(DevServer::Fault::JsonServerError, kSummary);
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(textOf(screen, "telemetryErrorText"), QStringLiteral("Server Error"));
        QVERIFY(waitLoaded(screen));
        QCOMPARE(metricValues(screen), (QStringList{"84", "21", "260", "31"}));

        // "Retry" clears the banner once the service answers again.
        QVERIFY(h.click(QStringLiteral("retryButton")));
        QTRY_VERIFY(!screen->findChild<QWidget*>(QStringLiteral("telemetryError"))->isVisibleTo(screen));
    }

    void failuresWithoutAMessageUseTheFixedText()
    {
        // An HTML 500 without a JSON message gives the fixed text with the status code; below, a
        // null "data" gives the telemetry text.
        h.server.injectFault(DevServer::Fault::HtmlServerError, kSummary);
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitFailed(screen, QStringLiteral("Server error (HTTP 500)")));
        answerSummaryWith(nullptr);
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_VERIFY(waitFailed(screen, QStringLiteral("Could not sync real-time dashboard telemetry.")));
        // After a good read the same failure is a banner over the kept figures.
        answerSummaryWith(Json{{"vendor_title", "Plain"}, {"total_contacts", 3}});
        QVERIFY(h.click(QStringLiteral("retryButton")));
        QVERIFY(waitLoaded(screen));
        answerSummaryWith(nullptr);
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(textOf(screen, "telemetryErrorText"), QStringLiteral("Could not sync real-time dashboard telemetry."));
        QVERIFY(waitLoaded(screen));
        QCOMPARE(metricValues(screen), (QStringList{"3", "0", "0", "0"}));
    }

    // A 3,000-character word on the load: the banner shows the capped text, wrapped inside the
    // word, and the window keeps its width.
    void longWordLeavesTheWindowAlone_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("wide") << 1280;
        QTest::newRow("narrow") << 700;
    }
    void longWordLeavesTheWindowAlone()
    {
        QFETCH(int, width);
        // The 3000-character message is capped at 1000 characters plus an ellipsis in both the
        // error panel and the banner.
        h.server.route("GET", QString::fromLatin1(kSummary), true, [](const DevServer::Request&) {
            return DevServer::Reply::fail(QString(3000, QLatin1Char('w')), 500);
        });
        DashboardScreen* screen = mountDashboard(width);
        const QString capped = QString(1000, QLatin1Char('w')) + QChar(0x2026);
        QVERIFY(waitFailed(screen, capped));
        auto* panel = screen->errorPanel();
        QCOMPARE(h.window->width(), width);
        // The panel's right edge, mapped into the window, must lie within the window's width at
        // both sizes.
        QVERIFY(panel->mapTo(h.window.get(), QPoint(panel->width(), 0)).x() <= width);

        // The same word on a failed reload, over the kept figures.
        answerSummaryWith(Json{{"vendor_title", "Plain"}, {"total_contacts", 3}});
        QVERIFY(h.click(QStringLiteral("retryButton")));
        QVERIFY(waitLoaded(screen));
        h.server.route("GET", QString::fromLatin1(kSummary), true, [](const DevServer::Request&) {
            return DevServer::Reply::fail(QString(3000, QLatin1Char('w')), 500);
        });
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_COMPARE(textOf(screen, "telemetryErrorText"), capped);
        auto* banner = screen->findChild<QWidget*>(QStringLiteral("telemetryError"));
        QVERIFY(banner->isVisibleTo(screen));
        QCOMPARE(h.window->width(), width);
        QVERIFY(banner->mapTo(h.window.get(), QPoint(banner->width(), 0)).x() <= width);
    }

    void onlyTheLatestLoadApplies()
    {
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        // The first refresh's summary is held; the second answers at once and must stay.
        h.server.setPathDelayMs(kSummary, 600);
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(h.waitForRequest("GET", kSummary));
        h.server.setPathDelayMs(kSummary, 0);
        // The second reply then reads 2000, and the later change to 1 means the delayed reply,
        // whether it reflects the data from before or after, would not show 2000 if it were
        // applied.
        keepContacts(2000);
        // The log is cleared so the wait below sees the second request, not the held first one.
        h.server.clearRequests();
        QTest::keyClick(screen, Qt::Key_F5);
        QVERIFY(h.waitForRequest("GET", kSummary));
        QTRY_COMPARE(metricValues(screen).value(0), QStringLiteral("2000"));
        keepContacts(1);
        QTest::qWait(800);  // the held reply arrives and is dropped
        QCOMPARE(metricValues(screen).value(0), QStringLiteral("2000"));
    }

    void badgeFollowsTheUnreadCount_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        // A count of 0 hides the badge; up to 99 it shows the number, and from 100 it shows "99+".
        QTest::newRow("0") << 0 << false << "";
        QTest::newRow("99") << 99 << true << "99";
        QTest::newRow("100") << 100 << true << "99+";
    }
    void badgeFollowsTheUnreadCount()
    {
        QFETCH(int, unread);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        setUnread(unread == 0 ? 1 : unread);  // a change first, so 0 is a value the poller sends
        LiveNotificationService* service = LiveNotificationService::instance();
        // The service is polled by hand inside the wait until it reports the count just stored.
        QVERIFY(QTest::qWaitFor([&] { service->syncNow(); return service->unreadCount() == (unread == 0 ? 1 : unread); }, kEventWaitMs));
        if (unread == 0) {
            setUnread(0);
            QVERIFY(QTest::qWaitFor([&] { service->syncNow(); return service->unreadCount() == 0; }, kEventWaitMs));
        }
        auto* badge = screen->findChild<Badge*>(QStringLiteral("bellBadge"));
        QTRY_COMPARE(badge->isVisibleTo(screen), shown);
        if (shown)
            QCOMPARE(badge->text(), text);
    }

    void bellOpensTheCentre()
    {
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        QVERIFY(h.click(QStringLiteral("bellButton")));
        // The bell swaps the navigator's current screen for the notifications screen.
        QTRY_COMPARE(QString::fromLatin1(h.navigator->current()->metaObject()->className()), QStringLiteral("NotificationsScreen"));
    }

    void quickActionsSwitchPages_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("index");
        // Each shortcut passes a fixed page index to the callback: WhatsApp 1, Live Chat 2, More
        // 4.
        QTest::newRow("WhatsApp") << "quickWhatsApp" << 1;
        QTest::newRow("Live Chat") << "quickLiveChat" << 2;
        QTest::newRow("More") << "quickMore" << 4;
    }
    void quickActionsSwitchPages()
    {
        QFETCH(QString, button);
        QFETCH(int, index);
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        QVERIFY(h.click(button));
        QCOMPARE(m_tabs, QList<int>{index});
        // Return on the focused button fires the same switch again, so the list now holds the
        // index twice.
        QVERIFY(h.key(button, Qt::Key_Return));
        QCOMPARE(m_tabs, (QList<int>{index, index}));
    }

    void updateBanner_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("up to date") << 908 << false << false << "";
        QTest::newRow("newer") << 910 << false << true << "A new release is ready with improvements.";
        QTest::newRow("mandatory") << 910 << true << true << "A critical update is required to continue using the app.";
    }
    void updateBanner()
    {
        QFETCH(int, code);
        QFETCH(bool, mandatory);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        publishRelease(code, mandatory);
        DashboardScreen* screen = mountDashboard();
        QVERIFY(waitLoaded(screen));
        auto* banner = screen->findChild<QWidget*>(QStringLiteral("updateBanner"));
        QCOMPARE(banner->isVisibleTo(screen), shown);
        if (!shown)
            return;
        // The version in the title comes from publishRelease; the mandatory flag changes the text
        // and the banner's "mandatory" property.
        QCOMPARE(textOf(screen, "updateBannerTitle"), QStringLiteral("Update Available (v9.1.0)"));
        QCOMPARE(textOf(screen, "updateBannerText"), text);
        QCOMPARE(banner->property("mandatory").toBool(), mandatory);
    }

    void breakpointRebuildKeepsTheFigures()
    {
        // A plain widget is mounted first so the navigator has a screen to replace with the shell.
        h.mount(new QWidget, 1280);
        auto* shell = new MainShell;
        h.navigator->replace(shell);
        auto* pages = shell->findChild<QStackedWidget*>(QStringLiteral("shellPages"));
        QTRY_COMPARE(pages->count(), 5);
        QPointer<DashboardScreen> first = qobject_cast<DashboardScreen*>(pages->widget(0));
        QVERIFY(first);
        QVERIFY(waitLoaded(first));
        // Mounting the shell must read the summary exactly once.
        QCOMPARE(h.countRequests("GET", kSummary), 1);

        // At 700 pixels the shell rebuilds its pages: the QPointer turns null once the first
        // dashboard is deleted.
        h.resize(700);
        QTRY_VERIFY(!first);
        QTRY_COMPARE(pages->count(), 5);
        auto* rebuilt = qobject_cast<DashboardScreen*>(pages->widget(0));
        QVERIFY(rebuilt);
        QTRY_COMPARE(metricValues(rebuilt), (QStringList{"84", "21", "260", "31"}));
        QCOMPARE(rebuilt->face(), DataPage::Face::content);
        QTest::qWait(100);
        // The rebuilt dashboard shows the same figures without a second summary request or a
        // second release check.
        QCOMPARE(h.countRequests("GET", kSummary), 1);
        QCOMPARE(h.countRequests("GET", "/api/app-releases/"), 1);
    }

    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        // Each width gets its own release, unread count and mount; h.cleanup() at the end of each
        // pass clears the first mount before the second.
        for (int width : {1280, 700}) {
            publishRelease(910, false);
            setUnread(12);
            DashboardScreen* screen = mountDashboard(width);
            QVERIFY(waitLoaded(screen));
            LiveNotificationService* service = LiveNotificationService::instance();
            QVERIFY(QTest::qWaitFor([&] { service->syncNow(); return service->unreadCount() == 12; }, kEventWaitMs));
            QTest::qWait(50);
            saveShot(QStringLiteral("dashboard_%1x720").arg(width));
            h.cleanup();
        }
    }
};

// QTEST_MAIN supplies main(); the .moc include serves the Q_OBJECT class declared in this file.
QTEST_MAIN(TestDashboard)
#include "tst_dashboard.moc"

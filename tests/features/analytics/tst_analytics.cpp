// The cross-channel figures against the in-process devserver: how figures are read and
// written, the period choice, the tile grid's breakpoint and loads that overlap or fail.
#include "support/ScreenHarness.h"

#include "devserver/Routes.h"
#include "features/analytics/UnifiedAnalyticsScreen.h"
#include "shared/controls/SegmentedFilter.h"

#include <QLabel>
#include <QPushButton>

// Each private slot runs between init and cleanup, so every test starts from a reset harness with
// the default analytics routes registered again; tests that need particular figures install their
// own handler for the summary path afterwards.
class AnalyticsTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Waits only for the content face, so tests that expect an error mount the screen themselves.
    // The default width of 1280 keeps the grid above the 768 breakpoint that tileColumns crosses.
    UnifiedAnalyticsScreen* open(int width = 1280)
    {
        auto* page = f.mountAs(new UnifiedAnalyticsScreen, width);
        f.waitForFace(page, DataPage::Face::content);
        return page;
    }
    // Returns "<missing>" when no label has that object name, so a failed comparison prints a
    // readable value instead of dereferencing null.
    QString text(const char* name) const
    {
        auto* label = f.find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing>");
    }
    // The lambda captures the figures by value, so the handler keeps its own copy after serve
    // returns and answers every later request with the same figures.
    void serve(Json data)
    {
        f.server.route("GET", QStringLiteral("/api/vendor/analytics/summary"), true,
                       [data](const DevServer::Request&) { return DevServer::Reply::ok(data); });
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        // The harness is reset before the routes are registered on its server, so those routes are
        // never cleared by this test's own setup.
        f.init();
        registerAnalyticsRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    // The two-decimal rows 1234.565 and 9.995 have no exact binary double, so naive rounding of
    // the stored values would give 1234.56 and 9.99. The rows still require 1234.57 and 10.00. A
    // negative value that rounds to zero loses its sign ("0.0"), and 1e21 is written out in full
    // rather than in exponent form.
    void rounding_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("half up, one") << 87.25 << 1 << "87.3";
        QTest::newRow("half up, two") << 1234.565 << 2 << "1234.57";
        QTest::newRow("pads") << 1234.5 << 2 << "1234.50";
        QTest::newRow("carry") << 9.995 << 2 << "10.00";
        QTest::newRow("below half") << 0.004 << 2 << "0.00";
        QTest::newRow("tiny half") << 0.005 << 2 << "0.01";
        QTest::newRow("negative half") << -2.25 << 1 << "-2.3";
        QTest::newRow("negative rounds to zero") << -0.01 << 1 << "0.0";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("large") << 1e21 << 2 << "1000000000000000000000.00";
    }
    void rounding()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(fixedDecimals(value, decimals), text);
    }

    // Each figure as the service may send it.
    void figures_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("error");  // empty: loads
        QTest::addColumn<QString>("revenue");
        QTest::addColumn<QString>("orders");
        QTest::addColumn<QString>("leads");
        QTest::addColumn<QString>("containment");
        QTest::newRow("none of the keys") << QByteArray("{}") << QString() << "₹0.00" << "0 Orders Processed" << "0" << "0.0%";
        QTest::newRow("nulls") << QByteArray(R"({"total_revenue":null,"total_orders":null})") << QString() << "₹0.00"
                               << "0 Orders Processed" << "0" << "0.0%";
        // Integer figures truncate toward zero (12.9 gives 12, -4.7 gives -4), while decimal
        // figures round (87.25 gives 87.3%).
        QTest::newRow("truncated integer") << QByteArray(R"({"total_orders":12.9,"total_revenue":1234.5,"total_leads":-4.7,"workflow_success_rate":87.25})")
                                           << QString() << "₹1234.50" << "12 Orders Processed" << "-4" << "87.3%";
        // Text and boolean values are not coerced; each turns the whole load into an error that
        // names the key.
        QTest::newRow("number as text") << QByteArray(R"({"total_leads":"40"})")
                                        << "Failed to load analytics: total_leads is not a number." << "" << "" << "" << "";
        QTest::newRow("boolean") << QByteArray(R"({"read_rate":true})")
                                 << "Failed to load analytics: read_rate is not a number." << "" << "" << "" << "";
        // The same 1e30 that fails here as an integer count is shown in full as revenue in the
        // last row, so only the integer figures have a range limit.
        QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"total_orders":1e30})")
                                                << "Failed to load analytics: total_orders is out of range." << "" << "" << "" << "";
        // This is the largest unsigned 64-bit value, yet it is rejected, so the row requires
        // integer figures to fit the signed 64-bit range.
        QTest::newRow("unsigned beyond 64 bits") << QByteArray(R"({"total_leads":18446744073709551615})")
                                                 << "Failed to load analytics: total_leads is out of range." << "" << "" << "" << "";
        QTest::newRow("decimal may be huge") << QByteArray(R"({"total_revenue":1e30})") << QString()
                                             << "₹1000000000000000000000000000000.00" << "0 Orders Processed" << "0" << "0.0%";
    }
    // Mounts without open because open waits only for content, and the error rows must wait for
    // the error face instead.
    void figures()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, error);
        serve(Json::parse(data.toStdString()));
        auto* page = f.mountAs(new UnifiedAnalyticsScreen);
        if (!error.isEmpty()) {
            QVERIFY(f.waitForFace(page, DataPage::Face::error));
            QCOMPARE(page->errorText(), error);
            return;
        }
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QTEST(text("revenueValue"), "revenue");
        QTEST(text("ordersChip"), "orders");
        QTEST(text("tileLeads"), "leads");
        // Containment drives both the tile and the deflection text, so both read the same row
        // value.
        QTEST(text("tileContainment"), "containment");
        QTEST(text("deflectionRateText"), "containment");
    }

    // Bar fills are the rate divided by 100 and clamped to 0..1: 104.2 gives 1.0, -3 gives 0.0 and
    // 42.5 gives 0.425. The texts beside the bars keep the unclamped values such as "104.2%".
    void bars()
    {
        serve(Json{{"delivery_rate", 104.2}, {"read_rate", -3}, {"workflow_success_rate", 42.5}});
        UnifiedAnalyticsScreen* page = open();
        QCOMPARE(text("deliveryRateText"), QStringLiteral("104.2%"));
        QCOMPARE(page->barFillAt(0), 1.0);
        QCOMPARE(text("readRateText"), QStringLiteral("-3.0%"));
        QCOMPARE(page->barFillAt(1), 0.0);
        QCOMPARE(page->barFillAt(2), 0.425);
        QCOMPARE(f.find(QStringLiteral("deliveryRateBar"))->height(), 6);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("error");
        QTest::newRow("no message") << QByteArray(R"({"reaction":2})") << "Unable to load analytics summary right now.";
        QTest::newRow("success without data") << QByteArray(R"({"reaction":1,"message":"Nothing yet"})") << "Nothing yet";
        QTest::newRow("data not object") << QByteArray(R"({"reaction":1,"data":"x"})") << "Failed to parse server response";
    }
    // Uses Reply::json with the raw body rather than serve, so each row's envelope of reaction,
    // message and data is the entire reply. Reaction 2 without a message falls back to the generic
    // text; reaction 1 without data shows its message as the error; non-object data is a parse
    // error.
    void failures()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, error);
        const Json body = Json::parse(reply.toStdString());
        f.server.route("GET", QStringLiteral("/api/vendor/analytics/summary"), true,
                       [body](const DevServer::Request&) { return DevServer::Reply::json(200, body); });
        auto* page = f.mountAs(new UnifiedAnalyticsScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), error);
    }

    // Each segment asks for its period; the header follows once the figures are back.
    void periods_data()
    {
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QByteArray>("days");
        QTest::newRow("7") << "7" << QByteArray("days=7");
        QTest::newRow("90") << "90" << QByteArray("days=90");
    }
    void periods()
    {
        QFETCH(QString, segment);
        QFETCH(QByteArray, days);
        UnifiedAnalyticsScreen* page = open();
        // The first load asks for 30 days before any segment is clicked.
        const auto first = f.waitForRequest("GET", "/api/vendor/analytics/summary");
        QCOMPARE(first->rawQuery, QByteArray("days=30"));
        QCOMPARE(text("periodHeading"), QStringLiteral("PERFORMANCE OVERVIEW (LAST 30 DAYS)"));
        const QString before = text("tileWhatsApp");
        // Cleared before the click, so the next waitForRequest returns the request made for the
        // new segment and not the initial days=30 one.
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("segment_") + segment));
        const auto request = f.waitForRequest("GET", "/api/vendor/analytics/summary");
        QCOMPARE(request->rawQuery, days);
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QCOMPARE(text("periodHeading"), QStringLiteral("PERFORMANCE OVERVIEW (LAST %1 DAYS)").arg(segment));
        // The WhatsApp tile must change, so the new reply refilled the tiles and not only the
        // heading.
        QVERIFY(text("tileWhatsApp") != before);
        QCOMPARE(page->period(), segment.toInt());
    }

    void tileColumns_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("768") << 768 << 4;
        QTest::newRow("767") << 767 << 2;
    }
    void tileColumns()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Opens wide and then resizes, so the breakpoint is crossed on a live resize; QTRY_COMPARE
        // retries until the layout settles.
        UnifiedAnalyticsScreen* page = open(1280);
        f.resize(width);
        QTRY_COMPARE(page->tileColumns(), columns);
        // Laid out as said: the fourth tile shares the first row only with four columns.
        QWidget* first = f.find(QStringLiteral("tileWhatsApp"));
        QWidget* fourth = f.find(QStringLiteral("tileContainment"));
        QTRY_COMPARE(first->mapTo(page, QPoint()).y() == fourth->mapTo(page, QPoint()).y(), columns == 4);
    }

    // A reply held back and overtaken by a refresh is never shown.
    void overtakenReply()
    {
        // The initial load uses the default routes. After that, the first reload is held for 600
        // ms and the second is answered at once.
        UnifiedAnalyticsScreen* page = open();
        serve(Json{{"total_leads", 1}});
        f.server.setPathDelayMs("/api/vendor/analytics/summary", 600);
        page->reload();
        // Waiting for the held request ensures it reached the server before the delay is removed.
        QVERIFY(f.waitForRequest("GET", "/api/vendor/analytics/summary"));
        f.server.clearRequests();
        f.server.setPathDelayMs("/api/vendor/analytics/summary", 0);
        serve(Json{{"total_leads", 2}});
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QCOMPARE(text("tileLeads"), QStringLiteral("2"));
        // 800 ms outlasts the 600 ms hold, so the late reply with 1 lead has arrived by the time
        // the label is checked again.
        QTest::qWait(800);
        QCOMPARE(text("tileLeads"), QStringLiteral("2"));
    }
};

// QTEST_MAIN supplies main. The moc include is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_MAIN(AnalyticsTest)
#include "tst_analytics.moc"

// The webhooks page against the in-process devserver: how each delivery is counted, filtered,
// badged and offered a retry; retries; the secret's mask, reveal and sensitive copy; the test
// ping; loads that fail or overlap.
#include "support/ScreenHarness.h"

#include "core/api/ApiClient.h"
#include "features/SaveScreenshot.h"
#include "devserver/Routes.h"
#include "features/webhooks/WebhooksScreen.h"
#include "shared/controls/Chips.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/RecordList.h"
#include "shared/platform/Clipboard.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QLabel>
#include <QListView>
#include <QMimeData>
#include <memory>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

namespace {
// Every secret is masked by these same 24 bullet characters whatever its length, so the mask never
// reveals how long the secret is; secretMask checks this with lengths 0, 10 and 64.
const QString kBullets = QString(24, QChar(0x2022));

// Builds a delivery record from a base with id 1 and event "order.paid", then lets each given
// field override or add a key; e.g. delivery({{"http_status", 302}}) keeps id 1 and the event and
// adds the status.
Json delivery(Json fields)
{
    Json d{{"id", 1}, {"event", "order.paid"}, {"created_at", "2026-12-14T08:00:00Z"}};
    for (auto it = fields.begin(); it != fields.end(); ++it)
        d[it.key()] = it.value();
    return d;
}
}  // namespace

// Each test function runs against a fresh harness state: init re-registers the webhook routes and
// sets the client timeouts, and cleanup tears the mounted page down.
class WebhooksTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Returns the devserver's delivery collection by reference, so pushing to it or editing it
    // before open() changes what the page's load is served; tests treat index 6 as delivery 9108.
    Json& log() { return f.server.collection(1, "webhook_deliveries"); }

    // Mounts a new page at the given width and waits for its content face; on a failed load it
    // only warns and still returns the page, so the test's own next check reports the failure.
    WebhooksScreen* open(int width = 1280)
    {
        auto* page = f.mountAs(new WebhooksScreen, width);
        if (!f.waitForFace(page, DataPage::Face::content))
            qWarning("the webhooks page did not load");
        return page;
    }

    // Returns a visible placeholder naming the label when it is absent, so a QCOMPARE fails with a
    // readable value instead of dereferencing null.
    QString text(const char* name) const
    {
        auto* label = f.find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // Clicks a card's button: the payload button, or the retry button.
    void clickCard(WebhooksScreen* page, int visibleRow, bool retry)
    {
        // The row's rectangle comes from the filtered model's index, so visibleRow counts rows as
        // currently shown under the active filter, not source rows.
        QListView* view = page->list()->cardView();
        const QRect row = view->visualRect(page->visibleRows()->index(visibleRow, 0));
        // The delegate's static helpers place the payload and retry buttons inside the row
        // rectangle, so the click lands where the delegate paints them; the point is in viewport
        // coordinates, hence the click goes to view->viewport().
        const QRect button = retry ? DeliveryDelegate::retryRect(row) : DeliveryDelegate::payloadRect(row);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, button.center());
    }

    // Maps each visible row back to its source row through DeliveryModel::RowRole and compares the
    // record's idText; returns -1 when the id is not shown under the current filter.
    int visibleRowOf(WebhooksScreen* page, const QString& id)
    {
        for (int r = 0; r < page->visibleRows()->rowCount(); ++r) {
            const int source = page->visibleRows()->index(r, 0).data(DeliveryModel::RowRole).toInt();
            if (page->model()->at(source).idText == id)
                return r;
        }
        return -1;
    }

    // Replaces the load's reply for this test.
    void serveOverview(Json data)
    {
        // The replacement lasts only for the current test, because init registers the webhook
        // routes again before the next one.
        f.server.route("GET", QStringLiteral("/api/vendor/webhooks"), true,
                       [data](const DevServer::Request&) { return DevServer::Reply::ok(data); });
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    void init()
    {
        f.init();
        registerWebhookRoutes(f.server);  // undo a test's replaced route
        // Generous limits keep a slow machine from timing out ordinary replies; loadFailures
        // lowers them only for its stalled request.
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup()
    {
        f.cleanup();
    }

    // How one delivery is shown and counted, the exceptions of this client included.
    void deliveryLook_data()
    {
        // Each row gives one raw record and the look it must get with no retry in flight; kind is
        // stored as int so QFETCH can compare it.
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<int>("kind");  // DeliveryLook::Badge
        QTest::addColumn<bool>("successful");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<bool>("underSuccess");
        QTest::addColumn<bool>("retry");
        using B = DeliveryLook::Badge;
        // Columns in order: badge text, badge kind, counted successful, counted failed, listed
        // under the Success filter, offers retry.
        auto row = [](const char* name, const char* json, const char* badge, B kind, bool s, bool fl, bool us, bool r) {
            QTest::newRow(name) << QByteArray(json) << QString::fromUtf8(badge) << int(kind) << s << fl << us << r;
        };
        row("200 SUCCESS", R"({"id":1,"http_status":200,"delivery_status":"SUCCESS"})", "200", B::success, true, false, true, false);
        // A record with no status at all is treated as a 200 success.
        row("status absent", R"({"id":1})", "200", B::success, true, false, true, false);
        // A 2xx status other than 200 without the SUCCESS word is listed under Success but not
        // counted as successful, which is why the Success list can be longer than the successful
        // counter.
        row("201 without word", R"({"id":1,"http_status":201})", "201", B::success, false, false, true, false);
        row("204 without word", R"({"id":1,"http_status":204})", "204", B::success, false, false, true, false);
        // 302 is painted as a failure and offers a retry but is neither counted failed nor listed
        // under Success, so it shows only under All.
        row("302 only under all", R"({"id":1,"http_status":302})", "302", B::failure, false, false, false, true);
        row("404 FAILED", R"({"id":1,"http_status":404,"delivery_status":"FAILED"})", "404", B::failure, false, true, false, true);
        row("500 without word", R"({"id":1,"http_status":500})", "500", B::failure, false, true, false, true);
        row("FAILED without status", R"({"id":1,"delivery_status":"FAILED"})", "FAILED", B::failure, false, true, false, true);
        // The status word wins over the number and is matched without regard to case: "failed"
        // with 200 keeps the badge text "200" but gets the failure kind.
        row("FAILED with 200", R"({"id":1,"http_status":200,"delivery_status":"failed"})", "200", B::failure, false, true, false, true);
        // Without an id nothing can be retried, so the retry offer is off even for a failure.
        row("FAILED without id", R"({"delivery_status":"FAILED"})", "FAILED", B::failure, false, true, false, false);
        row("retrying 200", R"({"id":1,"http_status":200,"delivery_status":"Retrying"})", "RETRY", B::retrying, false, false, false, false);
        // A RETRYING record shows "RETRY" and offers no retry; with a 5xx status it still counts
        // as failed.
        row("retrying 503", R"({"id":1,"http_status":503,"delivery_status":"RETRYING"})", "RETRY", B::retrying, false, true, false, false);
        row("numeric text", R"({"id":1,"http_status":"500"})", "500", B::failure, false, true, false, true);
        // A status given as text is read as a number after trimming, so " 200 " behaves like the
        // number 200.
        row("numeric text 200", R"({"id":1,"http_status":" 200 "})", "200", B::success, true, false, true, false);
        row("unreadable status", R"({"id":1,"http_status":"timeout"})", "timeout", B::failure, false, true, false, true);
        // A fractional status is not a valid code: its text is shown as the badge and it is
        // treated as a failure.
        row("fractional status", R"({"id":1,"http_status":200.5})", "200.5", B::failure, false, true, false, true);
        row("unreadable but SUCCESS", R"({"id":1,"http_status":true,"delivery_status":"SUCCESS"})", "true", B::success, true, false, true, false);
        // 500 with SUCCESS is counted both successful and failed, listed under Success and offered
        // a retry, with the failure badge.
        row("500 SUCCESS", R"({"id":1,"http_status":500,"delivery_status":"SUCCESS"})", "500", B::failure, true, true, true, true);
    }
    void deliveryLook()
    {
        QFETCH(QByteArray, record);
        const WebhookDelivery d = WebhookDelivery::fromJson(Json::parse(record.toStdString()));
        // The empty second argument means no retry is in flight; the filter checks below tie
        // passes() to the look's flags: All takes every record, Failed exactly countsFailed,
        // Success exactly listedUnderSuccess.
        const DeliveryLook look = lookOf(d, {});
        QFETCH(QString, badge);
        QFETCH(int, kind);
        QFETCH(bool, successful);
        QFETCH(bool, failed);
        QFETCH(bool, underSuccess);
        QFETCH(bool, retry);
        QCOMPARE(look.badgeText, badge);
        QCOMPARE(int(look.badge), kind);
        QCOMPARE(look.countsSuccessful, successful);
        QCOMPARE(look.countsFailed, failed);
        QCOMPARE(look.listedUnderSuccess, underSuccess);
        QCOMPARE(look.offersRetry, retry);
        QVERIFY(passes(look, DeliveryFilter::all));
        QCOMPARE(passes(look, DeliveryFilter::failed), failed);
        QCOMPARE(passes(look, DeliveryFilter::success), underSuccess);

        // A retry in flight looks like a retry whatever the record says.
        if (d.hasId()) {
            // Passing the record's own id as in flight must override every row above, including
            // the successful ones.
            const DeliveryLook inFlight = lookOf(d, {d.idText});
            QCOMPARE(inFlight.badge, DeliveryLook::Badge::retrying);
            QVERIFY(!inFlight.countsSuccessful && !inFlight.listedUnderSuccess && !inFlight.offersRetry);
        }
    }

    // The demo log on screen: counters, the chip and the three lists.
    void countersAndFilters()
    {
        WebhooksScreen* page = open();
        // The testers watch both the source model and the filtered rows for every change the test
        // causes and report inconsistent signals as QtTest failures.
        QAbstractItemModelTester records(page->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester visible(page->visibleRows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        // In the demo log of 14 deliveries, 6 count as successful and 5 as failed; the remaining 3
        // count as neither.
        QCOMPARE(text("kpiTotal"), QStringLiteral("14"));
        QCOMPARE(text("kpiSuccessful"), QStringLiteral("6"));
        QCOMPARE(text("kpiFailed"), QStringLiteral("5"));
        QCOMPARE(f.find<QPushButton>(QStringLiteral("chip_failed"))->text(), QStringLiteral("Failed (5)"));
        QCOMPARE(page->visibleRows()->rowCount(), 14);

        QVERIFY(f.click(QStringLiteral("chip_success")));
        // Under Success 8 rows show, more than the 6 counted, because rows such as 9112 (a 204)
        // are listed without being counted.
        QCOMPARE(page->visibleRows()->rowCount(), 8);
        QVERIFY(visibleRowOf(page, QStringLiteral("9112")) >= 0);  // 204 is listed
        QCOMPARE(visibleRowOf(page, QStringLiteral("9111")), -1);  // 302 is not
        QCOMPARE(visibleRowOf(page, QStringLiteral("9108")), -1);  // FAILED without a status is not

        QVERIFY(f.click(QStringLiteral("chip_failed")));
        QCOMPARE(page->visibleRows()->rowCount(), 5);
        QCOMPARE(visibleRowOf(page, QStringLiteral("9111")), -1);
        QVERIFY(visibleRowOf(page, QStringLiteral("9108")) >= 0);

        // The filter survives a reload.
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QCOMPARE(page->filter(), DeliveryFilter::failed);
        QCOMPARE(page->visibleRows()->rowCount(), 5);
    }

    void emptyFilterLines()
    {
        // The log holds only a 302 delivery, which shows under All and in neither of the other two
        // filters, so each filter's empty text can be checked.
        serveOverview(Json{{"webhook_url", "https://hooks.corvani.test/v1/in/x"},
                           {"deliveries", Json::array({delivery({{"http_status", 302}})})}});
        WebhooksScreen* page = open();
        QVERIFY(f.click(QStringLiteral("chip_failed")));
        // The Failed filter has its own empty text; Success falls back to the generic one.
        QCOMPARE(text("deliveriesEmpty"), QStringLiteral("No failed webhook deliveries!"));
        QVERIFY(f.click(QStringLiteral("chip_success")));
        QCOMPARE(text("deliveriesEmpty"), QStringLiteral("No webhook deliveries found."));
        QVERIFY(f.click(QStringLiteral("chip_all")));
        // With a row to show, the empty label is not present at all.
        QVERIFY(!f.find(QStringLiteral("deliveriesEmpty")));
        QCOMPARE(page->visibleRows()->rowCount(), 1);
    }

    // An id that is not a plain word still travels as one path segment.
    void acceptedRetry()
    {
        // Attempts start at 3 so the accepted retry can be seen raising them to 4.
        log().push_back(delivery({{"id", "a/b"}, {"http_status", 500}, {"delivery_status", "FAILED"}, {"attempts_count", 3}}));
        WebhooksScreen* page = open();
        // The 300 ms delay keeps the retry request open long enough to check the in-flight look
        // before the reply.
        f.server.setPathDelayMs("/api/vendor/webhooks/retry", 300);
        clickCard(page, visibleRowOf(page, QStringLiteral("a/b")), true);
        // In flight: the spinner's look, no second retry.
        const int row = page->model()->find([](const WebhookDelivery& d) { return d.idText == QLatin1String("a/b"); });
        QCOMPARE(page->lookAt(row).badge, DeliveryLook::Badge::retrying);
        QVERIFY(!page->lookAt(row).offersRetry);

        const auto request = f.waitForRequest("POST", "/api/vendor/webhooks/retry/");
        QVERIFY(request);
        // The slash in the id is percent-encoded, so the id stays one path segment instead of
        // adding a level to the path.
        QCOMPARE(request->path, QByteArray("/api/vendor/webhooks/retry/a%2Fb"));
        QCOMPARE(f.barText(), QStringLiteral("Webhook re-dispatch scheduled successfully."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
        // On acceptance the row's attempts go up by one and its badge stays "RETRY" after the
        // request finishes.
        QCOMPARE(page->model()->at(row).attempts, 4);
        QCOMPARE(page->lookAt(row).badgeText, QStringLiteral("RETRY"));
        // Exactly one retry request was sent for the click.
        QCOMPARE(f.countRequests("POST", "/api/vendor/webhooks/retry/"), 1);
    }

    void refusedRetry_data()
    {
        // A service message is shown as given; without one the page falls back to "Retry failed.".
        QTest::addColumn<QString>("message");  // what the service says; empty: nothing
        QTest::addColumn<QString>("shown");
        QTest::newRow("with message") << QStringLiteral("Delivery not found.") << QStringLiteral("Delivery not found.");
        QTest::newRow("without message") << QString() << QStringLiteral("Retry failed.");
    }
    void refusedRetry()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        WebhooksScreen* page = open();
        // Registered after open(), so the load is still served normally and only the retry is
        // refused.
        f.server.route("POST", QStringLiteral("/api/vendor/webhooks/retry/<id>"), true,
                       [message](const DevServer::Request&) { return DevServer::Reply::fail(message, 404); });
        const int visible = visibleRowOf(page, QStringLiteral("9109"));
        clickCard(page, visible, true);
        QCOMPARE(f.barText(), shown);
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        const int row = page->model()->find([](const WebhookDelivery& d) { return d.idText == QLatin1String("9109"); });
        // A refused retry leaves the record as it was: attempts stay 3 and the retry is offered
        // again.
        QCOMPARE(page->model()->at(row).attempts, 3);
        QVERIFY(page->lookAt(row).offersRetry);
    }

    void secretMask_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("empty") << 0;
        QTest::newRow("10") << 10;
        QTest::newRow("64") << 64;
    }
    void secretMask()
    {
        QFETCH(int, length);
        // The secret is made of a single repeated letter, so only its length varies between rows.
        const QString secret = QString(length, QLatin1Char('k'));
        serveOverview(Json{{"webhook_url", "https://hooks.corvani.test/v1/in/x"}, {"signing_secret", secret.toStdString()}});
        WebhooksScreen* page = open();
        // The masked form is the same 24 bullets even for the empty secret.
        QCOMPARE(text("secretLabel"), kBullets);
        QVERIFY(f.click(QStringLiteral("revealSecretButton")));
        QCOMPARE(text("secretLabel"), secret);
        // Revealed stays revealed across a reload.
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QCOMPARE(text("secretLabel"), secret);
        QVERIFY(f.click(QStringLiteral("revealSecretButton")));
        QCOMPARE(text("secretLabel"), kBullets);
    }

    // The whole secret goes to the clipboard, hidden or not, marked for managers to skip it.
    void secretCopy()
    {
        open();
        QVERIFY(f.click(QStringLiteral("copySecretButton")));
        QCOMPARE(f.barText(), QStringLiteral("Signing Secret copied!"));
        const QString copied = Clipboard::text();
        // The demo secret has 48 characters starting with "whsec_", and the copy holds all of them
        // even though the label is masked.
        QCOMPARE(copied.size(), 48);
        QVERIFY(copied.startsWith(QLatin1String("whsec_")));
        // What went to the clipboard is the sensitive form, with the values that form carries.
        QMap<QString, QByteArray> formats;
        // Builds the sensitive form of the same text, so its formats and bytes can be compared
        // with what the copy wrote to the clipboard.
        const std::unique_ptr<QMimeData> written(Clipboard::sensitiveMime(copied));
        for (const QString& format : written->formats())
            formats[format] = written->data(format);
        // The clipboard must carry exactly the formats of the sensitive form, not plain text
        // alone.
        QCOMPARE(Clipboard::formats(), written->formats());
        const QByteArray zero(4, '\0');
        // These two entries must each be four zero bytes; the monitor-exclusion entry only has to
        // be present.
        QCOMPARE(formats.value(QStringLiteral("application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\"")), zero);
        QCOMPARE(formats.value(QStringLiteral("application/x-qt-windows-mime;value=\"CanUploadToCloudClipboard\"")), zero);
        QVERIFY(formats.contains(QStringLiteral("application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\"")));
        QCOMPARE(formats.value(QStringLiteral("x-kde-passwordManagerHint")), QByteArray("secret"));

        // The address is ordinary text.
        QVERIFY(f.click(QStringLiteral("copyUrlButton")));
        QCOMPARE(f.barText(), QStringLiteral("Webhook URL copied!"));
        // The endpoint URL is copied as it is shown.
        QCOMPARE(Clipboard::text(), QStringLiteral("https://hooks.corvani.test/v1/in/vnd_5f2c9a7e41"));
    }

    void pingBody()
    {
        open();
        QVERIFY(f.click(QStringLiteral("testPingButton")));
        QPointer<QDialog> dialog = f.dialog();
        QVERIFY(dialog);
        auto* field = f.find<CorvaniTextField>(QStringLiteral("pingUrlField"));
        // The dialog opens with the configured endpoint already filled in.
        QCOMPARE(field->text(), QStringLiteral("https://hooks.corvani.test/v1/in/vnd_5f2c9a7e41"));

        // Blank sends nothing and keeps the dialog.
        QVERIFY(f.type(QStringLiteral("pingUrlField"), QStringLiteral("   ")));
        QVERIFY(f.click(QStringLiteral("submitButton")));
        // Gives a wrongly sent request time to reach the server before counting that none did.
        QTest::qWait(100);
        QCOMPARE(f.countRequests("POST", "/api/vendor/webhooks/test"), 0);
        QVERIFY(dialog->isVisible());

        QVERIFY(f.type(QStringLiteral("pingUrlField"), QStringLiteral("  https://erp.example.test/in  ")));
        // Return in the field's inner editor submits like the button.
        QTest::keyClick(field->controller(), Qt::Key_Return);
        const auto request = f.waitForRequest("POST", "/api/vendor/webhooks/test");
        QVERIFY(request);
        const Json sent = ScreenHarness::bodyOf(*request);
        // The sent URL is trimmed of its surrounding spaces and sent as the only key, target_url.
        QVERIFY2(sent == (Json{{"target_url", "https://erp.example.test/in"}}), sent.dump().c_str());
        // The success text carries the latency in whole milliseconds from the reply.
        QVERIFY(f.barText().contains(QRegularExpression(QStringLiteral("^Test ping succeeded \\(\\d+ms latency\\)\\.$"))));
        // The dialog may be hidden or already deleted; the QPointer turns null in the second case.
        QTRY_VERIFY(!dialog || !dialog->isVisible());
    }

    void pingRefused_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("error");
        // Two refusals for the same dialog: an address that is not http or https, and one the ping
        // never reaches.
        QTest::newRow("not http") << QStringLiteral("ftp://x") << QStringLiteral("Enter a valid http or https URL.");
        QTest::newRow("no answer") << QStringLiteral("https://gone.invalid/hook") << QStringLiteral("Target did not respond.");
    }
    void pingRefused()
    {
        QFETCH(QString, address);
        QFETCH(QString, error);
        open();
        // Opened from pingAction, a different control from testPingButton that leads to the same
        // dialog.
        QVERIFY(f.click(QStringLiteral("pingAction")));
        QDialog* dialog = f.dialog();
        QVERIFY(f.type(QStringLiteral("pingUrlField"), address));
        QVERIFY(f.click(QStringLiteral("submitButton")));
        // The error label may be created only after the reply, so the comparison is retried and
        // reads an empty string while the label is absent.
        QTRY_COMPARE(f.find<QLabel>(QStringLiteral("formError")) ? f.find<QLabel>(QStringLiteral("formError"))->text() : QString(), error);
        // A refused ping keeps the dialog open, keeps the typed address and shows no message bar.
        QVERIFY(dialog->isVisible());
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("pingUrlField"))->text(), address);
        QVERIFY(!MessageBar::current(f.window.get()));
    }

    void pingWithoutLatency()
    {
        f.server.route("POST", QStringLiteral("/api/vendor/webhooks/test"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::ok(Json{{"data", Json::object()}}); });
        open();
        QVERIFY(f.click(QStringLiteral("testPingButton")));
        QVERIFY(f.click(QStringLiteral("submitButton")));
        QCOMPARE(f.barText(), QStringLiteral("Test ping succeeded."));
    }

    // A reply for a dialog that is gone changes nothing.
    void pingAfterPageClosed()
    {
        // The delay keeps the reply on its way while the page is deleted.
        f.server.setPathDelayMs("/api/vendor/webhooks/test", 300);
        WebhooksScreen* page = open();
        QVERIFY(f.click(QStringLiteral("testPingButton")));
        QVERIFY(f.click(QStringLiteral("submitButton")));
        QVERIFY(f.waitForRequest("POST", "/api/vendor/webhooks/test"));
        delete page;
        // Waits past the 300 ms delay, so the late reply has arrived and been handled by the time
        // of the check.
        QTest::qWait(500);
        QVERIFY(!MessageBar::current(f.window.get()));
    }

    void inspector()
    {
        WebhooksScreen* page = open();
        // The payload button of 9108 opens the inspector for that delivery.
        clickCard(page, visibleRowOf(page, QStringLiteral("9108")), false);
        QVERIFY(f.dialog());
        QCOMPARE(f.find<QLabel>(QStringLiteral("inspectorTitle"))->text(), QStringLiteral("Event: payment.failed"));
        QCOMPARE(text("inspectorAttempts"), QStringLiteral("Attempts: 5/5"));
        QCOMPARE(text("inspectorStatus"), QStringLiteral("Status: FAILED"));
        // The payload is shown exactly as the raw record's string, not re-formatted.
        const Json& raw = log()[6];
        QCOMPARE(f.find<QPlainTextEdit>(QStringLiteral("inspectorPayload"))->toPlainText(),
                 QString::fromStdString(raw["payload"].get<std::string>()));
        QCOMPARE(f.find<QPlainTextEdit>(QStringLiteral("inspectorResponse"))->toPlainText(),
                 QStringLiteral("connect ETIMEDOUT 203.0.113.40:443"));
        f.dialog()->reject();
        // Waits until the rejected dialog is gone before opening the next one.
        QTRY_VERIFY(!f.dialog(0));

        // Return on a focused card opens it too; a delivery without response has no such block.
        const int row = visibleRowOf(page, QStringLiteral("9112"));
        page->list()->setCurrentRow(row);
        page->list()->cardView()->setFocus();
        // Opening by key needs both a current row and focus on the card view.
        QTest::keyClick(page->list()->cardView(), Qt::Key_Return);
        QVERIFY(f.dialog());
        // 9112 has no response body, so only the payload block is built.
        QVERIFY(!f.find(QStringLiteral("inspectorResponse")));
        QVERIFY(f.find(QStringLiteral("inspectorPayload")));
    }

    // A long payload opens in the kit's read-only text area with its tuning for long texts:
    // kerning and optional shaping off, and a run with no space in it wrapped anywhere (looking
    // for a word's end from each line of 131,072 base64 letters takes seconds). Keys leave it
    // as it was, and Ctrl+A, Ctrl+C copy it whole.
    void inspectorOpensLongPayloadTuned_data()
    {
        QTest::addColumn<bool>("base64");
        QTest::newRow("131,072 characters of base64") << true;
        QTest::newRow("131,072 characters of words") << false;
    }
    void inspectorOpensLongPayloadTuned()
    {
        QFETCH(bool, base64);
        QByteArray bytes;
        // 98,304 bytes encode to exactly 131,072 base64 characters, since every 3 bytes become 4
        // characters.
        for (int i = 0; bytes.size() < 98304; ++i)
            bytes.append(char(i * 131 % 251));
        QString payload = base64 ? QString::fromLatin1(bytes.toBase64()) : QString();
        // For the base64 row the loop adds nothing if the encoding already fills the bound; for
        // the words row the payload starts empty and is filled with words, then both are cut to
        // kMaxChars.
        while (payload.size() < CorvaniTextArea::kMaxChars)
            payload += QStringLiteral("order placed ");
        payload.truncate(CorvaniTextArea::kMaxChars);
        log()[6]["payload"] = payload.toStdString();
        WebhooksScreen* page = open();
        clickCard(page, visibleRowOf(page, QStringLiteral("9108")), false);
        QVERIFY(f.dialog());
        auto* block = f.find<QPlainTextEdit>(QStringLiteral("inspectorPayload"));
        QVERIFY(block);
        // The size is compared first so a mismatch reports two numbers rather than two huge
        // strings.
        QCOMPARE(block->toPlainText().size(), payload.size());
        QVERIFY(block->toPlainText() == payload);
        QVERIFY(!block->font().kerning());
        QCOMPARE(block->font().styleStrategy() & QFont::PreferNoShaping, QFont::PreferNoShaping);
        // Base64 has no spaces and wraps anywhere; text with spaces still wraps at word ends
        // first.
        QCOMPARE(block->wordWrapMode(), base64 ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
        QVERIFY(block->isReadOnly());
        block->setFocus();
        // In a read-only area typing and Backspace must leave the text unchanged.
        QTest::keyClick(block, Qt::Key_X);
        QTest::keyClick(block, Qt::Key_Backspace);
        QVERIFY(block->toPlainText() == payload);
        QTest::keyClick(block, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(block, Qt::Key_C, Qt::ControlModifier);
        // Retried because the clipboard may be updated after the key event returns.
        QTRY_VERIFY(QGuiApplication::clipboard()->text() == payload);
        // Screenshots at two widths are taken only for the base64 payload.
        if (base64)
            for (int width : {1280, 700}) {
                f.window->resize(width, 720);
                QTRY_COMPARE(f.window->width(), width);
                saveScreenshot(f.dialog(), QStringLiteral("webhook_inspector_payload_%1x720").arg(width));
            }
    }

    // A delivery's body is shown whole up to the bound of a multi-line field, a longer one as
    // its start and "…".
    void inspectorHoldsLongBodies_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("12,000") << 12000;
        QTest::newRow("100,000") << 100000;
    }
    void inspectorHoldsLongBodies()
    {
        QFETCH(int, size);
        // The body is built with a prefix and repeated words, then cut to exactly the requested
        // size.
        QString body = QStringLiteral("upstream said: ");
        while (body.size() < size)
            body += QStringLiteral("timeout ");
        body.truncate(size);
        log()[6]["response_body"] = body.toStdString();
        WebhooksScreen* page = open();
        clickCard(page, visibleRowOf(page, QStringLiteral("9108")), false);
        QVERIFY(f.dialog());
        auto* block = f.find<QPlainTextEdit>(QStringLiteral("inspectorResponse"));
        QVERIFY(block);
        const qsizetype bound = CorvaniTextArea::kMaxChars;
        // A body at or under kMaxChars is shown whole; a longer one as its first kMaxChars
        // characters followed by the ellipsis character.
        QCOMPARE(block->toPlainText(), size <= bound ? body : body.left(bound) + QChar(0x2026));
    }

    void loadFailures_data()
    {
        // Stored as int for QFETCH; each fault has its own error text, the stall giving the
        // timeout message.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("json 500") << int(DevServer::Fault::JsonServerError) << QStringLiteral("Server Error");
        QTest::newRow("html 500") << int(DevServer::Fault::HtmlServerError) << QStringLiteral("Server error (HTTP 500)");
        QTest::newRow("stall") << int(DevServer::Fault::Stall)
                               << QStringLiteral("Connection timed out. Server is taking too long to respond.");
    }
    // A failed load shows why and keeps no secret.
    void loadFailures()
    {
        QFETCH(int, fault);
        QFETCH(QString, message);
        WebhooksScreen* page = open();
        // A successful first load is needed so the test can see the failed load drop the secret.
        QVERIFY(page->holdsSecret());
        // Only the stalled request is to time out, and it is never answered: a short limit
        // cannot cut short a reply that comes, on however busy a machine.
        if (DevServer::Fault(fault) == DevServer::Fault::Stall)
            ApiClient::setTimeoutsForTesting(600, 600);
        f.server.injectFault(DevServer::Fault(fault), "/api/vendor/webhooks");
        // Reloads after the fault is injected so the failure hits an already filled page, which
        // must then empty its model.
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), message);
        QVERIFY(!page->holdsSecret());
        QCOMPARE(page->model()->size(), 0);
    }

    void failedEnvelopeWithoutMessage()
    {
        f.server.route("GET", QStringLiteral("/api/vendor/webhooks"), true,
                       [](const DevServer::Request&) { return DevServer::Reply::fail(QString()); });
        // Mounted directly instead of through open(), since the expected face is error and open()
        // would warn.
        WebhooksScreen* page = f.mountAs(new WebhooksScreen);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        // An envelope that fails without a message falls back to this fixed text.
        QCOMPARE(page->errorText(), QStringLiteral("Unable to load webhook configuration and delivery logs from server."));
    }

    void nonObjectDataLoadsEmpty()
    {
        // Data that is an array instead of an object still gives the content face, with an empty
        // endpoint, a zero total and no secret.
        serveOverview(Json::array({1, 2}));
        WebhooksScreen* page = open();
        QCOMPARE(page->face(), DataPage::Face::content);
        QCOMPARE(text("endpointLabel"), QString());
        QCOMPARE(text("kpiTotal"), QStringLiteral("0"));
        QVERIFY(!page->holdsSecret());
    }

    // Of two overlapping loads only the later one is shown.
    void overlappingLoads()
    {
        WebhooksScreen* page = open();
        // The first reload's reply is held for 600 ms, while the second one, started after the
        // delay is cleared, is answered at once.
        f.server.setPathDelayMs("/api/vendor/webhooks", 600);
        page->reload();
        // Ensures the first request reached the server before the delay is cleared, so only that
        // request is held.
        QVERIFY(f.waitForRequest("GET", "/api/vendor/webhooks"));
        f.server.clearRequests();
        f.server.setPathDelayMs("/api/vendor/webhooks", 0);
        // The second reload is served a log of one delivery, which tells it apart from whatever
        // the first reply carries.
        log().clear();
        log().push_back(delivery({{"id", 77}}));
        page->reload();
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QTest::qWait(800);  // the held reply arrives now
        // The late first reply must not replace the newer result of one record.
        QCOMPARE(page->model()->size(), 1);
    }

    // The dialogs are windows of their own, so the screenshot registry cannot take them.
    void dialogScreenshots()
    {
        const QString dir = qEnvironmentVariable("CORVANI_SCREENSHOT_DIR");
        // Skipped unless a directory is given, so ordinary runs write no files.
        if (dir.isEmpty())
            QSKIP("CORVANI_SCREENSHOT_DIR is not set");
        QDir().mkpath(dir);
        for (int width : {1280, 700}) {
            WebhooksScreen* page = open(width);
            clickCard(page, visibleRowOf(page, QStringLiteral("9109")), false);
            QVERIFY(f.dialog());
            // Gives the dialog a short time to lay out before it is grabbed.
            QTest::qWait(50);
            QVERIFY(f.dialog()->grab().save(dir + QStringLiteral("/webhooks_inspector_%1.png").arg(width)));
            f.dialog()->reject();
            QTRY_VERIFY(!f.dialog(0));
            QVERIFY(f.click(QStringLiteral("testPingButton")));
            QVERIFY(f.dialog());
            QTest::qWait(50);
            QVERIFY(f.dialog()->grab().save(dir + QStringLiteral("/webhooks_ping_%1.png").arg(width)));
            f.dialog()->reject();
            QTRY_VERIFY(!f.dialog(0));
            // Tears the page down so the next width starts from a freshly mounted page.
            f.cleanup();
        }
    }
};

// QTest runs each private slot as a test, with init and cleanup around it and once for each row of
// its _data function.
QTEST_MAIN(WebhooksTest)
#include "tst_webhooks.moc"

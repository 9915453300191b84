// The administrator's governance view against the in-process devserver: the one load of nine
// requests and its apply step, overlapping and abandoned loads, releases with their checksum,
// moderation, offline payments, the platform settings form, inquiries and the system panel.
#include "support/ScreenHarness.h"
#include "support/MnemonicWalker.h"
#include "support/WindowInput.h"
#include "../SaveScreenshot.h"

#include "core/api/ApiClient.h"
#include "core/api/ApiEndpoints.h"
#include "core/time/CorvaniTimezoneFormatter.h"
#include "core/update/AppUpdateService.h"
#include "devserver/Routes.h"
#include "devserver/routes/AdminStore.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/console/ConsoleRepository.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "features/super_admin/governance/GovernanceRepository.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/Switch.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"
#include "shared/list/CardColumn.h"
#include "shared/list/RecordList.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <qcoro/qcorotask.h>

namespace {

// Collects the text of each QLabel under root whose object name equals name, in findChildren
// order. The refusal test passes an empty name, which Qt's findChildren treats as matching every
// label.
QStringList labelTexts(QWidget* root, const QString& name)
{
    QStringList out;
    for (QLabel* l : root->findChildren<QLabel*>(name))
        out << l->text();
    return out;
}

// The seven platform settings that tests copy, change and store through setSettings. The
// settings-form test expects its POST body to carry these keys in this same order.
const Json kGovSettings = Json{{"site_name", "Corvani OS"},       {"contact_email", "support@corvani.test"},
                               {"support_whatsapp", "+91 98200 11223"}, {"timezone", "Asia/Kolkata"},
                               {"currency", "INR"},                {"maintenance_mode", false},
                               {"registration_open", true}};

}  // namespace

// Each test mounts an AdminSystemGovernanceView against the in-process server and drives it
// through its tabs and actions. Tests change the stored admin data through central() before
// opening, or change it between a load and a reload. Tests inject faults, hold replies or replace
// routes to reach failure and timing cases. init re-registers the routes so a route replaced by
// one test does not carry into the next.
class AdminGovernanceTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    // Mounts a new view at the given width and waits until its pages reflect a finished load. On
    // timeout it only warns and still returns the view, so the failure shows up in the assertion
    // that follows.
    AdminSystemGovernanceView* open(int width = 1280)
    {
        auto* view = f.mountAs(new AdminSystemGovernanceView, width);
        if (!QTest::qWaitFor([view] { return view->pagesCurrent(); }, kEventWaitMs))
            qWarning("governance did not load");
        return view;
    }
    // Waits for the reload an action starts and for it to finish.
    bool reloaded(AdminSystemGovernanceView* view)
    {
        // The manual-payments queue is the ninth and last request of a load, as the request-order
        // test asserts, so seeing it means the reload has sent everything. The wait for
        // pagesCurrent then covers applying the replies. Callers clear the recorded requests
        // first, so an earlier load's request cannot satisfy the first half.
        return f.waitForRequest("GET", "/api/central/manual-payments/queue").has_value()
            && QTest::qWaitFor([view] { return view->pagesCurrent(); }, kEventWaitMs);
    }
    // A reference into the server's stored admin data. Edits made through it change what later
    // replies carry, but not what an already loaded view shows.
    Json& central() { return admin_routes::central(f.server); }
    // Replaces the whole platform_settings object, so any key not passed is absent from the next
    // settings reply.
    void setSettings(Json settings) { central()["platform_settings"] = std::move(settings); }

private slots:
    void initTestCase() { f.initTestCase(); }
    // Runs before each test: signs in as the administrator and restores the routes. The client
    // timeouts are set again here, so a test never inherits values from an earlier one.
    void init()
    {
        f.init(ScreenHarness::kAdminEmail);
        registerAdminRoutes(f.server);  // undo a test's replaced route
        registerAdminGovernanceRoutes(f.server);
        ApiClient::setTimeoutsForTesting(20000, 60000);
    }
    void cleanup() { f.cleanup(); }

    // A single load sends exactly nine GET requests in a fixed order, none with a query string.
    // The default stored data then shows on every tab.
    void nineRequestsInOrderFillEveryTab()
    {
        AdminSystemGovernanceView* view = open();
        QStringList paths;
        for (const auto& r : f.server.requests()) {
            // A query string on any request fails the test, and the raw query is printed as the
            // message.
            QVERIFY2(r.rawQuery.isEmpty(), r.rawQuery.constData());
            paths << QString::fromUtf8(r.method + ' ' + r.path);
        }
        // The comparison covers order as well as membership, so sending the requests in a
        // different sequence fails the test, as does an extra or missing request.
        QCOMPARE(paths, (QStringList{"GET /api/central/app-releases", "GET /api/central/system/backup/status",
                                     "GET /api/central/system/status", "GET /api/central/feedback",
                                     "GET /api/central/inquiries", "GET /api/central/activity-logs",
                                     "GET /api/central/settings", "GET /api/central/review-queue",
                                     "GET /api/central/manual-payments/queue"}));
        QCOMPARE(view->tabs()->count(), 8);
        QCOMPARE(view->tabs()->tabText(7), QStringLiteral("System"));
        // These texts come from the server's default admin data: seven pending submissions, six
        // inquiries and sixty activity log rows. Changing those defaults changes these
        // expectations.
        QVERIFY(labelTexts(view, "releaseTitle").contains(QStringLiteral("WINDOWS v9.0.8 (Build 908)")));
        QCOMPARE(labelTexts(view, "reviewCount"), QStringList{QStringLiteral("Pending Submissions (7)")});
        QCOMPARE(view->state().inquiries.value().rows.size(), size_t(6));
        QCOMPARE(view->logModel()->size(), 60);
        QCOMPARE(labelTexts(view, "backupEngine"), QStringList{QStringLiteral("Engine: mysql 8.0")});
        QCOMPARE(labelTexts(view, "systemRuntime"), QStringList{QStringLiteral("Laravel: 11.9.2 \u2022 PHP: 8.3.7")});
        // The audit list is visible only after its tab becomes current, so the test switches tabs
        // before checking visibility.
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::auditTab);
        QTRY_VERIFY(view->logList()->isVisible());
        VERIFY_NO_MANGLED_LABELS(view);
    }

    // What the administrator approves, suspends, rejects or saves anywhere in the console is
    // the newest row of the audit log the next time governance opens.
    void consoleActionsReachTheAuditLog_data()
    {
        // action picks which repository call the test makes. title is the log row that call is
        // expected to add, written as event name then subject type in parentheses.
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("title");
        QTest::newRow("a pending vendor approved") << "approve vendor" << "vendor.approved (vendor)";
        QTest::newRow("a vendor suspended") << "suspend vendor" << "vendor.suspended (vendor)";
        QTest::newRow("a suspended vendor reactivated") << "reactivate vendor" << "vendor.reactivated (vendor)";
        QTest::newRow("an offline payment approved") << "approve payment" << "manual_payment.approved (manual_payment)";
        QTest::newRow("an offline payment rejected") << "reject payment" << "manual_payment.rejected (manual_payment)";
        QTest::newRow("a page created") << "save page" << "cms_page.created (cms_page)";
        QTest::newRow("custom styling saved") << "save styling" << "custom_styling.updated (custom_styling)";
    }
    // Calls the repositories directly, with no governance view mounted, then opens governance. The
    // audit log must then be exactly one row longer, and the new row must be at index 0.
    void consoleActionsReachTheAuditLog()
    {
        QFETCH(QString, action);
        QFETCH(QString, title);
        // Counts the stored activity log before the action, so the expectation does not depend on
        // how many rows the defaults hold.
        const int before = int(admin_routes::list(central(), "activity_logs").size());
        // Starts as a failure, so an action string that matches no branch fails the QVERIFY2 below
        // with this message.
        Result<bool> done = Result<bool>::failure(QStringLiteral("no action"));
        if (action == QLatin1String("approve vendor"))
            done = QCoro::waitFor(AdminRepository::setVendorStatus(QStringLiteral("vnd_3a1c022cce"), 1));
        else if (action == QLatin1String("suspend vendor"))
            done = QCoro::waitFor(AdminRepository::setVendorStatus(QStringLiteral("vnd_3a1c000000"), 4));
        else if (action == QLatin1String("reactivate vendor"))
            done = QCoro::waitFor(AdminRepository::setVendorStatus(QStringLiteral("vnd_3a1c038113"), 1));
        else if (action == QLatin1String("approve payment"))
            done = QCoro::waitFor(AdminRepository::approvePayment(Json(41)));
        else if (action == QLatin1String("reject payment"))
            done = QCoro::waitFor(AdminRepository::rejectPayment(Json(43), QStringLiteral("No transfer under this reference")));
        else if (action == QLatin1String("save page"))
            done = QCoro::waitFor(ConsoleRepository::savePage(QStringLiteral("Shipping Policy"), QStringLiteral("shipping-policy-2026"),
                                                              QStringLiteral("Orders ship within two days.")));
        else if (action == QLatin1String("save styling"))
            done = QCoro::waitFor(ConsoleRepository::saveStyling(QStringLiteral(".hero { margin: 0; }"), QString()));
        // A Result converts to true only on success. The failure message is printed when it does
        // not.
        QVERIFY2(done, qPrintable(done.message()));
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::auditTab);
        QTRY_VERIFY(view->logList()->isVisible());
        // The one added row must be the newest: index 0 of the log model.
        QCOMPARE(view->logModel()->size(), before + 1);
        QCOMPARE(view->logModel()->at(0).title(), title);
    }

    // Each row gives the four replies a different JSON shape, plus the counts and presences the
    // apply step must read from them. For example, the second row's review reply nests three items
    // under data.paginator.data, giving 3 rows. Its payments reply is a plain data array of two,
    // giving 2 rows. Its backup is an empty object, so there is no backup record, and a settings
    // reply without a settings key gives no settings.
    void applyStep_data()
    {
        QTest::addColumn<QByteArray>("review");    // reply 8's data
        QTest::addColumn<QByteArray>("payments");  // reply 9's data
        QTest::addColumn<QByteArray>("backup");    // reply 2's data
        QTest::addColumn<QByteArray>("settings");  // reply 7's data
        QTest::addColumn<int>("reviewRows");
        QTest::addColumn<int>("paymentRows");
        QTest::addColumn<bool>("hasBackup");
        QTest::addColumn<bool>("hasSettings");
        QTest::newRow("list, payments, backup, settings")
            << QByteArray(R"({"data":[{"id":1},{"id":2}]})") << QByteArray(R"({"payments":[{"id":1}]})")
            << QByteArray(R"({"database_engine":"pg"})") << QByteArray(R"({"settings":{"timezone":"UTC"}})") << 2 << 1 << true << true;
        // An empty backup object and a reply with no settings key are successes with nothing in
        // them, not failures.
        QTest::newRow("paginator, data list, empty backup, no settings")
            << QByteArray(R"({"data":{"paginator":{"data":[{"id":1},{"id":2},{"id":3}]}}})")
            << QByteArray(R"({"data":[{"id":1},{"id":2}]})") << QByteArray("{}") << QByteArray(R"({"other":1})") << 3 << 2
            << false << false;
        // Lists can sit under data.items or data.payments. A record can sit under data. An empty
        // settings object still counts as settings present.
        QTest::newRow("items, payments under inner data, backup under data")
            << QByteArray(R"({"data":{"items":[{"id":1}]}})") << QByteArray(R"({"data":{"payments":[{"id":7}]}})")
            << QByteArray(R"({"data":{"storage_usage_mb":4}})") << QByteArray(R"({"data":{"settings":{}}})") << 1 << 1 << true
            << true;
        // Strings or arrays where a list or object is expected give zero rows and no record. An
        // empty object under data gives no backup either.
        QTest::newRow("other shapes give nothing")
            << QByteArray(R"({"data":"x"})") << QByteArray(R"({"payments":"x"})") << QByteArray(R"({"data":{}})")
            << QByteArray(R"({"settings":[1]})") << 0 << 0 << false << false;
    }
    // Runs GovernanceRepository::fetchAll directly, without a view, so only the parsing of each
    // reply shape is tested.
    void applyStep()
    {
        QFETCH(QByteArray, review);
        QFETCH(QByteArray, payments);
        QFETCH(QByteArray, backup);
        QFETCH(QByteArray, settings);
        // Each reply as the service sends it; the system status never answers.
        const std::pair<const char*, QByteArray> replies[]{{"/api/central/review-queue", review},
                                                           {"/api/central/manual-payments/queue", payments},
                                                           {"/api/central/system/backup/status", backup},
                                                           {"/api/central/settings", settings}};
        // Replaces each route with one that replies with the row's parsed JSON. The lambda
        // captures the parsed value, so every call repeats the same reply.
        for (const auto& [path, data] : replies)
            f.server.route("GET", QString::fromLatin1(path), true, [data = *cjson::parse(data)](const DevServer::Request&) {
                return DevServer::Reply::ok(data);
            });
        // A server error on the system status request shows that a failed part becomes a failure
        // in the state.
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/system/status");
        const GovernanceState s = QCoro::waitFor(GovernanceRepository::fetchAll());
        // All four results succeed even for unknown shapes: an unrecognised shape yields empty
        // content, not a failure.
        QVERIFY(s.reviewQueue && s.payments && s.backup && s.settings);
        QTEST(int(s.reviewQueue.value().rows.size()), "reviewRows");
        QTEST(int(s.payments.value().size()), "paymentRows");
        const std::optional<Json>& backupRead = s.backup.value();
        QTEST(backupRead.has_value(), "hasBackup");
        QTEST(s.settings.value().has_value(), "hasSettings");
        // No row carries backup_retention_days, so each expects the look's fallback of "30". This
        // includes the rows where no backup record was read at all.
        QCOMPARE(BackupLook::of(backupRead).retentionDays, backupRead && backupRead->contains("backup_retention_days")
                                                               ? QString() : QStringLiteral("30"));
        QVERIFY(!s.system);  // failed: a failure, not a record of defaults
    }

    // After a good first load, a reload with four failing requests turns those parts of the state
    // into failures rather than keeping their earlier values. The other parts still apply.
    void failedRequestsAreToldOnTheirTabs()
    {
        AdminSystemGovernanceView* view = open();
        // Captured before the reload, so the check below proves that a failed settings reply
        // leaves the workspace zone as it was.
        const QString zone = CorvaniTimezoneFormatter::workspaceTimezone();
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/inquiries");
        f.server.injectFault(DevServer::Fault::HtmlOk, "/api/central/activity-logs");
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/settings");
        f.server.injectFault(DevServer::Fault::HtmlOk, "/api/central/system/status");
        // Clearing first means reloaded waits for this reload's last request, not the first
        // load's.
        f.server.clearRequests();
        view->reload();
        QVERIFY(reloaded(view));
        QVERIFY(!view->state().inquiries);
        QVERIFY(!view->state().logs);
        QVERIFY(!view->state().settings);
        QVERIFY(!view->state().system);
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), zone);
        QCOMPARE(view->state().inquiries.message(), QStringLiteral("Server Error"));  // told on its tab
        // Each failed tab tells it with Retry, never its empty text or a default value.
        for (int tab : {int(AdminSystemGovernanceView::auditTab), int(AdminSystemGovernanceView::systemTab),
                        int(AdminSystemGovernanceView::platformTab)}) {
            view->tabs()->setCurrentIndex(tab);
            QTRY_VERIFY(f.find<QPushButton>(QStringLiteral("retryButton")));
        }
        QVERIFY(labelTexts(view, "auditEmpty").isEmpty() || !f.find(QStringLiteral("auditEmpty")));
        // The system tab shows no version label when its status request failed.
        QVERIFY(!f.find(QStringLiteral("systemVersion")));
        QCOMPARE(view->state().reviewQueue.value().rows.size(), size_t(7));  // the others still applied
    }

    // Inquiries that could not be read (a failure reply, a reply past the client's bound) are
    // told with the error face and "Retry", never as an empty inbox; Retry reads them again.
    void failedInquiriesAreToldNotEmpty_data()
    {
        // Two faults at two widths, giving four rows. fault is stored as an int so it can travel
        // through QTest data, and it is cast back when used.
        QTest::addColumn<int>("fault");
        QTest::addColumn<int>("width");
        for (int width : {1280, 700}) {
            QTest::addRow("HTTP 500 %d", width) << int(DevServer::Fault::JsonServerError) << width;
            QTest::addRow("over the bound %d", width) << int(DevServer::Fault::HugeBody) << width;
        }
    }
    void failedInquiriesAreToldNotEmpty()
    {
        QFETCH(int, fault);
        QFETCH(int, width);
        // The fault is injected before mounting, so the very first load is the one that fails.
        f.server.injectFault(DevServer::Fault(fault), "/api/central/inquiries");
        AdminSystemGovernanceView* view = open(width);
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::inquiriesTab);
        QWidget* page = nullptr;
        StatePanel* failed = nullptr;
        // The assignments inside the condition leave page and failed pointing at the widgets once
        // the condition holds. The wait is bounded by kLoadedStepMs.
        QTRY_VERIFY_WITH_TIMEOUT((page = view->findChild<QWidget*>(QStringLiteral("inquiriesPage")))
                                     && (failed = page->findChild<StatePanel*>(QStringLiteral("errorPanel"))) && failed->isVisible(),
                                 kLoadedStepMs);
        QVERIFY(!failed->message().isEmpty());
        QVERIFY(labelTexts(page, "inquiriesEmpty").isEmpty());
        // The screenshot name carries the width and the fault's integer value, so each of the four
        // rows saves its own picture.
        saveScreenshot(f.window.get(), QStringLiteral("governance_inquiries_failed_%1x720_%2").arg(width).arg(fault));
        QPushButton* retry = failed->actionButton();
        QCOMPARE(retry->text(), QStringLiteral("Retry"));
        QVERIFY(retry->isVisible());
        // Cleared before the click, so waitForRequest sees the request Retry makes and not the one
        // from the initial load.
        f.server.clearRequests();
        WindowInput::click(retry, retry->rect().center());
        QVERIFY(f.waitForRequest("GET", "/api/central/inquiries"));
        CardColumn* cards = nullptr;
        QTRY_VERIFY((cards = view->findChild<CardColumn*>(QStringLiteral("inquiryCards"))) && cards->isVisible());
        // After Retry, the cards show every stored inquiry. This relies on the injected fault not
        // affecting the retried request.
        QCOMPARE(cards->model()->rowCount(), int(central()["inquiries"].size()));
    }

    // Two reloads overlap by holding each load's last request. The newer load, which sees one
    // inquiry fewer, is released first and applied. The older one, released later, must not
    // overwrite it.
    void newerOfTwoOverlappingLoadsWins()
    {
        AdminSystemGovernanceView* view = open();
        f.server.holdReplies("/api/central/manual-payments/queue");
        view->reload();
        // The first reload has reached its last request and is parked there before the store
        // changes.
        QTRY_COMPARE(f.server.heldCount(), 1);
        Json& inquiries = central()["inquiries"];
        // The stored inquiries drop from six to five, so only the newer load can show five.
        inquiries.erase(inquiries.begin());
        view->reload();
        QTRY_COMPARE(f.server.heldCount(), 2);
        // Held replies are indexed in arrival order: 1 is the second reload, 0 the first.
        QVERIFY(f.server.releaseHeld(1));  // the newer answers first
        QTRY_COMPARE(view->face(), DataPage::Face::content);
        QCOMPARE(view->state().inquiries.value().rows.size(), size_t(5));
        QVERIFY(f.server.releaseHeld(0));
        QTRY_COMPARE(f.server.heldCount(), 0);
        // qWaitFor returns false when the condition never holds within 300 ms. Asserting false
        // means the stale six-row result was never applied.
        QVERIFY(!QTest::qWaitFor([&] { return view->state().inquiries.value().rows.size() != 5; }, 300));
    }

    // Deleting the view while its load is parked on the settings request must stop that load's
    // replies from changing the shared workspace timezone.
    void closingMidLoadAppliesNothing()
    {
        const QString zone = CorvaniTimezoneFormatter::workspaceTimezone();
        // A zone different from the current one, so applying it would be visible in the formatter.
        setSettings(Json{{"timezone", "Asia/Dubai"}});
        f.server.holdReplies("/api/central/settings");
        // A QPointer, so deleting through it leaves no dangling pointer in the test.
        QPointer<AdminSystemGovernanceView> view = f.mountAs(new AdminSystemGovernanceView);
        QTRY_COMPARE(f.server.heldCount(), 1);
        delete view.data();
        f.server.clearFaults();  // sends what is held
        // The load runs out its requests; their answers change nothing.
        QVERIFY(f.waitForRequest("GET", "/api/central/manual-payments/queue"));
        QVERIFY(!QTest::qWaitFor([&] { return CorvaniTimezoneFormatter::workspaceTimezone() != zone; }, 300));
    }

    // Stored booleans in loose forms still set the switches: registration_open as 0 is off, and
    // maintenance_mode as "1" is on. The save sends all seven keys with real JSON booleans and a
    // trimmed site name.
    void settingsFormReadsAndSendsTheSevenKeys()
    {
        Json stored = kGovSettings;
        stored["registration_open"] = 0;
        stored["maintenance_mode"] = "1";
        stored["site_name"] = "Corvani Cloud";
        setSettings(stored);
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
        auto* registration = f.find<Switch>(QStringLiteral("settingsRegistration"));
        auto* maintenance = f.find<Switch>(QStringLiteral("settingsMaintenance"));
        QVERIFY(registration && maintenance);
        QVERIFY(!registration->isChecked());
        QVERIFY(maintenance->isChecked());
        // The typed name carries spaces at both ends. The expected body shows it trimmed and
        // replacing the stored name.
        f.type(QStringLiteral("settingsSiteName"), QStringLiteral("  Corvani Cloud HQ "));
        f.server.clearRequests();
        f.click(QStringLiteral("saveSettings"));
        const auto request = f.waitForRequest("POST", "/api/central/settings/save");
        QVERIFY(request);
        // An exact byte comparison, so both the key order and the true/false booleans are part of
        // the contract.
        QCOMPARE(request->body, QByteArray(R"({"site_name":"Corvani Cloud HQ","contact_email":"support@corvani.test",)"
                                           R"("support_whatsapp":"+91 98200 11223","timezone":"Asia/Kolkata","currency":"INR",)"
                                           R"("maintenance_mode":true,"registration_open":false})"));
        QCOMPARE(f.barText(), QStringLiteral("Platform settings saved successfully."));
        // A successful save shows its message in the confirmation tone.
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
    }

    // When settings never loaded, the platform tab shows the failure with Retry. Save is then
    // disabled and sends nothing, even when called directly. After a good reload, the same button
    // becomes usable.
    void saveWaitsForSettingsThatLoaded()
    {
        f.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/settings");
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
        // Never loaded: the failure with Retry in place of a form of defaults.
        QVERIFY(f.find<QPushButton>(QStringLiteral("retryButton")));
        // The save button exists in the view's tree, as the findChild below shows, but is not what
        // the screen presents while the failure shows.
        QVERIFY(!f.find(QStringLiteral("saveSettings")));
        auto* save = view->findChild<CorvaniButton*>(QStringLiteral("saveSettings"));
        QVERIFY(save && !save->isEnabled());
        // Calling saveSettings directly bypasses the disabled button, and it still sends nothing.
        view->saveSettings();
        QCOMPARE(f.countRequests("POST", "/api/central/settings/save"), 0);
        f.server.clearRequests();
        view->reload();  // the service answers this time
        QVERIFY(reloaded(view));
        QVERIFY(save->isEnabled());
        // The same pointer as before the reload, so the form's button is reused rather than
        // rebuilt.
        QCOMPARE(f.find<CorvaniButton>(QStringLiteral("saveSettings")), save);
    }

    // A loaded settings zone becomes the workspace zone used for formatting times. Picking another
    // zone in the form without saving leaves it unchanged. Worked example: 06:00 UTC in
    // Asia/Dubai, UTC+4, formats as 10:00 AM.
    void loadedZoneFormatsTheConsoleAndUnsavedChoiceChangesNothing()
    {
        const QDateTime instant(QDate(2026, 12, 1), QTime(6, 0), Qt::UTC);
        Json stored = kGovSettings;
        stored["timezone"] = "Asia/Dubai";
        setSettings(stored);
        AdminSystemGovernanceView* view = open();
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Dubai"));
        QCOMPARE(CorvaniTimezoneFormatter::formatDateTime(instant), QStringLiteral("01 Dec 2026, 10:00 AM"));
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
        auto* zone = f.find<QComboBox>(QStringLiteral("settingsTimezone"));
        QCOMPARE(zone->currentData().toString(), QStringLiteral("Asia/Dubai"));
        zone->setCurrentIndex(zone->findData(QStringLiteral("UTC")));
        // setCurrentIndex alone does not emit activated, so the test emits it to imitate a user's
        // pick.
        emit zone->activated(zone->currentIndex());
        // Leaving the tab is where an unsaved choice could leak. Neither a save nor a zone change
        // may follow.
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::releasesTab);
        QCOMPARE(f.countRequests("POST", "/api/central/settings/save"), 0);
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Dubai"));
    }

    // A zone and currency outside the form's known lists stay as they are: shown in the combo as
    // text and sent back unchanged. A field the user edited keeps its typed text across a reload,
    // while an untouched field takes the newly stored value.
    void editedFieldsSurviveAReloadAndUnknownZonesStay()
    {
        Json stored = kGovSettings;
        stored["timezone"] = "Mars/Base";
        stored["currency"] = "XAU";
        setSettings(stored);
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
        auto* zone = f.find<QComboBox>(QStringLiteral("settingsTimezone"));
        QCOMPARE(zone->currentText(), QStringLiteral("Mars/Base"));
        f.type(QStringLiteral("settingsSiteName"), QStringLiteral("Typed Name"));
        // The store changes after typing, so the reload brings a different site name and contact
        // email.
        central()["platform_settings"]["site_name"] = "Stored Name";
        central()["platform_settings"]["contact_email"] = "ops@corvani.test";
        f.server.clearRequests();
        // Approving a payment triggers a reload. The approval itself is not what is being checked.
        view->approvePayment(0);  // an action's reload
        QVERIFY(reloaded(view));
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("settingsSiteName"))->text(), QStringLiteral("Typed Name"));
        // The contact email was never edited, so it follows the store.
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("settingsContactEmail"))->text(), QStringLiteral("ops@corvani.test"));
        f.server.clearRequests();
        view->saveSettings();
        const auto request = f.waitForRequest("POST", "/api/central/settings/save");
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        QCOMPARE(body.value("timezone", ""), "Mars/Base");
        QCOMPARE(body.value("currency", ""), "XAU");
    }

    // An invalid contact email is refused with a danger-toned message. The typed text stays, and
    // Save stays enabled for another try.
    void refusedSaveKeepsTheForm()
    {
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::platformTab);
        f.type(QStringLiteral("settingsContactEmail"), QStringLiteral("support at corvani"));
        f.click(QStringLiteral("saveSettings"));
        QCOMPARE(f.barText(), QStringLiteral("The contact email must be a valid email address."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QCOMPARE(f.find<CorvaniTextField>(QStringLiteral("settingsContactEmail"))->text(), QStringLiteral("support at corvani"));
        QVERIFY(f.find<CorvaniButton>(QStringLiteral("saveSettings"))->isEnabled());
    }

    // Each row is a release that must be refused before any request goes out, and field names the
    // text field expected to carry the error. For example, sixty-three 'a' characters are one
    // short of a SHA-256 hex string. Adding a 'g' makes sixty-four characters, but one is not
    // hexadecimal.
    void publishChecksBeforeSending_data()
    {
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("sha");
        QTest::addColumn<QString>("field");
        QTest::newRow("no checksum") << "910" << "" << "releaseSha256";
        QTest::newRow("63 characters") << "910" << QString(63, QLatin1Char('a')) << "releaseSha256";
        QTest::newRow("not hexadecimal") << "910" << QString(63, QLatin1Char('a')) + QLatin1Char('g') << "releaseSha256";
        QTest::newRow("build 12a") << "12a" << QString(64, QLatin1Char('a')) << "releaseBuild";
        QTest::newRow("build 0") << "0" << QString(64, QLatin1Char('a')) << "releaseBuild";
    }
    // Submitting an invalid release puts an error on the named field, keeps the dialog open with
    // its checksum text, and sends no request at all.
    void publishChecksBeforeSending()
    {
        QFETCH(QString, build);
        QFETCH(QString, sha);
        QFETCH(QString, field);
        AdminSystemGovernanceView* view = open();
        FormDialog* dialog = view->publishRelease();
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseVersion"))->setText(QStringLiteral("9.1.0"));
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseBuild"))->setText(build);
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseSha256"))->setText(sha);
        // Cleared so that any request, of any kind, made by the submit would show in the emptiness
        // check.
        f.server.clearRequests();
        dialog->submitRow()->submit();
        auto* problem = dialog->findChild<CorvaniTextField*>(field);
        QTRY_VERIFY(problem->errorText().has_value());
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseSha256"))->text(), sha);
        QVERIFY(f.server.requests().isEmpty());
        // Closes the dialog so it does not remain open into the next row.
        dialog->reject();
    }

    // Publishes a Windows release and follows it end to end: the exact request body, the reloaded
    // title, the stored record, and the client's own update check finding it.
    void publishSendsTheReleaseTheClientsFind()
    {
        AdminSystemGovernanceView* view = open();
        FormDialog* dialog = view->publishRelease();
        auto* platform = dialog->findChild<QComboBox*>(QStringLiteral("releasePlatform"));
        // The dialog opens on android with build 16. Index 1 is the platform that the expected
        // body names as windows.
        QCOMPARE(platform->currentData().toString(), QStringLiteral("android"));
        QCOMPARE(dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseBuild"))->text(), QStringLiteral("16"));
        platform->setCurrentIndex(1);
        const QString sha = QStringLiteral("ABCDEF0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789");
        // The version and build carry surrounding spaces. The body shows them trimmed, with the
        // build sent as the number 910, not a string.
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseVersion"))->setText(QStringLiteral(" 9.1.0 "));
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseBuild"))->setText(QStringLiteral(" 910 "));
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseUrl"))->setText(QStringLiteral("https://downloads.corvani.test/9.1.0.exe"));
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseSha256"))->setText(sha);
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/central/app-releases/save");
        QVERIFY(request);
        QCOMPARE(request->body, QByteArray(R"({"platform":"windows","version":"9.1.0","build_number":910,)"
                                           R"("download_url":"https://downloads.corvani.test/9.1.0.exe","is_mandatory":true,)"
                                           R"("sha256":")") + sha.toLower().toUtf8() + "\"}");
        QCOMPARE(f.barText(), QStringLiteral("App release metadata published."));
        QVERIFY(reloaded(view));
        QVERIFY(labelTexts(view, "releaseTitle").contains(QStringLiteral("WINDOWS v9.1.0 (Build 910)")));
        const Json& stored = f.server.release(QStringLiteral("windows"));
        // The store keeps the build number as latest_version_code.
        QCOMPARE(stored.value("latest_version_code", 0), 910);
        QCOMPARE(stored.value("sha256", ""), sha.toLower().toStdString());
        QCOMPARE(stored.value("is_mandatory", false), true);
        // The client's own update check finds it, mandatory and with its checksum.
        const AppUpdateCheckResult found = QCoro::waitFor(AppUpdateService::checkForUpdates());
        QVERIFY(found.updateAvailable);
        QVERIFY(found.isMandatory);
        QCOMPARE(found.latestVersion(), QStringLiteral("9.1.0"));
        QVERIFY(found.info);
        QCOMPARE(found.info->sha256.value_or(QString()), sha.toLower());
    }

    // The version is left empty while the checksum and URL are filled. The refusal arrives as the
    // bar's text, and the dialog stays open with the URL as typed.
    void refusedPublicationKeepsTheDialog()
    {
        AdminSystemGovernanceView* view = open();
        FormDialog* dialog = view->publishRelease();
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseSha256"))->setText(QString(64, QLatin1Char('c')));
        dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseUrl"))->setText(QStringLiteral("http://downloads.corvani.test/a.apk"));
        dialog->submitRow()->submit();
        QCOMPARE(f.barText(), QStringLiteral("The version field is required."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<CorvaniTextField*>(QStringLiteral("releaseUrl"))->text(),
                 QStringLiteral("http://downloads.corvani.test/a.apk"));
        dialog->reject();
    }

    // Approving the first submission posts approve_new for id 17, and the count then drops from 7
    // to 6. After that reload, the first row is id 18. Rejecting it with the default feedback
    // cleared sends an empty feedback string, and the count drops to 5.
    void moderationBodiesAndTheCount()
    {
        AdminSystemGovernanceView* view = open();
        f.server.clearRequests();
        view->approveSubmission(0);
        // Given only the path's start, a request was matched. Its full path is checked on the next
        // line.
        auto request = f.waitForRequest("POST", "/api/central/review-queue/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/central/review-queue/17/moderate"));
        QCOMPARE(request->body, QByteArray(R"({"action":"approve_new"})"));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
        QVERIFY(reloaded(view));
        QCOMPARE(labelTexts(view, "reviewCount"), QStringList{QStringLiteral("Pending Submissions (6)")});

        FormDialog* dialog = view->rejectSubmission(0);
        auto* feedback = dialog->findChild<QPlainTextEdit*>(QStringLiteral("rejectFeedback"));
        QCOMPARE(feedback->toPlainText(), QStringLiteral("Does not meet product catalog standards."));
        // Clearing the default feedback shows that an empty string is sent, rather than the key
        // being dropped.
        feedback->clear();
        f.server.clearRequests();
        dialog->submitRow()->submit();
        request = f.waitForRequest("POST", "/api/central/review-queue/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/central/review-queue/18/moderate"));
        QCOMPARE(request->body, QByteArray(R"({"action":"reject","feedback":""})"));
        QVERIFY(reloaded(view));
        QCOMPARE(labelTexts(view, "reviewCount"), QStringList{QStringLiteral("Pending Submissions (5)")});
    }

    // A failed moderation reports a danger message and starts no reload. The first request of a
    // load, app-releases, is never sent, and all seven rows stay.
    void failedModerationKeepsTheRow()
    {
        AdminSystemGovernanceView* view = open();
        f.replyWith("POST", QStringLiteral("/api/central/review-queue/<id>/moderate"), DevServer::Reply::fail(QString()));
        f.server.clearRequests();
        view->approveSubmission(1);
        QCOMPARE(f.barText(), QStringLiteral("Moderation failed."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QCOMPARE(f.countRequests("GET", "/api/central/app-releases"), 0);
        QCOMPARE(view->state().reviewQueue.value().rows.size(), size_t(7));
    }

    // Each row is a submission in a different shape, with the five texts and the moderation path
    // expected from it. In the first row, custom_title wins over the other titles, the nested
    // vendor title wins over vendor_title, and the real number 17.0 gives the path segment 17.
    // Missing brand, SKU and price fall back to Unbranded, N/A and 0.00.
    void submissionAndPaymentLooks_data()
    {
        QTest::addColumn<QByteArray>("row");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("path");
        QTest::newRow("custom title, nested vendor wins, real id")
            << QByteArray(R"({"custom_title":"Ghee","vendor":{"title":"Nested"},"vendor_title":"Flat","id":17.0})")
            << QStringList{"Ghee", "Nested", "Unbranded", "N/A", "0.00"} << "/api/central/review-queue/17/moderate";
        // With no id, the path is a null QString, checked below as null and not merely empty.
        QTest::newRow("nothing, no id") << QByteArray("{}") << QStringList{"Custom Product", "Vendor", "Unbranded", "N/A", "0.00"}
                                        << QString();
        // supplier_product's sku and price win over the flat sku. An _id containing a slash is
        // percent-encoded into one path segment.
        QTest::newRow("nested product, _id")
            << QByteArray(R"({"submitted_title":"Oil","supplier_product":{"supplier_sku":"S1","selling_price":"9.50"},"sku":"X","_id":"a/b"})")
            << QStringList{"Oil", "Vendor", "Unbranded", "S1", "9.50"} << "/api/central/review-queue/a%2Fb/moderate";
    }
    void submissionAndPaymentLooks()
    {
        QFETCH(QByteArray, row);
        QFETCH(QStringList, expected);
        QFETCH(QString, path);
        const SubmissionLook s = SubmissionLook::fromJson(*cjson::parse(row));
        QCOMPARE((QStringList{s.title, s.vendor, s.brand, s.sku, s.price}), expected);
        QCOMPARE(ApiEndpoints::centralReviewQueueModerate(s.id), path);
        QCOMPARE(ApiEndpoints::centralReviewQueueModerate(s.id).isNull(), path.isNull());
    }

    // Two payment rows exercise the fallbacks. The first has a nested vendor title and an
    // unparseable time, so it gets no Submitted label. The second has no vendor, so it reads as
    // Workspace, and it supplies a plan and reference. The first row's missing plan and reference
    // show as Plan and N/A.
    void offlinePaymentCardTexts()
    {
        central()["manual_payments"] = Json::array(
            {Json{{"id", 5}, {"vendor", Json{{"title", "Nested Works"}}}, {"status", "pending"}, {"created_at", "not a time"}},
             Json{{"uid", "mp_x"}, {"status", "pending"}, {"plan_name", "Growth"}, {"ref", "UTR99"},
                  {"created_at", "2026-12-01T06:00:00Z"}}});
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::paymentsTab);
        QCOMPARE(labelTexts(view, "paymentWorkspace"), (QStringList{"Nested Works", "Workspace"}));
        QCOMPARE(labelTexts(view, "paymentPlan"), (QStringList{"Requested Plan: Plan", "Requested Plan: Growth"}));
        QCOMPARE(labelTexts(view, "paymentReference"), (QStringList{"Reference / UTR: N/A", "Reference / UTR: UTR99"}));
        QCOMPARE(labelTexts(view, "paymentSubmitted").size(), 1);
        // The first row has neither amount nor currency, and its look gives INR and 0.
        QCOMPARE(OfflinePaymentLook::of(view->state().payments.value()[0]).currency + QLatin1Char(' ')
                     + OfflinePaymentLook::of(view->state().payments.value()[0]).amount,
                 QStringLiteral("INR 0"));
    }

    // A reload rebuilds only the pages whose part of the state changed, and every page when the
    // workspace zone their times are written in moved.
    void reloadRebuildsChangedPagesAndAllOnAZoneChange()
    {
        // A payment at 06:00 UTC under a UTC+5:30 zone reads 11:30 AM. A reload that changes only
        // the inquiries keeps the same payment label object. A reload that moves the zone to UTC+4
        // rebuilds it to read 10:00 AM.
        central()["manual_payments"] = Json::array(
            {Json{{"id", 5}, {"status", "pending"}, {"created_at", "2026-12-01T06:00:00Z"}}});
        central()["inquiries"] = Json::array({Json{{"uid", "inq_a"}, {"name", "A"}, {"subject", "S"}, {"status", 1}}});
        setSettings(kGovSettings);
        AdminSystemGovernanceView* view = open();
        // A QPointer becomes null when its label is destroyed, which is how the test tells a
        // rebuilt page from a kept one.
        const QPointer<QLabel> submitted = view->findChild<QLabel*>(QStringLiteral("paymentSubmitted"));
        QVERIFY(submitted);
        QCOMPARE(submitted->text(), QStringLiteral("Submitted: 01 Dec 2026, 11:30 AM"));

        central()["inquiries"].push_back(Json{{"uid", "inq_b"}, {"name", "B"}, {"subject", "T"}, {"status", 1}});
        view->reload();
        QTRY_VERIFY(view->findChild<CardColumn*>(QStringLiteral("inquiryCards"))
                    && view->findChild<CardColumn*>(QStringLiteral("inquiryCards"))->model()->rowCount() == 2);
        QVERIFY(view->pagesCurrent());
        // The payments part did not change, so its page, and this very label, survived the reload.
        QCOMPARE(view->findChild<QLabel*>(QStringLiteral("paymentSubmitted")), submitted.data());

        Json dubai = kGovSettings;
        dubai["timezone"] = "Asia/Dubai";
        setSettings(dubai);
        view->reload();
        QTRY_COMPARE(labelTexts(view, "paymentSubmitted"), QStringList{QStringLiteral("Submitted: 01 Dec 2026, 10:00 AM")});
        // The zone moved, so even the unchanged payments page was rebuilt and the old label
        // destroyed.
        QTRY_VERIFY(!submitted);
    }

    // Approval posts with an empty body and then reloads, after which the queue is one shorter. A
    // failing approval shows its danger message and still reloads.
    void approvalSendsNoBodyAndReloadsEitherWay()
    {
        AdminSystemGovernanceView* view = open();
        const size_t before = view->state().payments.value().size();
        QVERIFY(before > 0);
        f.server.clearRequests();
        view->approvePayment(0);
        const auto request = f.waitForRequest("POST", "/api/central/manual-payments/approve/");
        QVERIFY(request);
        QVERIFY(request->body.isEmpty());
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::confirm));
        QVERIFY(reloaded(view));
        QCOMPARE(view->state().payments.value().size(), before - 1);

        // Replacing the approve route makes only this second approval fail.
        f.replyWith("POST", QStringLiteral("/api/central/manual-payments/approve/<id>"), DevServer::Reply::fail(QString()));
        f.server.clearRequests();
        view->approvePayment(0);
        QTRY_COMPARE(f.barText(), QStringLiteral("Failed to approve."));
        QCOMPARE(f.bar()->background(), MessageBar::colour(MessageBar::Tone::danger));
        QVERIFY(reloaded(view));
    }

    // The rejection dialog opens with a default reason. Replacing it with padded text sends the
    // reason trimmed.
    void paymentRejectionSendsItsReason()
    {
        AdminSystemGovernanceView* view = open();
        FormDialog* dialog = view->rejectPayment(0);
        auto* reason = dialog->findChild<QPlainTextEdit*>(QStringLiteral("rejectPaymentReason"));
        QCOMPARE(reason->toPlainText(), QStringLiteral("Payment proof could not be verified or funds not credited."));
        reason->setPlainText(QStringLiteral("  UTR not found  "));
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/central/manual-payments/reject/");
        QVERIFY(request);
        QCOMPARE(request->body, QByteArray(R"({"reason":"UTR not found"})"));
        QVERIFY(reloaded(view));
    }

    // Inquiries whose messages are `textOf(i)`; resolved where `resolved(i)` holds.
    void setInquiries(int rows, const std::function<QString(int)>& textOf, const std::function<bool(int)>& resolved = {})
    {
        // Replaces every stored inquiry with rows inq_0, inq_1 and so on, named N0, N1 and so on.
        // Status is 3 where resolved holds and 1 otherwise.
        Json all = Json::array();
        for (int i = 0; i < rows; ++i)
            all.push_back(Json{{"uid", QStringLiteral("inq_%1").arg(i).toStdString()}, {"name", QStringLiteral("N%1").arg(i).toStdString()}, {"subject", "S"},
                               {"status", resolved && resolved(i) ? 3 : 1}, {"message", textOf(i).toStdString()}});
        central()["inquiries"] = all;
    }
    // The governance console at `tab`, and its column of cards once it shows.
    CardColumn* openCards(int tab, int width = 1280, int height = 720)
    {
        // Mounts at the given size and returns nullptr if the load does not finish in time.
        AdminSystemGovernanceView* view = f.mountAs(new AdminSystemGovernanceView, width, height);
        if (!QTest::qWaitFor([view] { return view->pagesCurrent(); }, kEventWaitMs))
            return nullptr;
        // Clicks the tab at its rectangle's centre, as a user would, rather than setting the
        // index.
        WindowInput::click(view->tabs(), view->tabs()->tabRect(tab).center());
        // Any tab other than inquiries is looked up as the submission column.
        const QString name = tab == AdminSystemGovernanceView::inquiriesTab ? QStringLiteral("inquiryCards") : QStringLiteral("submissionCards");
        CardColumn* cards = nullptr;
        (void)QTest::qWaitFor([&] {
            cards = view->findChild<CardColumn*>(name);
            return cards && cards->isVisible() && cards->viewport()->width() > 0;
        }, kEventWaitMs);
        return cards;
    }
    // The row's accessible text, which tests use as the card's full readable content.
    static QString accessibleText(CardColumn* cards, int row)
    {
        return cards->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    }
    // Counts the rows already measured. Each bool adds 0 or 1.
    static int measuredRows(CardColumn* cards)
    {
        int measured = 0;
        for (int row = 0; row < cards->model()->rowCount(); ++row)
            measured += cards->isMeasured(row);
        return measured;
    }
    // Every card that shows in the view is at its measured height: nothing blank, nothing cut.
    static void cardsInViewWhole(CardColumn* cards)
    {
        // Walks from the first visible row until a row starts below the viewport. Each row met
        // must be measured, and its rectangle must be its exact height plus the delegate's gap. If
        // rows remain past the view, the last one checked must reach the viewport's bottom pixel,
        // so no blank band shows. Worked: a 500 px viewport needs a bottom of at least 499.
        const int first = cards->firstVisibleRow();
        QVERIFY(first >= 0);
        int row = first;
        int bottom = 0;
        for (; row < cards->model()->rowCount(); ++row) {
            const QRect rect = cards->visualRect(cards->model()->index(row, 0));
            if (rect.top() >= cards->viewport()->height())
                break;
            QVERIFY2(cards->isMeasured(row), qPrintable(QStringLiteral("row %1 in view not measured").arg(row)));
            // A rectangle from an estimate would differ from exactHeight plus kGap. This is what
            // shows a half-measured or cut card.
            QCOMPARE(rect.height(), cards->exactHeight(row) + CardDelegate::kGap);
            bottom = rect.bottom();
        }
        if (row < cards->model()->rowCount())
            QVERIFY2(bottom >= cards->viewport()->height() - 1, qPrintable(QStringLiteral("cards end at %1 of %2").arg(bottom).arg(cards->viewport()->height())));
    }

    // A thousand long cards: those near the view are measured, with their texts whole (an
    // ordinary 2,000 characters) or at the long-form bound (a hostile one); the last is reached by keys.
    void longQueuesBuildWhatShows_data()
    {
        // tab picks the queue. length is each message's length, and firstLength is row 0's, which
        // the second row sets to 100,000.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("firstLength");
        QTest::newRow("inquiries, 2,000 characters each") << int(AdminSystemGovernanceView::inquiriesTab) << 2000 << 2000;
        QTest::newRow("inquiries, the first of 100,000") << int(AdminSystemGovernanceView::inquiriesTab) << 2000 << 100000;
        QTest::newRow("review queue, 200-character titles") << int(AdminSystemGovernanceView::reviewTab) << 200 << 200;
    }
    void longQueuesBuildWhatShows()
    {
        QFETCH(int, tab);
        QFETCH(int, length);
        QFETCH(int, firstLength);
        constexpr int kRows = 1000;
        const bool inquiries = tab == AdminSystemGovernanceView::inquiriesTab;
        // Each text is "#i " followed by a repeated sentence, cut to the wanted length with left.
        // For example, row 0 in the second data row is exactly 100,000 characters.
        auto textOf = [length, firstLength](int i) {
            QString text = QStringLiteral("#%1 ").arg(i);
            const int wanted = i == 0 ? firstLength : length;
            while (text.size() < wanted)
                text += QStringLiteral("We would like a quote for 40 cartons, delivered monthly. ");
            return text.left(wanted);
        };
        if (inquiries) {
            setInquiries(kRows, textOf);
        } else {
            Json rows = Json::array();
            for (int i = 0; i < kRows; ++i)
                rows.push_back(Json{{"id", i + 1}, {"status", "pending"}, {"submitted_title", textOf(i).toStdString()}});
            // The queue alone: these are every vendor's submissions.
            f.server.data()["product_submissions"] = rows;
        }
        CardColumn* cards = openCards(tab);
        QVERIFY(cards);
        QCOMPARE(cards->model()->rowCount(), kRows);
        // Inquiries are capped at the message-body bound and submissions at the service-text
        // bound. The card must hold the text as capped by that bound.
        const qsizetype bound = inquiries ? kMaxMessageBodyChars : kMaxServiceTextChars;
        QVERIFY(accessibleText(cards, 0).contains(cappedServiceText(textOf(0), bound)));
        // What a window holds, not the thousand.
        QTRY_VERIFY(cards->isMeasured(0));
        // Fewer than 60 of the thousand rows may be measured once the view shows, so measuring
        // follows what is visible.
        QVERIFY2(measuredRows(cards) < 60, qPrintable(QString::number(measuredRows(cards))));
        cardsInViewWhole(cards);
        // The screenshots and the narrow resize run only where every row has the same length, so
        // they are skipped for the 100,000-character row.
        if (length == firstLength) {
            const QString name = inquiries ? QStringLiteral("governance_inquiries_") : QStringLiteral("governance_review_queue_");
            saveScreenshot(f.window.get(), name + QStringLiteral("1280"));
            f.window->resize(700, 720);
            // Waits until the narrower window has laid the column out before checking the cards
            // again.
            QTRY_VERIFY(cards->width() < 700);
            cardsInViewWhole(cards);
            saveScreenshot(f.window.get(), name + QStringLiteral("700"));
            f.window->resize(1280, 720);
        }

        // The arrows walk the cards in their order, each shown as it becomes current.
        cards->setFocus(Qt::TabFocusReason);
        constexpr int kCards = 12;
        for (int i = 1; i <= kCards; ++i) {
            // Down is pressed until the current row reaches i, capped at 200 presses. The exact
            // comparison after the loop shows that no press skipped a card.
            for (int presses = 0; presses < 200 && cards->currentIndex().row() < i; ++presses)
                WindowInput::key(cards, Qt::Key_Down);
            QCOMPARE(cards->currentIndex().row(), i);
            // The current card must intersect the viewport, so each newly current card is scrolled
            // into view.
            QVERIFY(cards->visualRect(cards->currentIndex()).intersects(cards->viewport()->rect()));
        }
        // End reaches the last card and shows it whole.
        WindowInput::key(cards, Qt::Key_End);
        QCOMPARE(cards->currentIndex().row(), kRows - 1);
        QVERIFY(cards->visualRect(cards->currentIndex()).intersects(cards->viewport()->rect()));
        QVERIFY(accessibleText(cards, kRows - 1).contains(cappedServiceText(textOf(kRows - 1), bound)));
        cardsInViewWhole(cards);
        // After End, the measured count stays under 120, so jumping to the last card does not
        // measure the rows in between.
        QVERIFY(measuredRows(cards) < 120);
    }

    // The list is one Tab stop; the arrows reach every card in order, a run of resolved ones
    // too, and Tab goes from the column to the current card's action and on out of the list.
    void everyCardIsReachedByKeyboard()
    {
        // Forty rows in a short window. Rows 2 to 29 are resolved, so the walk crosses a run of 28
        // cards that have no action.
        constexpr int kRows = 40;
        auto resolved = [](int i) { return i >= 2 && i < 30; };
        setInquiries(kRows, [](int i) { return QStringLiteral("Message %1 about the festive order").arg(i); }, resolved);
        CardColumn* cards = openCards(AdminSystemGovernanceView::inquiriesTab, 1280, 480);
        QVERIFY(cards);
        cards->setFocus(Qt::TabFocusReason);
        WindowInput::key(cards, Qt::Key_Home);
        for (int i = 0; i < kRows; ++i) {
            if (i > 0)
                WindowInput::key(cards, Qt::Key_Down);
            // Down moves the current card but never takes focus from the column.
            QCOMPARE(QApplication::focusWidget(), cards);
            QCOMPARE(cards->currentIndex().row(), i);
            QVERIFY(cards->viewport()->rect().contains(cards->visualRect(cards->currentIndex())));
            QVERIFY(accessibleText(cards, i).contains(QStringLiteral("Message %1 about").arg(i)));
            // Tab: the card's own action when it has one, else out of the list.
            WindowInput::key(cards, Qt::Key_Tab);
            QWidget* reached = QApplication::focusWidget();
            QVERIFY(reached);
            // A resolved card has no action, so Tab must leave the list entirely, not land inside
            // it or stay on it.
            if (resolved(i)) {
                QVERIFY2(!cards->isAncestorOf(reached) && reached != cards, qPrintable(reached->objectName()));
            } else {
                QCOMPARE(reached->objectName(), QStringLiteral("resolveInquiry"));
                QVERIFY(cards->isAncestorOf(reached));
                QVERIFY(cards->viewport()->rect().contains(reached->geometry()));
            }
            // Shift+Tab from wherever Tab landed must return focus to the column, so the walk can
            // continue.
            WindowInput::key(reached, Qt::Key_Tab, Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), cards);
        }
        // Space on the action opens that inquiry's dialog.
        WindowInput::key(cards, Qt::Key_Tab);
        WindowInput::key(cards, Qt::Key_Space);
        QTRY_VERIFY(f.window->findChild<FormDialog*>(QStringLiteral("resolveInquiryDialog")));
        f.server.clearRequests();
        FormDialog* dialog = f.window->findChild<FormDialog*>(QStringLiteral("resolveInquiryDialog"));
        dialog->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/central/inquiry/update/");
        QVERIFY(request);
        // The posted path ends in inq_39, which shows the dialog belongs to the current card.
        QCOMPARE(request->path, QByteArray("/api/central/inquiry/update/inq_") + QByteArray::number(kRows - 1));
    }

    // Measuring cards as they come into view never moves what the user reads: scrolling up by
    // wheel moves the cards by the wheel's step, a resize keeps the card at the top, and a taller
    // window shows whole cards to its bottom.
    void readingPlaceHolds_data()
    {
        QTest::addColumn<bool>("nonLatin");
        QTest::newRow("Latin messages") << false;
        QTest::newRow("Cyrillic messages") << true;
    }
    // Three hundred inquiries of uneven length, started at the bottom. Wheel notches upward into
    // unmeasured cards must move the first visible card by exactly the wheel's step. Resizes must
    // keep the top card, and a taller window must fill with whole cards.
    void readingPlaceHolds()
    {
        QFETCH(bool, nonLatin);
        constexpr int kRows = 300;
        // Lengths that differ from card to card, so no estimate is right.
        setInquiries(kRows, [nonLatin](int i) {
            const QString word = nonLatin ? QStringLiteral("\u0437\u0430\u043a\u0430\u0437 ") : QStringLiteral("order ");
            // Row i repeats its word 700 times when i is a multiple of 7, otherwise 10 + (i*37)%90
            // times. Worked: row 1 gets 47 words, row 3 gets 10 + 21 = 31, row 7 gets 700.
            return QString::number(i) + u' ' + word.repeated(i % 7 == 0 ? 700 : 10 + (i * 37) % 90);
        });
        CardColumn* cards = openCards(AdminSystemGovernanceView::inquiriesTab, 1280, 500);
        QVERIFY(cards);
        QScrollBar* bar = cards->verticalScrollBar();
        bar->setValue(bar->maximum());
        QTRY_VERIFY(cards->firstVisibleRow() > kRows - 20);
        cardsInViewWhole(cards);

        // Up by wheel, a notch at a time, into cards never measured.
        for (int notch = 0; notch < 60 && bar->value() > 0; ++notch) {
            const int row = cards->firstVisibleRow();
            const int top = cards->visualRect(cards->model()->index(row, 0)).top();
            // The step is computed before the notch: wheelScrollLines times the bar's single step,
            // but never more than the distance left to the top.
            const int step = qMin(QApplication::wheelScrollLines() * bar->singleStep(), bar->value());
            WindowInput::wheel(cards->viewport(), cards->viewport()->rect().center(), 1);
            QTRY_VERIFY(cards->visualRect(cards->model()->index(row, 0)).top() != top);
            // The same card's top must move by exactly the step. Measuring the cards coming into
            // view must not shift it further.
            QCOMPARE(cards->visualRect(cards->model()->index(row, 0)).top() - top, step);
            cardsInViewWhole(cards);
            // Stops at the first failed notch, so one failure is not reported again for each
            // remaining notch.
            if (QTest::currentTestFailed())
                return;
        }

        // A resize keeps the card at the top, there and back.
        bar->setValue(bar->maximum());
        QTRY_VERIFY(cards->firstVisibleRow() > kRows - 20);
        const int reading = cards->firstVisibleRow();
        // Narrower, back to the original width, then in between. Each resize must keep the same
        // card at the top.
        for (const QSize size : {QSize(700, 500), QSize(1280, 500), QSize(900, 500)}) {
            f.window->resize(size);
            QTRY_COMPARE(f.window->size(), size);
            QTRY_COMPARE(cards->firstVisibleRow(), reading);
            cardsInViewWhole(cards);
        }

        // A taller window: whole cards down to its bottom, at once.
        bar->setValue(bar->maximum() / 2);
        const int middle = cards->firstVisibleRow();
        f.window->resize(900, 720);
        QTRY_COMPARE(f.window->height(), 720);
        // Checked without waiting: the taller window must keep its first row at once.
        QCOMPARE(cards->firstVisibleRow(), middle);
        cardsInViewWhole(cards);
    }

    // Scrolled deeper into a tall card than it is tall at the new width, a resize keeps that
    // card at the top, as deep into it by share, with cards to the view's bottom; a wheel
    // notch after it scrolls on from there.
    void resizeDeepInsideATallCard_data()
    {
        // from and to are the window sizes before and after. tall is the index of the one very
        // long card, where 29 is the last of thirty.
        QTest::addColumn<QSize>("from");
        QTest::addColumn<QSize>("to");
        QTest::addColumn<int>("tall");
        QTest::newRow("widened, the last card") << QSize(700, 720) << QSize(1280, 720) << 29;
        QTest::newRow("widened, a card amid others") << QSize(700, 720) << QSize(1280, 720) << 10;
        QTest::newRow("narrowed, a card amid others") << QSize(1280, 720) << QSize(700, 720) << 10;
    }
    void resizeDeepInsideATallCard()
    {
        QFETCH(QSize, from);
        QFETCH(QSize, to);
        QFETCH(int, tall);
        constexpr int kRows = 30;
        const int kTall = tall;
        // The tall card repeats " order" 2600 times, and the others repeat it 20 times.
        setInquiries(kRows, [kTall](int i) { return QString::number(i) + QStringLiteral(" order").repeated(i == kTall ? 2600 : 20); });
        CardColumn* cards = openCards(AdminSystemGovernanceView::inquiriesTab, from.width(), from.height());
        QVERIFY(cards);
        QScrollBar* bar = cards->verticalScrollBar();
        const QModelIndex card = cards->model()->index(kTall, 0);
        cards->scrollTo(card, QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(cards->isMeasured(kTall));
        // Near the card's end at the narrower width: past the whole card at the wider one.
        const int wanted = from.width() < to.width() ? cards->exactHeight(kTall) - 300 : 400;
        // Adding the card's current top and the wanted depth to the bar's value puts the view's
        // top that many pixels inside the card.
        bar->setValue(bar->value() + cards->visualRect(card).top() + wanted);
        QTRY_COMPARE(cards->firstVisibleRow(), kTall);
        const QRect before = cards->visualRect(card);
        const int depth = -before.top();  // less than wanted at the list's end
        QVERIFY(depth > 300);
        f.window->resize(to);
        QTRY_COMPARE(f.window->size(), to);
        QTRY_COMPARE(cards->firstVisibleRow(), kTall);
        QTRY_VERIFY(cards->isMeasured(kTall));
        if (from.width() < to.width())
            QVERIFY2(cards->exactHeight(kTall) < depth, "the card is not shorter than the depth read at the new width");
        QCOMPARE(cards->firstVisibleRow(), kTall);
        cardsInViewWhole(cards);
        // As deep by share, unless the list's end comes first.
        const QRect after = cards->visualRect(card);
        // The share is top divided by height, matched within 1%. Worked: a top of -3000 in a 6000
        // px card is -0.5, so at 4000 px the top should be near -2000. This is skipped when the
        // bar is at its end, where the list's end limits the position.
        if (bar->value() < bar->maximum())
            QVERIFY2(qAbs(double(after.top()) / after.height() - double(before.top()) / before.height()) < 0.01,
                     qPrintable(QStringLiteral("%1 of %2 became %3 of %4").arg(before.top()).arg(before.height()).arg(after.top()).arg(after.height())));
        // A wheel notch moves on from there (up: the list's end may be in view).
        const int value = bar->value();
        WindowInput::wheel(cards->viewport(), cards->viewport()->rect().center(), 1);
        // A notch upward must lower the bar's value from the position the resize left.
        QTRY_VERIFY(bar->value() < value);
        cardsInViewWhole(cards);
    }

    // A reload that changes the list builds its cards anew: the card being read stays where it
    // is on the screen, read from its top or from inside it, where a row above it changed or
    // went, and the cards below it show whole.
    void reloadKeepsTheCardRead_data()
    {
        // tab picks the queue. into is the number of pixels the card read lies above the view's
        // top. decided is the offset of the row acted on from the card read: -5 is row 115, 0 is
        // row 120 itself.
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("into");     // how far the card read lies above the view's top
        QTest::addColumn<int>("decided");  // the row decided on, from the one read
        const int inquiries = AdminSystemGovernanceView::inquiriesTab;
        QTest::newRow("inquiries, at a card's top, one above resolved") << inquiries << 0 << -5;
        QTest::newRow("inquiries, inside a card, one above resolved") << inquiries << 60 << -5;
        QTest::newRow("inquiries, inside the card resolved") << inquiries << 60 << 0;
        QTest::newRow("review queue, inside a card, one above approved") << int(AdminSystemGovernanceView::reviewTab) << 40 << -5;
    }
    // Two hundred rows, with the reader at row 120 and possibly some pixels into it. An action on
    // a nearby row reloads and rebuilds the column, and the same card must stay at the same place
    // on the screen.
    void reloadKeepsTheCardRead()
    {
        QFETCH(int, tab);
        QFETCH(int, into);
        QFETCH(int, decided);
        constexpr int kRows = 200;
        constexpr int kReading = 120;
        const bool inquiries = tab == AdminSystemGovernanceView::inquiriesTab;
        if (inquiries) {
            setInquiries(kRows, [](int i) { return QString::number(i) + QStringLiteral(" order").repeated(10 + (i * 37) % 90); });
        } else {
            Json rows = Json::array();
            for (int i = 0; i < kRows; ++i)
                rows.push_back(Json{{"id", i + 1}, {"status", "pending"},
                                    {"submitted_title", QStringLiteral("Submission %1 ").arg(i).toStdString() + std::string(size_t(i % 7) * 40, 'h')}});
            f.server.data()["product_submissions"] = rows;
        }
        CardColumn* cards = openCards(tab, 1280, 600);
        QVERIFY(cards);
        auto* view = f.window->findChild<AdminSystemGovernanceView*>();
        QVERIFY(view);
        // A card is told by its title, the start of what a reader hears.
        const auto titleOf = [](CardColumn* column, int row) { return accessibleText(column, row).section(QStringLiteral(". "), 0, 0); };
        const QModelIndex card = cards->model()->index(kReading, 0);
        cards->scrollTo(card, QAbstractItemView::PositionAtTop);
        QTRY_VERIFY(cards->isMeasured(kReading));
        // Scrolling past the card's top by into pixels puts the reading position inside it.
        cards->verticalScrollBar()->setValue(cards->verticalScrollBar()->value() + cards->visualRect(card).top() + into);
        QTRY_COMPARE(cards->firstVisibleRow(), kReading);
        const QRect before = cards->visualRect(card);
        const QString title = titleOf(cards, kReading);

        // A QPointer to the old column. Its becoming null shows the cards were built anew.
        const QPointer<CardColumn> old = cards;
        f.server.clearRequests();
        if (inquiries) {
            FormDialog* dialog = view->resolveInquiry(kReading + decided);
            QVERIFY(dialog);
            dialog->submitRow()->submit();
        } else {
            view->approveSubmission(kReading + decided);
        }
        QVERIFY(reloaded(view));
        QTRY_VERIFY(!old);
        cards = view->findChild<CardColumn*>(inquiries ? QStringLiteral("inquiryCards") : QStringLiteral("submissionCards"));
        QVERIFY(cards && cards->isVisible());
        // A resolved inquiry keeps its row but loses its actions. An approved submission leaves,
        // so the queue holds 199 rows and the card read moves up to row 119.
        if (inquiries)
            QVERIFY(!cards->hasActions(kReading + decided));
        else
            QCOMPARE(cards->model()->rowCount(), kRows - 1);
        QTRY_COMPARE(titleOf(cards, cards->firstVisibleRow()), title);
        const QRect after = cards->visualRect(cards->model()->index(cards->firstVisibleRow(), 0));
        // When a row other than the card read changed, the card's top stays to the pixel.
        if (decided != 0)
            QCOMPARE(after.top(), before.top());
        else  // the card read is shorter now: as deep into it by share
            QVERIFY2(qAbs(double(after.top()) / after.height() - double(before.top()) / before.height()) < 0.01,
                     qPrintable(QStringLiteral("%1 of %2 became %3 of %4").arg(before.top()).arg(before.height()).arg(after.top()).arg(after.height())));
        cardsInViewWhole(cards);
    }

    // The current card's buttons stand where the other cards' painted ones do, in the same
    // places in the card and wide enough for their whole text, at both widths.
    void currentCardActionsMatchThePainted_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<int>("width");
        for (const int width : {1280, 700}) {
            QTest::addRow("review queue at %d", width) << int(AdminSystemGovernanceView::reviewTab) << width;
            QTest::addRow("inquiries at %d", width) << int(AdminSystemGovernanceView::inquiriesTab) << width;
        }
    }
    // The current card's real buttons must sit exactly on the rectangles given for row 0. Shifted
    // by the gap between the first two cards, they must match row 1's painted rectangles, and each
    // must be at least as wide as its size hint.
    void currentCardActionsMatchThePainted()
    {
        QFETCH(int, tab);
        QFETCH(int, width);
        constexpr int kRows = 12;
        if (tab == AdminSystemGovernanceView::inquiriesTab) {
            setInquiries(kRows, [](int i) { return QStringLiteral("Message %1 about the festive order").arg(i); });
        } else {
            Json rows = Json::array();
            for (int i = 0; i < kRows; ++i)
                rows.push_back(Json{{"id", i + 1}, {"status", "pending"}, {"submitted_title", "Organic Honey " + std::to_string(i)}});
            // The queue alone: these are every vendor's submissions.
            f.server.data()["product_submissions"] = rows;
        }
        CardColumn* cards = openCards(tab, 1280, 720);
        QVERIFY(cards);
        if (width != 1280) {
            f.window->resize(width, 720);
            QTRY_COMPARE(f.window->width(), width);
        }
        // The current card is the first; the mouse and the focus are elsewhere.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        cards->setFocus(Qt::OtherFocusReason);
        // A short wait so the live buttons are placed before their geometry is read.
        QTest::qWait(50);
        const QList<QPushButton*> live = cards->actionButtons();
        QVERIFY(!live.isEmpty());
        const QRect first = cards->visualRect(cards->model()->index(0, 0));
        const QRect second = cards->visualRect(cards->model()->index(1, 0));
        const QList<QRect> places = cards->actionRects(0, first);
        const QList<QRect> painted = cards->actionRects(1, second);
        QCOMPARE(places.size(), live.size());
        for (qsizetype i = 0; i < live.size(); ++i) {
            QPushButton* button = live[i];
            QVERIFY(button->isVisible());
            QCOMPARE(button->geometry(), places[i]);
            // Moving the live button down by the distance between the two cards' tops must give
            // the painted button's rectangle.
            QCOMPARE(button->geometry().translated(0, second.top() - first.top()), painted[i]);
            QVERIFY2(button->sizeHint().width() <= button->width(),
                     qPrintable(QStringLiteral("%1 needs %2 px, has %3").arg(button->text()).arg(button->sizeHint().width()).arg(button->width())));
        }
    }

    // A card not yet measured is estimated from its message's characters, whatever their bytes.
    void estimateCountsCharacters_data()
    {
        // Four scripts whose characters take one, two or three UTF-8 bytes, so an estimate
        // counting bytes would come out too large for all but the Latin row.
        QTest::addColumn<QString>("word");
        QTest::newRow("Latin") << QStringLiteral("cartons ");
        QTest::newRow("Cyrillic") << QStringLiteral("\u043a\u043e\u0440\u043e\u0431\u043a\u0438 ");
        QTest::newRow("Greek") << QStringLiteral("\u03ba\u03bf\u03c5\u03c4\u03b9\u03ac ");
        QTest::newRow("CJK") << QStringLiteral("\u8ba2\u5355\u6570\u91cf\u3002");
    }
    void estimateCountsCharacters()
    {
        QFETCH(QString, word);
        constexpr int kRows = 120;
        // About 3000 characters per message. Worked: "cartons " has 8 characters and is repeated
        // 375 times for 3000. The CJK word has 5 characters and is repeated 600 times for 3000
        // characters, which is 9000 UTF-8 bytes.
        setInquiries(kRows, [&word](int) { return word.repeated(3000 / word.size()); });
        CardColumn* cards = openCards(AdminSystemGovernanceView::inquiriesTab);
        QVERIFY(cards);
        const int row = kRows - 1;
        // The last row is far from view, so it is still estimated.
        QVERIFY(!cards->isMeasured(row));
        const int estimate = cards->rowHeight(row, cards->viewport()->width());
        const int exact = cards->exactHeight(row);
        // The estimate must be within a factor of two of the measured height in either direction.
        QVERIFY2(estimate * 2 > exact && estimate < exact * 2, qPrintable(QStringLiteral("%1 estimated, %2 measured").arg(estimate).arg(exact)));
    }

    // Only a card counted as resolved loses its Resolve action: a numeric 3 does, while a string
    // "3", even labelled Closed, keeps it. Resolving sends numeric status 3 with trimmed notes,
    // and after the reload neither card has actions.
    void inquiriesResolveOnlyTheUnresolved()
    {
        central()["inquiries"] = Json::array(
            {Json{{"uid", "inq_a"}, {"name", "A"}, {"subject", "S"}, {"status", 3}},
             Json{{"uid", "inq_b"}, {"name", "B"}, {"subject", "T"}, {"status", "3"}, {"status_label", "Closed"}}});
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::inquiriesTab);
        auto* cards = view->findChild<CardColumn*>(QStringLiteral("inquiryCards"));
        QVERIFY(cards);
        QCOMPARE(cards->model()->rowCount(), 2);
        QVERIFY(!cards->hasActions(0));
        QVERIFY(cards->hasActions(1));
        // A card's readable text starts with the name, then an em dash, then the subject.
        QVERIFY(accessibleText(cards, 0).startsWith(QStringLiteral("A \u2014 S")));
        QVERIFY(accessibleText(cards, 1).startsWith(QStringLiteral("B \u2014 T")));
        FormDialog* dialog = view->resolveInquiry(1);
        dialog->findChild<CorvaniTextField*>(QStringLiteral("inquiryNotes"))->setText(QStringLiteral("  Called back  "));
        f.server.clearRequests();
        dialog->submitRow()->submit();
        const auto request = f.waitForRequest("POST", "/api/central/inquiry/update/");
        QVERIFY(request);
        QCOMPARE(request->path, QByteArray("/api/central/inquiry/update/inq_b"));
        // The status is sent as the number 3, with the notes trimmed.
        QCOMPARE(request->body, QByteArray(R"({"status":3,"admin_notes":"Called back"})"));
        QCOMPARE(f.barText(), QStringLiteral("Inquiry updated."));
        QVERIFY(reloaded(view));
        cards = view->findChild<CardColumn*>(QStringLiteral("inquiryCards"));
        QVERIFY(cards);
        QVERIFY(!cards->hasActions(0) && !cards->hasActions(1));
    }

    // A failed inquiry update shows its message and keeps the dialog open with the notes as typed.
    void failedInquiryUpdateKeepsTheNotes()
    {
        AdminSystemGovernanceView* view = open();
        f.replyWith("POST", QStringLiteral("/api/central/inquiry/update/<uid>"), DevServer::Reply::fail(QString()));
        FormDialog* dialog = view->resolveInquiry(0);
        dialog->findChild<CorvaniTextField*>(QStringLiteral("inquiryNotes"))->setText(QStringLiteral("notes"));
        dialog->submitRow()->submit();
        QCOMPARE(f.barText(), QStringLiteral("Failed to update inquiry."));
        QCOMPARE(f.bar()->background(), QColor(Palette::snackbar));
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->findChild<CorvaniTextField*>(QStringLiteral("inquiryNotes"))->text(), QStringLiteral("notes"));
        dialog->reject();
    }

    // The system tab shows the three stored feedback rows, two with a helpful label. Optimize
    // reports success, then failure once the store is told to fail. With the stored feedback
    // emptied, the reloaded panel has no feedback heading.
    void systemPanelShowsThreeFeedbackRowsAndOptimizes()
    {
        AdminSystemGovernanceView* view = open();
        view->tabs()->setCurrentIndex(AdminSystemGovernanceView::systemTab);
        QCOMPARE(view->findChildren<QLabel*>(QStringLiteral("feedbackComment")).size(), 3);
        QCOMPARE(view->findChildren<QLabel*>(QStringLiteral("feedbackHelpful")).size(), 2);
        f.click(QStringLiteral("optimizeSystem"));
        QCOMPARE(f.barText(), QStringLiteral("System cache purged and optimized."));
        // Set after the first click, so only the second optimize fails.
        central()["optimize_fails"] = true;
        central()["feedback"] = Json::array();
        f.click(QStringLiteral("optimizeSystem"));
        QTRY_COMPARE(f.barText(), QStringLiteral("Optimization failed."));
        f.server.clearRequests();
        view->reload();
        QVERIFY(reloaded(view));
        QVERIFY(view->findChildren<QLabel*>(QStringLiteral("feedbackHeading")).isEmpty());
    }

    // The review queue's decision: "Reject" outlined in the danger red, "Approve as Master"
    // filled in the confirmation green with a check, on the cards painted and on the current
    // card's real buttons alike.
    void reviewDecisionsTakeTheirLooks_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void reviewDecisionsTakeTheirLooks()
    {
        QFETCH(int, width);
        CardColumn* cards = openCards(AdminSystemGovernanceView::reviewTab, width);
        QVERIFY(cards);
        QTRY_VERIFY(cards->model()->rowCount() > 0);
        QTest::qWait(50);  // the cards settle
        saveScreenshot(cards->window(), QStringLiteral("admin_review_queue_%1x720").arg(width));
        // Colours match when each channel is within 12, which allows for antialiasing at the
        // button's edge.
        const auto close = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 12 && qAbs(a.green() - b.green()) <= 12 && qAbs(a.blue() - b.blue()) <= 12;
        };
        // An outline: the danger red at the left edge, halfway down, and the card showing through inside.
        const auto outlined = [&close](const QImage& picture, const QRect& button) {
            bool edge = false;
            for (int x = button.left(); x <= button.left() + 2; ++x)
                edge = edge || close(picture.pixelColor(x, button.center().y()), Palette::danger);
            const QColor inside = picture.pixelColor(button.left() + 6, button.center().y());
            return edge && inside.lightness() > 230;
        };
        // Painted: a card that is not the current one.
        cards->setCurrentIndex(QModelIndex());
        cards->viewport()->update();
        QApplication::processEvents();
        const QImage painted = cards->viewport()->grab().toImage();
        const QRect first = cards->visualRect(cards->model()->index(0, 0));
        // Row 0's two action rectangles: reject first, then approve.
        const QList<QRect> rects = cards->actionRects(0, first);
        QCOMPARE(rects.size(), 2);
        QVERIFY(outlined(painted, rects[0]));
        // Six pixels inside the approve button must be exactly the confirmation green, showing it
        // is filled.
        QCOMPARE(painted.pixelColor(rects[1].left() + 6, rects[1].center().y()), Palette::confirm);
        // Live: the current card's buttons.
        cards->setCurrentIndex(cards->model()->index(0, 0));
        QTRY_COMPARE(cards->actionButtons().size(), 2);
        QPushButton* reject = cards->actionButtons()[0];
        QPushButton* approve = cards->actionButtons()[1];
        QCOMPARE(reject->objectName(), QStringLiteral("rejectSubmission"));
        // As the card shows them, over its white.
        const QImage live = cards->viewport()->grab().toImage();
        QVERIFY(outlined(live, reject->geometry()));
        QCOMPARE(live.pixelColor(approve->geometry().left() + 6, approve->geometry().center().y()), Palette::confirm);
        QVERIFY(!approve->icon().isNull());
    }

    // A vendor sign-in is refused before anything loads. The view shows the refusal text in its
    // empty face and sends no GET to the central API.
    void otherRolesAreRefused()
    {
        // Calling init again replaces the administrator sign-in made before this test with a
        // vendor one.
        f.init(ScreenHarness::kVendorEmail);
        auto* view = f.mountAs(new AdminSystemGovernanceView);
        QTRY_COMPARE(view->face(), DataPage::Face::empty);
        // The empty name matches every label in the panel.
        QVERIFY(labelTexts(view->emptyPanel(), {}).contains(AdminGate::refusalText));
        QCOMPARE(f.countRequests("GET", "/api/central/"), 0);
    }
};

// Creates the application and runs each private slot as a test. The moc include is needed because
// Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(AdminGovernanceTest)
#include "tst_admin_governance.moc"

// Workspace settings against the in-process devserver: what a load shows and holds, what a
// save sends and applies, and the release check of the page.
#include "core/time/CorvaniTimezoneFormatter.h"
#include "devserver/Routes.h"
#include "features/settings/SettingsScreen.h"
#include "shared/controls/MessageBar.h"
#include "support/MnemonicWalker.h"
#include "support/ScreenHarness.h"
#include "support/WindowInput.h"
#include "ui/theme/AppTheme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {
// Path of the settings load; storeSettings replaces its GET handler, and two tests inject faults
// on it.
const QByteArray kRead = "/api/vendor/settings";
// Path the form posts to on Save; cleanup resets its delay because savedZoneFormatsTimes sets it
// to 300 ms.
const QByteArray kSave = "/api/vendor/settings/save";
// Path of the release check; oneCheckForTwoQuickPresses delays it, and cleanup sets the delay back
// to 0.
const QByteArray kCheck = "/api/app-releases/check-update";
// 2025-06-02 04:12:09 UTC.
const QDateTime kInstant = QDateTime(QDate(2025, 6, 2), QTime(4, 12, 9), Qt::UTC);
}  // namespace

// Each slot mounts a fresh window through the harness h. init sets the workspace zone to
// Asia/Kolkata. cleanup restores the stock server routes and delays, so a route replaced or slowed
// in one test does not reach the next.
class TestSettings : public QObject {
    Q_OBJECT
    ScreenHarness h;

    // Mounts a blank root at the given width and pushes a new SettingsScreen. The load is
    // asynchronous, so callers wait with loaded before reading the form.
    SettingsScreen* openSettings(int width = 1280)
    {
        h.mount(new QWidget, width);
        auto* screen = new SettingsScreen;
        h.navigator->push(screen);
        return screen;
    }

    // Waits for the content face. A failed load also reaches it, as saveWaitsForASuccessfulLoad
    // shows, so callers check the error panel separately.
    bool loaded(SettingsScreen* screen) { return h.waitForFace(screen, DataPage::Face::content); }

    // Replaces the GET handler so every load returns this fixed body, captured by value. cleanup
    // re-registers the stock routes afterwards.
    void storeSettings(const Json& data)
    {
        h.server.route("GET", QString::fromLatin1(kRead), true,
                       [data](const DevServer::Request&) { return DevServer::Reply::ok(data); });
    }

    // Looks a widget up by its object name, for example "timezoneField".
    QComboBox* combo(const char* name) { return h.find<QComboBox>(QString::fromLatin1(name)); }
    QCheckBox* box(const char* name) { return h.find<QCheckBox>(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { h.initTestCase(); }
    void init()
    {
        h.init();
        // Rows whose zone is missing or unknown expect Asia/Kolkata. failedSaveKeepsTheZone and
        // theServiceRefusesAnUnknownZone check that a refused save leaves this value in place.
        CorvaniTimezoneFormatter::setWorkspaceTimezone(QStringLiteral("Asia/Kolkata"));
    }
    void cleanup()
    {
        // The harness is torn down before the routes are re-registered, so the stock routes are
        // what the next test starts with.
        h.cleanup();
        registerSettingsRoutes(h.server);
        h.server.setPathDelayMs(kSave, 0);
        h.server.setPathDelayMs(kCheck, 0);
    }

    // Each row has a raw reply body, the text each combo shows, the value the form holds behind
    // it, and the email, sound and auto-assign switches in that order.
    void readsTheStoredSettings_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("zoneShown");
        QTest::addColumn<QString>("zoneHeld");
        QTest::addColumn<QString>("currencyShown");
        QTest::addColumn<QString>("currencyHeld");
        QTest::addColumn<QList<bool>>("switches");

        // Keys may sit under "settings"; the text "1", the number 1 and true all turn a switch on.
        QTest::newRow("under settings, flags as 1") << R"({"settings": {"timezone": "Asia/Dubai", "default_currency": "USD", "notification_email": "1", "notification_sound": 1, "auto_assign_agents": true}})"
                                                    << "Asia/Dubai (GST UTC+04:00)" << "Asia/Dubai" << "USD ($ US Dollar)" << "USD"
                                                    << QList<bool>{true, true, true};
        // Keys may also sit at the top level; "0", false and 0 are off, and a missing currency
        // falls back to INR.
        QTest::newRow("keys on the data, flags off") << R"({"timezone": "UTC", "notification_email": "0", "notification_sound": false, "auto_assign_agents": 0})"
                                                     << "UTC (Universal Coordinated Time +00:00)" << "UTC"
                                                     << "INR (\u20b9 Indian Rupee)" << "INR" << QList<bool>{false, false, false};
        // Only "1", 1 or true count as on, so the text "true" leaves the email switch off.
        QTest::newRow("true as text is off, missing is off") << R"({"settings": {"notification_email": "true"}})"
                                                             << "Asia/Kolkata (IST UTC+05:30)" << "Asia/Kolkata"
                                                             << "INR (\u20b9 Indian Rupee)" << "INR" << QList<bool>{false, false, false};
        // A zone that does not parse falls back to Asia/Kolkata for both the shown text and the
        // held value.
        QTest::newRow("unknown zone") << R"({"settings": {"timezone": "Mars/Olympus"}})" << "Asia/Kolkata (IST UTC+05:30)"
                                      << "Asia/Kolkata" << "INR (\u20b9 Indian Rupee)" << "INR" << QList<bool>{false, false, false};
        // A valid zone or currency outside the offered lists is kept and shown as its bare code,
        // without a label.
        QTest::newRow("known zone and currency outside the lists") << R"({"settings": {"timezone": "Asia/Tokyo", "default_currency": "JPY"}})"
                                                                   << "Asia/Tokyo" << "Asia/Tokyo" << "JPY" << "JPY"
                                                                   << QList<bool>{false, false, false};
    }
    void readsTheStoredSettings()
    {
        QFETCH(QString, data);
        QFETCH(QString, zoneShown);
        QFETCH(QString, zoneHeld);
        QFETCH(QString, currencyShown);
        QFETCH(QString, currencyHeld);
        QFETCH(QList<bool>, switches);
        // The row strings are valid JSON, so the parse result is dereferenced without a check.
        storeSettings(*cjson::parse(data.toUtf8()));
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QCOMPARE(combo("timezoneField")->currentText(), zoneShown);
        QCOMPARE(combo("currencyField")->currentText(), currencyShown);
        // held() is the value the form would save, compared separately from the combo's display
        // text.
        QCOMPARE(screen->held().timezone, zoneHeld);
        QCOMPARE(screen->held().defaultCurrency, currencyHeld);
        // The braced list is wrapped in parentheses so its commas do not split the macro
        // arguments.
        QCOMPARE((QList<bool>{box("emailSwitch")->isChecked(), box("soundSwitch")->isChecked(), box("autoAssignSwitch")->isChecked()}),
                 switches);
    }

    // Every field goes out as text. The number 7 becomes "7", the three switches flip from on to
    // "0", and the padded hours arrive trimmed. A successful reply shows the confirm bar and moves
    // the workspace zone to Asia/Tokyo.
    void saveSendsSevenTexts()
    {
        storeSettings(Json{{"settings", {{"timezone", "Asia/Tokyo"}, {"default_currency", "JPY"}, {"language", 7},
                                         {"notification_email", "1"}, {"notification_sound", "1"}, {"auto_assign_agents", "1"}}}});
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        // Presses 8 px from the left edge at mid-height to toggle each switch once.
        for (const char* name : {"emailSwitch", "soundSwitch", "autoAssignSwitch"})
            QTest::mouseClick(box(name), Qt::LeftButton, {}, QPoint(8, box(name)->height() / 2));
        QVERIFY(h.type(QStringLiteral("hoursField"), QStringLiteral("  10:00 - 19:00  ")));
        // Return in the hours field submits the form, so the save button is never clicked here.
        QTest::keyClick(h.find(QStringLiteral("hoursField")), Qt::Key_Return);  // Return submits
        // Yields no request if no POST to the save path arrives in time.
        const auto request = h.waitForRequest("POST", kSave);
        QVERIFY(request);
        QCOMPARE(ScreenHarness::bodyOf(*request),
                 (Json{{"timezone", "Asia/Tokyo"}, {"default_currency", "JPY"}, {"language", "7"},
                       {"notification_email", "0"}, {"notification_sound", "0"}, {"auto_assign_agents", "0"},
                       {"business_operating_hours", "10:00 - 19:00"}}));
        QCOMPARE(h.barText(), QStringLiteral("Workspace settings saved successfully."));
        QCOMPARE(h.bar()->background(), Palette::confirm);
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Tokyo"));
    }

    // Scrolling the page with the mouse over a drop-down passes the turn to the page: what
    // Save sends is what the user chose, and the button's label reads as written after it.
    void scrollingOverAListChangesNothingSaved_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("language") << "languageField";
        QTest::newRow("time zone") << "timezoneField";
        QTest::newRow("currency") << "currencyField";
    }
    // The page scrolls, not the combo under the wheel. Focus stays off the combo, and Save posts
    // the stored values unchanged.
    void scrollingOverAListChangesNothingSaved()
    {
        QFETCH(QString, list);
        storeSettings(Json{{"settings", {{"timezone", "Asia/Kolkata"}, {"default_currency", "INR"}, {"language", "en"}}}});
        SettingsScreen* screen = openSettings(1280);
        // A 480 px height makes the settings page taller than its viewport, so a vertical scroll
        // is possible.
        h.resize(1280, 480);
        QVERIFY(loaded(screen));
        QLineEdit* hours = h.find<QLineEdit>(QStringLiteral("hoursField"));
        // Focus is put elsewhere first, so the check at the end shows the wheel did not move focus
        // onto the combo.
        hours->setFocus();
        QTRY_VERIFY(hours->hasFocus());
        QComboBox* box = h.find<QComboBox>(list);
        QVERIFY(box);
        box->ensurePolished();
        QScrollArea* page = nullptr;
        // Climbs the parents to the first QScrollArea enclosing the combo.
        for (QWidget* up = box->parentWidget(); up && !page; up = up->parentWidget())
            page = qobject_cast<QScrollArea*>(up);
        QVERIFY(page);
        // Brings the combo into view and records the scroll position the wheel must then pass.
        page->ensureWidgetVisible(box);
        const int scrolledTo = page->verticalScrollBar()->value();
        // Two downward wheel steps at the combo's centre; the page's scroll bar must move past
        // scrolledTo.
        WindowInput::wheel(box, box->rect().center(), -1);
        WindowInput::wheel(box, box->rect().center(), -1);
        QVERIFY(page->verticalScrollBar()->value() > scrolledTo);
        QVERIFY(!box->hasFocus());

        QVERIFY(h.click(QStringLiteral("saveButton")));
        const auto request = h.waitForRequest("POST", kSave);
        QVERIFY(request);
        const Json body = ScreenHarness::bodyOf(*request);
        // Each value equals what storeSettings returned, so neither wheel step changed a
        // selection.
        QCOMPARE(body.value("language", Json()), Json("en"));
        QCOMPARE(body.value("timezone", Json()), Json("Asia/Kolkata"));
        QCOMPARE(body.value("default_currency", Json()), Json("INR"));
        QCOMPARE(h.barText(), QStringLiteral("Workspace settings saved successfully."));
        // QTRY is used because the button can turn enabled again only after the reply.
        QTRY_VERIFY(h.find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
        VERIFY_NO_MANGLED_LABELS(screen);
        // After the save, the drawn label must still contain its ampersand exactly as written.
        QVERIFY(MnemonicWalker::drawnTexts(screen).contains(QStringLiteral("Save Settings & Sync Timezone")));
    }

    void savedZoneFormatsTimes_data()
    {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("page open") << false;
        QTest::newRow("page closed before the reply") << true;
    }
    // With the Kolkata offset of +05:30, kInstant's 04:12 UTC prints as 09:42 AM. After Asia/Dubai
    // is saved, the +04:00 offset gives 08:12 AM, whether or not the page is still open when the
    // reply lands.
    void savedZoneFormatsTimes()
    {
        QFETCH(bool, closeFirst);
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QCOMPARE(CorvaniTimezoneFormatter::formatDateTime(kInstant), QStringLiteral("02 Jun 2025, 09:42 AM"));
        QComboBox* zone = combo("timezoneField");
        // Selects the item by its zone id, not by its display text.
        zone->setCurrentIndex(zone->findData(QStringLiteral("Asia/Dubai")));
        if (closeFirst)
            h.server.setPathDelayMs(kSave, 300);
        QVERIFY(h.click(QStringLiteral("saveButton")));
        QVERIFY(h.waitForRequest("POST", kSave));
        if (closeFirst) {
            // QPointer turns null once the screen is destroyed, so the QTRY waits until the widget
            // is really gone.
            QPointer<SettingsScreen> gone(screen);
            h.navigator->pop();
            QTRY_VERIFY(!gone);
        }
        // QTRY waits out the delayed reply before checking the zone applied by the save.
        QTRY_COMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Dubai"));
        QCOMPARE(CorvaniTimezoneFormatter::formatDateTime(kInstant), QStringLiteral("02 Jun 2025, 08:12 AM"));
        // The next sign-in carries the zone too.
        QCOMPARE(QString::fromStdString(h.server.findUserByLogin(QString::fromLatin1(ScreenHarness::kVendorEmail))->value("timezone", "")),
                 QStringLiteral("Asia/Dubai"));
    }

    void failedSaveKeepsTheZone_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("bar");
        // A JSON error body shows its own message; an HTML body gets a generic text with the
        // status code.
        QTest::newRow("JSON 500") << int(DevServer::Fault::JsonServerError) << "Server Error";
        QTest::newRow("HTML 500") << int(DevServer::Fault::HtmlServerError) << "Server error (HTTP 500)";
    }
    // A refused save shows the danger bar and leaves the workspace zone at Asia/Kolkata. The form
    // keeps Europe/London, and Save stays enabled for another try.
    void failedSaveKeepsTheZone()
    {
        QFETCH(int, fault);
        QFETCH(QString, bar);
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QComboBox* zone = combo("timezoneField");
        zone->setCurrentIndex(zone->findData(QStringLiteral("Europe/London")));
        h.server.injectFault(DevServer::Fault(fault), kSave);
        QVERIFY(h.click(QStringLiteral("saveButton")));
        QCOMPARE(h.barText(), bar);
        QCOMPARE(h.bar()->background(), Palette::danger);
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Kolkata"));
        QCOMPARE(screen->held().timezone, QStringLiteral("Europe/London"));
        QVERIFY(h.find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
    }

    // Adds a zone the list never offers, so that only the server can refuse it. Its message is
    // shown in the bar, and the workspace zone does not change.
    void theServiceRefusesAnUnknownZone()
    {
        // The form never offers one; the service's own check is what keeps a stored record sane.
        storeSettings(Json{{"settings", {{"timezone", "Asia/Kolkata"}}}});
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QComboBox* zone = combo("timezoneField");
        zone->addItem(QStringLiteral("Nowhere/Land"), QStringLiteral("Nowhere/Land"));
        zone->setCurrentIndex(zone->count() - 1);
        QVERIFY(h.click(QStringLiteral("saveButton")));
        QCOMPARE(h.barText(), QStringLiteral("The selected timezone is invalid."));
        QCOMPARE(CorvaniTimezoneFormatter::workspaceTimezone(), QStringLiteral("Asia/Kolkata"));
    }

    // A failed first load shows the error panel and disables Save. Return in the hours field must
    // then post nothing either.
    void saveWaitsForASuccessfulLoad()
    {
        // (A refused session would leave for the sign-in page: a failure of the service instead.)
        h.server.injectFault(DevServer::Fault::JsonServerError, kRead);
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QVERIFY(h.find(QStringLiteral("settingsError")));
        QCOMPARE(h.find<QLabel>(QStringLiteral("settingsErrorText"))->text(), QStringLiteral("Server Error"));
        QVERIFY(!h.find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
        QTest::keyClick(h.find(QStringLiteral("hoursField")), Qt::Key_Return);
        // A fixed wait, because the test asserts that a POST is absent and there is nothing to
        // poll for.
        QTest::qWait(100);
        QCOMPARE(h.countRequests("POST", kSave), 0);
    }

    // A 2 MB refusal without a space, on the load and on the save: what shows is the capped
    // text, and the window keeps its width.
    void longRefusalsAreCapped_data()
    {
        QTest::addColumn<bool>("onSave");
        QTest::newRow("load") << false;
        QTest::newRow("save") << true;
    }
    void longRefusalsAreCapped()
    {
        QFETCH(bool, onSave);
        // Expected text: 1000 'm' characters followed by one ellipsis character.
        const QString capped = QString(1000, QLatin1Char('m')) + QChar(0x2026);
        h.server.injectFault(DevServer::Fault::LongMessage, onSave ? kSave : kRead);
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        if (onSave) {
            QVERIFY(h.click(QStringLiteral("saveButton")));
            QCOMPARE(h.barText(), capped);
        } else {
            // The load error label appears asynchronously, so the test waits for it rather than
            // finding it at once.
            auto* error = h.waitFor<QLabel>(QStringLiteral("settingsErrorText"));
            QVERIFY(error);
            QCOMPARE(error->text(), capped);
        }
        // The long unbroken text must not widen the 1280 px window.
        QCOMPARE(h.window->width(), 1280);
    }

    // After a good load the currency is changed to EUR. A reload that fails keeps that unsaved
    // edit with Save enabled. Retry loads again, and the test expects the stored INR back with the
    // error panel gone.
    void aFailedLoadKeepsTheForm()
    {
        h.init();
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QComboBox* currency = combo("currencyField");
        currency->setCurrentIndex(currency->findData(QStringLiteral("EUR")));
        h.server.injectFault(DevServer::Fault::HtmlServerError, kRead);
        // F5 on the screen starts a reload.
        QTest::keyClick(screen, Qt::Key_F5);
        QTRY_VERIFY(h.find(QStringLiteral("settingsError")));
        QVERIFY(loaded(screen));
        QCOMPARE(screen->held().defaultCurrency, QStringLiteral("EUR"));
        QVERIFY(h.find<QPushButton>(QStringLiteral("saveButton"))->isEnabled());
        QVERIFY(h.click(QStringLiteral("retryButton")));
        // INR comes from the stock routes and replaces the unsaved EUR.
        QTRY_COMPARE(screen->held().defaultCurrency, QStringLiteral("INR"));
        QVERIFY(loaded(screen));
        QVERIFY(!h.find(QStringLiteral("settingsError")));
    }

    // The 300 ms delay keeps the first check pending, so the second press lands while the tile is
    // disabled and only one GET is counted.
    void oneCheckForTwoQuickPresses()
    {
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        h.server.setPathDelayMs(kCheck, 300);
        auto* tile = h.find<QPushButton>(QStringLiteral("checkUpdateTile"));
        QTest::mouseClick(tile, Qt::LeftButton);
        QTest::mouseClick(tile, Qt::LeftButton);
        QVERIFY(!tile->isEnabled());
        // The longer wait covers the delayed reply before the up-to-date bar appears.
        QCOMPARE(h.barText(kEventWaitMs), QStringLiteral("Corvani OS is up to date (v9.0.8)."));
        QCOMPARE(h.bar()->background(), Palette::accent);
        QCOMPARE(h.countRequests("GET", kCheck), 1);
        // The tile is enabled again once the reply has been handled.
        QVERIFY(tile->isEnabled());
    }

    void aNewerReleaseOpensTheUpdateScreen()
    {
        // Edits the server's release record in place, so the check reports 9.1.0 as the newest
        // release.
        Json& release = h.server.release();
        release["latest_version"] = "9.1.0";
        release["latest_version_code"] = 910;
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QVERIFY(h.click(QStringLiteral("checkUpdateTile")));
        // The screen now on top is identified by its class name.
        QTRY_COMPARE(QString::fromLatin1(h.navigator->current()->metaObject()->className()),
                     QStringLiteral("MandatoryUpdateScreen"));
    }

    void clearCacheAndFixedFacts()
    {
        SettingsScreen* screen = openSettings();
        QVERIFY(loaded(screen));
        QVERIFY(h.click(QStringLiteral("clearCacheTile")));
        QCOMPARE(h.barText(), QStringLiteral("App cache cleared successfully."));
        // The cache message stays up for 4000 ms.
        QCOMPARE(h.bar()->durationMs(), 4000);
        QVERIFY(h.find<QLabel>(QStringLiteral("markerValue"))->text().endsWith(QStringLiteral(" (Active)")));
    }
};

// The Q_OBJECT class is defined in this .cpp, so the generated moc file is included below it.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"

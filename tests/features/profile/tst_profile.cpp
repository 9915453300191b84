// The profile page against the in-process devserver: the quota figures and the location line,
// the edit gating and the keys an edit sends, the dialogs kept open on a refusal, the logo's
// address checks, and sign-out whatever the service answers.
#include "support/ScreenHarness.h"

#include "devserver/Routes.h"
#include "features/authentication/LoginScreen.h"
#include "features/profile/ProfileRecords.h"
#include "features/profile/ProfileScreen.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/MessageBar.h"
#include "shared/dialogs/Sheets.h"
#include "support/MnemonicWalker.h"
#include "support/PaintedText.h"
#include "support/Pixels.h"
#include "features/SaveScreenshot.h"
#include "ui/theme/AppTheme.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

namespace {
// kProfile is loaded and reloaded, kUpdate receives both the details form and the logo, and
// kStatus feeds the plan chip and the quota rows.
const QByteArray kProfile = "/api/vendor/profile";
const QByteArray kUpdate = "/api/vendor/profile/update";
const QByteArray kStatus = "/api/vendor/subscription/status";
}  // namespace

class ProfileTest : public QObject {
    Q_OBJECT
    ScreenHarness f;

    ProfileScreen* open(int width = 1280) { return f.mountLoaded(new ProfileScreen, "the profile page", width); }

    // A missing label yields a placeholder naming it instead of null, so the comparison fails with
    // a readable value rather than crashing.
    QString text(const char* name) const
    {
        auto* label = f.find<QLabel>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }

    // Null when no dialog is open or when the open one is not a form.
    FormDialog* formDialog() const { return qobject_cast<FormDialog*>(f.dialog()); }

    // Serves a success reply carrying the given data for the status path, for the plan and quota
    // tests.
    void serveStatus(const Json& data)
    {
        f.replyWith("GET", QString::fromLatin1(kStatus), DevServer::Reply::ok(data));
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    // Billing and auth routes are registered beside the profile routes because the page loads the
    // subscription status and sign-out posts to the logout path.
    void init()
    {
        f.init();
        registerProfileRoutes(f.server);
        registerBillingRoutes(f.server);
        registerAuthRoutes(f.server);
    }
    void cleanup() { f.cleanup(); }

    // Checks the stored demo profile as shown. The signature tile only has to end in (Enforced).
    void demoProfileShows()
    {
        auto* page = open();
        QCOMPARE(text("businessName"), QStringLiteral("Sunrise Organics"));
        QCOMPARE(text("storefront"), QStringLiteral("Storefront: s/sunrise-organics"));
        QCOMPARE(text("tileLocation"), QStringLiteral("14 Residency Road, Bengaluru, Karnataka, India"));
        QCOMPARE(text("tileTenant"), QStringLiteral("vnd_5f2c9a7e41"));
        QVERIFY(text("tileSignature").endsWith(QStringLiteral(" (Enforced)")));
        // The demo plan renews twelve days from now, sent as a calendar date.
        const QString renews = text("renews");
        QVERIFY2(renews.startsWith(QStringLiteral("Renews: ")), qPrintable(renews));
        // Skips the 8 characters of "Renews: " and parses the rest as an ISO date. The check then
        // allows one day either side of twelve.
        const QDate day = QDate::fromString(renews.mid(8), Qt::ISODate);
        QVERIFY2(day.isValid(), qPrintable(renews));
        QVERIFY(qAbs(QDate::currentDate().daysTo(day) - 12) <= 1);
        QTRY_VERIFY(f.find<AvatarView>(QStringLiteral("profileAvatar"))->showsPicture());
        QVERIFY(page->editAction()->isEnabled());
        VERIFY_NO_MANGLED_LABELS(page);
    }

    // Figures and bar of a quota row from what the status carries.
    void quotas_data()
    {
        QTest::addColumn<QByteArray>("quotas");
        QTest::addColumn<QString>("figures");
        QTest::addColumn<int>("fill");  // per mille
        QTest::addColumn<bool>("critical");
        // fill is used over limit in per mille. 9 of 10 gives 900 and 10 of 11 gives 909, from
        // 909.09 truncated. Because 900 is not critical and 909 is, the critical mark lies between
        // the two.
        QTest::newRow("9 of 10") << QByteArray(R"({"contacts_used":9,"contacts_limit":10})") << "9 / 10" << 900 << false;
        QTest::newRow("10 of 11") << QByteArray(R"({"contacts_used":10,"contacts_limit":11})") << "10 / 11" << 909 << true;
        // A zero limit gives 0 fill instead of a division by zero, and being over the limit caps
        // the fill at 1000.
        QTest::newRow("limit 0") << QByteArray(R"({"contacts_used":5,"contacts_limit":0})") << "5 / 0" << 0 << false;
        QTest::newRow("over the limit") << QByteArray(R"({"contacts_used":30,"contacts_limit":20})") << "30 / 20" << 1000 << true;
        // Integer texts read as numbers. Fraction texts show 0 / 1 with no fill, unlike numeric
        // fractions, which truncate: 2.9 of 4.7 reads 2 / 4 and fills 500.
        QTest::newRow("integer texts") << QByteArray(R"({"contacts_used":"40","contacts_limit":"80"})") << "40 / 80" << 500 << false;
        QTest::newRow("fraction texts") << QByteArray(R"({"contacts_used":"1.5","contacts_limit":"1.5"})") << "0 / 1" << 0 << false;
        QTest::newRow("fractions truncated") << QByteArray(R"({"contacts_used":2.9,"contacts_limit":4.7})") << "2 / 4" << 500 << false;
        // With both keys absent, used reads 0 and the limit 10000.
        QTest::newRow("absent pair") << QByteArray(R"({})") << "0 / 10000" << 0 << false;
    }
    void quotas()
    {
        QFETCH(QByteArray, quotas);
        QFETCH(QString, figures);
        QFETCH(int, fill);
        QFETCH(bool, critical);
        serveStatus(Json{{"plan_title", "Pro"}, {"quotas", *cjson::parse(quotas)}});
        open();
        QWidget* row = f.find(QStringLiteral("quotaContacts"));
        QVERIFY(row);
        QCOMPARE(row->findChild<QLabel*>(QStringLiteral("quotaFigures"))->text(), figures);
        auto* bar = row->findChild<QProgressBar*>(QStringLiteral("quotaBar"));
        QCOMPARE(bar->value(), fill);
        QCOMPARE(bar->property("critical").toBool(), critical);
    }

    // A status without quotas shows no gauge figures; one nested under "data" is read inside.
    void statusShapes_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("plan");  // empty: no chip
        QTest::addColumn<bool>("gauges");
        // The chip shows the plan title in capitals, or ACTIVE SAAS PLAN without one. A status
        // with no quotas key has no gauge rows, while an empty quotas object still has them.
        QTest::newRow("no quotas") << QByteArray(R"({"plan_title":"Starter"})") << "STARTER" << false;
        QTest::newRow("nested") << QByteArray(R"({"data":{"plan_title":"Inner","quotas":{"contacts_used":1}}})") << "INNER" << true;
        QTest::newRow("no title") << QByteArray(R"({"quotas":{}})") << "ACTIVE SAAS PLAN" << true;
    }
    void statusShapes()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, plan);
        QFETCH(bool, gauges);
        serveStatus(*cjson::parse(data));
        open();
        QCOMPARE(f.find<QWidget>(QStringLiteral("planChip")) != nullptr, !plan.isEmpty());
        QCOMPARE(f.find(QStringLiteral("quotaContacts")) != nullptr, gauges);
        QCOMPARE(f.find(QStringLiteral("quotaSeats")) != nullptr, gauges);
    }

    void statusNeverLoadedShowsRetry()
    {
        // An HTML 500 on the status leaves no chip and no gauges. subscriptionRetry must then
        // fetch the status again and bring the gauges in.
        f.server.injectFault(DevServer::Fault::HtmlServerError, kStatus);
        open();
        QVERIFY(!f.find(QStringLiteral("planChip")));
        QVERIFY(!f.find(QStringLiteral("quotaContacts")));
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("subscriptionRetry")));
        QVERIFY(f.waitForRequest("GET", kStatus));
        QVERIFY(f.waitFor(QStringLiteral("quotaContacts")));
    }

    // The line joins the keys present with a comma and a space; null and absent keys are skipped,
    // and blank values are kept unchanged. The fallback appears only when the joined line trims to
    // nothing, so a single blank city gives it, but two blanks joined by a comma do not.
    void location_data()
    {
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("line");
        QTest::newRow("all") << QByteArray(R"({"address":"1 Main","city":"Pune","state":"MH","country":"India"})") << "1 Main, Pune, MH, India";
        QTest::newRow("no city") << QByteArray(R"({"address":"1 Main","state":"MH","country":"India"})") << "1 Main, MH, India";
        QTest::newRow("blank city kept") << QByteArray(R"({"address":"1 Main","city":"  ","country":"India"})") << "1 Main,   , India";
        QTest::newRow("none") << QByteArray(R"({})") << "Location not specified";
        QTest::newRow("one blank") << QByteArray(R"({"city":"  "})") << "Location not specified";
        QTest::newRow("blanks joined") << QByteArray(R"({"city":" ","state":" "})") << " ,  ";
        QTest::newRow("nulls") << QByteArray(R"({"address":null,"city":"Goa"})") << "Goa";
    }
    void location()
    {
        QFETCH(QByteArray, profile);
        QFETCH(QString, line);
        QCOMPARE(profile::locationOf(*cjson::parse(profile)), line);
    }

    // Editing waits for a loaded profile. A profile never read is a failure with Retry in place
    // of cards with defaults; a failed reload keeps the cards, the logo and editing, under a banner.
    void editGating()
    {
        // A JSON 500 on the first load gives the error face with no edit controls. Calling
        // openEditProfileDialog directly still opens nothing within 200 ms.
        f.server.injectFault(DevServer::Fault::JsonServerError, kProfile);
        auto* page = new ProfileScreen;
        f.mount(page);
        QVERIFY(f.waitForFace(page, DataPage::Face::error));
        QCOMPARE(page->errorText(), QStringLiteral("Server Error"));
        QVERIFY(!page->profileLoaded());
        QVERIFY(!page->editAction()->isEnabled());
        QVERIFY(!f.find(QStringLiteral("editDetails")));
        QVERIFY(!f.find(QStringLiteral("tileLocation")));
        page->openEditProfileDialog();
        QVERIFY(!f.dialog(200));

        // Retry against the stock route loads the profile and enables editing, with no banner
        // after a good load.
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("retryButton")));
        QVERIFY(f.waitForRequest("GET", kProfile));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QTRY_VERIFY(page->editAction()->isEnabled());
        QVERIFY(f.find<QPushButton>(QStringLiteral("editDetails"))->isEnabled());
        QVERIFY(!f.find(QStringLiteral("profileErrorBanner")));

        // A failed reload after a good load keeps the content face and every edit control under a
        // banner. The banner's own retry removes it once the fetch succeeds.
        f.server.injectFault(DevServer::Fault::JsonServerError, kProfile);
        page->reload();
        QVERIFY(f.waitFor(QStringLiteral("profileErrorBanner")));
        QCOMPARE(page->face(), DataPage::Face::content);
        QVERIFY(page->editAction()->isEnabled());
        QVERIFY(f.find<QPushButton>(QStringLiteral("editDetails"))->isEnabled());
        QVERIFY(f.find<QPushButton>(QStringLiteral("changeLogo"))->isEnabled());
        f.server.clearRequests();
        QVERIFY(f.click(QStringLiteral("profileRetry")));
        QVERIFY(f.waitForRequest("GET", kProfile));
        QTRY_VERIFY(!f.find(QStringLiteral("profileErrorBanner")));
    }

    // The city is typed with padding and the website cleared. Exactly twelve keys must be sent,
    // the ones editedKeys names, trimmed, with the emptied field sent as "" rather than left out,
    // and no logo_url, which has its own dialog. After saving, the dialog closes and the reload
    // shows the new city.
    void editSendsTwelveTrimmedKeys()
    {
        open();
        QVERIFY(f.click(QStringLiteral("editDetails")));
        QVERIFY(formDialog());
        QVERIFY(f.type(QStringLiteral("field_city"), QStringLiteral("  Mysuru  ")));
        QVERIFY(f.type(QStringLiteral("field_website"), QString()));
        f.server.clearRequests();
        formDialog()->submitRow()->submitButton()->click();
        const auto sent = f.waitForRequest("POST", kUpdate);
        QVERIFY(sent);
        const Json body = ScreenHarness::bodyOf(*sent);
        QCOMPARE(int(body.size()), 12);
        for (const QString& key : profile::editedKeys())
            QVERIFY2(body.contains(key.toStdString()), qPrintable(key));
        QCOMPARE(body["city"], "Mysuru");
        QCOMPARE(body["website"], "");
        QCOMPARE(body["title"], "Sunrise Organics");
        QVERIFY(!body.contains("logo_url"));
        QTRY_VERIFY(!f.dialog(0));
        QCOMPARE(f.barText(), QStringLiteral("Business profile updated successfully."));
        QVERIFY(f.waitForRequest("GET", kProfile));
        QTRY_COMPARE(text("tileLocation"), QStringLiteral("14 Residency Road, Mysuru, Karnataka, India"));
    }

    // The edit form opens on each field's start, wherever the text is wider than its field:
    // the cursor at the start and the first characters painted inside the field.
    void editFieldsOpenAtTheirStart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("longValues");
        QTest::newRow("demo profile 700") << 700 << false;
        QTest::newRow("long values 700") << 700 << true;
        QTest::newRow("long values 1280") << 1280 << true;
    }
    void editFieldsOpenAtTheirStart()
    {
        QFETCH(int, width);
        QFETCH(bool, longValues);
        if (longValues) {
            // The long values are written to the stored workspace data before the page opens, so
            // they reach the form through the normal load.
            Json& stored = f.server.workspace(1)["vendor_profile"];
            stored["website"] = "https://www.sunriseorganics.test/stores/karnataka/bengaluru/residency-road/cold-pressed-oils";
            stored["address"] = "No. 14, Second Floor, Residency Road Commercial Complex, opposite the Mayo Hall bus stop";
            stored["description"] = "Cold pressed groundnut, sesame and coconut oils from our own mills in Mysuru and Mandya since 1998";
        }
        open(width);
        QVERIFY(f.click(QStringLiteral("editDetails")));
        QVERIFY(formDialog());
        QVERIFY(QTest::qWaitForWindowExposed(formDialog()));
        saveScreenshot(formDialog()->window(), QStringLiteral("profile_edit_%1x720_%2").arg(width).arg(longValues ? QStringLiteral("long") : QStringLiteral("demo")));
        int cut = 0;  // fields whose text is wider than they are
        for (QLineEdit* edit : formDialog()->findChildren<QLineEdit*>()) {
            // The field the form focuses holds its text selected, to be typed over whole.
            if (!edit->objectName().startsWith(u"field_") || edit->text().isEmpty() || edit->selectedText() == edit->text())
                continue;
            // With the cursor at 0 the start stays in view. The field is then rendered to a device
            // that records each painted text and its box, and that box must not begin left of the
            // field's edge.
            QCOMPARE(edit->cursorPosition(), 0);
            if (edit->fontMetrics().horizontalAdvance(edit->text()) > edit->width())
                ++cut;
            TextDevice device(edit->size());
            edit->render(&device);
            const int at = int(device.texts().indexOf(edit->text()));
            QVERIFY2(at >= 0, qPrintable(edit->objectName()));
            QVERIFY2(device.boxes().at(at).left() >= 0,
                     qPrintable(QStringLiteral("%1 starts at x %2").arg(edit->objectName()).arg(device.boxes().at(at).left())));
        }
        QVERIFY(cut > 0);  // the case that matters is there
    }

    // Refusals keep the dialog with what was typed; the client's own check sends nothing.
    void editStaysOpen_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("bar");  // empty: refused before sending
        // A slug with a space passes the form and is refused by the service, whose message appears
        // in the dialog's danger bar. A blank name is stopped before sending, shown in the submit
        // row's error label with no request made.
        QTest::newRow("slug with space") << "field_slug" << "sunrise organics"
                                         << "The slug may only contain lower-case letters, numbers and dashes.";
        QTest::newRow("blank name") << "field_title" << "   " << QString();
    }
    void editStaysOpen()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(QString, bar);
        auto* page = open();
        QVERIFY(f.click(QStringLiteral("editDetails")));
        QVERIFY(f.type(field, value));
        f.server.clearRequests();
        formDialog()->submitRow()->submitButton()->click();
        if (bar.isEmpty()) {
            QTRY_COMPARE(formDialog()->submitRow()->errorLabel()->text(), QStringLiteral("Business name is required"));
            QCOMPARE(f.countRequests("POST", kUpdate), 0);
        } else {
            QVERIFY(f.waitForRequest("POST", kUpdate));
            QCOMPARE(f.barText(), bar);
            // In the dialog, where the user is, not on the page behind it.
            QVERIFY(!MessageBar::current(page));
            QVERIFY(MessageBar::current(formDialog()));
            QCOMPARE(MessageBar::current(formDialog())->background(), MessageBar::colour(MessageBar::Tone::danger));
        }
        // In both cases the dialog stays open, leaves its busy state and keeps the typed value.
        QVERIFY(formDialog());
        QTRY_VERIFY(!formDialog()->submitRow()->isBusy());
        QCOMPARE(f.find<QLineEdit>(field)->text(), value);
    }

    // What the logo dialog sends: nothing for a blank address; the address as typed otherwise,
    // and the page fetches only web addresses with a host.
    void logo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<bool>("picture");
        QTest::newRow("blank") << QStringLiteral("   ") << false << false;
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd") << true << false;
        QTest::newRow("no host") << QStringLiteral("http:///logo.png") << true << false;
        QTest::newRow("web address") << QStringLiteral("@origin/media/avatars/1.png") << true << true;
    }
    void logo()
    {
        QFETCH(QString, typed);
        QFETCH(bool, sent);
        QFETCH(bool, picture);
        auto* page = open();
        const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(f.server.port());
        // @origin is replaced with this devserver's address and port, so the web-address row's
        // picture is served by the same server.
        typed.replace(QStringLiteral("@origin"), origin);
        QVERIFY(f.click(QStringLiteral("changeLogo")));
        QVERIFY(f.type(QStringLiteral("logoUrl"), typed));
        f.server.clearRequests();
        formDialog()->submitRow()->submitButton()->click();
        QTRY_VERIFY(!f.dialog(0));
        if (!sent) {
            QTest::qWait(100);
            QCOMPARE(f.countRequests("POST", kUpdate), 0);
            return;
        }
        const auto request = f.waitForRequest("POST", kUpdate);
        QVERIFY(request);
        // The body carries only logo_url, with the typed address trimmed.
        QCOMPARE(ScreenHarness::bodyOf(*request), (Json{{"logo_url", typed.trimmed().toStdString()}}));
        QCOMPARE(f.barText(), QStringLiteral("Logo updated successfully."));
        QVERIFY(f.waitForFace(page, DataPage::Face::content));
        QTRY_COMPARE(page->profile().value("logo_url", std::string()), typed.toStdString());
        f.server.clearRequests();
        auto* avatar = f.find<AvatarView>(QStringLiteral("profileAvatar"));
        if (picture) {
            QTRY_VERIFY(avatar->showsPicture());
        } else {
            // An address without a web host must not be fetched: no /media/ request goes out, and
            // the avatar shows the initial S instead of a picture.
            QTest::qWait(100);
            QVERIFY(!avatar->showsPicture());
            QCOMPARE(f.countRequests("GET", "/media/"), 0);
            QCOMPARE(avatar->initial(), QStringLiteral("S"));
        }
    }

    // The sign-out button is outlined in the danger red, not filled.
    void signOutIsOutlined()
    {
        open();
        auto* button = f.find<QPushButton>(QStringLiteral("signOutButton"));
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Logout from Corvani OS"));
        // A pixel at the left edge, at mid-height, must be the danger red of the outline, while
        // the sampled fill must differ from it.
        QCOMPARE(Pixels::at(button, QPoint(0, button->height() / 2)), Palette::danger);
        QVERIFY(Pixels::fill(button) != Palette::danger);
    }

    // Sign-out ends on the sign-in page alone, also when the service's answer fails.
    void signOut_data()
    {
        QTest::addColumn<bool>("fail");
        QTest::newRow("answered") << false;
        QTest::newRow("failing") << true;
    }
    void signOut()
    {
        QFETCH(bool, fail);
        // With the fault, logout answers with a JSON 500, and the page must still end on the login
        // screen.
        if (fail)
            f.server.injectFault(DevServer::Fault::JsonServerError, "/api/user/logout");
        open();
        QVERIFY(f.click(QStringLiteral("signOutButton")));
        QDialog* confirm = f.dialog();
        QVERIFY(confirm);
        auto* logout = confirm->findChild<QPushButton*>(QStringLiteral("logoutButton"));
        QVERIFY(logout);
        logout->click();
        QVERIFY(f.waitForRequest("POST", "/api/user/logout"));
        QTRY_VERIFY(qobject_cast<LoginScreen*>(f.navigator->current()));
        // Depth 1 means the sign-in page is alone on the stack, with nothing left behind it.
        QCOMPARE(f.navigator->depth(), 1);
    }
};

QTEST_MAIN(ProfileTest)
#include "tst_profile.moc"

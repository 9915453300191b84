// The sign-in page driven by its widgets against the in-process devserver: validation before
// anything is sent, what goes on the wire, the service's refusals, routing by role with no way
// back, and the page's own controls.
#include "support/TestEnv.h"
#include "AuthTestSupport.h"

#include "core/api/BuildConfig.h"
#include "core/auth/SessionFile.h"
#include "core/auth/TokenManager.h"
#include "core/notifications/LiveNotificationService.h"
#include "features/authentication/AuthPageParts.h"
#include "features/authentication/LoginScreen.h"
#include "shared/controls/CorvaniButton.h"
#include "support/PaintedText.h"
#include "support/WindowInput.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>


namespace {
// The devserver's refusal of a wrong password, as the page shows it. Several tests wait for it as
// proof that a request went out, was answered and was refused.
const QString kInvalidCredentials = QStringLiteral("Invalid credentials. Please check your email and password.");

// A user the demo seed does not have, with `extra` merged into the record.
Json extraUser(qint64 id, const QString& email, const Json& extra)
{
    // The record signs in with "Test@12345", since only that password's hash is stored. It carries
    // no role field, so the role comes from `extra` or stays absent, as in the "no role in the
    // record" row.
    Json user{{"id", id},
              {"uid", "usr_test" + std::to_string(id)},
              {"username", "test" + std::to_string(id)},
              {"email", email.toStdString()},
              {"name", "Test User"},
              {"status", "active"},
              {"vendor_id", 1},
              {"profile", {{"full_name", "Test User"}}},
              {"password", DevServer::hashPassword(QStringLiteral("Test@12345"))}};
    // Each key of `extra` is assigned over the defaults, so a key the record already has is
    // replaced rather than added twice. An empty object leaves the record as built.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        user[it.key()] = it.value();
    return user;
}

// True only when the stored session holds an access token. A sign-in or sign-out writes the
// session without waiting, so the check reads only after pending writes finish. A read with no
// result counts as no token.
bool storedSessionHasToken()
{
    SessionFile::waitForPending();
    const auto entries = SessionFile::readAll().result();
    return entries && entries->contains(QStringLiteral("cv_secure_access_token"));
}
}  // namespace

// Each test starts with a fresh LoginScreen as the only page over the shared devserver. The
// helpers below find its widgets by object name, so renaming a widget on the page breaks them
// here.
class TestLoginScreen : public QObject {
    Q_OBJECT

    AuthFixture f;
    // A QPointer, so a test can see the page deleted, not merely hidden, once sign-in replaces it.
    // It also stops later uses from touching a freed page.
    QPointer<LoginScreen> _login;

    CorvaniTextField* identifier() const { return fieldIn(_login, "identifierField"); }
    CorvaniTextField* password() const { return fieldIn(_login, "passwordField"); }
    CorvaniButton* signInButton() const { return _login->findChild<CorvaniButton*>(QStringLiteral("signInButton")); }
    QCheckBox* rememberMe() const { return _login->findChild<QCheckBox*>(QStringLiteral("rememberMe")); }
    // The class name of the page on top of the stack, compared with names such as "MainShell". It
    // needs a current page, which the fixture always pushes.
    QString currentPage() const { return QString::fromLatin1(f.root->nav->current()->metaObject()->className()); }
    // Counts only sign-in calls; pages opened after a sign-in may call other account routes.
    qsizetype loginRequests() const { return authRequests(*f.server, "/api/user/login-process").size(); }

    // Replaces both fields by typing and clicks Sign In without waiting for a reply. Callers wait
    // with QTRY on the outcome they expect.
    void fillAndPress(const QString& id, const QString& pass)
    {
        typeInto(identifier(), id);
        typeInto(password(), pass);
        QTest::mouseClick(signInButton(), Qt::LeftButton);
    }

    // Goes into the devserver's live data. init() resets the demo seed, so an added user lasts for
    // one test only.
    void addUser(const Json& user) { f.server->data()["users"].push_back(user); }

private slots:
    void initTestCase() { f.initTestCase(); }

    // The page is created before the fixture resets session and server, then handed over as the
    // stack's first page.
    void init()
    {
        _login = new LoginScreen;
        f.init(_login);
    }

    // Destroys the window and every page on the stack, then waits for pending session writes.
    // Otherwise a write from this test could land after the next test has reset the session.
    void cleanup()
    {
        f.root.reset();
        SessionFile::waitForPending();
    }

    // An empty expected error means no message may show under that field. The "identifier of
    // spaces" row shows that the identifier is trimmed before the empty check, while the password
    // is not.
    void validationSendsNothing_data()
    {
        QTest::addColumn<QString>("typedIdentifier");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("identifierError");
        QTest::addColumn<QString>("passwordError");
        const QString noIdentifier = QStringLiteral("Please enter your email, username, or phone");
        const QString noPassword = QStringLiteral("Please enter your password");
        QTest::newRow("both empty") << "" << "" << noIdentifier << noPassword;
        QTest::newRow("identifier of spaces") << "    " << "Vendor@12345" << noIdentifier << "";
        QTest::newRow("no password") << "vendor@corvani.test" << "" << "" << noPassword;
    }
    // Every row fails validation, so no account request may reach the server and the page stays on
    // top.
    void validationSendsNothing()
    {
        QFETCH(QString, typedIdentifier);
        QFETCH(QString, typedPassword);
        QFETCH(QString, identifierError);
        QFETCH(QString, passwordError);

        fillAndPress(typedIdentifier, typedPassword);

        QCOMPARE(shownError(identifier()), identifierError);
        QCOMPARE(shownError(password()), passwordError);
        // The busy state starts before the request would go out; it never started.
        QVERIFY(!signInButton()->isLoading());
        // A press that fails validation leaves the error panel hidden; only server refusals fill
        // it.
        QCOMPARE(panelText(_login), QString());
        QVERIFY(authRequests(*f.server).isEmpty());
        QCOMPARE(f.root->nav->current(), _login.data());
    }

    // Every password is wrong, so each sign-in is refused and the panel gives the test a point to
    // wait for. The rows show the identifier trimmed and the password sent untouched. "remember"
    // is sent as the string "1" or "0", not a number.
    void whatGoesOnTheWire_data()
    {
        QTest::addColumn<QString>("typedIdentifier");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("untickRemember");
        QTest::addColumn<Json>("expectedBody");
        QTest::newRow("identifier trimmed, box ticked")
            << "  agent@corvani.test  " << "Wrong pass 1" << false
            << Json{{"email", "agent@corvani.test"}, {"password", "Wrong pass 1"}, {"remember", "1"}};
        QTest::newRow("password of spaces sent as typed, box unticked")
            << "arjun.mehta" << "   " << true << Json{{"email", "arjun.mehta"}, {"password", "   "}, {"remember", "0"}};
        QTest::newRow("phone number as identifier")
            << "+919812345671" << " Vendor@12345x " << true
            << Json{{"email", "+919812345671"}, {"password", " Vendor@12345x "}, {"remember", "0"}};
    }
    // One row per body shape; the refusal keeps the session empty afterwards.
    void whatGoesOnTheWire()
    {
        QFETCH(QString, typedIdentifier);
        QFETCH(QString, typedPassword);
        QFETCH(bool, untickRemember);
        QFETCH(Json, expectedBody);

        // The box starts ticked, so one click unticks it.
        if (untickRemember)
            rememberMe()->click();
        fillAndPress(typedIdentifier, typedPassword);

        // Waiting for the panel ensures the reply has arrived before requests are counted.
        QTRY_COMPARE(panelText(_login), kInvalidCredentials);
        QCOMPARE(loginRequests(), 1);
        const auto request = f.server->lastRequest("/api/user/login-process");
        QVERIFY(request);
        QCOMPARE(request->method, QByteArray("POST"));
        // Comparing the dumped text fails on an extra key or on a value of another type, such as 1
        // in place of "1".
        QCOMPARE(QString::fromStdString(bodyOf(*request).dump()), QString::fromStdString(expectedBody.dump()));
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // Roles 1, 2 and 3 take the routes shown. The last row stores the role under "user_roles__id"
    // instead of "role_id", and the sign-in must route by it just the same.
    void routesByRoleWithNoWayBack_data()
    {
        QTest::addColumn<Json>("userToAdd");
        QTest::addColumn<QString>("typedIdentifier");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<bool>("untickRemember");
        QTest::addColumn<QString>("expectedPage");
        QTest::newRow("role 1: administrator") << Json() << "admin@corvani.test" << "Admin@12345" << false
                                               << "SuperAdminControlCenterScreen";
        QTest::newRow("role 2: vendor admin by user name") << Json() << "arjun.mehta" << "Vendor@12345" << false
                                                           << "MainShell";
        QTest::newRow("role 3 without Remember Me") << Json() << "agent@corvani.test" << "Agent@12345" << true
                                                    << "MainShell";
        QTest::newRow("role 3 under user_roles__id")
            << extraUser(50, QStringLiteral("legacy@corvani.test"), Json{{"user_roles__id", 3}})
            << "legacy@corvani.test" << "Test@12345" << false << "MainShell";
    }
    // After sign-in the target page replaces the sign-in page instead of going above it, so a pop
    // has nothing to go back to.
    void routesByRoleWithNoWayBack()
    {
        QFETCH(Json, userToAdd);
        QFETCH(QString, typedIdentifier);
        QFETCH(QString, typedPassword);
        QFETCH(bool, untickRemember);
        QFETCH(QString, expectedPage);
        if (!userToAdd.is_null())
            addUser(userToAdd);

        if (untickRemember)
            rememberMe()->click();
        fillAndPress(typedIdentifier, typedPassword);

        QTRY_COMPARE(currentPage(), expectedPage);
        QCOMPARE(f.root->nav->depth(), 1);
        QTRY_VERIFY(_login.isNull());  // the sign-in page is gone, not hidden
        // Popping the only page leaves it in place: depth and page are unchanged.
        f.root->nav->pop();
        QCOMPARE(f.root->nav->depth(), 1);
        QCOMPARE(currentPage(), expectedPage);

        const auto request = f.server->lastRequest("/api/user/login-process");
        QVERIFY(request);
        // The body's "remember" follows the box, yet the session below is stored either way.
        QCOMPARE(bodyOf(*request)["remember"], untickRemember ? "0" : "1");
        // The session is kept whatever the box said.
        QVERIFY(TokenManager::isAuthenticated());
        QVERIFY(storedSessionHasToken());
    }

    // Each row must be refused with the role named as received. The page shows "null" when the
    // reply carries no role at all.
    void unknownRoleIsRefused_data()
    {
        QTest::addColumn<Json>("userToAdd");
        QTest::addColumn<QByteArray>("cannedReply");
        QTest::addColumn<QString>("expected");
        // Builds the refusal text for a role given as text, so rows can name values too large for
        // an int.
        const auto denied = [](const char* role) {
            return QStringLiteral("Access denied: Unrecognized user role (%1). Please contact system administrator.")
                .arg(QLatin1String(role));
        };
        QTest::newRow("role 4") << extraUser(60, QStringLiteral("guest@corvani.test"), Json{{"role_id", 4}})
                                << QByteArray() << denied("4");
        // Roles past 32 bits that a cut to an int would read as the administrator.
        QTest::newRow("role 2^32+1") << extraUser(62, QStringLiteral("guest@corvani.test"), Json{{"role_id", 4294967297LL}})
                                     << QByteArray() << denied("4294967297");
        // -4294967295 + 2^32 = 1, so cutting it to 32 bits also yields role 1. The page must
        // refuse it, not route it to the administrator console.
        QTest::newRow("role -2^32+1") << extraUser(63, QStringLiteral("guest@corvani.test"), Json{{"role_id", -4294967295LL}})
                                      << QByteArray() << denied("-4294967295");
        QTest::newRow("no role in the record") << extraUser(61, QStringLiteral("guest@corvani.test"), Json::object())
                                               << QByteArray() << denied("null");
        // A canned success reply without "data" has no record to read a role from. This row adds
        // no user, since the canned server answers in place of the devserver.
        QTest::newRow("success without data")
            << Json() << QByteArray(R"({"reaction":1,"message":"Login successful."})") << denied("null");
    }
    // Rows with a canned reply redirect the client to a CannedServer through the stored
    // base-address override. Rows without one use the devserver.
    void unknownRoleIsRefused()
    {
        QFETCH(Json, userToAdd);
        QFETCH(QByteArray, cannedReply);
        QFETCH(QString, expected);
        // Held until the test ends; the redirect to it needs the listener alive while the request
        // runs. For an empty reply it is null and the devserver answers.
        const auto canned = cannedServerFor(cannedReply);
        if (!userToAdd.is_null())
            addUser(userToAdd);

        fillAndPress(QStringLiteral("guest@corvani.test"), QStringLiteral("Test@12345"));

        QTRY_COMPARE(panelText(_login), expected);
        QCOMPARE(f.root->nav->depth(), 1);
        QCOMPARE(f.root->nav->current(), _login.data());
        QVERIFY(!signInButton()->isLoading());
        QVERIFY(!TokenManager::isAuthenticated());
        QVERIFY(!storedSessionHasToken());
    }

    // The fault is stored as an int column, and Fault(fault) turns it back. Rows with a canned
    // reply use Fault::None on the devserver, since the devserver never sees their request.
    void refusalsShowTheServiceMessage_data()
    {
        QTest::addColumn<int>("fault");
        QTest::addColumn<QByteArray>("cannedReply");
        QTest::addColumn<QString>("typedPassword");
        QTest::addColumn<QString>("expected");
        const int none = int(Fault::None);
        // A lowercase "v" makes the demo vendor's password wrong.
        QTest::newRow("wrong password") << none << QByteArray() << "vendor@12345" << kInvalidCredentials;
        QTest::newRow("server error with a message")
            << int(Fault::JsonServerError) << QByteArray() << "Vendor@12345" << "Server Error";
        // No session is held yet: the refusal stays on this page, with what was typed.
        QTest::newRow("401 before any session") << int(Fault::Unauthorized) << QByteArray() << "Vendor@12345"
                                                << "Unauthenticated.";
        QTest::newRow("HTML error page") << int(Fault::HtmlServerError) << QByteArray() << "Vendor@12345"
                                         << "Server error (HTTP 500)";
        // An empty refusal message falls back to the page's own wording.
        QTest::newRow("refusal without a message") << none << QByteArray(R"({"reaction":2,"message":""})")
                                                   << "Vendor@12345" << "Login failed. Please check your credentials.";
        // Markup must reach the panel as literal characters. The PlainText check below keeps the
        // label from rendering it.
        QTest::newRow("markup stays text") << none << QByteArray(R"({"reaction":2,"message":"<b>Locked</b> &amp; out"})")
                                           << "Vendor@12345" << "<b>Locked</b> &amp; out";
        // A success reply with a role but no token is refused rather than stored as a half
        // session.
        QTest::newRow("success without a token")
            << none << QByteArray(R"({"reaction":1,"data":{"auth_info":{"role_id":2}}})") << "Vendor@12345"
            << "Incomplete session payload returned by server";
    }
    void refusalsShowTheServiceMessage()
    {
        QFETCH(int, fault);
        QFETCH(QByteArray, cannedReply);
        QFETCH(QString, typedPassword);
        QFETCH(QString, expected);
        const auto canned = cannedServerFor(cannedReply);
        f.server->injectFault(Fault(fault), "/api/user/login-process");

        fillAndPress(QStringLiteral("vendor@corvani.test"), typedPassword);

        QTRY_COMPARE(panelText(_login), expected);
        const auto* text = _login->findChild<QLabel*>(QStringLiteral("errorText"));
        QCOMPARE(text->textFormat(), Qt::PlainText);
        // Exactly one request reaches whichever server answered: the canned one counts its own
        // replies, the devserver logs them.
        QCOMPARE(canned ? canned->served() : loginRequests(), 1);
        QVERIFY(!signInButton()->isLoading());
        QCOMPARE(f.root->nav->current(), _login.data());
        // The refusal keeps what was typed in the identifier field.
        QCOMPARE(identifier()->text(), QStringLiteral("vendor@corvani.test"));
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // The panel outlives a press that fails validation; a valid press clears it before the
    // request goes out, and a busy button sends nothing more.
    void errorPanelAndBusyButton()
    {
        // First press: a wrong password fills the panel after one request.
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("nope"));
        QTRY_COMPARE(panelText(_login), kInvalidCredentials);

        // An empty password fails validation. The old panel text stays, and the request count
        // stays at 1.
        typeInto(password(), QString());
        QTest::mouseClick(signInButton(), Qt::LeftButton);
        QCOMPARE(shownError(password()), QStringLiteral("Please enter your password"));
        QCOMPARE(panelText(_login), kInvalidCredentials);
        QCOMPARE(loginRequests(), 1);

        // A 400 ms delay keeps the next request in flight long enough to observe the busy state.
        f.server->setResponseDelayMs(400);
        typeInto(password(), QStringLiteral("Vendor@12345"));
        QTest::mouseClick(signInButton(), Qt::LeftButton);
        // A valid press clears the panel at once, before any reply.
        QCOMPARE(panelText(_login), QString());
        QVERIFY(signInButton()->isLoading());
        QVERIFY(!signInButton()->isEnabled());
        // Neither a click on the disabled button nor Return in the password field may send a
        // second request. The count of 2 below is the first refusal plus this sign-in.
        QTest::mouseClick(signInButton(), Qt::LeftButton);
        QTest::keyClick(password()->controller(), Qt::Key_Return);

        QTRY_COMPARE(currentPage(), QStringLiteral("MainShell"));
        QCOMPARE(loginRequests(), 2);
    }

    void passwordEyeToggle()
    {
        QLineEdit* input = password()->controller();
        QAction* toggle = password()->toggleAction();
        QVERIFY(toggle);
        QToolButton* eye = nullptr;
        // The eye is the tool button the action is shown on, found among the action's associated
        // objects.
        for (QObject* o : toggle->associatedObjects())
            if (auto* b = qobject_cast<QToolButton*>(o))
                eye = b;
        QVERIFY(eye);
        QTest::keyClicks(input, QStringLiteral("s3cret pass"));

        QCOMPARE(input->echoMode(), QLineEdit::Password);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show password"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input->echoMode(), QLineEdit::Normal);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide password"));
        QTest::mouseClick(eye, Qt::LeftButton);
        QCOMPARE(input->echoMode(), QLineEdit::Password);
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show password"));
        // Toggling changes only how the text is shown, never the text.
        QCOMPARE(input->text(), QStringLiteral("s3cret pass"));
        // Only the password field has an eye; the identifier field echoes normally and has no
        // toggle.
        QCOMPARE(identifier()->controller()->echoMode(), QLineEdit::Normal);
        QVERIFY(!identifier()->toggleAction());
    }

    void rememberMeByBoxOrLabel()
    {
        QCheckBox* box = rememberMe();
        // The box starts ticked, which matches the "1" the wire test expects when left alone.
        QVERIFY(box->isChecked());
        QCOMPARE(box->text(), QStringLiteral("Remember Me"));
        // Right end of the widget: the label; left end: the box itself.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
        QVERIFY(!box->isChecked());
        // Six pixels from the left lands on the box itself.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        QVERIFY(box->isChecked());
    }

    // The page's check box takes its label as written and paints it so: an "&" shows once, as
    // typed, and the box is as wide as what it paints.
    void checkBoxPaintsItsLabelAsWritten_data()
    {
        QTest::addColumn<QString>("label");
        QTest::newRow("the page's own") << QStringLiteral("Remember Me");
        QTest::newRow("an ampersand") << QStringLiteral("Terms & Conditions");
        QTest::newRow("written doubled") << QStringLiteral("A && B");
        QTest::newRow("at the end") << QStringLiteral("Save &");
    }
    // A box built with each label must paint exactly that text, so "&" is never taken as a
    // shortcut marker and "&&" stays doubled.
    void checkBoxPaintsItsLabelAsWritten()
    {
        QFETCH(QString, label);
        authui::CheckBox box(label);
        box.resize(box.sizeHint());
        QCOMPARE(paintedTexts(&box).join(QString()), label);
        // The width hint is the text's advance plus 30 fixed pixels: 18 + 2 + 8 + advance + 2. A
        // label 100 pixels wide thus gives 130.
        QCOMPARE(box.sizeHint().width(), 18 + 2 + 8 + box.fontMetrics().horizontalAdvance(label) + 2);
        // The page's own box paints its label the same way.
        QCOMPARE(paintedTexts(rememberMe()).join(QString()), QStringLiteral("Remember Me"));
    }

    // Each link pushes its page above sign-in; that page's back button returns to sign-in
    // unchanged.
    void linksOpenPagesAbove_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<QString>("linkText");
        QTest::addColumn<QString>("expectedPage");
        QTest::newRow("forgot password") << "forgotPasswordButton" << "Forgot Password?" << "ForgotPasswordScreen";
        QTest::newRow("register") << "registerLink" << "Register as Vendor" << "RegisterScreen";
    }
    void linksOpenPagesAbove()
    {
        QFETCH(QString, linkName);
        QFETCH(QString, linkText);
        QFETCH(QString, expectedPage);
        // Typed first, so the test can check the text survives the round trip.
        typeInto(identifier(), QStringLiteral("someone@corvani.test"));
        auto* link = _login->findChild<QPushButton*>(linkName);
        QVERIFY(link);
        QCOMPARE(link->text(), linkText);

        QTest::mouseClick(link, Qt::LeftButton);
        // Depth 2 shows the page went above sign-in rather than replacing it.
        QCOMPARE(f.root->nav->depth(), 2);
        QCOMPARE(currentPage(), expectedPage);
        auto* back = f.root->nav->current()->findChild<QToolButton*>(QStringLiteral("backButton"));
        QVERIFY(back);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(f.root->nav->depth(), 1);
        QCOMPARE(f.root->nav->current(), _login.data());
        QCOMPARE(identifier()->text(), QStringLiteral("someone@corvani.test"));
        // Following links sends nothing to the account routes.
        QVERIFY(authRequests(*f.server).isEmpty());
    }

    // A page opened over the sign-in page while the request ran goes too.
    void signInWhileAnotherPageIsOpen()
    {
        // The 300 ms delay lets the register page open above sign-in before the reply arrives.
        f.server->setResponseDelayMs(300);
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        QTest::mouseClick(_login->findChild<QPushButton*>(QStringLiteral("registerLink")), Qt::LeftButton);
        QCOMPARE(f.root->nav->depth(), 2);

        QTRY_COMPARE(currentPage(), QStringLiteral("MainShell"));
        // On success both pages go, and the new page is the only one.
        QCOMPARE(f.root->nav->depth(), 1);
    }

    void pageClosedWhileSigningIn()
    {
        // The delay lets the stack be replaced before the reply arrives.
        f.server->setResponseDelayMs(300);
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        auto* elsewhere = new QWidget;
        // Replacing the stack destroys the sign-in page while its request is still running.
        f.root->nav->replaceAll(elsewhere);

        // The session the sign-in stored stays stored; nothing navigates from a closed page.
        QTRY_VERIFY(TokenManager::isAuthenticated());
        QTRY_VERIFY(_login.isNull());
        QCOMPARE(f.root->nav->depth(), 1);
        // The reply still stores a session, but the stack keeps the page put there; no route from
        // the closed page runs.
        QCOMPARE(f.root->nav->current(), elsewhere);
    }

    // A hostile service gets a clear message on the page at once, whatever it sends.
    void hostileReplies_data()
    {
        // Both faults come from the devserver; each must end in a message, not a hang or a crash.
        QTest::addColumn<DevServer::Fault>("fault");
        QTest::addColumn<QString>("shown");
        QTest::newRow("20,000 nested lists") << DevServer::Fault::DeepJson << "Failed to parse server response";
        // A message is cut to 1000 characters followed by an ellipsis (U+2026).
        QTest::newRow("2 MB message") << DevServer::Fault::LongMessage << QString(1000, QLatin1Char('m')) + QChar(0x2026);
    }
    void hostileReplies()
    {
        QFETCH(DevServer::Fault, fault);
        QFETCH(QString, shown);
        f.server->injectFault(fault, "/api/user/login-process");
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        QTRY_COMPARE(panelText(_login), shown);
        // Both cases leave the user on the sign-in page without a session.
        QCOMPARE(currentPage(), QStringLiteral("LoginScreen"));
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // A long refusal is shown whole: the panel grows to the text's height at its width, the
    // text never runs past the card, and the window keeps its width.
    void longRefusalsShowWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shown");
        // The sentence is 39 characters long, so 18 copies make 702.
        const QString words = QStringLiteral("Your workspace access is under review. ").repeated(18);  // 702 characters
        QTest::newRow("700 characters in words") << words << words;
        // One unbroken word of 700 characters must still wrap inside the card.
        QTest::newRow("700 characters, one word") << QString(700, QLatin1Char('w')) << QString(700, QLatin1Char('w'));
        // 1500 characters are cut to the 1000-character cap plus an ellipsis, as for the 2 MB
        // fault.
        QTest::newRow("beyond the cap") << QString(1500, QLatin1Char('x')) << QString(1000, QLatin1Char('x')) + QChar(0x2026);
    }
    void longRefusalsShowWhole()
    {
        QFETCH(QString, message);
        QFETCH(QString, shown);
        // Built by plain joining. It stays valid JSON only because these messages contain no quote
        // or backslash.
        const QByteArray reply = QByteArrayLiteral("{\"reaction\":2,\"message\":\"") + message.toUtf8() + QByteArrayLiteral("\"}");
        const auto canned = cannedServerFor(reply);
        QWidget* window = _login->window();
        // Taken before the press, so the check at the end catches a window widened by the text.
        const int width = window->width();
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        QTRY_COMPARE(panelText(_login), shown);
        auto* text = _login->findChild<QLabel*>(QStringLiteral("errorText"));
        // The label must reach the height its text needs at its current width, so no line is
        // clipped.
        QTRY_VERIFY(text->height() >= text->heightForWidth(text->width()));
        const QWidget* card = text->parentWidget();
        // Walks up the parents to the first widget marked with a true "card" property.
        while (card && !card->property("card").toBool())
            card = card->parentWidget();
        QVERIFY(card);
        // The label's right edge, mapped into the card's coordinates, may not pass the card's
        // width.
        QVERIFY(text->mapTo(card, QPoint(text->width(), 0)).x() <= card->width());
        QCOMPARE(window->width(), width);
    }

    // Tab walks the form, the password's eye included, to "Sign In"; Return there signs in.
    void signInByKeyboard()
    {
        typeInto(identifier(), QStringLiteral("vendor@corvani.test"));
        typeInto(password(), QStringLiteral("Vendor@12345"));
        // Tab-focus reason, so the walk starts on the identifier as a keyboard user's would.
        identifier()->controller()->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(identifier()->controller()->hasFocus());
        QStringList visited;
        // At most 12 presses, so a tab order that never reaches Sign In ends the loop and fails
        // below instead of spinning.
        for (int i = 0; i < 12 && QApplication::focusWidget() != signInButton(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget()->objectName();
        }
        // On failure, the message lists the object names visited in order.
        QVERIFY2(visited.contains(QStringLiteral("passwordToggleButton")), qPrintable(visited.join(u',')));
        QCOMPARE(QApplication::focusWidget(), signInButton());
        QTest::keyClick(signInButton(), Qt::Key_Return);
        QTRY_COMPARE(currentPage(), QStringLiteral("MainShell"));
    }

    // The administrator signs out from the console's title bar, after the same confirmation
    // as the More page's.
    void administratorSignsOut()
    {
        // The administrator is routed to the console, whose title bar carries its own logout
        // button.
        fillAndPress(QStringLiteral("admin@corvani.test"), QStringLiteral("Admin@12345"));
        QTRY_COMPARE(currentPage(), QStringLiteral("SuperAdminControlCenterScreen"));
        QWidget* console = f.root->nav->current();
        auto* logout = console->findChild<QAbstractButton*>(QStringLiteral("consoleLogout"));
        QVERIFY(logout && logout->isVisible());
        QCOMPARE(logout->toolTip(), QStringLiteral("Logout"));
        // Return on the focused button must open the same confirmation as a click.
        logout->setFocus(Qt::TabFocusReason);
        QTest::keyClick(logout, Qt::Key_Return);
        QDialog* dialog = nullptr;
        // Assigned inside the condition so that QTRY retries the lookup until the dialog exists
        // and shows.
        QTRY_VERIFY((dialog = console->findChild<QDialog*>(QStringLiteral("confirmLogoutDialog"))) && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
        QTRY_COMPARE(currentPage(), QStringLiteral("LoginScreen"));
        QCOMPARE(f.root->nav->depth(), 1);
        QVERIFY(!TokenManager::isAuthenticated());
        // Signing out clears the stored token too, not only the in-memory session.
        QVERIFY(!storedSessionHasToken());
    }

    // After a sign-out, one click into the identifier field puts the focus there: the e-mail
    // typed next goes in and Return moves on to the password. Under X the click is the server's,
    // so it activates the window as a user's does, with or without a window manager.
    void firstClickAfterSignOut_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1280") << 1280;
        QTest::newRow("700") << 700;
    }
    void firstClickAfterSignOut()
    {
        QFETCH(int, width);
        // Only under X does a click come from the window system. Elsewhere the test skips, but it
        // fails when CORVANI_TEST_SELECTION is set, since that run expects an X server.
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            if (qEnvironmentVariableIsSet("CORVANI_TEST_SELECTION"))
                QFAIL("this run was to be under an X server");
            QSKIP("a click activates a window only under a window system: tst_loginscreen_x11 checks this under Xvfb");
        }
        // Runs at both widths, wide and narrow.
        f.root->window.resize(width, 720);
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        QTRY_COMPARE(currentPage(), QStringLiteral("MainShell"));
        // The server's own click, as a pointer's.
        const auto click = [](QWidget* target) { return WindowInput::serverClick(target, target->rect().center()); };
        // Opens the same sign-out confirmation the More page uses.
        ConfirmLogoutDialog::confirmAndSignOut(f.root->nav->current());
        // A QPointer, so the wait below can see the dialog's button destroyed once sign-out has
        // finished.
        QPointer<QPushButton> logout;
        QTRY_VERIFY((logout = f.root->window.findChild<QPushButton*>(QStringLiteral("logoutButton"))) && logout->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(logout->window()));
        QVERIFY(click(logout));
        QTRY_COMPARE(currentPage(), QStringLiteral("LoginScreen"));
        auto* login = qobject_cast<LoginScreen*>(f.root->nav->current());
        QLineEdit* field = fieldIn(login, "identifierField")->controller();
        QTRY_VERIFY(field->isVisible() && !logout);
        QVERIFY(QTest::qWaitForWindowExposed(&f.root->window));
        QVERIFY(click(field));
        // The server's click, not the test's, must activate the window.
        QTRY_VERIFY(QApplication::activeWindow() == &f.root->window);  // the click activated it
        QTRY_VERIFY2(field->hasFocus(), QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "no focus");
        // Typed through the window system as well, not posted straight to the widget.
        WindowInput::type(field, QStringLiteral("vendor@corvani.test"));
        QCOMPARE(field->text(), QStringLiteral("vendor@corvani.test"));
        WindowInput::key(field, Qt::Key_Return);
        QTRY_VERIFY(fieldIn(login, "passwordField")->controller()->hasFocus());
        // Return only moves focus to the password; it does not validate the form, so no field
        // error may show.
        for (QLabel* error : login->findChildren<QLabel*>(QStringLiteral("fieldError")))
            QVERIFY2(!error->isVisible(), qPrintable(error->text()));
    }

    // The vendor's home page starts the notification poller; after the vendor signs out and an
    // administrator signs in, it asks the vendor route nothing with the administrator's token (a
    // refusal there would end the administrator's session).
    void pollerAsksNothingForTheAdministrator()
    {
        LiveNotificationService* poller = LiveNotificationService::instance();
        int ticks = 0;
        // Shortens the poller's timing to 0.01 of normal and counts each tick. The scope guard
        // restores 1.0 even when a check fails.
        poller->setTimingForTesting(0.01, [&ticks] { ++ticks; });
        const auto restore = qScopeGuard([poller] { poller->setTimingForTesting(1.0); });
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("Vendor@12345"));
        QTRY_COMPARE(currentPage(), QStringLiteral("MainShell"));
        // Proof that the vendor's home page started the poller.
        QTRY_VERIFY(f.server->lastRequest("/api/vendor/notifications/sync"));

        QWidget* shell = f.root->nav->current();
        QAbstractButton* more = nullptr;
        QTRY_VERIFY((more = shell->findChild<QAbstractButton*>(QStringLiteral("navMore"))) && more->isVisible());
        QTest::mouseClick(more, Qt::LeftButton);
        QWidget* logout = nullptr;
        QTRY_VERIFY((logout = shell->findChild<QWidget*>(QStringLiteral("logoutTile"))) && logout->isVisible());
        QTest::mouseClick(logout, Qt::LeftButton);
        QDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = shell->findChild<QDialog*>(QStringLiteral("confirmLogoutDialog"))) && dialog->isVisible());
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("logoutButton")), Qt::LeftButton);
        QTRY_COMPARE(currentPage(), QStringLiteral("LoginScreen"));
        // The sign-in page after sign-out is a new one, so _login is pointed at it for the
        // helpers.
        _login = qobject_cast<LoginScreen*>(f.root->nav->current());
        QVERIFY(_login);

        fillAndPress(QStringLiteral("admin@corvani.test"), QStringLiteral("Admin@12345"));
        QTRY_COMPARE(currentPage(), QStringLiteral("SuperAdminControlCenterScreen"));
        // The administrator's own token. Requests carrying it are the ones that must avoid vendor
        // routes.
        const QByteArray bearer = "Bearer " + TokenManager::accessToken().value_or(QString()).toUtf8();
        const int from = ticks;
        // Ten more ticks after the administrator arrives give the poller time to make the calls it
        // would.
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= from + 10, kEventWaitMs);
        // Any vendor route asked with the administrator's token fails here, with its path shown.
        for (const auto& request : f.server->requests())
            if (request.header("Authorization") == bearer)
                QVERIFY2(!request.path.startsWith("/api/vendor/"), request.path.constData());
        // The administrator is still signed in and still on the console.
        QVERIFY(TokenManager::isAuthenticated());
        QCOMPARE(currentPage(), QStringLiteral("SuperAdminControlCenterScreen"));
    }

    void footerNamesTheBuiltInOrigin()
    {
        auto* footer = _login->findChild<QLabel*>(QStringLiteral("loginFooter"));
        QVERIFY(footer);
        // The override that points the client at the devserver does not show.
        QVERIFY(!footer->text().contains(QString::number(f.server->port())));
        // The same host text as About's distribution channel: the origin without its scheme.
        QCOMPARE(footer->text(), QStringLiteral("Corvani OS %1 • Connected to %2")
                                     .arg(BuildConfig::versionName(), BuildConfig::backendHost()));
        // The URL authority keeps a port if the built-in origin has one, so the footer must end
        // with it.
        QVERIFY(footer->text().endsWith(QUrl(BuildConfig::backendOrigin()).authority()));  // port kept
        QVERIFY(!footer->text().contains(QStringLiteral("://")));
    }

    // Pictures for looking at the page by eye; only when CORVANI_SCREENSHOT_DIR is set.
    void screenshots()
    {
        // Skips unless a folder for the pictures is given.
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR not set");
        saveScreenshots(*f.root, QStringLiteral("login"));
        fillAndPress(QStringLiteral("vendor@corvani.test"), QStringLiteral("wrong"));
        QTRY_COMPARE(panelText(_login), kInvalidCredentials);
        // An empty password leaves the refusal panel showing alongside the field's own error, so
        // the second pair of pictures shows both.
        typeInto(password(), QString());
        QTest::mouseClick(signInButton(), Qt::LeftButton);
        saveScreenshots(*f.root, QStringLiteral("login-error"));
    }
};

// QTEST_MAIN creates the application the widget tests need and runs the private slots in order.
QTEST_MAIN(TestLoginScreen)
#include "tst_loginscreen.moc"

// Vendor registration and password recovery, opened from the sign-in page and driven by their
// widgets against the in-process devserver: the field rules with nothing sent, the sign-up
// and reset requests as they go out, the answers shown, and the way back to sign-in.
#include "support/TestEnv.h"
#include "AuthTestSupport.h"

#include "core/auth/TokenManager.h"
#include "features/authentication/ForgotPasswordScreen.h"
#include "features/authentication/LoginScreen.h"
#include "features/authentication/RegisterScreen.h"
#include "shared/controls/CorvaniButton.h"

#include <QCheckBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>


namespace {
// The seven registration fields, in the order fillRegistration types into them and
// registrationRulesSendNothing checks them. A field left out here is neither filled nor checked,
// so a new field on the page needs an entry both here and among fillRegistration's valid values.
const QStringList kRegisterFields{"firstNameField", "lastNameField",     "businessNameField",   "emailField",
                                  "mobileField",    "passwordField",     "confirmPasswordField"};
// The message successText returns once a sign-up is accepted. A QTRY_COMPARE against it keeps
// polling until the success view is shown, because successText stays empty while that view is
// hidden.
const QString kRegistered = QStringLiteral("Registration successful. Please check your email to activate your account.");

// "fieldName=value" pairs.
QHash<QString, QString> pairs(const QStringList& list)
{
    QHash<QString, QString> out;
    for (const QString& item : list)
        out.insert(item.section(QLatin1Char('='), 0, 0), item.section(QLatin1Char('='), 1));
    return out;
}

// The expected sign-up body. Its defaults equal fillRegistration's valid values, so a row passes
// only what it typed differently. The one mobile value fills both mobile_number and phone_number,
// the one password fills both password fields, and terms_and_conditions is always "1".
Json signUpBody(const char* email, const char* mobile, const char* first = "Aarav", const char* last = "Sharma",
                const char* business = "Acme Enterprises", const char* password = "Secret@123")
{
    return Json{{"first_name", first},     {"last_name", last},
                {"vendor_title", business}, {"email", email},
                {"mobile_number", mobile},  {"phone_number", mobile},
                {"password", password},     {"password_confirmation", password},
                {"terms_and_conditions", "1"}};
}
}  // namespace

// Each test starts from the LoginScreen that init mounts, opens one page through a link on it, and
// keeps that page in _page for the helpers below.
class TestRegistration : public QObject {
    Q_OBJECT

    AuthFixture f;
    // Becomes null once the opened page is deleted, which signInLinkCloses and
    // replyAfterClosingIsDropped wait for with QTRY_VERIFY.
    QPointer<QWidget> _page;

    // Clicks the push button named linkName on the current page, then takes whatever page is on
    // top of the navigation stack. It returns null only when no such button exists, so
    // QVERIFY(open(...)) fails on a renamed link rather than on a later null page.
    QWidget* open(const char* linkName)
    {
        auto* link = f.root->nav->current()->findChild<QPushButton*>(QLatin1String(linkName));
        if (!link)
            return nullptr;
        QTest::mouseClick(link, Qt::LeftButton);
        _page = f.root->nav->current();
        return _page;
    }
    // These helpers dereference _page, so each needs a successful open first.
    CorvaniButton* mainButton(const char* name) const { return _page->findChild<CorvaniButton*>(QLatin1String(name)); }
    QWidget* successView() const { return _page->findChild<QWidget*>(QStringLiteral("successView")); }
    QString successText() const
    {
        // Empty while the success view is hidden, so a wait on this text passes only after the
        // view shows its message.
        return successView()->isVisibleTo(_page) ? _page->findChild<QLabel*>(QStringLiteral("successMessage"))->text()
                                                 : QString();
    }
    // Unlike successText, this reads the title whether or not the success view is visible.
    QString successTitle() const { return _page->findChild<QLabel*>(QStringLiteral("successTitle"))->text(); }
    // The classes of the pages on the stack, from the bottom up.
    QStringList pageStack() const
    {
        // For example {"LoginScreen"} after a back-to-sign-in press, and {"LoginScreen",
        // "RegisterScreen"} while registration is open.
        QStringList classes;
        for (int i = 0; i < f.root->nav->depth(); ++i)
            classes << QString::fromLatin1(f.root->nav->widget(i)->metaObject()->className());
        return classes;
    }

    // Fills every registration field with a valid value, then applies `overrides`.
    void fillRegistration(const QHash<QString, QString>& overrides = {}, const QString& email = {})
    {
        // An override wins over the valid value for its field, and a non-empty email argument
        // replaces the default address. For example, overrides {"mobileField": "+000"} type "+000"
        // into the mobile field and valid values into the other six.
        const QHash<QString, QString> valid{{"firstNameField", "Aarav"},
                                            {"lastNameField", "Sharma"},
                                            {"businessNameField", "Acme Enterprises"},
                                            {"emailField", email.isEmpty() ? "aarav@acme.test" : email},
                                            {"mobileField", "9876543210"},
                                            {"passwordField", "Secret@123"},
                                            {"confirmPasswordField", "Secret@123"}};
        for (const QString& name : kRegisterFields)
            typeInto(fieldIn(_page, name.toLatin1().constData()), overrides.value(name, valid.value(name)));
    }

private slots:
    void initTestCase() { f.initTestCase(); }
    // A new LoginScreen for every test, so each starts with only the sign-in page on the stack.
    void init() { f.init(new LoginScreen); }
    // Releasing the root after each test leaves no page and no pending reply for the next test.
    void cleanup() { f.root.reset(); }

    // typed holds overrides laid over the valid form. expectedErrors names only the fields that
    // must show an error; every other field is expected to show an empty error, because a missing
    // key yields an empty value.
    void registrationRulesSendNothing_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("expectedErrors");
        QTest::newRow("everything empty")
            << QStringList{"firstNameField=", "lastNameField=", "businessNameField=", "emailField=", "mobileField=",
                           "passwordField=", "confirmPasswordField="}
            << QStringList{"firstNameField=Required",
                           "lastNameField=Required",
                           "businessNameField=Please enter business name",
                           "emailField=Please enter your email",
                           "mobileField=Please enter mobile number",
                           "passwordField=Please enter password",
                           "confirmPasswordField=Please confirm your password"};
        // Names made only of spaces count as empty. Only the two name fields are overridden here,
        // so the other fields stay valid and show nothing.
        QTest::newRow("names of spaces") << QStringList{"firstNameField=   ", "lastNameField= "}
                                         << QStringList{"firstNameField=Required", "lastNameField=Required"};
        // Rows where one field alone is wrong: each value typed there shows `error` under it.
        const auto wrongIn = [](const QString& field, const QString& error,
                                std::initializer_list<std::pair<const char*, QString>> rows) {
            for (const auto& [row, typed] : rows)
                QTest::newRow(row) << QStringList{field + '=' + typed} << QStringList{field + '=' + error};
        };
        // "  A  " is one letter once trimmed; the two-letter " Zo " passes in signUpOnTheWire.
        wrongIn("businessNameField", "At least 2 characters", {{"one-letter business", "  A  "}});
        wrongIn("emailField", "Invalid email address",
                {{"email without a dot", "owner@acme"}, {"email without an at sign", "owner.acme.test"}});
        // Digits are counted after a leading + and leading zeros are dropped: "+000" leaves none
        // and "012345678" leaves eight. Sixteen digits pass the upper bound of fifteen.
        wrongIn("mobileField", "Must be 9 to 15 digits",
                {{"mobile of + and 0 only", "+000"},
                 {"sixteen digits", "1234567890123456"},
                 {"eight digits after the national 0", "012345678"}});
        // A space or a dash inside the number gets its own message, not the length one, even when
        // the digit count alone would pass.
        wrongIn("mobileField", "Numeric digits only",
                {{"space inside the number", "98765 43210"}, {"dash inside the number", "+91-9876543210"}});
        // With both fields equal, only the length rule fires and the confirmation shows no error.
        QTest::newRow("password of 7") << QStringList{"passwordField=Abc@123", "confirmPasswordField=Abc@123"}
                                       << QStringList{"passwordField=Password must be at least 8 characters"};
        // The confirmation must match case for case, so "secret@123" against "Secret@123" is
        // refused.
        wrongIn("confirmPasswordField", "Passwords do not match", {{"confirmation differs in case", "secret@123"}});
    }
    void registrationRulesSendNothing()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, expectedErrors);
        QVERIFY(open("registerLink"));
        fillRegistration(pairs(typed));

        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);

        const auto expected = pairs(expectedErrors);
        for (const QString& name : kRegisterFields)
            QCOMPARE(name + ": " + shownError(fieldIn(_page, name.toLatin1().constData())),
                     name + ": " + expected.value(name));
        // A refused form leaves the button idle, shows nothing in the panel and sends no auth
        // request.
        QVERIFY(!mainButton("createAccountButton")->isLoading());
        QCOMPARE(panelText(_page), QString());
        QVERIFY(authRequests(*f.server).isEmpty());
    }

    // Each row's body shows how the typed values are normalised before they are sent.
    void signUpOnTheWire_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<Json>("expectedBody");
        // Spaces around every text are trimmed, and "+919876501234" goes out as "919876501234":
        // the + is dropped and the country code is kept.
        QTest::newRow("texts trimmed, + before the country code")
            << QStringList{"firstNameField= Kavya ", "lastNameField=  Rao", "businessNameField= Lotus Crafts ",
                           "emailField=  kavya@lotuscrafts.test ", "mobileField= +919876501234 "}
            << signUpBody("kavya@lotuscrafts.test", "919876501234", "Kavya", "Rao", "Lotus Crafts");
        // "0987650123" loses its single leading 0, leaving nine digits, the lowest count accepted.
        QTest::newRow("national number with one 0 keeps nine digits")
            << QStringList{"emailField=nine@acme.test", "mobileField=0987650123"}
            << signUpBody("nine@acme.test", "987650123");
        // "+0091987650124" loses the + and both zeros, leaving "91987650124".
        QTest::newRow("+ then zeros")
            << QStringList{"emailField=zeros@acme.test", "mobileField=+0091987650124"}
            << signUpBody("zeros@acme.test", "91987650124");
        // Fifteen digits, the highest count accepted, go out unchanged.
        QTest::newRow("fifteen digits") << QStringList{"emailField=fifteen@acme.test", "mobileField=123456789012345"}
                                        << signUpBody("fifteen@acme.test", "123456789012345");
        // The business name is trimmed to "Zo", but the password of eight spaces is sent exactly
        // as typed and meets the length rule.
        QTest::newRow("two-letter business, password of 8 spaces")
            << QStringList{"emailField=zo@acme.test", "businessNameField= Zo ", "passwordField=        ",
                           "confirmPasswordField=        "}
            << signUpBody("zo@acme.test", "9876543210", "Aarav", "Sharma", "Zo", "        ");
    }
    void signUpOnTheWire()
    {
        QFETCH(QStringList, typed);
        QFETCH(Json, expectedBody);
        QVERIFY(open("registerLink"));
        fillRegistration(pairs(typed));

        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);

        QTRY_COMPARE(successText(), kRegistered);
        const auto sent = authRequests(*f.server);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().path, QByteArray("/api/user/process-sign-up"));
        // Compared as dumped text, so any differing key or value appears whole in the failure
        // output.
        QCOMPARE(QString::fromStdString(bodyOf(sent.first()).dump()), QString::fromStdString(expectedBody.dump()));
        QCOMPARE(successTitle(), QStringLiteral("Registration Successful!"));
        // The form is hidden once the success view replaces it.
        QVERIFY(!_page->findChild<QWidget*>(QStringLiteral("registerForm"))->isVisibleTo(_page));
        // Registration signs nobody in.
        QVERIFY(!TokenManager::isAuthenticated());
    }

    // Terms are checked after the field rules and before anything is sent; ticking the box
    // again lets the next press through with the panel cleared at once.
    void termsMustBeAccepted()
    {
        QVERIFY(open("registerLink"));
        fillRegistration();
        auto* terms = _page->findChild<QCheckBox*>(QStringLiteral("acceptTerms"));
        // fillRegistration leaves the box alone, and the page starts with it ticked.
        QVERIFY(terms->isChecked());
        QTest::mouseClick(terms, Qt::LeftButton);
        QVERIFY(!terms->isChecked());
        QTest::mouseClick(_page->findChild<QLabel*>(QStringLiteral("termsText")), Qt::LeftButton);
        QVERIFY(!terms->isChecked());  // the sentence is not a control

        // The terms are unticked but every field is valid, so the panel's terms message is the
        // only reaction.
        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);
        QCOMPARE(panelText(_page), QStringLiteral("You must accept the terms and conditions to register."));
        QVERIFY(authRequests(*f.server).isEmpty());

        // The delayed reply keeps the button loading long enough to check that state and to press
        // once more.
        f.server->setResponseDelayMs(300);
        QTest::mouseClick(terms, Qt::LeftButton);
        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);
        // The panel is cleared at the press itself, before any reply arrives.
        QCOMPARE(panelText(_page), QString());
        QVERIFY(mainButton("createAccountButton")->isLoading());
        // A press while loading; the request count below stays at one.
        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);

        QTRY_COMPARE(successText(), kRegistered);
        const auto sent = authRequests(*f.server);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(bodyOf(sent.first())["terms_and_conditions"], "1");

        // Leaves the success view and returns to sign-in, taking the registration page off the
        // stack.
        QTest::mouseClick(mainButton("backToSignInButton"), Qt::LeftButton);
        QCOMPARE(pageStack(), QStringList{"LoginScreen"});
    }

    void registrationAnswers_data()
    {
        // An empty cannedReply lets the devserver's own sign-up route answer; otherwise the given
        // JSON is served.
        QTest::addColumn<QByteArray>("cannedReply");
        // Stored as an int so it fits a QTest column, and cast back to Fault in the test.
        QTest::addColumn<int>("fault");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("expectedPanel");
        QTest::addColumn<QString>("expectedSuccess");
        const int none = int(Fault::None);
        // The devserver already holds this address, so its own route refuses it with its own
        // message.
        QTest::newRow("address taken") << QByteArray() << none << "vendor@corvani.test"
                                       << "The email has already been taken." << "";
        // Passes the page's email rule, having both an '@' and a dot, but the service refuses it.
        QTest::newRow("service refuses the address")
            << QByteArray() << none << "first.last@localhost" << "The email must be a valid email address." << "";
        // The stalled request never answers. The test shortens the client's time limits so the
        // timeout message arrives within the wait.
        QTest::newRow("time limit passed") << QByteArray() << int(Fault::Stall) << "slow@acme.test"
                                           << "Connection timed out. Server is taking too long to respond." << "";
        // A refusal or a success with an empty message falls back to the page's own wording.
        QTest::newRow("refusal without a message") << QByteArray(R"({"reaction":2,"message":""})") << none
                                                   << "aarav@acme.test"
                                                   << "Registration failed. Please verify your details." << "";
        QTest::newRow("success without a message")
            << QByteArray(R"({"reaction":1,"message":""})") << none << "aarav@acme.test" << ""
            << "Your vendor account has been created successfully! You can now log in.";
    }
    void registrationAnswers()
    {
        QFETCH(QByteArray, cannedReply);
        QFETCH(int, fault);
        QFETCH(QString, email);
        QFETCH(QString, expectedPanel);
        QFETCH(QString, expectedSuccess);
        // Set up before the page opens, so the first request already meets the canned reply or the
        // injected fault.
        const auto canned = cannedServerFor(cannedReply);
        // Injected for every row; Fault::None leaves the route answering normally.
        f.server->injectFault(Fault(fault), "/api/user/process-sign-up");
        QVERIFY(open("registerLink"));
        fillRegistration({}, email);
        if (Fault(fault) == Fault::Stall)
            ApiClient::setTimeoutsForTesting(1500, 1500);

        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);

        // Loading ends on success, refusal and time-out alike, so this one wait covers every row.
        QTRY_VERIFY(!mainButton("createAccountButton")->isLoading());
        QCOMPARE(panelText(_page), expectedPanel);
        QCOMPARE(successText(), expectedSuccess);
        // With a canned reply the request is counted where it was served, otherwise in the
        // devserver's log. Either way, exactly one request must go out.
        QCOMPARE(canned ? canned->served() : authRequests(*f.server).size(), 1);
        // A refused form keeps every value.
        QCOMPARE(fieldIn(_page, "emailField")->text(), email);
        QCOMPARE(fieldIn(_page, "passwordField")->text(), QStringLiteral("Secret@123"));
    }

    void recoveryRulesSendNothing_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // Blank and space-only input share one message; the last two rows lack a dot or an '@'.
        QTest::newRow("empty") << "" << "Please enter your email address";
        QTest::newRow("spaces") << "   " << "Please enter your email address";
        QTest::newRow("no dot") << "owner@acme" << "Please enter a valid email address";
        QTest::newRow("no at sign") << "owner.acme.test" << "Please enter a valid email address";
    }
    void recoveryRulesSendNothing()
    {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QVERIFY(open("forgotPasswordButton"));
        // The forgot-password link must lead to ForgotPasswordScreen, not just to any page.
        QVERIFY(qobject_cast<ForgotPasswordScreen*>(_page));
        typeInto(fieldIn(_page, "emailField"), typed);

        QTest::mouseClick(mainButton("sendResetButton"), Qt::LeftButton);

        QCOMPARE(shownError(fieldIn(_page, "emailField")), expected);
        QVERIFY(!mainButton("sendResetButton")->isLoading());
        QVERIFY(authRequests(*f.server).isEmpty());
    }

    void recoveryAnswers_data()
    {
        QTest::addColumn<QByteArray>("cannedReply");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expectedPanel");
        QTest::addColumn<QString>("expectedSuccess");
        // The address goes out trimmed, as the body check in recoveryAnswers shows.
        QTest::newRow("registered address with spaces")
            << QByteArray() << "  agent@corvani.test " << "" << "We have e-mailed your password reset link.";
        QTest::newRow("unknown address") << QByteArray() << "ghost@corvani.test"
                                         << "We can't find a user with that email address." << "";
        // The page's rule accepts an address whose only dot is before the '@', and the service
        // then refuses it.
        QTest::newRow("dot before the at sign passes here, not there")
            << QByteArray() << "ops.team@localhost" << "The email must be a valid email address." << "";
        // Empty messages fall back to the page's own success and refusal texts.
        QTest::newRow("success without a message")
            << QByteArray(R"({"reaction":1,"message":""})") << "agent@corvani.test" << ""
            << "If this email address is registered, password reset instructions have been dispatched to your inbox.";
        QTest::newRow("refusal without a message")
            << QByteArray(R"({"reaction":2,"message":""})") << "agent@corvani.test"
            << "Unable to send password reset link. Please verify your email." << "";
    }
    void recoveryAnswers()
    {
        QFETCH(QByteArray, cannedReply);
        QFETCH(QString, typed);
        QFETCH(QString, expectedPanel);
        QFETCH(QString, expectedSuccess);
        const auto canned = cannedServerFor(cannedReply);
        QVERIFY(open("forgotPasswordButton"));
        typeInto(fieldIn(_page, "emailField"), typed);

        QTest::mouseClick(mainButton("sendResetButton"), Qt::LeftButton);

        QTRY_VERIFY(!mainButton("sendResetButton")->isLoading());
        QCOMPARE(panelText(_page), expectedPanel);
        QCOMPARE(successText(), expectedSuccess);
        if (canned) {
            QCOMPARE(canned->served(), 1);
        } else {
            const auto sent = authRequests(*f.server);
            QCOMPARE(sent.size(), 1);
            // The body holds only the trimmed email.
            QCOMPARE(QString::fromStdString(bodyOf(sent.first()).dump()),
                     QString::fromStdString(Json{{"email", typed.trimmed().toStdString()}}.dump()));
        }
        // Only a success shows the title and the way back to sign-in.
        if (!expectedSuccess.isEmpty()) {
            QCOMPARE(successTitle(), QStringLiteral("Reset Link Dispatched"));
            QTest::mouseClick(mainButton("backToSignInButton"), Qt::LeftButton);
            QCOMPARE(pageStack(), QStringList{"LoginScreen"});
        }
    }

    // One request per page at a time: presses and Enter while busy send nothing more.
    void busyButtonSendsOnce_data()
    {
        QTest::addColumn<QByteArray>("linkName");
        QTest::addColumn<QByteArray>("buttonName");
        QTest::newRow("registration") << QByteArray("registerLink") << QByteArray("createAccountButton");
        QTest::newRow("recovery") << QByteArray("forgotPasswordButton") << QByteArray("sendResetButton");
    }
    void busyButtonSendsOnce()
    {
        QFETCH(QByteArray, linkName);
        QFETCH(QByteArray, buttonName);
        QVERIFY(open(linkName.constData()));
        // Registration needs all seven fields valid before it sends anything; recovery needs only
        // its email field.
        if (qobject_cast<RegisterScreen*>(_page))
            fillRegistration();
        else
            typeInto(fieldIn(_page, "emailField"), QStringLiteral("agent@corvani.test"));
        // The delay keeps the first request open while the second press and Enter are tried.
        f.server->setResponseDelayMs(300);

        CorvaniButton* button = mainButton(buttonName.constData());
        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isLoading());
        // While loading, the button is also disabled, so the second click does nothing.
        QVERIFY(!button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // Both pages have an emailField, so Enter is tried on the registration and recovery forms
        // alike.
        QTest::keyClick(fieldIn(_page, "emailField")->controller(), Qt::Key_Return);

        QTRY_VERIFY(successView()->isVisibleTo(_page));
        QCOMPARE(authRequests(*f.server).size(), 1);
    }

    void signInLinkCloses_data()
    {
        QTest::addColumn<QByteArray>("linkName");
        QTest::addColumn<QString>("linkText");
        QTest::newRow("registration") << QByteArray("registerLink") << "Sign In";
        QTest::newRow("recovery") << QByteArray("forgotPasswordButton") << "Remember your password? Sign In";
    }
    void signInLinkCloses()
    {
        QFETCH(QByteArray, linkName);
        QFETCH(QString, linkText);
        QVERIFY(open(linkName.constData()));
        // The login page plus the page just opened.
        QCOMPARE(f.root->nav->depth(), 2);
        auto* signIn = _page->findChild<QPushButton*>(QStringLiteral("signInLink"));
        QCOMPARE(signIn->text(), linkText);
        QTest::mouseClick(signIn, Qt::LeftButton);
        QCOMPARE(pageStack(), QStringList{"LoginScreen"});
        // The page need not be gone at once, only within the wait.
        QTRY_VERIFY(_page.isNull());
    }

    // A reply that arrives after its page was closed is dropped.
    void replyAfterClosingIsDropped()
    {
        QVERIFY(open("forgotPasswordButton"));
        typeInto(fieldIn(_page, "emailField"), QStringLiteral("agent@corvani.test"));
        f.server->setResponseDelayMs(300);
        QTest::mouseClick(mainButton("sendResetButton"), Qt::LeftButton);
        // Closed right after the press, before the delayed reply arrives.
        f.root->nav->pop();
        QTRY_VERIFY(_page.isNull());
        // The request still reaches the devserver. The reply then finds its page gone, and the
        // stack stays as it is.
        QTRY_COMPARE(authRequests(*f.server).size(), 1);
        QCOMPARE(pageStack(), QStringList{"LoginScreen"});
    }

    // Pictures for looking at the pages by eye; only when CORVANI_SCREENSHOT_DIR is set.
    void screenshots()
    {
        if (qEnvironmentVariableIsEmpty("CORVANI_SCREENSHOT_DIR"))
            QSKIP("CORVANI_SCREENSHOT_DIR not set");
        const auto save = [this](const QString& name) { saveScreenshots(*f.root, name); };
        QVERIFY(open("registerLink"));
        save(QStringLiteral("register"));
        // Scrolled to the end so the lower fields and the button appear in the second picture.
        auto* bar = _page->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum());
        save(QStringLiteral("register-bottom"));
        // A one-letter business name and a spaced mobile number fail the field rules, so this
        // picture shows their errors with nothing sent.
        fillRegistration({{"businessNameField", "A"}, {"mobileField", "98765 43210"}}, QStringLiteral("vendor@corvani.test"));
        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);
        save(QStringLiteral("register-invalid"));
        // Every field is valid and the address is fresh, so this press succeeds.
        fillRegistration({}, QStringLiteral("new.owner@acme.test"));
        QTest::mouseClick(mainButton("createAccountButton"), Qt::LeftButton);
        QTRY_VERIFY(successView()->isVisibleTo(_page));
        save(QStringLiteral("register-success"));

        // Closes the registration page so that the recovery link is found on the login page.
        f.root->nav->pop();
        QVERIFY(open("forgotPasswordButton"));
        save(QStringLiteral("recovery"));
        // An address the devserver does not know, answered with an error in the panel.
        typeInto(fieldIn(_page, "emailField"), QStringLiteral("ghost@corvani.test"));
        QTest::mouseClick(mainButton("sendResetButton"), Qt::LeftButton);
        QTRY_VERIFY(!panelText(_page).isEmpty());
        save(QStringLiteral("recovery-error"));
        typeInto(fieldIn(_page, "emailField"), QStringLiteral("agent@corvani.test"));
        QTest::mouseClick(mainButton("sendResetButton"), Qt::LeftButton);
        QTRY_VERIFY(successView()->isVisibleTo(_page));
        save(QStringLiteral("recovery-success"));
    }
};

QTEST_MAIN(TestRegistration)
#include "tst_registration.moc"

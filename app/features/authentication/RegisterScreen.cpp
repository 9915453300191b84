/*
 * Builds the vendor sign-up form and sends the registration. _buildForm lays out the fields with
 * their rules, the terms box and the create button, and setUpPage returns the scroll area kept in
 * _scroll. _handleRegister validates every field, checks the terms, sends the trimmed and
 * normalized values through Action::run, and on a result lets the FormCard show its success view.
 * Errors go through showError, which also scrolls the panel into view, because a long form can
 * leave it off screen.
 */
#include "features/authentication/RegisterScreen.h"

#include "core/auth/AuthRepository.h"
#include "shared/page/Action.h"
#include "ui/theme/AppTheme.h"
#include "features/authentication/AuthPageParts.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
using Field = CorvaniTextField;
using Check = std::optional<QString>;

Check nameRule(const QString& text)
{
    // Shared by both name fields; any non-blank text passes.
    return text.trimmed().isEmpty() ? Check(QStringLiteral("Required")) : std::nullopt;
}

Check businessNameRule(const QString& text)
{
    const QString name = text.trimmed();
    if (name.isEmpty())
        return QStringLiteral("Please enter business name");
    // Length is counted after trimming: " A " becomes "A" and fails here.
    if (name.size() < 2)
        return QStringLiteral("At least 2 characters");
    return std::nullopt;
}

Check mobileRule(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter mobile number");
    // The rule checks the number as it will be sent; for example, "+919876543210" becomes
    // "919876543210", twelve digits, and passes.
    const QString number = RegisterScreen::normalizeMobileNumber(text);
    // A typed "00" strips to nothing and lands here rather than at the blank check above.
    if (number.size() < 9 || number.size() > 15)
        return QStringLiteral("Must be 9 to 15 digits");
    // Inner spaces survive normalizing, so "98765 43210" fails as not numeric.
    for (const QChar c : number)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return QStringLiteral("Numeric digits only");
    return std::nullopt;
}

// Counted as typed: spaces are characters like any other.
Check newPasswordRule(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter password");
    if (text.size() < 8)
        return QStringLiteral("Password must be at least 8 characters");
    return std::nullopt;
}
}  // namespace

RegisterScreen::RegisterScreen(QWidget* parent)
    : QWidget(parent),
      _card(new authui::FormCard(QStringLiteral("registerForm"), QStringLiteral("check-circle"),
                                 QStringLiteral("Registration Successful!"), this))
{
    // _buildForm must run first, because setUpPage needs _firstNameField's controller as the focus
    // target.
    _buildForm(_card->form());
    _scroll = authui::setUpPage(this, QStringLiteral("RegisterScreen"), QStringLiteral("Vendor Registration"), _card,
                                560, _firstNameField->controller());
}

QString RegisterScreen::normalizeMobileNumber(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    qsizetype start = 0;
    // For example, " +0091 98765 " trims, then loses "+", "0" and "0", leaving "91 98765".
    while (start < trimmed.size() && (trimmed[start] == QLatin1Char('+') || trimmed[start] == QLatin1Char('0')))
        ++start;
    return trimmed.mid(start);
}

void RegisterScreen::_buildForm(QVBoxLayout* column)
{
    column->addWidget(authui::logo(72, QStringLiteral("store")));
    column->addSpacing(16);
    column->addWidget(authui::title(QStringLiteral("Create Vendor Account")));
    column->addSpacing(4);
    column->addWidget(authui::muted(QStringLiteral("Join the Corvani OS multi-tenant ecosystem")));
    column->addSpacing(24);

    _errorPanel = new authui::ErrorPanel;
    column->addWidget(_errorPanel);

    using Kind = Field::KeyboardType;
    _firstNameField = authui::field("firstNameField", QStringLiteral("First Name"), QStringLiteral("Aarav"), false,
                                    Kind::text, QStringLiteral("id-badge"), nameRule);
    _lastNameField = authui::field("lastNameField", QStringLiteral("Last Name"), QStringLiteral("Sharma"), false,
                                   Kind::text, QStringLiteral("id-badge"), nameRule);
    auto* names = new QHBoxLayout;
    names->setSpacing(12);
    // The two names share the row evenly; top alignment keeps their tops level when their heights
    // differ.
    names->addWidget(_firstNameField, 1, Qt::AlignTop);
    names->addWidget(_lastNameField, 1, Qt::AlignTop);
    column->addLayout(names);
    column->addSpacing(16);

    _businessNameField = authui::field("businessNameField", QStringLiteral("Business / Organization Name"),
                                       QStringLiteral("Acme Enterprises"), false, Kind::text,
                                       QStringLiteral("building"), businessNameRule);
    _emailField = authui::field("emailField", QStringLiteral("Work Email Address"),
                                QStringLiteral("owner@acme-enterprises.com"), false, Kind::emailAddress,
                                QStringLiteral("mail"),
                                authui::emailRule(QStringLiteral("Please enter your email"),
                                                  QStringLiteral("Invalid email address")));
    _mobileField = authui::field("mobileField", QStringLiteral("Mobile Number (without + or 0)"),
                                 QStringLiteral("9876543210"), false, Kind::phone, QStringLiteral("phone"), mobileRule);
    _passwordField = authui::field("passwordField", QStringLiteral("Password (min 8 characters)"),
                                   QStringLiteral("••••••••"), true, Kind::text, QStringLiteral("lock"), newPasswordRule);
    _confirmPasswordField = authui::field("confirmPasswordField", QStringLiteral("Confirm Password"),
                                          QStringLiteral("••••••••"), true, Kind::text, QStringLiteral("lock"),
                                          [this](const QString& text) -> Check {
                                              if (text.isEmpty())
                                                  return QStringLiteral("Please confirm your password");
                                              if (text != _passwordField->text())
                                                  return QStringLiteral("Passwords do not match");
                                              return std::nullopt;
                                          });
    // The loop keeps the spacing between these five fields equal; the name row above got its own.
    for (Field* field : {_businessNameField, _emailField, _mobileField, _passwordField, _confirmPasswordField}) {
        column->addWidget(field);
        column->addSpacing(16);
    }
    column->addSpacing(2);

    // Only the box flips the flag; the sentence beside it is plain text.
    auto* terms = new QHBoxLayout;
    terms->setSpacing(10);
    _acceptTerms = new authui::CheckBox;
    _acceptTerms->setObjectName(QStringLiteral("acceptTerms"));
    // The box starts ticked; since it has no text of its own, the sentence goes in as its
    // accessible name.
    _acceptTerms->setChecked(true);
    _acceptTerms->setAccessibleName(QStringLiteral("I accept the Corvani OS Terms of Service and Privacy Policy."));
    terms->addWidget(_acceptTerms, 0, Qt::AlignTop);
    auto* termsText = new QLabel(QStringLiteral("I accept the Corvani OS Terms of Service and Privacy Policy."));
    termsText->setObjectName(QStringLiteral("termsText"));
    termsText->setWordWrap(true);
    termsText->setProperty("role", QStringLiteral("muted"));
    terms->addWidget(termsText, 1);
    column->addLayout(terms);
    column->addSpacing(22);

    _createButton = new CorvaniButton(QStringLiteral("Create Vendor Account"), [this] { _handleRegister(); });
    _createButton->setObjectName(QStringLiteral("createAccountButton"));
    column->addWidget(_createButton);
    column->addSpacing(18);

    // Enter in any field presses the main button, as in any desktop form.
    for (Field* field : fields())
        connect(field->controller(), &QLineEdit::returnPressed, _createButton, &QPushButton::click);

    auto* signIn = authui::link(QStringLiteral("Sign In"), QStringLiteral("signInLink"));
    // Leads back to the sign-in page, the same way as the success view's button.
    connect(signIn, &QPushButton::clicked, this, [this] { authui::closePage(this); });
    column->addWidget(authui::promptWithLink(QStringLiteral("Already have an account? "), signIn));
}

QList<CorvaniTextField*> RegisterScreen::fields() const
{
    // Form order matters: _handleRegister focuses the first invalid field in this order.
    return {_firstNameField, _lastNameField, _businessNameField, _emailField,
            _mobileField,    _passwordField, _confirmPasswordField};
}

void RegisterScreen::showError(const QString& text)
{
    _errorPanel->setError(text);
    // An empty text only hides the panel; there is nothing to scroll to.
    if (text.isEmpty())
        return;
    // The panel sits above the fields; bring it into view once the layout has made room.
    QTimer::singleShot(0, this, [this] { _scroll->ensureWidgetVisible(_errorPanel, 0, 24); });
}

QCoro::Task<> RegisterScreen::_handleRegister()
{
    Field* firstInvalid = nullptr;
    // Every field is validated, not just up to the first failure, so all messages show at once;
    // only the first invalid one is kept.
    for (Field* field : fields())
        if (!field->validate() && !firstInvalid)
            firstInvalid = field;
    if (firstInvalid) {
        firstInvalid->controller()->setFocus();
        // Scrolls so the field is visible with 24 pixels above and below it.
        _scroll->ensureWidgetVisible(firstInvalid, 0, 24);
        co_return;
    }
    // As on the other pages, the loading guard follows validation.
    if (_isLoading)
        co_return;
    // The terms check comes after field validation, so it shows only once every field passes.
    if (!_acceptTerms->isChecked()) {
        showError(QStringLiteral("You must accept the terms and conditions to register."));
        co_return;
    }

    // Cleared directly: showError with an empty text would only do the same.
    _errorPanel->setError({});
    Action::Steps steps;
    steps.busy = _createButton;
    steps.busyFlag = &_isLoading;
    steps.showSuccess = false;
    // Service failures go through showError too, so the panel is scrolled into view.
    steps.onError = [this](const QString& message) { showError(message); };
    const std::optional<QString> confirmation = co_await Action::run(
        this,
        AuthRepository::registerVendor(_emailField->text().trimmed(), _firstNameField->text().trimmed(),
                                       _lastNameField->text().trimmed(), normalizeMobileNumber(_mobileField->text()),
                                       _passwordField->text(), _confirmPasswordField->text(),
                                       _acceptTerms->isChecked(), _businessNameField->text().trimmed()),
        std::move(steps));
    if (!confirmation)
        co_return;
    // An empty confirmation gets the default wording; any other text is shown as the service sent
    // it.
    _card->showSuccess(confirmation->isEmpty()
                           ? QStringLiteral("Your vendor account has been created successfully! You can now log in.")
                           : *confirmation);
}

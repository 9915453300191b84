/*
 * Builds the password-recovery page and sends its one request. The constructor fills the
 * FormCard's form through _buildForm, then setUpPage wraps the card. A press of the send button or
 * Enter runs _handleSubmit, which validates the address and sends it through Action::run. When a
 * result comes back, the form gives way to the card's success view. _isLoading is shared between
 * the guard in _handleSubmit and the Action steps.
 */
#include "features/authentication/ForgotPasswordScreen.h"

#include "core/auth/AuthRepository.h"
#include "shared/page/Action.h"
#include "features/authentication/AuthPageParts.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent),
      _card(new authui::FormCard(QStringLiteral("recoveryForm"), QStringLiteral("mail-open"),
                                 QStringLiteral("Reset Link Dispatched"), this))
{
    // The form has to exist before setUpPage, which is handed _emailField's controller as the
    // focus target; in the other order that pointer would still be null.
    _buildForm(_card->form());
    authui::setUpPage(this, QStringLiteral("ForgotPasswordScreen"), QStringLiteral("Password Recovery"), _card, 460,
                      _emailField->controller());
}

void ForgotPasswordScreen::_buildForm(QVBoxLayout* column)
{
    column->addWidget(authui::badge(QStringLiteral("lock-reset"), 80));
    column->addSpacing(18);
    column->addWidget(authui::title(QStringLiteral("Forgot Your Password?")));
    column->addSpacing(8);
    column->addWidget(authui::muted(
        QStringLiteral("Enter your registered work email and we will send you secure password reset instructions.")));
    column->addSpacing(24);

    _errorPanel = new authui::ErrorPanel;
    column->addWidget(_errorPanel);

    _emailField = authui::field("emailField", QStringLiteral("Registered Email Address"),
                                QStringLiteral("you@company.com"), false, CorvaniTextField::KeyboardType::emailAddress,
                                QStringLiteral("mail"),
                                authui::emailRule(QStringLiteral("Please enter your email address"),
                                                  QStringLiteral("Please enter a valid email address")));
    column->addWidget(_emailField);
    column->addSpacing(22);

    _sendButton = new CorvaniButton(QStringLiteral("Send Reset Instructions"), [this] { _handleSubmit(); });
    _sendButton->setObjectName(QStringLiteral("sendResetButton"));
    column->addWidget(_sendButton);
    column->addSpacing(14);

    auto* signIn = authui::link(QStringLiteral("Remember your password? Sign In"), QStringLiteral("signInLink"));
    // Leads back to the sign-in page under this one, as the success view's button does.
    connect(signIn, &QPushButton::clicked, this, [this] { authui::closePage(this); });
    column->addWidget(signIn, 0, Qt::AlignHCenter);

    // Enter in the address field goes through the button, so it meets the same validation and
    // loading guard as a press.
    connect(_emailField->controller(), &QLineEdit::returnPressed, _sendButton, &QPushButton::click);
}

QCoro::Task<> ForgotPasswordScreen::_handleSubmit()
{
    // Validation runs first, so its message shows even while a request is already out.
    if (!_emailField->validate() || _isLoading)
        co_return;

    _errorPanel->setError({});
    Action::Steps steps;
    steps.busy = _sendButton;
    // The guard above reads the same flag that run is given here.
    steps.busyFlag = &_isLoading;
    steps.showSuccess = false;
    steps.onError = [this](const QString& message) { _errorPanel->setError(message); };
    const std::optional<QString> confirmation =
        co_await Action::run(this, AuthRepository::forgotPassword(_emailField->text().trimmed()), std::move(steps));
    if (!confirmation)
        co_return;
    // An empty confirmation from the service gets the generic wording; any other text is shown as
    // the service sent it.
    _card->showSuccess(confirmation->isEmpty() ? QStringLiteral("If this email address is registered, password reset "
                                                                "instructions have been dispatched to your inbox.")
                                               : *confirmation);
}

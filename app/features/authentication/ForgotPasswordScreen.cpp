#include "features/authentication/ForgotPasswordScreen.h"

#include "core/auth/AuthRepository.h"
#include "features/authentication/AuthPageParts.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent)
    : QWidget(parent),
      _card(new authui::FormCard(QStringLiteral("recoveryForm"), QStringLiteral("mail-open"),
                                 QStringLiteral("Reset Link Dispatched"), this))
{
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
    connect(signIn, &QPushButton::clicked, this, [this] { authui::closePage(this); });
    column->addWidget(signIn, 0, Qt::AlignHCenter);

    connect(_emailField->controller(), &QLineEdit::returnPressed, _sendButton, &QPushButton::click);
}

void ForgotPasswordScreen::setLoading(bool loading)
{
    _isLoading = loading;
    _sendButton->setLoading(loading);
}

QCoro::Task<> ForgotPasswordScreen::_handleSubmit()
{
    if (!_emailField->validate() || _isLoading)
        co_return;

    QPointer<ForgotPasswordScreen> self(this);
    setLoading(true);
    _errorPanel->setError({});

    ApiResponse reply;
    try {
        reply = co_await AuthRepository::forgotPassword(_emailField->text().trimmed());
    } catch (const std::exception& e) {
        reply = ApiResponse::error(QStringLiteral("Password reset failed: %1").arg(QString::fromUtf8(e.what())));
    }
    if (!self)
        co_return;
    setLoading(false);

    if (!reply.success()) {
        _errorPanel->setError(reply.message.isEmpty()
                                  ? QStringLiteral("Unable to send password reset link. Please verify your email.")
                                  : reply.message);
        co_return;
    }
    _card->showSuccess(reply.message.isEmpty() ? QStringLiteral("If this email address is registered, password reset "
                                                                "instructions have been dispatched to your inbox.")
                                               : reply.message);
}

#include "features/authentication/ForgotPasswordScreen.h"

#include "core/auth/AuthRepository.h"
#include "core/navigation/Navigator.h"
#include "features/authentication/AuthPageParts.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/TitleBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <exception>

namespace {
std::optional<QString> emailRule(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter your email address");
    if (!text.contains(QLatin1Char('@')) || !text.contains(QLatin1Char('.')))
        return QStringLiteral("Please enter a valid email address");
    return std::nullopt;
}
}  // namespace

ForgotPasswordScreen::ForgotPasswordScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ForgotPasswordScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);

    auto* card = new authui::Card;
    card->column()->addWidget(_buildFormView());
    card->column()->addWidget(_buildSuccessView());

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new TitleBar(QStringLiteral("Password Recovery")));
    _scroll = authui::centredScroll(card, 460);
    page->addWidget(_scroll, 1);
    setFocusProxy(_emailField->controller());
}

QWidget* ForgotPasswordScreen::_buildFormView()
{
    _formView = new QWidget;
    _formView->setObjectName(QStringLiteral("recoveryForm"));
    auto* column = new QVBoxLayout(_formView);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(authui::badge(QStringLiteral("lock-reset"), 80));
    column->addSpacing(18);
    column->addWidget(authui::title(QStringLiteral("Forgot Your Password?")));
    column->addSpacing(8);
    column->addWidget(authui::muted(
        QStringLiteral("Enter your registered work email and we will send you secure password reset instructions.")));
    column->addSpacing(24);

    _errorPanel = new authui::ErrorPanel;
    column->addWidget(_errorPanel);

    _emailField = new CorvaniTextField(QStringLiteral("Registered Email Address"), QStringLiteral("you@company.com"),
                                       false, CorvaniTextField::KeyboardType::emailAddress, QStringLiteral("mail"),
                                       emailRule);
    _emailField->setObjectName(QStringLiteral("emailField"));
    column->addWidget(_emailField);
    column->addSpacing(22);

    _sendButton = new CorvaniButton(QStringLiteral("Send Reset Instructions"), [this] { _handleSubmit(); });
    _sendButton->setObjectName(QStringLiteral("sendResetButton"));
    column->addWidget(_sendButton);
    column->addSpacing(14);

    auto* signIn = authui::link(QStringLiteral("Remember your password? Sign In"), QStringLiteral("signInLink"));
    connect(signIn, &QPushButton::clicked, this, &ForgotPasswordScreen::closePage);
    column->addWidget(signIn, 0, Qt::AlignHCenter);

    connect(_emailField->controller(), &QLineEdit::returnPressed, _sendButton, &QPushButton::click);
    return _formView;
}

QWidget* ForgotPasswordScreen::_buildSuccessView()
{
    _successView = new authui::SuccessView(QStringLiteral("mail-open"), QStringLiteral("Reset Link Dispatched"),
                                           QStringLiteral("Back to Sign In"));
    _successView->button()->setOnPressed([this] { closePage(); });
    _successView->hide();
    return _successView;
}

void ForgotPasswordScreen::closePage()
{
    if (auto* nav = Navigator::of(this); nav && nav->current() == this)
        nav->pop();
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
    _successView->setMessage(reply.message.isEmpty()
                                 ? QStringLiteral("If this email address is registered, password reset "
                                                  "instructions have been dispatched to your inbox.")
                                 : reply.message);
    _formView->hide();
    _successView->show();
    _scroll->verticalScrollBar()->setValue(0);
}

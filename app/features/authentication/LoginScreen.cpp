/*
 * Builds the single sign-in form and carries a sign-in through to the role's home page. The
 * constructor lays out the card, hands it to setUpPage with the footer below, and wires the links
 * and Enter keys. _handleLogin validates, sends the credentials through Action::run, and then
 * openHomeOf picks the page for the returned role. A role that admits nobody clears the stored
 * session and leaves the user on this form with a message naming the role.
 */
#include "features/authentication/LoginScreen.h"

#include "core/api/BuildConfig.h"
#include "core/auth/AuthRepository.h"
#include "shared/page/Action.h"
#include "core/auth/TokenManager.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"
#include "features/authentication/AuthPageParts.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Labels.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorofuture.h>

namespace {
std::optional<QString> identifierRule(const QString& text)
{
    // Blank or whitespace-only input fails, yet the request sends the identifier untrimmed.
    if (text.trimmed().isEmpty())
        return QStringLiteral("Please enter your email, username, or phone");
    return std::nullopt;
}

// Nothing is trimmed: a password of spaces is a password.
std::optional<QString> signInPasswordRule(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("Please enter your password");
    return std::nullopt;
}
}  // namespace

LoginScreen::LoginScreen(const QString& error, QWidget* parent) : QWidget(parent)
{
    auto* card = new authui::Card;
    QVBoxLayout* column = card->column();
    column->addWidget(authui::logo(88, QStringLiteral("chat-unread")));
    column->addSpacing(18);
    column->addWidget(authui::title(QStringLiteral("Corvani OS")));
    column->addSpacing(4);
    column->addWidget(authui::muted(QStringLiteral("Multi-Role Workspace Login")));
    column->addSpacing(24);

    _errorPanel = new authui::ErrorPanel;
    column->addWidget(_errorPanel);
    // An empty `error` keeps the panel hidden, so a plain visit shows no failure.
    _errorPanel->setError(error);

    _identifierField = authui::field("identifierField", QStringLiteral("Email, Username or Phone"),
                                     QStringLiteral("you@company.com"), false,
                                     CorvaniTextField::KeyboardType::emailAddress, QStringLiteral("user"),
                                     identifierRule);
    column->addWidget(_identifierField);
    column->addSpacing(16);

    _passwordField = authui::field("passwordField", QStringLiteral("Password"), QStringLiteral("Enter your password"),
                                   true, CorvaniTextField::KeyboardType::text, QStringLiteral("lock"), signInPasswordRule);
    column->addWidget(_passwordField);
    column->addSpacing(12);

    auto* options = new QHBoxLayout;
    options->setContentsMargins(0, 0, 0, 0);
    _rememberMe = new authui::CheckBox(QStringLiteral("Remember Me"));
    _rememberMe->setObjectName(QStringLiteral("rememberMe"));
    // Remember Me starts ticked; its state is read only when the login request is built.
    _rememberMe->setChecked(true);
    options->addWidget(_rememberMe);
    options->addStretch(1);
    auto* forgot = authui::link(QStringLiteral("Forgot Password?"), QStringLiteral("forgotPasswordButton"));
    options->addWidget(forgot);
    column->addLayout(options);
    column->addSpacing(20);

    _signInButton = new CorvaniButton(QStringLiteral("Sign In to Corvani OS"), [this] { _handleLogin(); });
    _signInButton->setObjectName(QStringLiteral("signInButton"));
    column->addWidget(_signInButton);
    column->addSpacing(18);

    auto* registerLink = authui::link(QStringLiteral("Register as Vendor"), QStringLiteral("registerLink"));
    column->addWidget(authui::promptWithLink(QStringLiteral("Don't have an account? "), registerLink));

    auto* footer = Labels::plain(footerText());
    footer->setObjectName(QStringLiteral("loginFooter"));
    footer->setAlignment(Qt::AlignCenter);
    footer->setWordWrap(true);
    footer->setTextFormat(Qt::PlainText);
    footer->setProperty("role", QStringLiteral("small"));
    footer->setProperty("tone", Palette::toneKey(Palette::ToneName::muted));

    // An empty title gives this page no title bar and no back button; the footer goes under the
    // card.
    authui::setUpPage(this, QStringLiteral("LoginScreen"), {}, card, 440, _identifierField->controller(), footer);

    connect(forgot, &QPushButton::clicked, this, [this] {
        // Navigator::of may find no navigator, and then the click does nothing.
        if (auto* nav = Navigator::of(this))
            nav->open(Routes::name::forgotPassword);
    });
    connect(registerLink, &QPushButton::clicked, this, [this] {
        if (auto* nav = Navigator::of(this))
            nav->open(Routes::name::registerVendor);
    });
    // Enter in the identifier only moves on to the password; Enter in the password presses Sign
    // In, through the same validation as a click.
    connect(_identifierField->controller(), &QLineEdit::returnPressed, this,
            [this] { _passwordField->controller()->setFocus(); });
    connect(_passwordField->controller(), &QLineEdit::returnPressed, _signInButton, &QPushButton::click);
}

QString LoginScreen::footerText()
{
    // Both values come from BuildConfig, so the footer is fixed for a build.
    return QStringLiteral("Corvani OS %1 • Connected to %2").arg(BuildConfig::versionName(), BuildConfig::backendHost());
}

bool LoginScreen::openHomeOf(std::optional<qint64> role)
{
    QWidget* home = nullptr;
    // superAdmin opens the admin console, vendorAdmin and vendorUser open the main shell, and
    // unauthorized opens nothing at all.
    switch (userRoleTypeFromId(role)) {
    case UserRoleType::superAdmin: home = Routes::create(Routes::name::adminConsole); break;
    case UserRoleType::vendorAdmin:
    case UserRoleType::vendorUser: home = Routes::create(Routes::name::mainShell); break;
    case UserRoleType::unauthorized: return false;
    }
    Navigator* nav = Navigator::of(this);
    // Without a navigator the new page is deleted unshown; true is still returned, so the caller
    // does not clear the session.
    if (!nav) {
        delete home;
        return true;
    }
    // A registration or recovery page opened while the request ran must not stay behind
    // either: after a sign-in nothing leads back to the sign-in forms.
    if (nav->current() == this)
        nav->replace(home);
    else
        nav->replaceAll(home);
    return true;
}

QCoro::Task<> LoginScreen::_handleLogin()
{
    // Both fields show their message at once.
    const bool identifierOk = _identifierField->validate();
    const bool passwordOk = _passwordField->validate();
    // The loading guard comes after validation, so field messages still update during a request.
    if (!identifierOk || !passwordOk || _isLoading)
        co_return;

    _errorPanel->setError({});
    Action::Steps steps;
    steps.busy = _signInButton;
    steps.busyFlag = &_isLoading;
    steps.showSuccess = false;
    steps.onError = [this](const QString& message) { _errorPanel->setError(message); };
    const std::optional<SignedIn> signedIn = co_await Action::run(
        this, AuthRepository::login(_identifierField->text(), _passwordField->text(), _rememberMe->isChecked()),
        std::move(steps));
    // Without a value there is no role to act on, and the page stays as it is.
    if (!signedIn)
        co_return;

    const std::optional<qint64> role = signedIn->role;
    if (openHomeOf(role))
        co_return;
    // The session clearing is awaited, and the page may be closed meanwhile; the guard keeps the
    // code below off a deleted widget.
    QPointer<LoginScreen> self(this);
    co_await TokenManager::clearSession();
    if (!self)
        co_return;
    // For example, role 7 reads "Unrecognized user role (7)", and a sign-in without a role reads
    // "(null)".
    _errorPanel->setError(
        QStringLiteral("Access denied: Unrecognized user role (%1). Please contact system administrator.")
            .arg(role ? QString::number(*role) : QStringLiteral("null")));
}

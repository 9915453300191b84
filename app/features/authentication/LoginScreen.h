#pragma once
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QCheckBox;
class QLabel;
class CorvaniButton;
class CorvaniTextField;
namespace authui {
class ErrorPanel;
}

// The one sign-in form of all three roles. A successful sign-in puts the administrator's
// console or the main shell in place of this page, so there is no way back to it.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    // `error` shows in the error panel from the start (why an earlier session ended).
    explicit LoginScreen(const QString& error = {}, QWidget* parent = nullptr);

    // "<host>" of the footer: the built-in service origin without its scheme.
    static QString footerText();

private:
    QCoro::Task<> _handleLogin();
    // Sends the user on to the page of `role`; false when the role admits nobody.
    bool openHomeOf(std::optional<qint64> role);

    CorvaniTextField* _identifierField;
    CorvaniTextField* _passwordField;
    QCheckBox* _rememberMe;
    CorvaniButton* _signInButton;
    authui::ErrorPanel* _errorPanel;
    bool _isLoading = false;
};

#pragma once
#include "features/authentication/AuthPageParts.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

// A new vendor's sign-up form. It signs nobody in: after success it confirms and leads back
// to the sign-in page underneath.
class RegisterScreen : public QWidget {
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget* parent = nullptr);

    // Surrounding spaces go, then the whole run of "+" and "0" at the start (international
    // "+", "00" prefix, national "0"); nothing else is touched.
    static QString normalizeMobileNumber(const QString& typed);

private:
    void _buildForm(QVBoxLayout* column);
    QCoro::Task<> _handleRegister();
    void showError(const QString& text);
    QList<CorvaniTextField*> fields() const;  // in form order

    authui::FormCard* _card = nullptr;
    CorvaniTextField* _firstNameField = nullptr;
    CorvaniTextField* _lastNameField = nullptr;
    CorvaniTextField* _businessNameField = nullptr;
    CorvaniTextField* _emailField = nullptr;
    CorvaniTextField* _mobileField = nullptr;
    CorvaniTextField* _passwordField = nullptr;
    CorvaniTextField* _confirmPasswordField = nullptr;
    QCheckBox* _acceptTerms = nullptr;
    CorvaniButton* _createButton = nullptr;
    authui::ErrorPanel* _errorPanel = nullptr;
    QScrollArea* _scroll = nullptr;
    bool _isLoading = false;
};

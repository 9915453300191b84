#pragma once
#include "features/authentication/AuthPageParts.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

// Asks the service to mail password-reset instructions; then confirms and leads back to the
// sign-in page underneath.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget* parent = nullptr);

private:
    void _buildForm(QVBoxLayout* column);
    QCoro::Task<> _handleSubmit();

    authui::FormCard* _card = nullptr;
    CorvaniTextField* _emailField = nullptr;
    CorvaniButton* _sendButton = nullptr;
    authui::ErrorPanel* _errorPanel = nullptr;
    bool _isLoading = false;
};

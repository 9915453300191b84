#pragma once
#include <QWidget>
#include <qcoro/qcorotask.h>

class QScrollArea;
class CorvaniButton;
class CorvaniTextField;
namespace authui {
class ErrorPanel;
class SuccessView;
}  // namespace authui

// Asks the service to mail password-reset instructions; then confirms and leads back to the
// sign-in page underneath.
class ForgotPasswordScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget* parent = nullptr);

private:
    QWidget* _buildFormView();
    QWidget* _buildSuccessView();
    QCoro::Task<> _handleSubmit();
    void setLoading(bool loading);
    void closePage();

    CorvaniTextField* _emailField = nullptr;
    CorvaniButton* _sendButton = nullptr;
    authui::ErrorPanel* _errorPanel = nullptr;
    QWidget* _formView = nullptr;
    authui::SuccessView* _successView = nullptr;
    QScrollArea* _scroll = nullptr;
    bool _isLoading = false;
};

#pragma once
#include "core/json/Json.h"
#include "features/billing/BillingDialog.h"

#include <QDate>
#include <functional>
#include <qcoro/qcorotask.h>

class CorvaniButton;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// A plan paid outside the client, by UPI or bank transfer to the platform's account, reported
// with its transfer reference for the administrator to verify. The dialog grants nothing.
class OfflinePaymentDialog : public BillingDialog {
    Q_OBJECT
public:
    OfflinePaymentDialog(const Json& plan, std::function<void()> onSubmitted, QWidget* parent);

    QString method() const { return _method; }
    QDate transferDate() const;
    bool isLoading() const { return _loading; }
    QString errorText() const { return _error; }
    const Json& details() const { return _details; }

    // The day the dialog counts as today; tests fix it.
    static void setTodayForTesting(const QDate& today);

private:
    QCoro::Task<> fetchBankDetails();
    QCoro::Task<> submitOfflinePayment();
    void showDetails();
    void setMethod(const QString& method);
    void copyToClipboard(const QString& value, const QString& label);
    void updateSubmit();

    Json _plan;
    std::function<void()> _onSubmitted;
    bool _loading = true;
    bool _submitting = false;
    QString _error;
    Json _details = Json::object();
    QString _method = QStringLiteral("upi");

    QStackedWidget* _faces;
    QWidget* _recipient = nullptr;
    QVBoxLayout* _recipientRows = nullptr;
    QLabel* _unavailableText = nullptr;
    QStackedWidget* _recipientFaces = nullptr;
    QPushButton* _upi = nullptr;
    QPushButton* _bank = nullptr;
    QLineEdit* _reference = nullptr;
    QLabel* _referenceError = nullptr;  // under the reference, while it is missing
    QDateEdit* _date = nullptr;
    QPlainTextEdit* _remarks = nullptr;
    CorvaniButton* _submit = nullptr;
};

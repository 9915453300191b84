#pragma once
#include "core/json/Json.h"
#include "features/billing/BillingDialog.h"

#include <functional>
#include <qcoro/qcorotask.h>

class CorvaniButton;
class QLabel;
class QPushButton;
class QStackedWidget;

enum class CheckoutState { summary, initiating, sandboxPayment, verifyingServer, success, failure };
QString checkoutStateName(CheckoutState state);

// An online payment for one plan against the gateway's sandbox: the order summary with GST,
// a checkout session created by the service, a simulated bank outcome, and the service's own
// verdict on the payment. Only "paid" from the service counts; the client never marks anything paid.
class CashfreeCheckoutDialog : public BillingDialog {
    Q_OBJECT
public:
    CashfreeCheckoutDialog(const Json& plan, std::function<void()> onSuccess, QWidget* parent);

    CheckoutState state() const { return _state; }
    QString orderId() const { return _orderId; }
    QString paymentSessionId() const { return _sessionId; }
    QString failureMessage() const { return _failure; }
    QString sandboxMethod() const { return _method; }

    // The sandbox's pause before the status is asked; tests shorten it.
    static void setVerifyDelayForTesting(int ms);

private:
    void setState(CheckoutState state);
    QWidget* buildSummaryView();
    QWidget* buildLoadingView(const QString& text);
    QWidget* buildSandboxPaymentView();
    QWidget* buildSuccessView();
    QWidget* buildFailureView();
    QCoro::Task<> initiateSession();
    QCoro::Task<> processSandboxPayment(bool success);

    Json _plan;
    std::function<void()> _onSuccess;
    CheckoutState _state = CheckoutState::summary;
    QString _method = QStringLiteral("upi");
    QString _orderId;
    QString _sessionId;
    QString _failure;

    QStackedWidget* _views;
    QLabel* _orderLine = nullptr;
    QLabel* _sessionLine = nullptr;
    QLabel* _successText = nullptr;
    QLabel* _failureText = nullptr;
    QList<QPushButton*> _methodButtons;
};

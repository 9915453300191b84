/*
 * Runs a sandbox checkout for one plan, with stacked views for each CheckoutState: summary,
 * initiating, sandbox payment, verifying, success and failure. setState() shows a view by the
 * state's integer value, so the constructor must add the views in that same order.
 * initiateSession() asks the service for an order and a session. The user then picks a simulated
 * outcome, and processSandboxPayment() waits a short delay, asks for the order's status and moves
 * to success only on "paid". Every setState() rewrites the order, session and message labels, so
 * the members behind them must be set before the state changes.
 */
#include "features/billing/CashfreeCheckoutDialog.h"

#include "core/async/Async.h"
#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/billing/BillingWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/WrappingChoice.h"
#include "ui/theme/AppTheme.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// The verify delay in milliseconds, shared by every dialog. Tests shorten it through
// setVerifyDelayForTesting().
int g_verifyDelayMs = 1200;

// A view of the dialog's body and its column.
QVBoxLayout* viewColumn(QWidget* view, int spacing)
{
    // Zero margins, so each view lines up with the dialog's body.
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    return column;
}

// The head of an outcome: the mark in a disc, the title, and the line under it (returned).
QLabel* outcomeHead(QVBoxLayout* column, const QString& icon, const QColor& ink, const QColor& fill, const QString& title,
                    const QString& lineName, const QString& lineRole)
{
    column->addWidget(Icons::badge(icon, ink, fill, 64, 32), 0, Qt::AlignHCenter);
    column->addWidget(Labels::plain(title, QStringLiteral("title")), 0, Qt::AlignHCenter);
    // The line starts empty. setState() fills it each time the state changes.
    QLabel* line = Labels::wrapped({}, lineRole);
    line->setObjectName(lineName);
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    return line;
}

QPushButton* textButton(const QString& name, const QString& label, const char* kind)
{
    auto* button = new QPushButton(Mnemonics::escaped(label));
    button->setObjectName(name);
    button->setProperty(kind, true);
    // Not auto-default, so these buttons never become the dialog's default button when focused.
    button->setAutoDefault(false);
    return button;
}
}  // namespace

QString checkoutStateName(CheckoutState state)
{
    // The names follow the enum's order. For example, the state whose value is 4 gives
    // "CheckoutState.success".
    static const char* const kNames[] = {"summary", "initiating", "sandboxPayment", "verifyingServer", "success", "failure"};
    return QStringLiteral("CheckoutState.") + QLatin1String(kNames[int(state)]);
}

void CashfreeCheckoutDialog::setVerifyDelayForTesting(int ms) { g_verifyDelayMs = ms; }

CashfreeCheckoutDialog::CashfreeCheckoutDialog(const Json& plan, std::function<void()> onSuccess, QWidget* parent)
    : BillingDialog(parent, QStringLiteral("shield"), QStringLiteral("Cashfree Sandbox Checkout"),
                    QStringLiteral("100% Server-Side Verified Sandbox Environment"), 520),
      _plan(plan.is_object() ? plan : Json::object()), _onSuccess(std::move(onSuccess)), _views(new QStackedWidget)
{
    setObjectName(QStringLiteral("CashfreeCheckoutDialog"));
    // One view per state, added in enum order: the stack index is the state's value.
    _views->addWidget(buildSummaryView());
    _views->addWidget(buildLoadingView(QStringLiteral("Generating secure Cashfree session...")));
    _views->addWidget(buildSandboxPaymentView());
    _views->addWidget(buildLoadingView(QStringLiteral("Performing strict server-side transaction audit...")));
    _views->addWidget(buildSuccessView());
    _views->addWidget(buildFailureView());
    body()->addWidget(_views);
    // Every label member already exists at this point, because each view was built above.
    setState(CheckoutState::summary);
}

void CashfreeCheckoutDialog::setState(CheckoutState state)
{
    _state = state;
    // Busy only in the two loading states. initiateSession() checks isBusy(), so repeated clicks
    // while a request runs start nothing.
    setBusy(state == CheckoutState::initiating || state == CheckoutState::verifyingServer);
    // Before an order exists, _orderId is empty and this line reads just "Order: ".
    Labels::setText(_orderLine, QStringLiteral("Order: ") + _orderId);
    Labels::setText(_sessionLine, QStringLiteral("Session: ") + _sessionId);
    Labels::setText(_successText, QStringLiteral("Order %1 was verified server-side. Your subscription entitlement has been provisioned.")
                              .arg(_orderId));
    Labels::setText(_failureText, _failure);
    _views->setCurrentIndex(int(state));
    // Focuses the view's "primaryAction" button when it has one. The sandbox view has none, so
    // focus stays where it was.
    if (QWidget* first = _views->currentWidget()->findChild<QPushButton*>(QStringLiteral("primaryAction")))
        first->setFocus();
}

QWidget* CashfreeCheckoutDialog::buildSummaryView()
{
    auto* view = new QWidget;
    auto* column = viewColumn(view, 12);
    auto* summary = Billing::card();
    auto* rows = new QGridLayout(summary);
    rows->setContentsMargins(16, 14, 16, 14);
    // Computed once while building. The plan does not change for the dialog's lifetime, so the
    // success view's total matches this one.
    const Billing::CheckoutAmounts amounts = Billing::checkoutAmounts(_plan);
    const auto row = [rows](const QString& label, const QString& value, const QString& name, bool bold) {
        // Each call appends at the next free grid row, so rows appear in call order. The divider
        // spans both columns between GST and the total.
        const int r = rows->rowCount();
        rows->addWidget(Labels::plain(label, bold ? QStringLiteral("subtitle") : QStringLiteral("muted")), r, 0);
        QLabel* v = Labels::plain(value, bold ? QStringLiteral("title") : QStringLiteral("value"));
        v->setObjectName(name);
        rows->addWidget(v, r, 1, Qt::AlignRight);
    };
    row(QStringLiteral("Subscription Plan"), Billing::planName(_plan, QStringLiteral("SaaS Tier")), QStringLiteral("summaryPlan"), false);
    row(QStringLiteral("Billing Cycle"), QStringLiteral("Monthly Subscription"), QStringLiteral("summaryCycle"), false);
    row(QStringLiteral("Base Subscription"), amounts.base, QStringLiteral("summaryBase"), false);
    row(QStringLiteral("GST (18%)"), amounts.gst, QStringLiteral("summaryGst"), false);
    auto* line = Billing::divider();
    rows->addWidget(line, rows->rowCount(), 0, 1, 2);
    row(QStringLiteral("Total Payable"), amounts.total, QStringLiteral("summaryTotal"), true);
    column->addWidget(summary);
    column->addWidget(Labels::wrapped(
        QStringLiteral("Cashfree Sandbox Mode active. Zero live bank accounts or credit cards are charged."), QStringLiteral("muted")));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* cancel = textButton(QStringLiteral("checkoutCancel"), QStringLiteral("Cancel"), "flat");
    connect(cancel, &QPushButton::clicked, this, &CashfreeCheckoutDialog::reject);
    // A total that cannot be paid leaves the button without an action: disabled, whatever happens.
    const std::optional<QString> refusal = Billing::unpayableTotal(_plan);
    std::function<void()> pay;
    if (!refusal)
        pay = [this] { initiateSession(); };
    auto* proceed = new CorvaniButton(QStringLiteral("Proceed to Cashfree Checkout"), std::move(pay));
    proceed->setObjectName(QStringLiteral("primaryAction"));
    proceed->setIcon(Icons::icon(QStringLiteral("lock"), Palette::surface));
    if (refusal) {
        // The reason is shown above the buttons, in the error role.
        QLabel* why = Labels::wrapped(*refusal, QStringLiteral("error"));
        why->setObjectName(QStringLiteral("unpayableTotal"));
        column->addWidget(why);
    }
    buttons->addWidget(cancel);
    buttons->addWidget(proceed);
    column->addLayout(buttons);
    return view;
}

QWidget* CashfreeCheckoutDialog::buildLoadingView(const QString& text)
{
    auto* view = new QWidget;
    view->setMinimumHeight(200);
    auto* column = new QVBoxLayout(view);
    column->addStretch();
    column->addWidget(new Spinner, 0, Qt::AlignHCenter);
    QLabel* busy = Labels::wrapped(text, QStringLiteral("muted"));
    busy->setObjectName(QStringLiteral("busyText"));
    // Full width with its text centred: placed by the layout's alignment, a wrapped label gets
    // its preferred (narrower) width but only the height its text needs at the full width.
    busy->setAlignment(Qt::AlignCenter);
    column->addWidget(busy);
    column->addStretch();
    return view;
}

QWidget* CashfreeCheckoutDialog::buildSandboxPaymentView()
{
    auto* view = new QWidget;
    auto* column = viewColumn(view, 10);
    auto* top = new QHBoxLayout;
    auto* ids = new QVBoxLayout;
    _orderLine = Labels::plain({}, QStringLiteral("value"));
    _orderLine->setObjectName(QStringLiteral("sandboxOrder"));
    _orderLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    _sessionLine = Labels::plain({}, QStringLiteral("muted"));
    _sessionLine->setObjectName(QStringLiteral("sandboxSession"));
    _sessionLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    ids->addWidget(_orderLine);
    ids->addWidget(_sessionLine);
    top->addLayout(ids, 1);
    auto* pending = new StatusPill;
    pending->setStatus(QStringLiteral("PAYMENT PENDING"), Palette::toneWarning);
    top->addWidget(pending, 0, Qt::AlignTop);
    column->addLayout(top);
    column->addWidget(Labels::plain(QStringLiteral("Choose Simulated Sandbox Payment Method:"), QStringLiteral("subtitle")));
    struct Option {
        const char* value;
        QString title, subtitle;
    };
    const Option options[] = {
        {"upi", QStringLiteral("UPI / VPA (Instant Approval)"), QStringLiteral("Simulate Google Pay, PhonePe, Paytm sandbox flow")},
        {"card", QStringLiteral("Credit / Debit Card (3D Secure)"), QStringLiteral("Simulate Visa, Mastercard test card auto-OTP")},
        {"netbanking", QStringLiteral("NetBanking"), QStringLiteral("Simulate HDFC, ICICI, SBI sandbox portal")},
    };
    auto* group = new QButtonGroup(view);
    // A choice starts checked only when _method already holds its value.
    group->setExclusive(true);
    for (const Option& o : options) {
        auto* button = new WrappingChoice(o.title + QLatin1Char('\n') + o.subtitle);
        button->setObjectName(QStringLiteral("method_") + QLatin1String(o.value));
        button->setAutoDefault(false);
        button->setChecked(_method == QLatin1String(o.value));
        const QString value = QLatin1String(o.value);
        // Only turning a choice on is recorded. The exclusive group unchecks the others, so
        // _method always names the last choice made.
        connect(button, &QPushButton::toggled, this, [this, value](bool on) {
            if (on)
                _method = value;
        });
        group->addButton(button);
        _methodButtons << button;
        column->addWidget(button);
    }
    auto* actions = new QHBoxLayout;
    // Less room beside the words, so the two outcomes share one row of the dialog.
    QPushButton* fail = textButton(QStringLiteral("simulateFailure"), QStringLiteral("Simulate Bank Failure"), "compact");
    Looks::setOutline(fail, Palette::ToneName::danger);
    // Both outcomes go to processSandboxPayment(), which ignores clicks outside the sandboxPayment
    // state, so a double click starts one verification only.
    connect(fail, &QPushButton::clicked, this, [this] { processSandboxPayment(false); });
    QPushButton* ok = textButton(QStringLiteral("simulateSuccess"), QStringLiteral("Simulate Successful Payment"), "compact");
    Looks::setFill(ok, Palette::ToneName::accent);
    connect(ok, &QPushButton::clicked, this, [this] { processSandboxPayment(true); });
    actions->addWidget(fail);
    actions->addStretch(1);
    actions->addWidget(ok);
    column->addLayout(actions);
    return view;
}

QWidget* CashfreeCheckoutDialog::buildSuccessView()
{
    auto* view = new QWidget;
    auto* column = viewColumn(view, 10);
    _successText = outcomeHead(column, QStringLiteral("check-circle"), Palette::accent, Palette::accentSoft,
                               QStringLiteral("Payment Verified & Activated!"), QStringLiteral("successText"), QStringLiteral("muted"));
    auto* amount = Billing::card();
    auto* amountRow = new QHBoxLayout(amount);
    amountRow->setContentsMargins(16, 12, 16, 12);
    amountRow->addWidget(Labels::plain(QStringLiteral("Transaction Amount"), QStringLiteral("muted")));
    amountRow->addStretch();
    QLabel* total = Labels::plain(Billing::checkoutAmounts(_plan).total, QStringLiteral("title"));
    total->setObjectName(QStringLiteral("successAmount"));
    amountRow->addWidget(total);
    column->addWidget(amount);
    // Only closes the dialog as accepted. _onSuccess has already run when the success state was
    // entered.
    auto* done = new CorvaniButton(QStringLiteral("Return to Subscription Center"), [this] { accept(); });
    done->setObjectName(QStringLiteral("primaryAction"));
    column->addWidget(done);
    return view;
}

QWidget* CashfreeCheckoutDialog::buildFailureView()
{
    auto* view = new QWidget;
    auto* column = viewColumn(view, 10);
    _failureText = outcomeHead(column, QStringLiteral("close"), Palette::danger, Palette::toneDanger.fill,
                               QStringLiteral("Payment Failed or Incomplete"), QStringLiteral("failureText"), QStringLiteral("error"));
    auto* actions = new QHBoxLayout;
    QPushButton* close = textButton(QStringLiteral("failureClose"), QStringLiteral("Close"), "flat");
    connect(close, &QPushButton::clicked, this, &CashfreeCheckoutDialog::reject);
    // Retry requests a new order and session rather than rechecking the failed order.
    auto* retry = new CorvaniButton(QStringLiteral("Retry Payment"), [this] { initiateSession(); });
    retry->setObjectName(QStringLiteral("primaryAction"));
    actions->addWidget(close, 1);
    actions->addWidget(retry, 1);
    column->addLayout(actions);
    return view;
}

QCoro::Task<> CashfreeCheckoutDialog::initiateSession()
{
    if (isBusy())
        co_return;
    // Cleared so that an old message cannot reach the failure view after a later, different
    // failure.
    _failure.clear();
    // A plan that cannot be paid never sends a request.
    if (Billing::unpayableTotal(_plan))
        co_return;  // the summary says why, and its button stays disabled
    const std::optional<QString> uid = Billing::purchaseUid(_plan);
    if (!uid) {
        // Nothing is sent: any identifier guessed here would buy another plan than the one shown.
        _failure = Billing::kNotPurchasable;
        setState(CheckoutState::failure);
        co_return;
    }
    setState(CheckoutState::initiating);
    QPointer<CashfreeCheckoutDialog> self(this);
    Result<Json> reply = co_await BillingRepository::createCheckoutSession(*uid);
    // The QPointer notices when the dialog was deleted during the await. isOpen() stops a closed
    // dialog from switching views. The same pair of checks follows every await.
    if (!self || !isOpen())
        co_return;
    if (!reply) {
        _failure = reply.message();
        setState(CheckoutState::failure);
        co_return;
    }
    // Both ids are trimmed, and either one being blank counts as a failed session.
    const QString order = cjson::str(reply.value(), {"order_id"}).trimmed();
    const QString session = cjson::str(reply.value(), {"payment_session_id"}).trimmed();
    if (order.isEmpty() || session.isEmpty()) {
        _failure = QStringLiteral("Server returned an incomplete payment session payload.");
        setState(CheckoutState::failure);
        co_return;
    }
    // Stored before setState(), which copies them into the sandbox view's labels.
    _orderId = order;
    _sessionId = session;
    setState(CheckoutState::sandboxPayment);
}

QCoro::Task<> CashfreeCheckoutDialog::processSandboxPayment(bool success)
{
    // Guard against more than one verification per order, and against clicks after the state has
    // moved on.
    if (_state != CheckoutState::sandboxPayment)
        co_return;
    setState(CheckoutState::verifyingServer);
    QPointer<CashfreeCheckoutDialog> self(this);
    // The delay runs before the status request, leaving the loading view on screen for at least
    // this long.
    co_await async::sleepFor(std::chrono::milliseconds(g_verifyDelayMs));
    if (!self || !isOpen())
        co_return;
    Result<Json> reply = co_await BillingRepository::paymentStatus(_orderId, success);
    if (!self || !isOpen())
        co_return;
    if (!reply) {
        _failure = reply.message();
        setState(CheckoutState::failure);
        co_return;
    }
    // Case aside, only the service's "paid" means the plan has switched.
    if (cjson::str(reply.value(), {"payment_status"}).compare(QLatin1String("paid"), Qt::CaseInsensitive) == 0) {
        setState(CheckoutState::success);
        // Runs after the success view is shown. A dialog created without a callback just skips it.
        if (_onSuccess)
            _onSuccess();
        co_return;
    }
    _failure = QStringLiteral("Server verification: Payment was declined or cancelled by bank.");
    setState(CheckoutState::failure);
}

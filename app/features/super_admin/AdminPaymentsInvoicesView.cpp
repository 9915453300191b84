/*
 * Super-admin page with three tabs (AutoPay gateway, manual-payment approvals, invoices) over a
 * stacked widget. load wraps the repository's overview in a success Result, so each section
 * carries its own error and its own retry. fill rebuilds all three pages and keeps the current
 * tab. The ping state (_pinging, _ping) lives on the view and outlives rebuilds, while _pingButton
 * and _pingResult point into the current gateway page. Approve and reject act on row indexes into
 * the overview, run through Action with the dark bar, and reload.
 */
#include "features/super_admin/AdminPaymentsInvoicesView.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/AdminWidgets.h"
#include "features/super_admin/governance/GovernanceWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"
#include "shared/page/Action.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

QCoro::Task<Result<PaymentsOverview>> loadAll()
{
    // Always a success: failures are held per section in the overview's gateway, payments and
    // invoices results.
    co_return Result<PaymentsOverview>::success(co_await AdminRepository::payments());
}

QString textAt(const Json& record, const char* key)
{
    const Json* v = cjson::find(record, {key});
    // A missing key shows the text "null".
    return v ? cjson::toText(*v) : QStringLiteral("null");
}

QString amountLine(const Json& record)
{
    const Json* amount = cjson::find(record, {"amount"});
    // Formats the amount as rupees, followed by the record's currency code in parentheses.
    return Money::rupees(amount ? *amount : Json()) + QStringLiteral(" (") + textAt(record, "currency") + QLatin1Char(')');
}

// Built outside the coroutine: GCC 12 destroys a braced temporary of a co_await twice.
QCoro::Task<bool> askApproval(QWidget* parent, const QString& vendor)
{
    ConfirmSpec question;
    question.title = QStringLiteral("Approve Payment?");
    question.message = QStringLiteral("Approve manual subscription payment for \"%1\"? This will immediately activate vendor subscription.")
                       .arg(vendor);
    question.confirmText = QStringLiteral("Approve & Activate");
    question.confirmTone = Palette::ToneName::confirm;
    return Confirm::ask(parent, question);
}

// The console's dark bar, for a success and a failure alike.
Action::Steps payStandardSteps(const QString& success)
{
    Action::Steps steps;
    steps.successText = success;
    steps.successTone = MessageBar::Tone::night;
    steps.errorTone = MessageBar::Tone::night;
    steps.barMs = 4000;
    steps.errorFallback.clear();  // the service's refusal as sent
    return steps;
}

}  // namespace

AdminPaymentsInvoicesView::AdminPaymentsInvoicesView(QWidget* parent)
    : DataPage(QStringLiteral("Payments & Invoicing"), false, parent), _tabs(new TabStrip), _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("AdminPaymentsInvoicesView"));
    titleBar()->hide();  // the console's bar carries the title
    _tabs->setObjectName(QStringLiteral("paymentsTabs"));
    _tabs->setUsesScrollButtons(false);
    _tabs->setTabs({QStringLiteral("AutoPay"), QStringLiteral("Approvals"), QStringLiteral("Invoices")});
    _tabs->setTabIcon(0, Icons::icon(QStringLiteral("sliders"), Palette::muted, 16));
    _tabs->setTabIcon(1, Icons::icon(QStringLiteral("verified"), Palette::muted, 16));
    _tabs->setTabIcon(2, Icons::icon(QStringLiteral("receipt"), Palette::muted, 16));
    setHeader(_tabs->inHeaderRow());
    // The tab index selects the page index, so pages must be added in the same order as the tabs.
    connect(_tabs, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);
    _pages->setObjectName(QStringLiteral("paymentsPages"));
    setContent(_pages);
    if (AdminGate::admit(this))
        reload();
}

QCoro::Task<> AdminPaymentsInvoicesView::load()
{
    co_await runLoad<PaymentsOverview>(loadAll(), [this](PaymentsOverview&& overview) {
        _overview = std::move(overview);
        fill();
        return true;
    });
}

void AdminPaymentsInvoicesView::fill()
{
    // Each old page is taken out of the stack and destroyed later in the event loop.
    while (_pages->count() > 0) {
        QWidget* page = _pages->widget(0);
        _pages->removeWidget(page);
        page->deleteLater();
    }
    // Cleared before rebuilding, so showPing and ping never reach the controls of a page that has
    // been removed.
    _pingButton = nullptr;
    _pingResult = nullptr;
    _pages->addWidget(gatewayPage());
    _pages->addWidget(approvalsPage());
    _pages->addWidget(invoicesPage());
    // Keeps the tab the user was on across a reload.
    _pages->setCurrentIndex(_tabs->currentIndex());
}

QWidget* AdminPaymentsInvoicesView::gatewayPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("autopayPage"), column);
    if (!_overview.gateway) {
        // A failed gateway section gets a failure panel whose retry reloads the whole page.
        column->addWidget(StatePanel::loadFailure(_overview.gateway.message(), [this] { reload(); }), 1);
        return page;
    }
    // A success without a value becomes an empty object, so every line shows its fallback.
    const Json gateway = _overview.gateway.value().value_or(Json::object());
    QFrame* card = AdminWidgets::card(QStringLiteral("gatewayCard"));
    auto* inner = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    head->addWidget(Labels::plain(QStringLiteral("Cashfree AutoPay Gateway"), QStringLiteral("subtitle")), 1);
    auto* chip = new StatusPill;
    chip->setObjectName(QStringLiteral("gatewayChip"));
    const Json* configured = cjson::find(gateway, {"is_configured"});
    // Only a JSON boolean true counts as configured; anything else shows "Incomplete" in the
    // warning tone.
    if (configured && configured->is_boolean() && configured->get<bool>())
        chip->setStatus(QStringLiteral("Configured"), Palette::toneSuccess);
    else
        chip->setStatus(QStringLiteral("Incomplete"), Palette::toneWarning);
    head->addWidget(chip);
    inner->addLayout(head);

    // Each line is a caption followed by the value or the fallback; for example, a missing app_id
    // reads "App ID: Not Set".
    const auto line = [&](const QString& caption, const char* key, const QString& fallback, const QString& role,
                          const QString& name) {
        const Json* v = cjson::find(gateway, {key});
        QLabel* label = Labels::wrapped(caption + (v ? cjson::toText(*v) : fallback), role);
        label->setObjectName(name);
        inner->addWidget(label);
    };
    line(QStringLiteral("Environment: "), "environment", QStringLiteral("sandbox"), QStringLiteral("value"),
         QStringLiteral("gatewayEnvironment"));
    line(QStringLiteral("App ID: "), "app_id", QStringLiteral("Not Set"), {}, QStringLiteral("gatewayAppId"));
    line(QStringLiteral("Secret Key: "), "secret_key_masked", QStringLiteral("••••••••"), {}, QStringLiteral("gatewaySecret"));
    line(QStringLiteral("Webhook URL: "), "webhook_url", QStringLiteral("N/A"), QStringLiteral("muted"),
         QStringLiteral("gatewayWebhook"));
    line(QStringLiteral("Active Mandates: "), "active_mandates_count", QStringLiteral("0"), {}, QStringLiteral("gatewayMandates"));
    inner->addWidget(AdminWidgets::divider());

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    _pingButton = new CorvaniButton(QStringLiteral("Test Gateway Ping"), [this] { pingGateway(); });
    _pingButton->setObjectName(QStringLiteral("pingGateway"));
    _pingButton->setIcon(Icons::icon(QStringLiteral("zap"), Palette::surface, 18));
    _pingButton->setMinimumWidth(220);
    // A rebuilt button shows a ping that is still running.
    _pingButton->setLoading(_pinging);
    row->addWidget(_pingButton);
    auto* result = new StatusPill;
    result->setObjectName(QStringLiteral("pingResult"));
    _pingResult = result;
    row->addWidget(result);
    row->addStretch(1);
    inner->addLayout(row);
    // Shows the last ping result again on the rebuilt page.
    showPing();
    column->addWidget(card);
    column->addStretch(1);
    return page;
}

void AdminPaymentsInvoicesView::showPing()
{
    auto* pill = static_cast<StatusPill*>(_pingResult);
    if (!pill)
        return;
    // The result pill stays hidden until a ping has finished.
    pill->setVisible(_ping.has_value());
    if (_ping)
        pill->setStatus(_ping->text, _ping->good ? Palette::confirm : Palette::danger);
}

void AdminPaymentsInvoicesView::pingGateway()
{
    // Clicks during a ping are ignored, so only one ping runs at a time.
    if (!_pinging)
        ping();
}

QCoro::Task<> AdminPaymentsInvoicesView::ping()
{
    QPointer<AdminPaymentsInvoicesView> self(this);
    // Clears the previous result and shows the button as busy before the request goes out.
    _pinging = true;
    _ping.reset();
    showPing();
    if (_pingButton)
        _pingButton->setLoading(true);
    PingOutcome outcome = co_await AdminRepository::pingGateway();
    // If the view was destroyed during the ping, nothing more is touched.
    if (!self)
        co_return;
    _pinging = false;
    _ping = std::move(outcome);
    // The pointers are read again after the await, so a page rebuilt during the ping gets the
    // result on its own controls.
    if (_pingButton)
        _pingButton->setLoading(false);
    showPing();
}

QWidget* AdminPaymentsInvoicesView::approvalsPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("approvalsPage"), column);
    if (!_overview.payments) {
        StatePanel* error = StatePanel::loadFailure(_overview.payments.message(), [this] { reload(); });
        error->setObjectName(QStringLiteral("approvalsError"));
        column->addWidget(error, 1);
        return page;
    }
    const Json& payments = _overview.payments.value();
    // An empty queue shows a centred message in place of cards.
    if (payments.empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No pending manual payments in queue."), QStringLiteral("approvalsEmpty")), 1);
        return page;
    }
    // The row index is captured by both buttons; approvePayment and rejectPayment check it again
    // against the current overview.
    for (int row = 0; row < int(payments.size()); ++row) {
        const Json& p = payments[size_t(row)];
        QFrame* card = AdminWidgets::card(QStringLiteral("paymentCard"));
        auto* inner = static_cast<QVBoxLayout*>(card->layout());
        auto* head = new QHBoxLayout;
        QLabel* vendor = Labels::wrapped(cjson::str(p, {"vendor_title"}, QStringLiteral("Vendor")), QStringLiteral("subtitle"));
        vendor->setObjectName(QStringLiteral("paymentVendor"));
        head->addWidget(vendor, 1);
        auto* amount = new StatusPill;
        amount->setObjectName(QStringLiteral("paymentAmount"));
        amount->setStatus(amountLine(p), Palette::accent);
        head->addWidget(amount, 0, Qt::AlignTop);
        inner->addLayout(head);
        QLabel* plan = Labels::wrapped(QStringLiteral("Plan: ") + textAt(p, "plan_title") + QStringLiteral(" \u2022 Ref: ")
                                       + textAt(p, "payment_reference"));
        plan->setObjectName(QStringLiteral("paymentPlan"));
        inner->addWidget(plan);
        inner->addWidget(Labels::plain(QStringLiteral("Submitted: ") + textAt(p, "submitted_at"), QStringLiteral("muted")));
        auto* reject = new QPushButton(QStringLiteral("Reject"));
        reject->setObjectName(QStringLiteral("rejectPayment"));
        connect(reject, &QPushButton::clicked, this, [this, row] { rejectPayment(row); });
        auto* approveButton = new QPushButton(QStringLiteral("Approve"));
        approveButton->setObjectName(QStringLiteral("approvePayment"));
        connect(approveButton, &QPushButton::clicked, this, [this, row] { approvePayment(row); });
        inner->addLayout(GovernanceWidgets::decisionRow(reject, approveButton));
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

QWidget* AdminPaymentsInvoicesView::invoicesPage()
{
    QVBoxLayout* column = nullptr;
    QWidget* page = AdminWidgets::scrollingPage(QStringLiteral("invoicesPage"), column);
    if (!_overview.invoices) {
        column->addWidget(StatePanel::loadFailure(_overview.invoices.message(), [this] { reload(); }), 1);
        return page;
    }
    if (_overview.invoices.value().empty()) {
        column->addWidget(AdminWidgets::centredText(QStringLiteral("No invoices recorded yet."), QStringLiteral("invoicesEmpty")), 1);
        return page;
    }
    column->setSpacing(8);
    for (const Json& inv : _overview.invoices.value()) {
        QFrame* card = AdminWidgets::card(QStringLiteral("invoiceCard"));
        auto* row = new QHBoxLayout;
        // A widget holds one layout, so the card's column is deleted before the horizontal row
        // takes its place.
        delete card->layout();
        card->setLayout(row);
        row->setContentsMargins(16, 12, 16, 12);
        row->setSpacing(12);
        auto* icon = new QLabel;
        // Drawn at twice the resolution and scaled down into the 22-pixel label.
        icon->setPixmap(Icons::pixmap(QStringLiteral("receipt"), Palette::accent, 22, 2.0));
        icon->setFixedSize(22, 22);
        icon->setScaledContents(true);
        row->addWidget(icon);
        auto* text = new QVBoxLayout;
        text->setSpacing(2);
        QLabel* number = Labels::plain(cjson::str(inv, {"invoice_number"}, QStringLiteral("INV")), QStringLiteral("value"));
        number->setObjectName(QStringLiteral("invoiceNumber"));
        text->addWidget(number);
        // A missing created_at passes a null Json to the formatter.
        const Json* created = cjson::find(inv, {"created_at"});
        text->addWidget(Labels::wrapped(
            QStringLiteral("Vendor: ") + textAt(inv, "vendor_title") + QStringLiteral(" \u2022 Date: ")
                + CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(created ? *created : Json())),
            QStringLiteral("muted")));
        row->addLayout(text, 1);
        auto* right = new QVBoxLayout;
        right->setSpacing(2);
        const Json* amount = cjson::find(inv, {"amount"});
        QLabel* amountLabel = Labels::plain(Money::rupees(amount ? *amount : Json()), QStringLiteral("value"));
        amountLabel->setAlignment(Qt::AlignRight);
        right->addWidget(amountLabel);
        auto* status = new StatusPill;
        status->setObjectName(QStringLiteral("invoiceStatus"));
        // A missing status reads "PAID".
        status->setStatus(cjson::str(inv, {"status"}, QStringLiteral("PAID")), Palette::confirm);
        right->addWidget(status, 0, Qt::AlignRight);
        row->addLayout(right);
        column->addWidget(card);
    }
    column->addStretch(1);
    return page;
}

void AdminPaymentsInvoicesView::approvePayment(int row)
{
    // Ignores a failed section and any row outside the current list.
    if (!_overview.payments || row < 0 || row >= int(_overview.payments.value().size()))
        return;
    const Json& p = _overview.payments.value()[size_t(row)];
    const Json* id = cjson::find(p, {"id"});
    // A record without an id sends a null Json.
    approve(id ? *id : Json(), cjson::str(p, {"vendor_title"}));
}

// The id and vendor are taken by value so they outlive the suspension, even if a reload replaces
// the overview in the meantime.
QCoro::Task<> AdminPaymentsInvoicesView::approve(Json id, QString vendor)
{
    // No "yes" once the view is gone: the question closes with it.
    const bool yes = co_await askApproval(this, vendor);
    // A declined question sends nothing.
    if (!yes)
        co_return;
    Action::Steps steps = payStandardSteps(QStringLiteral("Manual payment approved successfully."));
    steps.reload = [this] { reload(); };
    co_await Action::run(this, AdminRepository::approvePayment(id), std::move(steps));
}

FormDialog* AdminPaymentsInvoicesView::rejectPayment(int row)
{
    if (!_overview.payments || row < 0 || row >= int(_overview.payments.value().size()))
        return nullptr;
    const Json& p = _overview.payments.value()[size_t(row)];
    const Json* found = cjson::find(p, {"id"});
    // A copy held by the action lambda, independent of later reloads.
    const Json id = found ? *found : Json();
    auto* dialog = new FormDialog(this, QStringLiteral("Reject Payment?"), QStringLiteral("Reject"));
    dialog->setObjectName(QStringLiteral("rejectPaymentDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Marks both the dialog and its submit button as destructive.
    dialog->setDestructive(true);
    dialog->submitRow()->submitButton()->setProperty("destructive", true);
    dialog->body()->addWidget(Labels::wrapped(
        QStringLiteral("Reject manual subscription payment for \"%1\"?").arg(cjson::str(p, {"vendor_title"}))));
    auto* reason = new CorvaniTextField(QStringLiteral("Reason for Rejection"), {});
    reason->setObjectName(QStringLiteral("rejectReason"));
    reason->controller()->setObjectName(QStringLiteral("rejectReasonInput"));
    // Prefilled with a default reason that the admin may edit.
    reason->setText(QStringLiteral("Payment verification failed"));
    dialog->body()->addWidget(reason);
    dialog->setAction([this, dialog, reason, id]() -> QCoro::Task<bool> {
        Action::Steps steps = payStandardSteps(QStringLiteral("Manual payment rejected."));
        steps.dropWhenHidden = true;
        // The success bar is given the page as its host, not the dialog.
        steps.successBarOn = this;
        // Errors stay inside the dialog, under its submit row.
        steps.onError = [dialog](const QString& message) { dialog->submitRow()->setError(message); };
        steps.reload = [this] { reload(); };  // the dialog still there, so is its page
        const std::optional<bool> done =
            co_await Action::run(dialog, AdminRepository::rejectPayment(id, reason->text()), std::move(steps));
        // True only when Action::run produced a result.
        co_return done.has_value();
    });
    dialog->open();
    return dialog;
}

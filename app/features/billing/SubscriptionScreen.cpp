/*
 * Subscription page with three tabs: current status and usage, available plans, and invoices. Each
 * tab has its own face stack with a spinner at index 0 and loads through a coroutine that takes a
 * LatestGuard ticket, so only the newest reply is applied. Status loads when the page is built;
 * plans and invoices load the first time their tab is selected while their list is empty; load()
 * refreshes whichever tab is current. A plan card's upgrade button opens a sheet that offers the
 * online or offline payment dialog, and on success either dialog calls afterPayment to reload
 * status and invoices.
 */
#include "features/billing/SubscriptionScreen.h"

#include "features/billing/BillingRecords.h"
#include "features/billing/BillingRepository.h"
#include "features/billing/BillingWidgets.h"
#include "features/billing/CashfreeCheckoutDialog.h"
#include "features/billing/OfflinePaymentDialog.h"
#include "shared/page/FailureNotice.h"
#include "shared/controls/ServiceText.h"
#include "shared/page/Action.h"
#include "shared/controls/QuotaGauge.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/controls/FlowLayout.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/Spinner.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Confirm.h"
#include "shared/dialogs/Sheets.h"
#include "shared/format/Money.h"
#include "shared/controls/WrappingChoice.h"
#include "ui/theme/AppTheme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>

namespace {
// The spinner face placed at index 0 of every tab's stack.
QWidget* billingSpinnerFace()
{
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->addWidget(new Spinner(32), 0, Qt::AlignCenter);
    return face;
}

// Returns nullopt when the key is absent; otherwise returns whatever cjson::wholeValue gives for
// the value.
std::optional<qint64> quotaValue(const Json& quotas, const char* key)
{
    const Json* value = cjson::find(quotas, {key});
    return value ? cjson::wholeValue(*value) : std::nullopt;
}

// Returns the value's text, or Billing::kDash when the key is absent.
QString figureText(const Json& record, const char* key)
{
    const Json* value = cjson::find(record, {key});
    return value ? cjson::toText(*value) : Billing::kDash;
}

// A text as received; a number as the whole number of days it is, a dash when it is none.
QString daysText(const Json& status)
{
    const Json* value = cjson::find(status, {"days_remaining"});
    // Values that are not numbers, including a missing key, go through figureText: text is shown
    // as received and a missing key becomes a dash.
    if (!value || !value->is_number())
        return figureText(status, "days_remaining");
    const std::optional<qint64> days = cjson::wholeValue(*value);
    return days ? QString::number(*days) : Billing::kDash;
}
}  // namespace

SubscriptionScreen::SubscriptionScreen(QWidget* parent)
    : DataPage(QStringLiteral("Subscription & Billing Hub"), true, parent), _tabs(new TabStrip), _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("SubscriptionScreen"));
    _tabs->setObjectName(QStringLiteral("subscriptionTabs"));
    // The tab order must match the build order below, because tab i shows page i of `_pages`, and
    // plansTab and invoicesTab are compared against these indices.
    _tabs->setTabs({QStringLiteral("Current Plan & Usage"), QStringLiteral("Available Plans"), QStringLiteral("Invoices & Receipts")});
    setHeader(_tabs->inHeaderRow());
    buildUsageTab();
    buildPlansTab();
    buildInvoicesTab();
    setContent(_pages);
    showContent();
    setRefreshable(true);
    connect(_tabs, &QTabBar::currentChanged, this, &SubscriptionScreen::onTabSelected);
    // Only the status loads up front; the other tabs wait until they are selected.
    loadStatus();
}

QCoro::Task<> SubscriptionScreen::load()
{
    // The refresh reloads only the current tab; the usage tab and any other index fall to the
    // status load.
    switch (_tabs->currentIndex()) {
    case plansTab:
        return loadPlans();
    case invoicesTab:
        return loadInvoices();
    default:
        return loadStatus();
    }
}

void SubscriptionScreen::onTabSelected(int index)
{
    _pages->setCurrentIndex(index);
    // Loads only while the list is empty. A server reply with an empty list therefore loads again
    // each time the tab is selected.
    if (index == plansTab && _plans.empty())
        loadPlans();
    else if (index == invoicesTab && _invoices.empty())
        loadInvoices();
}

// ----- usage

void SubscriptionScreen::buildUsageTab()
{
    // Faces: 0 is the spinner, 1 the error panel with retry, 2 the scrolling status content.
    _usageFaces = new QStackedWidget;
    _usageFaces->addWidget(billingSpinnerFace());
    _usageError = new StatePanel(StatePanel::Kind::error);
    _usageError->setObjectName(QStringLiteral("statusError"));
    _usageError->setAction(QStringLiteral("Retry"), [this] { loadStatus(); });
    _usageFaces->addWidget(_usageError);
    auto* content = new QWidget;
    _usageColumn = new QVBoxLayout(content);
    _usageColumn->setContentsMargins(24, 20, 24, 24);
    _usageColumn->setSpacing(14);
    _usageFaces->addWidget(Billing::scrolling(content));
    _pages->addWidget(_usageFaces);
}

void SubscriptionScreen::showStatusFace()
{
    // The spinner shows during every status load, even when an earlier status is held.
    if (_statusLoading) {
        _usageFaces->setCurrentIndex(0);
        return;
    }
    // The error face appears only when no status was ever received.
    if (!_status) {
        _usageError->setTitle(QStringLiteral("Could not load your subscription"));
        _usageError->setMessage(_statusError.isEmpty() ? QStringLiteral("Unable to load subscription status.") : _statusError);
        _usageFaces->setCurrentIndex(1);
        return;
    }
    // The content is rebuilt from scratch on each call rather than updated in place.
    Billing::clearLayout(_usageColumn);
    const Json& status = *_status;

    auto* plan = Billing::card();
    plan->setObjectName(QStringLiteral("planCard"));
    auto* planColumn = new QVBoxLayout(plan);
    planColumn->setContentsMargins(20, 18, 20, 18);
    auto* top = new QHBoxLayout;
    auto* badge = new StatusPill;
    badge->setStatus(QStringLiteral("ACTIVE PLAN"), Palette::toneSuccess);
    top->addWidget(badge);
    top->addStretch();
    // Example: a days_remaining of 12 shows "12 Days Remaining"; a missing value shows a dash in
    // front of the suffix.
    QLabel* days = Labels::plain(daysText(status) + QStringLiteral(" Days Remaining"), QStringLiteral("value"));
    days->setObjectName(QStringLiteral("daysRemaining"));
    top->addWidget(days);
    planColumn->addLayout(top);
    QLabel* title = Labels::wrapped(cjson::str(status, {"plan_title"}, Billing::kDash), QStringLiteral("title"));
    title->setObjectName(QStringLiteral("planTitle"));
    planColumn->addWidget(title);
    QLabel* renews = Labels::wrapped(QStringLiteral("Renews automatically on %1 \u2022 Server Entitlement Validated")
                                         .arg(figureText(status, "expires_at")),
                                     QStringLiteral("muted"));
    renews->setObjectName(QStringLiteral("renewsLine"));
    planColumn->addWidget(renews);
    _usageColumn->addWidget(plan);

    _usageColumn->addWidget(Labels::plain(QStringLiteral("USAGE DASHBOARD & REMAINING QUOTAS"), QStringLiteral("caption")));
    auto* quotaCard = Billing::card();
    auto* quotaColumn = new QVBoxLayout(quotaCard);
    quotaColumn->setContentsMargins(20, 16, 20, 16);
    quotaColumn->setSpacing(10);
    const Json* quotas = cjson::find(status, {"quotas"});
    // A quotas value that is missing or not an object becomes null JSON, so every lookup fails and
    // each row gets empty figures.
    const Json quotaObject = quotas && quotas->is_object() ? *quotas : Json();
    // Dividers go only between quota rows, not before the first one.
    bool first = true;
    for (const Billing::QuotaRow& row : Billing::quotaRows()) {
        if (!first) {
            auto* divider = Billing::divider();
            quotaColumn->addWidget(divider);
        }
        first = false;
        // The used and limit values, each possibly empty, are turned by quotaFigures into the
        // row's text and the gauge's fill fraction.
        const Billing::QuotaFigures figures =
            Billing::quotaFigures(quotaValue(quotaObject, row.usedKey), quotaValue(quotaObject, row.limitKey));
        auto* line = new QHBoxLayout;
        auto* icon = new QLabel;
        icon->setPixmap(Icons::pixmap(row.icon, row.colour, 18, devicePixelRatioF()));
        line->addWidget(icon);
        line->addWidget(Labels::plain(row.label, QStringLiteral("value")), 1);
        QLabel* text = Labels::plain(figures.text, QStringLiteral("muted"));
        text->setObjectName(QStringLiteral("quotaText_") + QLatin1String(row.usedKey));
        line->addWidget(text);
        quotaColumn->addLayout(line);
        auto* bar = new QuotaGauge;
        bar->setFraction(figures.fill);
        bar->setColour(row.colour);
        setCappedAccessibleName(bar, row.label);
        bar->setObjectName(QStringLiteral("quotaBar_") + QLatin1String(row.usedKey));
        quotaColumn->addWidget(bar);
    }
    _usageColumn->addWidget(quotaCard);

    auto* manage = Billing::card();
    auto* manageRow = new QHBoxLayout(manage);
    manageRow->setContentsMargins(20, 16, 20, 16);
    auto* manageText = new QVBoxLayout;
    manageText->addWidget(Labels::plain(QStringLiteral("Subscription Management"), QStringLiteral("subtitle")));
    manageText->addWidget(Labels::wrapped(QStringLiteral("Cancel subscription or review your grace period entitlements."),
                                          QStringLiteral("muted")));
    manageRow->addLayout(manageText, 1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel Plan"));
    cancel->setObjectName(QStringLiteral("cancelPlan"));
    cancel->setProperty("destructive", true);
    connect(cancel, &QPushButton::clicked, this, [this] { handleCancelSubscription(); });
    manageRow->addWidget(cancel, 0, Qt::AlignVCenter);
    _usageColumn->addWidget(manage);
    _usageColumn->addStretch();
    _usageFaces->setCurrentIndex(2);
}

QCoro::Task<> SubscriptionScreen::loadStatus()
{
    // Taking a ticket makes any earlier pending status load stale; a stale reply returns below
    // without touching state.
    const LatestGuard::Ticket ticket = _statusLoads.next();
    _statusLoading = true;
    showStatusFace();
    Result<Json> reply = co_await BillingRepository::status();
    if (!ticket)
        co_return;
    _statusLoading = false;
    // On failure an existing status is kept and no error is recorded, so a failed refresh goes on
    // showing the last status.
    if (reply) {
        _status = reply.take();
        _statusError.clear();
    } else if (!_status) {
        _statusError = reply.message();
    }
    showStatusFace();
}

QCoro::Task<> SubscriptionScreen::handleCancelSubscription()
{
    // The request is sent only after the user confirms in a destructive-styled dialog.
    const bool confirmed = co_await Confirm::ask(
        this, {.title = QStringLiteral("Cancel Subscription"),
               .message = QStringLiteral("Are you sure you want to cancel your Corvani OS subscription? Your active features will "
                                         "remain accessible through your grace period until the end of your billing cycle."),
               .confirmText = QStringLiteral("Confirm Cancellation"),
               .cancelText = QStringLiteral("Keep My Plan"),
               .destructive = true});
    if (!confirmed)
        co_return;  // also when the page went meanwhile
    Action::Steps steps;
    steps.successText = QStringLiteral("Subscription cancellation initiated. Grace period active.");
    steps.successTone = MessageBar::Tone::night;
    steps.barMs = 4000;
    steps.errorBarMs = MessageBar::kDefaultMs;
    // Once the request has run, the status is reloaded so the page reflects the cancellation.
    steps.reload = [this] { loadStatus(); };
    QCoro::Task<Result<bool>> request = BillingRepository::cancelSubscription();
    co_await Action::run(this, std::move(request), std::move(steps));
}

// ----- plans

void SubscriptionScreen::buildPlansTab()
{
    // Faces: 0 is the spinner, 1 the scrolling cards with the failure notice above them, 2 the
    // full failure panel. Face 1 shows before any load.
    _planFaces = new QStackedWidget;
    _planFaces->addWidget(billingSpinnerFace());
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(10);
    QLabel* heading = Labels::wrapped(QStringLiteral("Flexible Plans Built to Scale Your Business"), QStringLiteral("title"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    QLabel* line = Labels::wrapped(QStringLiteral("Instant upgrade with Cashfree AutoPay & Server-Side Verification"), QStringLiteral("muted"));
    line->setAlignment(Qt::AlignHCenter);
    column->addWidget(line);
    _plansNotice = new FailureNotice([this] { loadPlans(); });
    column->addWidget(_plansNotice);
    _planCardsHost = new QWidget;
    _planCardsHost->setObjectName(QStringLiteral("planCards"));
    // A QBoxLayout is used so placePlanCards can switch between a row and a column.
    _planCards = new QBoxLayout(QBoxLayout::LeftToRight, _planCardsHost);
    _planCards->setContentsMargins(0, 8, 0, 0);
    _planCards->setSpacing(16);
    column->addWidget(_planCardsHost);
    column->addStretch();
    _planFaces->addWidget(Billing::scrolling(content));
    _plansFailure = StatePanel::loadFailure({}, [this] { loadPlans(); });
    _planFaces->addWidget(_plansFailure);
    _planFaces->setCurrentIndex(1);
    _pages->addWidget(_planFaces);
}

// True when the cards are currently laid out side by side.
bool SubscriptionScreen::plansInRow() const { return _planCards->direction() == QBoxLayout::LeftToRight; }

void SubscriptionScreen::placePlanCards()
{
    // At widths of Metrics::railBreakpoint or more the cards sit in a row, each with stretch 1;
    // narrower, they stack with stretch 0.
    const bool row = width() >= Metrics::railBreakpoint;
    _planCards->setDirection(row ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    for (int i = 0; i < _planCards->count(); ++i)
        if (QLayoutItem* item = _planCards->itemAt(i); item->widget())
            _planCards->setStretch(i, row ? 1 : 0);
}

void SubscriptionScreen::resizeEvent(QResizeEvent* event)
{
    DataPage::resizeEvent(event);
    // The layout direction is chosen again on every resize.
    placePlanCards();
}

QWidget* SubscriptionScreen::buildPlanCard(const Json& plan)
{
    const QString name = Billing::planName(plan, QStringLiteral("Tier"));
    // Only a plan whose "name" is exactly "Enterprise" is marked recommended, which gives it the
    // featured look, the badge and the default button fill.
    const bool recommended = plan.is_object() && plan.value("name", Json()) == Json("Enterprise");
    auto* frame = Billing::card();
    frame->setObjectName(QStringLiteral("planCard_") + name);
    if (recommended)
        Looks::set(frame, "featured", QStringLiteral("true"));
    auto* column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 18, 20, 18);
    column->setSpacing(8);
    // The badge goes under the name when a narrow card has no room beside it.
    auto* head = new QWidget;
    auto* top = new FlowLayout(head, 8);
    top->addWidget(Labels::wrapped(name, QStringLiteral("subtitle")));
    if (recommended) {
        auto* pill = new StatusPill;
        pill->setObjectName(QStringLiteral("recommendedBadge"));
        pill->setStatus(QStringLiteral("RECOMMENDED"), Palette::toneSuccess);
        top->addWidget(pill);
    }
    column->addWidget(head);
    auto* price = new QHBoxLayout;
    QLabel* amount = Labels::plain(QStringLiteral("\u20B9") + Billing::priceText(plan), QStringLiteral("title"));
    amount->setObjectName(QStringLiteral("planPrice"));
    price->addWidget(amount);
    price->addWidget(Labels::plain(QStringLiteral(" / month"), QStringLiteral("muted")));
    price->addStretch();
    column->addLayout(price);
    auto* divider = Billing::divider();
    column->addWidget(divider);
    const Json* found = cjson::find(plan, {"features"});
    // Missing or non-object features become an empty object, so every line below falls back to its
    // default figure.
    const Json features = found && found->is_object() ? *found : Json::object();
    struct Feature {
        const char* key;
        const char* fallback;
        QString suffix;
    };
    // Default figures are used when a key is missing; for example, a plan without messages_limit
    // shows "Up to 5000 WhatsApp Messages".
    const Feature lines[] = {{"contacts_limit", "2500", QStringLiteral(" Contacts")},
                             {"messages_limit", "5000", QStringLiteral(" WhatsApp Messages")},
                             {"ai_tokens_limit", "50000", QStringLiteral(" AI Tokens")},
                             {"team_members_limit", "2", QStringLiteral(" Team Seats")},
                             {"workflows_limit", "5", QStringLiteral(" Automation Workflows")}};
    for (const Feature& f : lines) {
        const Json* v = cjson::find(features, {f.key});
        auto* bullet = new QHBoxLayout;
        auto* check = new QLabel;
        check->setPixmap(Icons::pixmap(QStringLiteral("check"), Palette::accent, 16, devicePixelRatioF()));
        bullet->addWidget(check, 0, Qt::AlignTop);
        QLabel* text = Labels::wrapped(QStringLiteral("Up to ") + (v ? cjson::toText(*v) : QLatin1String(f.fallback)) + f.suffix);
        text->setObjectName(QStringLiteral("feature_") + QLatin1String(f.key));
        bullet->addWidget(text, 1);
        column->addLayout(bullet);
    }
    column->addStretch();
    // The button keeps its own copy of the plan, so it stays valid after `_plans` is replaced.
    const Json copy = plan;
    auto* upgrade = new CorvaniButton(QStringLiteral("Upgrade Plan"), [this, copy] { openCheckout(copy); });
    // Buttons on plans that are not recommended get the ink fill.
    if (!recommended)
        Looks::setFill(upgrade, Palette::ToneName::ink);
    upgrade->setObjectName(QStringLiteral("upgrade_") + name);
    column->addWidget(upgrade);
    return frame;
}

namespace {

// A read that failed: over rows kept from an earlier read, the notice; with none, the failure
// face, never an empty list. True when the failure face shows.
bool tellFailedRead(const QString& message, bool keptRows, FailureNotice* notice, StatePanel* failure, QStackedWidget* faces)
{
    if (keptRows) {
        notice->showFailure(message);
        return false;
    }
    failure->setMessage(message);
    faces->setCurrentWidget(failure);
    return true;
}

}  // namespace

QCoro::Task<> SubscriptionScreen::loadPlans()
{
    // The plans tab follows the same ticket scheme as the status load.
    const LatestGuard::Ticket ticket = _planLoads.next();
    _plansLoading = true;
    _planFaces->setCurrentIndex(0);
    Result<Json> reply = co_await BillingRepository::plans();
    if (!ticket)
        co_return;
    _plansLoading = false;
    if (reply) {
        _plans = reply.take();
        // Old cards are cleared before the new list is built so cards are not duplicated.
        Billing::clearLayout(_planCards);
        for (const Json& plan : _plans) {
            QWidget* card = buildPlanCard(plan);
            // Side by side the cards share the row equally, whatever each one's content asks.
            card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            _planCards->addWidget(card, 1, Qt::AlignTop);
        }
        // New cards take the direction and stretch that suit the current width.
        placePlanCards();
        _plansNotice->clear();
    } else if (tellFailedRead(reply.message(), !_plans.empty(), _plansNotice, _plansFailure, _planFaces)) {
        co_return;
    }
    _planFaces->setCurrentIndex(1);
}

// ----- invoices

void SubscriptionScreen::buildInvoicesTab()
{
    // Faces: 0 is the spinner, 1 the empty panel, 2 the notice above the list, 3 the failure
    // panel.
    _invoiceFaces = new QStackedWidget;
    _invoiceFaces->addWidget(billingSpinnerFace());
    auto* empty = new StatePanel(StatePanel::Kind::empty);
    empty->setObjectName(QStringLiteral("invoicesEmpty"));
    empty->setIcon(QStringLiteral("receipt"));
    empty->setTitle(QStringLiteral("No Invoices Recorded Yet"));
    empty->setMessage(QStringLiteral("Receipts for completed Cashfree AutoPay subscriptions will appear here."));
    _invoiceFaces->addWidget(empty);
    auto* content = new QWidget;
    _invoiceColumn = new QVBoxLayout(content);
    _invoiceColumn->setContentsMargins(24, 20, 24, 24);
    _invoiceColumn->setSpacing(8);
    // The notice sits outside the scroll area, so it stays visible however far the list is
    // scrolled.
    auto* kept = new QWidget;
    auto* keptColumn = new QVBoxLayout(kept);
    keptColumn->setContentsMargins(24, 12, 24, 0);
    keptColumn->setSpacing(0);
    _invoicesNotice = new FailureNotice([this] { loadInvoices(); });
    keptColumn->addWidget(_invoicesNotice);
    auto* withNotice = new QWidget;
    auto* faceColumn = new QVBoxLayout(withNotice);
    faceColumn->setContentsMargins(0, 0, 0, 0);
    faceColumn->addWidget(kept);
    faceColumn->addWidget(Billing::scrolling(content), 1);
    _invoiceFaces->addWidget(withNotice);
    _invoicesFailure = StatePanel::loadFailure({}, [this] { loadInvoices(); });
    _invoiceFaces->addWidget(_invoicesFailure);
    // The empty panel shows until the first load.
    _invoiceFaces->setCurrentIndex(1);
    _pages->addWidget(_invoiceFaces);
}

QCoro::Task<> SubscriptionScreen::loadInvoices()
{
    const LatestGuard::Ticket ticket = _invoiceLoads.next();
    _invoicesLoading = true;
    _invoiceFaces->setCurrentIndex(0);
    Result<Json> reply = co_await BillingRepository::invoices();
    if (!ticket)
        co_return;
    _invoicesLoading = false;
    if (reply) {
        _invoices = reply.take();
        Billing::clearLayout(_invoiceColumn);
        for (const Json& invoice : _invoices) {
            auto* row = Billing::card();
            row->setObjectName(QStringLiteral("invoiceRow"));
            auto* h = new QHBoxLayout(row);
            h->setContentsMargins(16, 12, 16, 12);
            h->setSpacing(12);
            h->addWidget(Icons::badge(QStringLiteral("receipt"), Palette::accent, Palette::accentSoft, 36, 10));
            auto* texts = new QVBoxLayout;
            QLabel* title = Labels::plain(Billing::invoiceNumber(invoice, QStringLiteral("Invoice #%1")), QStringLiteral("value"));
            title->setObjectName(QStringLiteral("invoiceTitle"));
            texts->addWidget(title);
            QLabel* line = Labels::plain(Billing::invoiceLine(invoice), QStringLiteral("muted"));
            line->setObjectName(QStringLiteral("invoiceLine"));
            texts->addWidget(line);
            h->addLayout(texts, 1);
            // A missing amount or currency is passed as null JSON to Money::withCurrency.
            QLabel* amount = Labels::plain(Money::withCurrency(invoice.value("amount", Json()), invoice.value("currency", Json())),
                                           QStringLiteral("value"));
            amount->setObjectName(QStringLiteral("invoiceAmount"));
            h->addWidget(amount);
            _invoiceColumn->addWidget(row);
        }
        // The trailing stretch keeps the rows at the top.
        _invoiceColumn->addStretch();
        _invoicesNotice->clear();
    } else if (tellFailedRead(reply.message(), !_invoices.empty(), _invoicesNotice, _invoicesFailure, _invoiceFaces)) {
        co_return;
    }
    // A successful reply with no invoices shows the empty panel; otherwise the list shows. A
    // failure that keeps earlier rows also lands on the list, with the notice shown.
    _invoiceFaces->setCurrentIndex(_invoices.empty() ? 1 : 2);
}

// ----- payments

void SubscriptionScreen::afterPayment()
{
    // After a payment, status and invoices are reloaded; plans are not.
    loadStatus();
    loadInvoices();
}

void SubscriptionScreen::openCheckout(const Json& plan)
{
    // Any sheet already open is dismissed, so at most one method sheet is shown.
    if (_sheet)
        _sheet->dismiss();
    auto* sheet = new BottomSheet(this, QStringLiteral("Choose Payment Method"));
    sheet->setObjectName(QStringLiteral("paymentMethodSheet"));
    _sheet = sheet;
    sheet->addCloseButton();
    sheet->body()->addWidget(Labels::wrapped(QStringLiteral("Select payment method for %1 (\u20B9%2/month):")
                                                 .arg(Billing::planName(plan, QStringLiteral("this plan")), Billing::priceText(plan)),
                                             QStringLiteral("muted")));
    // Each option dismisses the sheet, then opens its dialog through the member pointer, but only
    // if the screen still exists.
    const auto option = [this, sheet, plan](const QString& objectName, const QString& title, const QString& subtitle,
                                            bool highlighted, void (SubscriptionScreen::*open)(const Json&)) {
        auto* button = new WrappingChoice(title + QLatin1Char('\n') + subtitle, highlighted);
        button->setObjectName(objectName);
        button->setMinimumHeight(Metrics::buttonMinHeight + 8);
        // The highlighted option is checked, and its toggled handler checks it again whenever it
        // is unchecked, so it always shows as selected. Only the offline option is highlighted.
        if (highlighted) {
            button->setChecked(true);
            connect(button, &QPushButton::toggled, button, [button] { button->setChecked(true); });
        }
        QPointer<SubscriptionScreen> self(this);
        connect(button, &QPushButton::clicked, this, [self, sheet, plan, open] {
            sheet->dismiss();
            if (self)
                (self->*open)(plan);
        });
        sheet->body()->addWidget(button);
    };
    option(QStringLiteral("payOnline"), QStringLiteral("Pay Online (Instant)"), QStringLiteral("Cashfree AutoPay, UPI, Cards, Net Banking"),
           false, &SubscriptionScreen::openCashfreeCheckout);
    option(QStringLiteral("payOffline"), QStringLiteral("Pay Offline (Bank / UPI Transfer)"),
           QStringLiteral("Direct Bank NEFT/IMPS or UPI with UTR submission"), true, &SubscriptionScreen::openOfflineCheckout);
    sheet->open();
}

void SubscriptionScreen::openCashfreeCheckout(const Json& plan)
{
    QPointer<SubscriptionScreen> self(this);
    // The dialog is a child of the screen, and its success callback holds a QPointer, so
    // afterPayment is skipped if the screen has gone.
    auto* dialog = new CashfreeCheckoutDialog(plan, [self] { if (self) self->afterPayment(); }, this);
    dialog->show();
}

void SubscriptionScreen::openOfflineCheckout(const Json& plan)
{
    QPointer<SubscriptionScreen> self(this);
    // Same wiring as the online dialog: afterPayment runs when the offline dialog reports a
    // successful submission.
    auto* dialog = new OfflinePaymentDialog(plan, [self] { if (self) self->afterPayment(); }, this);
    dialog->show();
}

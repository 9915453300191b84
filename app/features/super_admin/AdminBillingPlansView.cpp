/*
 * Super-admin page for plans and pricing. load fetches a PricingOverview through runLoad. fill
 * rebuilds a scrolling column with one card per plan and then a card of currencies and markets.
 * Each plan card's edit button opens a FormDialog, keyed by the plan's index in _overview. The
 * dialog's action validates both prices, builds a save body and runs it through Action, which
 * reloads the page and so rebuilds every card from the fresh list.
 */
#include "features/super_admin/AdminBillingPlansView.h"

#include "features/super_admin/AdminGate.h"
#include "features/super_admin/AdminRepository.h"
#include "features/super_admin/AdminWidgets.h"
#include "shared/controls/Badge.h"
#include "shared/controls/CorvaniTextField.h"
#include "shared/controls/FlowLayout.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/StatePanels.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/Sheets.h"
#include "shared/format/Money.h"
#include "ui/theme/AppTheme.h"
#include "shared/page/Action.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// " (USD)" after a price of a plan that is not in rupees, so a dollar price is never read as rupees.
QString currencyNote(const PlatformPlan& plan)
{
    const QString code = plan.currency();
    // An empty code or "INR" gives no note; "USD" gives " (USD)".
    return code.isEmpty() || code == QLatin1String("INR") ? QString() : QStringLiteral(" (") + code + QLatin1Char(')');
}

QString priceText(const PlatformPlan& plan, const char* key)
{
    // A missing key gives empty text, so the card then reads "₹/mo".
    const Json* v = cjson::find(plan.raw, {key});
    return v ? cjson::toText(*v) : QString();
}

// Builds a caption over its value; name is given to the value label so it can be found by object
// name.
QWidget* rate(const QString& caption, const QString& value, const QString& name)
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(Labels::plain(caption, QStringLiteral("muted")));
    QLabel* label = Labels::plain(value, QStringLiteral("subtitle"));
    label->setObjectName(name);
    column->addWidget(label);
    return box;
}

}  // namespace

AdminBillingPlansView::AdminBillingPlansView(QWidget* parent)
    : DataPage(QStringLiteral("SaaS Plans & Pricing"), false, parent)
{
    setObjectName(QStringLiteral("AdminBillingPlansView"));
    titleBar()->hide();  // the console's bar carries the title
    setRefreshable(true);
    errorPanel()->setTitle(QStringLiteral("Unable to Load Plans"));
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("plansScroll"));
    scroll->setWidgetResizable(true);
    auto* inner = new QWidget;
    _column = new QVBoxLayout(inner);
    _column->setContentsMargins(16, 16, 16, 16);
    _column->setSpacing(12);
    scroll->setWidget(inner);
    setContent(scroll);
    // Only an admitted session loads; for anyone else AdminGate has already put the refusal in
    // place.
    if (AdminGate::admit(this))
        reload();
}

QCoro::Task<> AdminBillingPlansView::load()
{
    // The callback replaces the stored overview and rebuilds the cards from it.
    co_await runLoad<PricingOverview>(AdminRepository::pricing(), [this](PricingOverview&& overview) {
        _overview = std::move(overview);
        fill();
        return true;
    });
}

void AdminBillingPlansView::fill()
{
    // Empties the column front to back. Widgets are destroyed later in the event loop, not at
    // once, and spacer and stretch items are deleted directly.
    while (QLayoutItem* item = _column->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    _column->addWidget(AdminWidgets::caption(QStringLiteral("SAAS SUBSCRIPTION TIERS & ENTITLEMENTS")));
    // The loop index becomes the plan index that the card's edit button captures.
    for (int i = 0; i < int(_overview.plans.size()); ++i)
        _column->addWidget(planCard(i));
    _column->addSpacing(8);
    _column->addWidget(AdminWidgets::caption(QStringLiteral("REGIONAL CURRENCIES & GEOGRAPHIC PRICING")));
    _column->addWidget(currenciesCard());
    _column->addStretch(1);
}

QWidget* AdminBillingPlansView::planCard(int index)
{
    const PlatformPlan& plan = _overview.plans[size_t(index)];
    QFrame* card = AdminWidgets::card(QStringLiteral("planCard"));
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    auto* head = new QHBoxLayout;
    // A long name wraps within the card, as the console's titles do.
    auto* title = new ServiceLabel(plan.title());
    title->setProperty("role", QStringLiteral("subtitle"));
    title->setObjectName(QStringLiteral("planTitle"));
    head->addWidget(title, 1);
    auto* count = new StatusPill;
    count->setObjectName(QStringLiteral("planSubscribers"));
    const Json* n = cjson::find(plan.raw, {"active_vendors_count"});
    // A missing count reads "0 Active Subscribers".
    count->setStatus((n ? cjson::toText(*n) : QStringLiteral("0")) + QStringLiteral(" Active Subscribers"), Palette::toneInfo);
    head->addWidget(count, 0, Qt::AlignTop);
    column->addLayout(head);

    auto* rates = new QHBoxLayout;
    rates->setSpacing(24);
    const QString note = currencyNote(plan);
    // Example: a monthly_price of 999 on a USD plan reads "₹999/mo (USD)".
    rates->addWidget(rate(QStringLiteral("Monthly Rate"),
                          QStringLiteral("₹") + priceText(plan, "monthly_price") + QStringLiteral("/mo") + note,
                          QStringLiteral("planMonthly")));
    rates->addWidget(rate(QStringLiteral("Annual Rate"),
                          QStringLiteral("₹") + priceText(plan, "annual_price") + QStringLiteral("/yr") + note,
                          QStringLiteral("planAnnual")));
    rates->addStretch(1);
    QToolButton* edit = AdminWidgets::iconButton(QStringLiteral("edit"), QStringLiteral("Edit Plan Pricing"),
                                                 QStringLiteral("editPlan"));
    edit->setIcon(Icons::icon(QStringLiteral("edit"), Palette::accent, 20));
    // The captured index is checked again in editPlan, so a stale index opens nothing.
    connect(edit, &QToolButton::clicked, this, [this, index] { editPlan(index); });
    rates->addWidget(edit, 0, Qt::AlignBottom);
    column->addLayout(rates);
    return card;
}

QWidget* AdminBillingPlansView::currenciesCard()
{
    QFrame* card = AdminWidgets::card(QStringLiteral("currenciesCard"));
    auto* column = static_cast<QVBoxLayout*>(card->layout());
    column->addWidget(Labels::plain(QStringLiteral("Supported Currencies"), QStringLiteral("subtitle")));
    if (!_overview.currenciesError.isEmpty()) {
        QLabel* error = Labels::wrapped(_overview.currenciesError, QStringLiteral("error"));
        error->setObjectName(QStringLiteral("currenciesError"));
        column->addWidget(error);
    }
    auto* chips = new QWidget;
    auto* flow = new FlowLayout(chips, 8);
    // One chip per currency, laid out by the flow layout so the chips wrap onto new lines.
    for (const Json& c : _overview.currencies) {
        auto* chip = new StatusPill;
        chip->setObjectName(QStringLiteral("currencyChip"));
        const QString text = cjson::str(c, {"currency"}) + QStringLiteral(" (") + cjson::str(c, {"symbol"}) + QLatin1Char(')');
        const Json* def = cjson::find(c, {"is_default"});
        // Only a JSON boolean true marks the default; the string "true" does not.
        const bool isDefault = def && def->is_boolean() && def->get<bool>();
        // The default currency gets a "✓ " prefix and the success tone, and the rest stay neutral.
        chip->setStatus(isDefault ? QStringLiteral("✓ ") + text : text, isDefault ? Palette::toneSuccess : Palette::toneNeutral);
        flow->addWidget(chip);
    }
    column->addWidget(chips);
    column->addWidget(AdminWidgets::divider());
    column->addWidget(Labels::plain(QStringLiteral("Configured Regional Markets"), QStringLiteral("subtitle")));
    int shown = 0;
    for (const Json& m : _overview.countries) {
        // The sixth pass sees shown equal to 5 and stops before adding a row.
        if (shown++ == 5)
            break;  // the first five markets only
        auto* row = new QHBoxLayout;
        // A market without a flag shows a globe symbol.
        row->addWidget(Labels::plain(cjson::str(m, {"flag"}, QStringLiteral("🌐"))));
        QLabel* name = Labels::plain(cjson::str(m, {"name"}));
        name->setObjectName(QStringLiteral("marketName"));
        row->addWidget(name, 1);
        row->addWidget(Labels::plain(cjson::str(m, {"currency"}) + QStringLiteral(" (") + cjson::str(m, {"symbol"}) + QLatin1Char(')'),
                                     QStringLiteral("value")));
        column->addLayout(row);
    }
    return card;
}

FormDialog* AdminBillingPlansView::editPlan(int index)
{
    // An out-of-range index opens nothing and returns null.
    if (index < 0 || index >= int(_overview.plans.size()))
        return nullptr;
    // A copy, so the action lambda keeps this plan even after a reload replaces _overview.
    const PlatformPlan plan = _overview.plans[size_t(index)];
    auto* dialog = new FormDialog(this, QStringLiteral("Edit ") + plan.title(), QStringLiteral("Save Pricing"));
    dialog->setObjectName(QStringLiteral("planPriceDialog"));
    // The dialog deletes itself on close, so callers must not keep the returned pointer past that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    const QString note = currencyNote(plan);
    // Shared by both fields: text that readPrice turns into a value passes, and anything else
    // shows readPrice's error.
    const auto validator = [](const QString& text) -> std::optional<QString> {
        const PriceInput input = readPrice(text);
        return input.value ? std::nullopt : std::optional<QString>(input.error);
    };
    auto* monthly = new CorvaniTextField(QStringLiteral("Monthly Price (₹)") + note, {}, false,
                                         CorvaniTextField::KeyboardType::text, {}, validator);
    monthly->setObjectName(QStringLiteral("monthlyPrice"));
    monthly->controller()->setObjectName(QStringLiteral("monthlyPriceInput"));
    monthly->setText(priceText(plan, "monthly_price"));
    auto* annual = new CorvaniTextField(QStringLiteral("Annual Price (₹)") + note, {}, false,
                                        CorvaniTextField::KeyboardType::text, {}, validator);
    annual->setObjectName(QStringLiteral("annualPrice"));
    annual->controller()->setObjectName(QStringLiteral("annualPriceInput"));
    annual->setText(priceText(plan, "annual_price"));
    dialog->body()->addWidget(monthly);
    dialog->body()->addWidget(annual);

    dialog->setAction([this, dialog, monthly, annual, plan]() -> QCoro::Task<bool> {
        // Both fields are validated before either result is tested, so both show their errors at
        // once.
        const bool monthlyOk = monthly->validate();
        const bool annualOk = annual->validate();
        if (!monthlyOk || !annualOk)
            co_return false;  // nothing is sent
        // Validation above means readPrice yields a value for both texts here.
        const std::optional<Json> body =
            planSaveBody(plan, *readPrice(monthly->text()).value, *readPrice(annual->text()).value);
        // planSaveBody gives nothing for a plan without an identifier, and the dialog stays open
        // with the message.
        if (!body) {
            dialog->submitRow()->setError(QStringLiteral("This plan has no identifier; it cannot be saved."));
            co_return false;
        }
        Action::Steps steps = Action::dialogSteps(dialog);
        steps.onError = [dialog](const QString& message) { dialog->submitRow()->setError(message); };
        steps.successText = QStringLiteral("Plan pricing updated successfully.");
        steps.successTone = MessageBar::Tone::night;
        steps.barMs = 4000;
        steps.errorFallback.clear();
        // The reload rebuilds every card, so the edited prices and any new plans show.
        steps.reload = [this] { reload(); };  // the dialog still there, so is its page
        const std::optional<bool> saved = co_await Action::run(dialog, AdminRepository::savePlan(*body), std::move(steps));
        // True only when Action::run produced a result.
        co_return saved.has_value();
    });
    dialog->open();
    return dialog;
}

/*
 * Builds the onboarding page: a progress card, the checklist of steps, and a fixed grid of six
 * platform module cards. Each load fetches an OnboardingState through runLoad, stores it in _state
 * and rebuilds the progress card and checklist from it. The module grid is built once and never
 * rebuilt. A step's button saves that step through Action::run, which is given reload so the
 * checklist can be fetched again afterwards. ModuleGrid places its cards itself, without a layout,
 * and fixes its own height from its width.
 */
#include "features/onboarding/MyProductsOnboardingScreen.h"

#include "features/onboarding/OnboardingRepository.h"
#include "shared/controls/StepBadge.h"
#include "shared/controls/Badge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/MessageBar.h"
#include "shared/controls/StatePanels.h"
#include "shared/page/Layouts.h"
#include "ui/theme/AppTheme.h"
#include "shared/page/Action.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A static description of one module card; colour refers to a palette colour rather than holding
// its own.
struct PlatformModule {
    const char* title;
    const char* category;
    const char* icon;
    const QColor& colour;
    const char* description;
};

// The grid's row count derives from this table's size, so adding an entry adds a card and, when
// needed, a row.
const PlatformModule kPlatformModules[] = {
    {"Corvani Core Platform", "Workspace Engine", "hub", Palette::info,
     "Multi-tenant vendor workspace, authentication, role access control & dashboard telemetry."},
    {"WhatsApp Cloud Automation", "Messaging Hub", "chat", Palette::confirm,
     "Meta Cloud API direct connection, 2-way live chat, interactive flows & template broadcasting."},
    {"AI Business Agents", "Intelligence Engine", "bot", Palette::violet,
     "Multi-provider AI routing (OpenRouter, CloudFire, Workers AI) with human takeover control."},
    {"Digital Commerce Engine", "Sales & Inventory", "shopping-bag", Palette::commerceAccent,
     "Full digital product catalog, inventory tracking, order management & payment reconciliation."},
    {"Smart CRM & Pipeline", "Customer Growth", "users", Palette::teal,
     "Customer identity graph, lead lifecycle pipeline, custom fields & automated follow-ups."},
    {"Cashfree AutoPay & Billing", "Financial Hub", "credit-card", Palette::warning,
     "Automated subscription tier management, invoice generation & secure recurring payments."},
};

// Builds one module card as a frame with the icon badge on the left and the title, category pill
// and description stacked beside it.
QWidget* moduleCard(const PlatformModule& m)
{
    auto* card = new QFrame;
    // ModuleGrid::place finds the cards by this object name, so renaming it would leave them
    // unplaced.
    card->setObjectName(QStringLiteral("moduleCard"));
    card->setProperty("card", true);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(12);
    const QColor colour = m.colour;
    QColor tint = colour;
    // The badge background is the module's colour at 12 % opacity.
    tint.setAlphaF(0.12f);
    row->addWidget(Icons::badge(QString::fromLatin1(m.icon), colour, tint, 44, 12), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    text->addWidget(Labels::plain(QString::fromUtf8(m.title), QStringLiteral("title")));
    auto* category = new StatusPill;
    category->setStatus(QString::fromUtf8(m.category), Palette::toneNeutral);
    text->addWidget(category, 0, Qt::AlignLeft);
    QLabel* description = Labels::wrapped(QString::fromUtf8(m.description), QStringLiteral("muted"));
    description->setObjectName(QStringLiteral("moduleDescription"));
    // The description box is capped at two lines' height, so longer descriptions cannot make a
    // card taller than the grid allows.
    description->setMaximumHeight(Labels::linesBoxHeight(description, 2));
    description->setAlignment(Qt::AlignLeft | Qt::AlignTop);  // a third line is cut below, never through
    text->addWidget(description);
    // The stretch keeps the text at the top when the card is taller than its content.
    text->addStretch(1);
    row->addLayout(text, 1);
    return card;
}

}  // namespace

// The six module cards: two columns of cards 2.8 times as wide as high from the rail's
// breakpoint, one column of cards 2.5 times as wide as high below it. It never scrolls itself.
class ModuleGrid : public QWidget {
public:
    // The cards are direct children with no layout; place() sets their geometry.
    ModuleGrid()
    {
        for (const PlatformModule& m : kPlatformModules)
            moduleCard(m)->setParent(this);
        // The height is fixed vertically because place() sets it from the width through
        // setFixedHeight.
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    // The column count follows the top-level window's width rather than the grid's own.
    int columns() const { return window()->width() >= Metrics::railBreakpoint ? 2 : 1; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int cols = columns();
        // Rows are rounded up: six cards give 3 rows in two columns and 6 in one.
        const int rows = (int(std::size(kPlatformModules)) + cols - 1) / cols;
        // For example, at width 600 in two columns each card is (600 - 12) / 2 = 294 wide, and 294
        // / 2.8 = 105 rises to the 110 floor, so the height is 3·110 + 2·12 = 354. In one column
        // it is 6·240 + 5·12 = 1500.
        return rows * cardHeight(width) + (rows - 1) * kGap;
    }
    // The hint assumes a width of 600 and reports the matching height.
    QSize sizeHint() const override { return {600, heightForWidth(600)}; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        place();
    }
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        // Cards are placed again on show, since the column count reads the window's width and that
        // may differ from the last placement.
        place();
    }

private:
    static constexpr int kGap = 12;
    // Integer division leaves any leftover pixels at the right edge.
    int cardWidth(int width) const { return (width - (columns() - 1) * kGap) / columns(); }
    int cardHeight(int width) const
    {
        // Cards are never shorter than 110 px, whatever the ratio gives.
        return std::max(110, int(cardWidth(width) / (columns() == 2 ? 2.8 : 2.5)));
    }
    void place()
    {
        const int cols = columns();
        const int w = cardWidth(width());
        const int h = cardHeight(width());
        int i = 0;
        // Direct children come back in the order they were parented, which is the table's order.
        for (QWidget* card : findChildren<QWidget*>(QStringLiteral("moduleCard"), Qt::FindDirectChildrenOnly)) {
            // For example, card i = 3 in two columns lands in column 1, row 1, at (w + 12, h +
            // 12).
            card->setGeometry((i % cols) * (w + kGap), (i / cols) * (h + kGap), w, h);
            ++i;
        }
        // setFixedHeight resizes the grid and so calls place() again; the comparison stops that
        // second call from setting the height once more.
        if (height() != heightForWidth(width()))
            setFixedHeight(heightForWidth(width()));
    }
};

MyProductsOnboardingScreen::MyProductsOnboardingScreen(QWidget* parent)
    : DataPage(QStringLiteral("My Products & Onboarding"), true, parent)
{
    setObjectName(QStringLiteral("MyProductsOnboardingScreen"));
    setRefreshable(true);
    refreshButton()->setToolTip(QStringLiteral("Refresh Status"));
    errorPanel()->setIcon(QStringLiteral("checklist"));
    errorPanel()->setTitle(QStringLiteral("Could not load onboarding checklist"));

    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 24);
    layout->setSpacing(12);
    // This slot holds the progress card, which each rebuild replaces.
    _progressSlot = new QWidget;
    (new QVBoxLayout(_progressSlot))->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_progressSlot);
    layout->addWidget(Labels::plain(QStringLiteral("ONBOARDING CHECKLIST"), QStringLiteral("caption")));
    auto* checklist = new QWidget;
    // The checklist's layout is kept so rebuild can empty and refill it.
    _checklist = new QVBoxLayout(checklist);
    _checklist->setContentsMargins(0, 0, 0, 0);
    _checklist->setSpacing(8);
    layout->addWidget(checklist);
    layout->addWidget(Labels::plain(QStringLiteral("WORKSPACE PLATFORM MODULES"), QStringLiteral("caption")));
    // The module grid is built once here; rebuild never touches it.
    _modules = new ModuleGrid;
    layout->addWidget(_modules);
    layout->addStretch(1);
    // The whole column scrolls here, since the grid never scrolls itself.
    setContent(Layouts::scrollColumn(column, 1100));
    reload();
}

int MyProductsOnboardingScreen::moduleColumns() const { return _modules->columns(); }

QCoro::Task<> MyProductsOnboardingScreen::load()
{
    // The state is stored before rebuild because rebuild reads only _state.
    co_await runLoad<OnboardingState>(OnboardingRepository::state(), [this](OnboardingState&& state) {
        _state = std::move(state);
        rebuild();
        return true;
    });
}

void MyProductsOnboardingScreen::rebuild()
{
    // The old progress card and steps are cleared before new ones are added, so repeated loads do
    // not stack widgets.
    Layouts::clear(_progressSlot->layout());
    _progressSlot->layout()->addWidget(progressCard());
    Layouts::clear(_checklist);
    // With no steps, a note is shown and the loop below adds nothing.
    if (_state.steps.empty()) {
        QLabel* note = Labels::wrapped(QStringLiteral("No onboarding checklist items were returned by the server."),
                                       QStringLiteral("muted"));
        note->setObjectName(QStringLiteral("checklistNote"));
        _checklist->addWidget(note);
    }
    for (const OnboardingStep& step : _state.steps)
        _checklist->addWidget(stepCard(step));
}

QWidget* MyProductsOnboardingScreen::progressCard()
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("progressCard"));
    card->setProperty("card", true);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(18, 14, 18, 14);
    auto* top = new QHBoxLayout;
    top->addWidget(Labels::plain(QStringLiteral("Onboarding Progress"), QStringLiteral("title")), 1);
    auto* chip = new StatusPill;
    chip->setObjectName(QStringLiteral("progressChip"));
    // The chip shows "ONBOARDED" when completed, otherwise for example "2 of 5 Steps".
    chip->setStatus(_state.completed ? QStringLiteral("ONBOARDED")
                                     : QStringLiteral("%1 of %2 Steps").arg(_state.doneCount()).arg(_state.steps.size()),
                    Palette::toneSuccess);
    top->addWidget(chip);
    column->addLayout(top);
    column->addWidget(Labels::wrapped(
        _state.completed ? QStringLiteral("Your Corvani OS workspace is fully configured and ready for live operations.")
                         : QStringLiteral("Complete the recommended setup steps to unlock automated customer engagement."),
        QStringLiteral("muted")));
    auto* bar = new QProgressBar;
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    // The range of 0 to 1000 gives finer steps than a percentage; a progress of 0.4 fills 400 of
    // 1000.
    bar->setRange(0, 1000);
    bar->setValue(int(_state.progress() * 1000));
    bar->setProperty("meter", true);
    bar->setProperty("complete", _state.completed);  // the brighter green of a finished checklist
    column->addWidget(bar);
    return card;
}

QWidget* MyProductsOnboardingScreen::stepCard(const OnboardingStep& step)
{
    auto* card = new QFrame;
    card->setObjectName(QStringLiteral("stepCard"));
    card->setProperty("card", true);
    // The current flag drives the card's property, the badge state and the button text.
    const bool current = _state.isCurrent(step);
    card->setProperty("current", current);
    card->setProperty("done", step.done);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(12);
    // Done takes precedence over current, and current over upcoming.
    auto* badge = new StepBadge(step.label(), step.done ? StepBadge::State::done
                                              : current ? StepBadge::State::current
                                                        : StepBadge::State::upcoming);
    badge->setObjectName(QStringLiteral("stepBadge"));
    row->addWidget(badge, 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    QLabel* title = Labels::wrapped(step.title, QStringLiteral("title"));
    title->setObjectName(QStringLiteral("stepTitle"));
    text->addWidget(title);
    // The subtitle is optional and takes its own line only when present.
    if (step.subtitle)
        text->addWidget(Labels::wrapped(*step.subtitle, QStringLiteral("muted")));
    row->addLayout(text, 1);
    // A done step shows a check; an open step gets a button only if it has a number to save, so an
    // unnumbered open step has neither.
    if (step.done) {
        auto* check = new QLabel;
        check->setObjectName(QStringLiteral("stepDone"));
        check->setPixmap(Icons::pixmap(QStringLiteral("check-circle"), Palette::confirm, 22, devicePixelRatioF()));
        row->addWidget(check);
    } else if (step.number) {
        auto* button = new QPushButton(current ? QStringLiteral("Mark Done") : QStringLiteral("Complete"));
        // The object name uses the step's position, not its number.
        button->setObjectName(QStringLiteral("stepButton%1").arg(step.position));
        button->setProperty("flat", true);
        // The number is copied into the lambda, so the button does not depend on the step
        // outliving this call.
        const qint64 n = *step.number;
        connect(button, &QPushButton::clicked, this, [this, n] { saveStepProgress(n); });
        row->addWidget(button);
    }
    return card;
}

// Starts the save without awaiting it; the button's handler returns at once.
void MyProductsOnboardingScreen::saveStepProgress(qint64 step) { save(step); }

QCoro::Task<> MyProductsOnboardingScreen::save(qint64 step)
{
    Action::Steps steps;
    // The text names the step's number, e.g. "Step 3 saved successfully!".
    steps.successText = QStringLiteral("Step %1 saved successfully!").arg(step);
    steps.preferServiceMessage = true;
    steps.successTone = MessageBar::Tone::success;
    steps.errorTone = MessageBar::Tone::standardRed;
    // With no fallback text, a refusal shows the service's message as sent.
    steps.errorFallback.clear();  // the service's refusal as sent
    // The checklist is fetched again through reload, which redraws the progress card and steps.
    steps.reload = [this] { reload(); };
    co_await Action::run(this, OnboardingRepository::saveStep(step), std::move(steps));
}

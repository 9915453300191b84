// The kit's demo list, as every list screen starts.
#include "screenshots/Screenshots.h"
#include "shared/controls/Labels.h"
#include "shared/controls/QuotaGauge.h"
#include "shared/controls/Icons.h"
#include "shared/controls/StepBadge.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/WrappingChoice.h"
#include "ui/theme/AppTheme.h"
#include "shared/dialogs/Sheets.h"
#include "support/KitSamples.h"
#include "support/DemoListScreen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QHBoxLayout>
#include <QVBoxLayout>

SCREENSHOT(QStringLiteral("kit_demo_list"), [](ScreenHarness& h) -> QWidget* {
    // Serves 60 rows from the dev server's demo list endpoint. DemoListScreen then loads them
    // itself.
    demo_list::serve(h.server, 60);
    return new DemoListScreen;
});
SCREENSHOT(QStringLiteral("kit_demo_error"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server);
    // The fault is injected on the same path the list is served from, so the screen's request gets
    // a server error instead of the rows.
    h.server.injectFault(DevServer::Fault::JsonServerError, demo_list::kPath.toUtf8());
    return new DemoListScreen;
});
// A draggable sheet moved to its highest by the keyboard, its handle focused.
SCREENSHOT(QStringLiteral("kit_draggable_sheet"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server, 60);
    return new DemoListScreen;
}, [](ScreenHarness& h, QWidget* page) {
    if (!waitUntilLoaded(h, page))
        return false;
    auto* sheet = new BottomSheet(page, QStringLiteral("Vendor profile"));
    for (int i = 1; i <= 6; ++i)
        sheet->body()->addWidget(Labels::plain(QStringLiteral("Detail line %1").arg(i), QStringLiteral("value")));
    sheet->body()->addStretch(1);
    // Three height stops are given. The result check at the end passes only above 0.9, which among
    // the stops only 0.95 is, so the PageUp press must carry the sheet to its top stop.
    sheet->setDraggable(0.5, 0.7, 0.95);
    sheet->open();
    // The handle is focused first so that it is drawn focused in the picture.
    sheet->handle()->setFocus();
    QTest::keyClick(sheet->handle(), Qt::Key_PageUp);
    return sheet->heightFraction() > 0.9;
});
// Quota gauges at a few uses: empty, a trace, half, critical and past the limit.
SCREENSHOT(QStringLiteral("kit_quota_gauges"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // The label shows the rounded percentage: 0.01 gives 1, 0.93 gives 93, 1.4 gives 140. Only
    // 0.93 and 1.4 exceed 0.9, so only those two gauges take the danger colour.
    for (const double used : {0.0, 0.01, 0.5, 0.93, 1.4}) {
        column->addWidget(Labels::plain(QStringLiteral("Contacts: %1 %").arg(qRound(used * 100)), QStringLiteral("value")));
        auto* gauge = new QuotaGauge;
        gauge->setFraction(used);
        gauge->setColour(used > 0.9 ? Palette::danger : Palette::accent);
        column->addWidget(gauge);
    }
    column->addStretch(1);
    return page;
});
// Step badges: done, current and to come, beside their titles.
SCREENSHOT(QStringLiteral("kit_step_badges"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    // One state per row for the four rows. Row i shows the number i+1 with states[i], so the last
    // two rows share the upcoming state.
    const StepBadge::State states[] = {StepBadge::State::done, StepBadge::State::current, StepBadge::State::upcoming,
                                       StepBadge::State::upcoming};
    for (int i = 0; i < 4; ++i) {
        auto* row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(new StepBadge(QString::number(i + 1), states[i]));
        row->addWidget(Labels::plain(QStringLiteral("Step title %1").arg(i + 1), QStringLiteral("value")), 1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return page;
});
// Outlined buttons: danger beside a plain one, focused and disabled.
SCREENSHOT(QStringLiteral("kit_outlined_buttons"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* row = new QHBoxLayout;
    row->addWidget(new QPushButton(QStringLiteral("Cancel")));
    auto* remove = new QPushButton(QStringLiteral("Delete Workspace"));
    Looks::setOutline(remove, Palette::ToneName::danger);
    row->addWidget(remove);
    auto* off = new QPushButton(QStringLiteral("Revoke Access"));
    Looks::setOutline(off, Palette::ToneName::danger);
    // Disabling the second danger button shows the outlined style in its disabled look beside the
    // enabled one.
    off->setEnabled(false);
    row->addWidget(off);
    row->addStretch(1);
    column->addLayout(row);
    column->addStretch(1);
    return page;
});
// A moderation card's decision: outlined danger "Reject" beside the filled green "Approve",
// then the console's icons.
SCREENSHOT(QStringLiteral("kit_decision_buttons"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(14);
    auto* row = new QHBoxLayout;
    auto* reject = new QPushButton(QStringLiteral("Reject"));
    Looks::setOutline(reject, Palette::ToneName::danger);
    auto* approve = new QPushButton(QStringLiteral("Approve"));
    Looks::setFill(approve, Palette::ToneName::confirm);
    // The check icon is drawn in the on-accent colour at 16 px so it reads on the filled button.
    approve->setIcon(Icons::icon(QStringLiteral("check"), Palette::onAccent, 16));
    auto* idle = new QPushButton(QStringLiteral("Approve as Master"));
    Looks::setFill(idle, Palette::ToneName::confirm);
    idle->setEnabled(false);
    row->addStretch(1);
    // The leading stretch pushes the three buttons to the right end of the row.
    for (QPushButton* button : {reject, approve, idle})
        row->addWidget(button);
    column->addLayout(row);
    auto* icons = new QHBoxLayout;
    icons->setSpacing(18);
    for (const char* name : {"thumb-up", "thumb-down", "android", "desktop"}) {
        auto* icon = new QLabel;
        // Each icon is drawn at 48 px with a scale factor of 2.0 and set beside a muted label of
        // its own name.
        icon->setPixmap(Icons::pixmap(QLatin1String(name), Palette::ink, 48, 2.0));
        icons->addWidget(icon);
        icons->addWidget(Labels::plain(QLatin1String(name), QStringLiteral("muted")));
    }
    icons->addStretch(1);
    column->addLayout(icons);
    column->addStretch(1);
    return page;
});
// Eight tabs in a header row, a later one current and one with a count: every tab in view.
SCREENSHOT(QStringLiteral("kit_tab_strip"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* tabs = new TabStrip;
    tabs->setTabs(kit_samples::eightTabs());
    column->addWidget(tabs->inHeaderRow());
    column->addStretch(1);
    // The current index and the count are set after the strip is placed in its header row. Tab 6
    // becomes current and tab 1 shows a count of 3.
    tabs->setCurrentIndex(6);
    tabs->setTabCount(1, 3);
    // Captured at 1280×720 only, the width at which the shot expects all eight tabs to be in view.
    return page;
}, nullptr, {{1280, 720}});
// Choices whose long labels wrap inside them: two side by side, one chosen, and a plain one.
SCREENSHOT(QStringLiteral("kit_wrapping_choices"), [](ScreenHarness&) -> QWidget* {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 24, 24, 24);
    auto* row = new QHBoxLayout;
    auto* upi = new WrappingChoice(QStringLiteral("UPI Transfer (GPay / PhonePe / Paytm)"));
    upi->setChecked(true);
    // Both choices in the row get a stretch of 1, so they split the width evenly and their long
    // labels must wrap.
    row->addWidget(upi, 1);
    row->addWidget(new WrappingChoice(QStringLiteral("Bank NEFT / IMPS / RTGS")), 1);
    column->addLayout(row);
    column->addWidget(new WrappingChoice(QStringLiteral("Pay Online (Instant)\nCashfree AutoPay, UPI, Cards, Net Banking"), false));
    column->addStretch(1);
    return page;
}, nullptr, {{700, 720}});

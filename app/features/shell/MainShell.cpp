/*
 * Lays out the workspace shell as a grid. The top row holds a side rail, a one-pixel divider and
 * the page stack; the bottom bar spans the second row. Each destination gets two buttons, one in
 * the rail and one in the bar, and both route to _onNavigateTab. That method records _currentIndex
 * and calls _showCurrent, which syncs the stack and the checked state of every button. Nothing is
 * shown and no page exists until the first show, when _updateFrame picks rail or bar from the
 * window width and _createPages builds the five pages through Routes.
 */
#include "features/shell/MainShell.h"

#include "ui/assets/Assets.h"
#include "shared/controls/Logo.h"
#include "core/notifications/LiveNotificationService.h"
#include "ui/theme/AppTheme.h"
#include "ui/navigation/Routes.h"
#include "features/shell/ShellNavButton.h"

#include <QGridLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Must match kDestinations and the five pages _createPages adds, in the same order.
constexpr int kPageCount = 5;
// The More entry's position, where the unread badge goes.
constexpr int kMoreIndex = 4;

struct Destination {
    const char* label;
    const char* objectName;
    const char* icon;
    const char* selectedIcon;
};

// The order sets the page index each button switches to.
constexpr Destination kDestinations[kPageCount] = {
    {"Home", "navHome", "dashboard", "dashboard-filled"},
    {"WhatsApp", "navWhatsApp", "chat", "chat-filled"},
    {"Inbox", "navInbox", "forum", "forum-filled"},
    {"CRM", "navCrm", "users", "users-filled"},
    {"More", "navMore", "menu", "menu-open"},
};
}  // namespace

MainShell::MainShell(QWidget* parent) : QWidget(parent), _pages(new QStackedWidget)
{
    setObjectName(QStringLiteral("MainShell"));
    setAttribute(Qt::WA_StyledBackground);
    setProperty("page", true);

    _pages->setObjectName(QStringLiteral("shellPages"));
    _rail = _buildRail();
    _railDivider = new QWidget;
    _railDivider->setObjectName(QStringLiteral("navRailDivider"));
    _railDivider->setAttribute(Qt::WA_StyledBackground);
    _railDivider->setProperty("vdivider", true);
    _railDivider->setFixedWidth(1);
    _bar = _buildBar();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(_rail, 0, 0);
    grid->addWidget(_railDivider, 0, 1);
    grid->addWidget(_pages, 0, 2);
    grid->addWidget(_bar, 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(0, 1);
    // All three stay hidden until the first show picks the frame.
    _rail->hide();
    _railDivider->hide();
    _bar->hide();

    // The badge shows what the poller holds now, then follows every value it sends.
    LiveNotificationService* notifications = LiveNotificationService::instance();
    // Both button lists already exist because _buildRail and _buildBar ran above, so the More
    // entry can be indexed here.
    _setUnreadCount(notifications->unreadCount());
    connect(notifications, &LiveNotificationService::unreadCountStream, this, &MainShell::_setUnreadCount);
}

QWidget* MainShell::_buildRail()
{
    auto* rail = new QWidget;
    rail->setObjectName(QStringLiteral("navRail"));
    rail->setProperty("surface", true);
    rail->setAttribute(Qt::WA_StyledBackground);
    rail->setFixedWidth(88);
    auto* column = new QVBoxLayout(rail);
    column->setContentsMargins(4, 16, 4, 16);
    column->setSpacing(6);

    auto* logo = new QLabel;
    logo->setObjectName(QStringLiteral("railLogo"));
    logo->setFixedSize(44, 44);
    logo->setPixmap(Logo::pixmap(QStringLiteral("assets/branding/icon_512.png"), 44, devicePixelRatioF()));
    column->addWidget(logo, 0, Qt::AlignHCenter);

    auto* name = new QLabel(QStringLiteral("Corvani OS"));
    name->setObjectName(QStringLiteral("railTitle"));
    name->setAlignment(Qt::AlignCenter);
    name->setProperty("role", QStringLiteral("railTitle"));
    column->addWidget(name);
    column->addSpacing(18);

    // The rail and the bar each get their own five buttons built from the same table.
    _railButtons = _buildDestinations(int(ShellNavButton::Placement::rail), rail);
    for (ShellNavButton* button : _railButtons)
        column->addWidget(button);
    column->addStretch(1);
    return rail;
}

QWidget* MainShell::_buildBar()
{
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("bottomNavBar"));
    bar->setProperty("navBar", true);
    bar->setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 1, 4, 0);
    row->setSpacing(0);
    _barButtons = _buildDestinations(int(ShellNavButton::Placement::bar), bar);
    for (ShellNavButton* button : _barButtons)
        row->addWidget(button);
    return bar;
}

QList<ShellNavButton*> MainShell::_buildDestinations(int placement, QWidget* host)
{
    QList<ShellNavButton*> buttons;
    for (int i = 0; i < kPageCount; ++i) {
        const Destination& d = kDestinations[i];
        auto* button = new ShellNavButton(ShellNavButton::Placement(placement), QString::fromLatin1(d.label),
                                          QString::fromLatin1(d.icon), QString::fromLatin1(d.selectedIcon), host);
        button->setObjectName(QString::fromLatin1(d.objectName));
        // New buttons start checked for the index that is current when they are built, which is
        // page 0 during construction.
        button->setChecked(i == _currentIndex);
        // The index is captured by value, so each button navigates to its own page.
        connect(button, &QAbstractButton::clicked, this, [this, i] { _onNavigateTab(i); });
        buttons.append(button);
    }
    return buttons;
}

void MainShell::_onNavigateTab(int index)
{
    if (index < 0 || index >= kPageCount)
        return;
    _currentIndex = index;
    _showCurrent();
}

void MainShell::_showCurrent()
{
    // Before the first show the stack is empty, so only the buttons change; the stored index is
    // applied once the pages exist.
    if (_pages->count() == kPageCount)
        _pages->setCurrentIndex(_currentIndex);
    for (const QList<ShellNavButton*>* buttons : {&_railButtons, &_barButtons})
        for (int i = 0; i < buttons->size(); ++i)
            buttons->at(i)->setChecked(i == _currentIndex);
}

void MainShell::_setUnreadCount(int count)
{
    // The rail and bar entries show the same count, whichever of them is visible.
    _railButtons.at(kMoreIndex)->setBadgeCount(count);
    _barButtons.at(kMoreIndex)->setBadgeCount(count);
}

void MainShell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _updateFrame();
}

void MainShell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The pages come to life with the first show, not with the resizes before it.
    if (_frame != Frame::none)
        _updateFrame();
}

// The frame follows the window's width. A change between rail and bar rebuilds the pages, so
// each starts again from its initial state in the new layout; the visible index is kept.
void MainShell::_updateFrame()
{
    // Measures the top-level window, not the shell itself. A width at or above
    // Metrics::railBreakpoint, including exactly equal, picks the rail.
    const Frame wanted = window()->width() >= Metrics::railBreakpoint ? Frame::rail : Frame::bar;
    // Resizes that stay within the same frame return here and leave the pages untouched.
    if (wanted == _frame)
        return;
    _frame = wanted;
    _rail->setVisible(wanted == Frame::rail);
    _railDivider->setVisible(wanted == Frame::rail);
    _bar->setVisible(wanted == Frame::bar);
    _createPages();
}

void MainShell::_createPages()
{
    // Each old page is taken out of the stack and hidden at once, while its deletion waits for the
    // event loop.
    while (_pages->count() > 0) {
        QWidget* old = _pages->widget(0);
        _pages->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // The dashboard is given a callback into _onNavigateTab, so its quick actions switch tabs
    // through the same bounds check.
    _pages->addWidget(Routes::create(Routes::name::dashboard, Routes::dashboardArgs([this](int index) { _onNavigateTab(index); })));
    _pages->addWidget(Routes::create(Routes::name::whatsAppCenter));
    _pages->addWidget(Routes::create(Routes::name::inbox));
    _pages->addWidget(Routes::create(Routes::name::crm));
    _pages->addWidget(Routes::create(Routes::name::more));
    // Applies the kept _currentIndex to the new stack, so the same tab stays selected after a
    // rebuild.
    _showCurrent();
}

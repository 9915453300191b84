/*
 * Hosts the platform administrator's console. The title bar is reworked to show the selected
 * view's title above the administrator's name, and a navigation rail and a bottom bar list the
 * same six destinations. A host layout holds the single live view. Both navigation widgets report
 * choices to select(), which builds the view through createView, disposes of the previous one, and
 * keeps both navigations and the title in step. updateFrame shows either the rail with its rule or
 * the bottom bar depending on width. It runs on every show and again only when a resize crosses
 * the threshold.
 */
#include "features/super_admin/SuperAdminControlCenterScreen.h"

#include "core/auth/TokenManager.h"
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/console/AdminContentSeoView.h"
#include "features/super_admin/console/AdminDashboardView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/ElidedLabel.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"
#include "shared/controls/NavDestinations.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One row per console view: the window title, the rail and bar labels, and the unselected and
// selected icon names.
struct ConsoleDestination {
    const char* title;
    const char* railLabel;
    const char* barLabel;
    const char* icon;
    const char* selectedIcon;
};

// The array is sized by kViewCount, so adding more rows than that fails to compile. Row order must
// match the indexes used by createView's switch and titleOf.
const ConsoleDestination kConsoleDestinations[SuperAdminControlCenterScreen::kViewCount] = {
    {"Executive Dashboard", "Dashboard", "Overview", "dashboard", "dashboard-filled"},
    {"Vendors Management", "Vendors", "Vendors", "store", "store"},
    {"SaaS Plans & Pricing", "Plans", "Plans", "credit-card", "credit-card"},
    {"Payments & Invoicing", "Payments", "Billing", "receipt", "receipt"},
    {"Content, CMS & SEO", "Content/SEO", "CMS/SEO", "globe", "globe"},
    {"System Governance", "Governance", "System", "shield", "shield"},
};

// Destinations are added in table order, the same order select() indexes by. A rail takes the
// longer railLabel and a bar the shorter barLabel.
NavDestinations* consoleNavigation(NavDestinations::Placement placement, const QString& objectName)
{
    auto* nav = new NavDestinations(placement);
    nav->setObjectName(objectName);
    const bool rail = placement == NavDestinations::Placement::rail;
    for (const ConsoleDestination& d : kConsoleDestinations)
        nav->addDestination(QString::fromUtf8(rail ? d.railLabel : d.barLabel), QString::fromLatin1(d.icon),
                            QString::fromLatin1(d.selectedIcon));
    return nav;
}

// "full_name" of the signed-in record's "profile", else the role's name.
QString consoleAdministratorName()
{
    // authInfo may hold nothing, for example when no one is signed in. The name then stays empty
    // and falls back below.
    const std::optional<Json>& info = TokenManager::authInfo();
    const QString name = info ? cjson::str(cjson::objectAt(*info, {"profile"}), {"full_name"}) : QString();
    // For example, a record whose profile has no "full_name", or an empty one, shows "Super
    // Administrator".
    return name.isEmpty() ? QStringLiteral("Super Administrator") : name;
}

}  // namespace

// The title bar starts with view 0's title. The view host is created without a parent and only
// joins the widget when added to the body below.
SuperAdminControlCenterScreen::SuperAdminControlCenterScreen(QWidget* parent)
    : QWidget(parent), _titleBar(new TitleBar(titleOf(0), false)), _name(new QLabel),
      _rail(consoleNavigation(NavDestinations::Placement::rail, QStringLiteral("consoleRail"))), _railRule(new QFrame),
      _bottomBar(consoleNavigation(NavDestinations::Placement::bar, QStringLiteral("consoleBottomBar"))),
      _viewHost(new QVBoxLayout)
{
    setObjectName(QStringLiteral("SuperAdminControlCenterScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Two lines in the title's place: the view's title, and the administrator under it.
    if (auto* row = qobject_cast<QHBoxLayout*>(_titleBar->layout())) {
        if (auto* title = _titleBar->findChild<ElidedLabel*>(QStringLiteral("TitleBarText"))) {
            auto* lines = new QWidget;
            auto* stack = new QVBoxLayout(lines);
            stack->setContentsMargins(0, 6, 0, 6);
            stack->setSpacing(0);
            // replaceWidget puts `lines` into the title's slot and returns the old layout item,
            // not the label. The label survives and moves into the stack on the next line. Both
            // lookups must succeed for the name line to appear; otherwise the title bar keeps its
            // stock single line.
            delete row->replaceWidget(title, lines);  // the old item is ours to delete
            stack->addWidget(title);
            auto* who = new QHBoxLayout;
            who->setSpacing(4);
            auto* shield = new QLabel;
            shield->setPixmap(Icons::pixmap(QStringLiteral("shield"), Palette::confirm, 14, devicePixelRatioF()));
            who->addWidget(shield);
            _name->setObjectName(QStringLiteral("consoleAdminName"));
            _name->setTextFormat(Qt::PlainText);
            _name->setProperty("role", QStringLiteral("muted"));
            who->addWidget(_name, 1);
            stack->addLayout(who);
            row->setStretchFactor(lines, 1);
        }
    }
    // The Navigator is looked up at click time, so About and Settings do nothing when the screen
    // is not under a Navigator.
    QToolButton* about = _titleBar->addAction(QStringLiteral("info"), QStringLiteral("About & Releases"), [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->open(Routes::name::about);
    });
    about->setObjectName(QStringLiteral("consoleAbout"));
    QToolButton* settings = _titleBar->addAction(QStringLiteral("settings"), QStringLiteral("Settings"), [this] {
        if (Navigator* nav = Navigator::of(this))
            nav->open(Routes::name::settings);
    });
    settings->setObjectName(QStringLiteral("consoleSettings"));
    QToolButton* logout = _titleBar->addAction(QStringLiteral("logout"), QStringLiteral("Logout"), [this] { handleLogout(); });
    logout->setObjectName(QStringLiteral("consoleLogout"));
    // This replaces the icon addAction set, so Logout alone is drawn in the danger colour at 22
    // px.
    logout->setIcon(Icons::icon(QStringLiteral("logout"), Palette::danger, 22));
    column->addWidget(_titleBar);

    auto* body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(_rail);
    // _railRule is declared as a QWidget but is built as a QFrame in the initialiser list, which
    // makes this static_cast valid.
    auto* rule = static_cast<QFrame*>(_railRule);
    rule->setFixedWidth(1);
    rule->setProperty("sheetHandle", true);
    rule->setAttribute(Qt::WA_StyledBackground);
    body->addWidget(rule);
    _viewHost->setContentsMargins(0, 0, 0, 0);
    body->addLayout(_viewHost, 1);
    column->addLayout(body, 1);
    column->addWidget(_bottomBar);

    // Both navigations feed select(). Because select() sets the current index on both, the hidden
    // one is already correct when the width crosses the threshold.
    for (NavDestinations* nav : {_rail, _bottomBar})
        connect(nav, &NavDestinations::chosen, this, &SuperAdminControlCenterScreen::select);
    // The width here is still the construction-time width, so showEvent runs updateFrame again
    // once the screen has its real size.
    updateFrame();
    // _selected starts at -1, so index 0 passes the repeat check in select() and the dashboard is
    // built.
    select(0);
}

QString SuperAdminControlCenterScreen::titleOf(int index)
{
    // Any index outside 0 to kViewCount-1 gives an empty title.
    return index >= 0 && index < kViewCount ? QString::fromUtf8(kConsoleDestinations[index].title) : QString();
}

QWidget* SuperAdminControlCenterScreen::createView(int index)
{
    // Index 0 and any unlisted index fall to the dashboard; select() has already rejected
    // out-of-range indexes.
    switch (index) {
    case 1: return new AdminVendorsView;
    case 2: return new AdminBillingPlansView;
    case 3: return new AdminPaymentsInvoicesView;
    case 4: return new AdminContentSeoView;
    case 5: return new AdminSystemGovernanceView;
    default: return new AdminDashboardView;
    }
}

void SuperAdminControlCenterScreen::select(int index)
{
    // An invalid or repeated choice rebuilds nothing: both navigations are simply put back on the
    // current index. For example, choosing Vendors while Vendors is shown keeps the existing view
    // and what was typed in it.
    if (index < 0 || index >= kViewCount || index == _selected) {
        _rail->setCurrentIndex(_selected);
        _bottomBar->setCurrentIndex(_selected);
        return;
    }
    _selected = index;
    // The chosen view is built afresh and loads again; the one it replaces goes with its data.
    QWidget* view = createView(index);
    if (_view) {
        _viewHost->removeWidget(_view);
        _view->hide();
        // The old view is hidden at once, while its deletion waits for the event loop, after any
        // event it is still handling.
        _view->deleteLater();
    }
    _view = view;
    _viewHost->addWidget(view);
    _rail->setCurrentIndex(index);
    _bottomBar->setCurrentIndex(index);
    _titleBar->setTitle(titleOf(index));
    // The name is re-read from the sign-in record on every switch, not only when the screen is
    // built.
    refreshName();
}

void SuperAdminControlCenterScreen::refreshName() { Labels::setText(_name, consoleAdministratorName()); }

void SuperAdminControlCenterScreen::updateFrame()
{
    // For example, a width of 800 shows the rail and its rule, while 799 shows the bottom bar
    // instead.
    _wide = width() >= kWideFrom;
    _rail->setVisible(_wide);
    _railRule->setVisible(_wide);
    _bottomBar->setVisible(!_wide);
}

void SuperAdminControlCenterScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Only what surrounds the view changes; the view keeps its data and what was typed.
    if ((width() >= kWideFrom) != _wide)
        updateFrame();
}

void SuperAdminControlCenterScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The name and the frame are both recomputed whenever the screen is shown again.
    refreshName();
    updateFrame();
}

void SuperAdminControlCenterScreen::handleLogout()
{
    // The confirmation, and the sign-out that follows it, are handled by ConfirmLogoutDialog; this
    // passes only the console's own prompt.
    ConfirmLogoutDialog::confirmAndSignOut(
        this, QStringLiteral("Sign out of the Super Admin Central Control Center on this device?"));
}

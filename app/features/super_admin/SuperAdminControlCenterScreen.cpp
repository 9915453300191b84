#include "features/super_admin/SuperAdminControlCenterScreen.h"

#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/governance/AdminSystemGovernanceView.h"
#include "shared/controls/TabStrip.h"
#include "shared/controls/TitleBar.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

SuperAdminControlCenterScreen::SuperAdminControlCenterScreen(QWidget* parent)
    : QWidget(parent), _tabs(new TabStrip), _stack(new QStackedWidget)
{
    setObjectName(QStringLiteral("SuperAdminControlCenterScreen"));
    setProperty("page", true);
    setAttribute(Qt::WA_StyledBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* bar = new TitleBar(QStringLiteral("Super Admin Control Center"), false);
    auto* logout = new QPushButton(QStringLiteral("Logout"));
    logout->setObjectName(QStringLiteral("consoleLogoutButton"));
    logout->setProperty("flat", true);
    connect(logout, &QPushButton::clicked, this, [this] { ConfirmLogoutDialog::confirmAndSignOut(this); });
    if (auto* row = qobject_cast<QHBoxLayout*>(bar->layout()))
        row->addWidget(logout);
    column->addWidget(bar);
    _tabs->setObjectName(QStringLiteral("consoleTabs"));
    _tabs->setUsesScrollButtons(false);
    _tabs->setTabs({QStringLiteral("Vendors"), QStringLiteral("Plans & Pricing"), QStringLiteral("Payments & Invoicing"),
                   QStringLiteral("System Governance")});
    column->addWidget(_tabs->inHeaderRow());
    column->addWidget(_stack, 1);
    connect(_tabs, &QTabBar::currentChanged, this, &SuperAdminControlCenterScreen::select);
    select(0);
}

void SuperAdminControlCenterScreen::select(int index)
{
    // Each view is built afresh when chosen, and loads again.
    QWidget* view = index == 1 ? static_cast<QWidget*>(new AdminBillingPlansView)
                  : index == 2 ? static_cast<QWidget*>(new AdminPaymentsInvoicesView)
                  : index == 3 ? static_cast<QWidget*>(new AdminSystemGovernanceView)
                               : static_cast<QWidget*>(new AdminVendorsView);
    if (_view) {
        _stack->removeWidget(_view);
        _view->deleteLater();
    }
    _view = view;
    _stack->addWidget(view);
    _stack->setCurrentWidget(view);
    if (_tabs->currentIndex() != index)
        _tabs->setCurrentIndex(index);
}

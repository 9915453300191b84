#include "features/super_admin/SuperAdminControlCenterScreen.h"

#include "shared/dialogs/ConfirmLogoutDialog.h"
#include "shared/controls/StatePanels.h"

#include <QPushButton>

SuperAdminControlCenterScreen::SuperAdminControlCenterScreen(QWidget* parent)
    : StandInPage(QStringLiteral("Super Admin Control Center"), false, parent)
{
    setObjectName(QStringLiteral("SuperAdminControlCenterScreen"));
    // Until the console is built, its page is the administrator's only way to sign out.
    if (auto* panel = findChild<StatePanel*>()) {
        panel->setAction(QStringLiteral("Logout"), [this] { ConfirmLogoutDialog::confirmAndSignOut(this); });
        panel->actionButton()->setObjectName(QStringLiteral("consoleLogoutButton"));
    }
}

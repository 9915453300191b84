/*
 * Registers the console and the standalone vendor list as route pages; each factory ignores its
 * arguments and returns a new, parentless screen.
 */
#include "features/Pages.h"

#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "ui/navigation/Routes.h"

void registerSuperAdminPages()
{
    Routes::registerPage(Routes::name::adminConsole, [](const Routes::Args&) -> QWidget* { return new SuperAdminControlCenterScreen; });
    Routes::registerPage(Routes::name::adminVendors, [](const Routes::Args&) -> QWidget* { return new AdminVendorsView; });
}

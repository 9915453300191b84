/*
 * Registers the dashboard route, building a DashboardScreen with the tab-switch callback taken
 * from the route arguments.
 */
#include "features/Pages.h"

#include "features/dashboard/DashboardScreen.h"
#include "ui/navigation/Routes.h"

void registerDashboardPages()
{
    Routes::registerPage(Routes::name::dashboard, [](const Routes::Args& args) -> QWidget* { return new DashboardScreen(args.value(QStringLiteral("onNavigateTab")).value<Routes::TabSwitch>()); });
}

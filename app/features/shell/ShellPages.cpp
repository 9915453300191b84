/*
 * Registers the main-shell route; each time it opens, its factory builds a new MainShell.
 */
#include "features/Pages.h"

#include "features/shell/MainShell.h"
#include "ui/navigation/Routes.h"

void registerShellPages()
{
    Routes::registerPage(Routes::name::mainShell, [](const Routes::Args&) -> QWidget* { return new MainShell; });
}

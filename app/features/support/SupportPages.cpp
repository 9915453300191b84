/*
 * Registers the help page route, which builds a new HelpSupportScreen each time and ignores route
 * arguments.
 */
#include "features/Pages.h"

#include "features/support/HelpSupportScreen.h"
#include "ui/navigation/Routes.h"

void registerSupportPages()
{
    Routes::registerPage(Routes::name::helpSupport, [](const Routes::Args&) -> QWidget* { return new HelpSupportScreen; });
}

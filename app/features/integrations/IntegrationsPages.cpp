/*
 * Registers the integrations hub and the Google Sheets screen with the router; each route builds a
 * new screen and ignores its arguments.
 */
#include "features/Pages.h"

#include "features/integrations/GoogleSheetsScreen.h"
#include "features/integrations/IntegrationsHubScreen.h"
#include "ui/navigation/Routes.h"

void registerIntegrationsPages()
{
    Routes::registerPage(Routes::name::integrationsHub, [](const Routes::Args&) -> QWidget* { return new IntegrationsHubScreen; });
    Routes::registerPage(Routes::name::googleSheets, [](const Routes::Args&) -> QWidget* { return new GoogleSheetsScreen; });
}

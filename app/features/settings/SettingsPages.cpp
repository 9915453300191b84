/*
 * Registers the settings route; each navigation to it builds a fresh SettingsScreen.
 */
#include "features/Pages.h"

#include "features/settings/SettingsScreen.h"
#include "ui/navigation/Routes.h"

void registerSettingsPages()
{
    Routes::registerPage(Routes::name::settings, [](const Routes::Args&) -> QWidget* { return new SettingsScreen; });
}

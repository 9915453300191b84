/*
 * Registers the profile route so that navigating to it builds a new profile screen.
 */
#include "features/Pages.h"

#include "features/profile/ProfileScreen.h"
#include "ui/navigation/Routes.h"

void registerProfilePages()
{
    Routes::registerPage(Routes::name::profile, [](const Routes::Args&) -> QWidget* { return new ProfileScreen; });
}

/*
 * Registers the About route; each visit builds a new AboutScreen, ignoring arguments.
 */
#include "features/Pages.h"

#include "features/about/AboutScreen.h"
#include "ui/navigation/Routes.h"

void registerAboutPages()
{
    Routes::registerPage(Routes::name::about, [](const Routes::Args&) -> QWidget* { return new AboutScreen; });
}

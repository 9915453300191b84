/*
 * Registers the splash route; each time it opens, its factory builds a new SplashScreen.
 */
#include "features/Pages.h"

#include "features/splash/SplashScreen.h"
#include "ui/navigation/Routes.h"

void registerSplashPages()
{
    Routes::registerPage(Routes::name::splash, [](const Routes::Args&) -> QWidget* { return new SplashScreen; });
}

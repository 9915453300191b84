/*
 * Registers a factory that builds a new MoreScreen for the more route.
 */
#include "features/Pages.h"

#include "features/more/MoreScreen.h"
#include "ui/navigation/Routes.h"

void registerMorePages()
{
    Routes::registerPage(Routes::name::more, [](const Routes::Args&) -> QWidget* { return new MoreScreen; });
}

/*
 * Registers the Instagram route so that opening it builds a fresh InstagramScreen.
 */
#include "features/Pages.h"

#include "features/instagram/InstagramScreen.h"
#include "ui/navigation/Routes.h"

void registerInstagramPages()
{
    Routes::registerPage(Routes::name::instagram, [](const Routes::Args&) -> QWidget* { return new InstagramScreen; });
}

/*
 * Registers the templates route; its factory builds a new TemplatesScreen and ignores the route's
 * arguments.
 */
#include "features/Pages.h"

#include "features/templates/TemplatesScreen.h"
#include "ui/navigation/Routes.h"

void registerTemplatesPages()
{
    Routes::registerPage(Routes::name::templates, [](const Routes::Args&) -> QWidget* { return new TemplatesScreen; });
}

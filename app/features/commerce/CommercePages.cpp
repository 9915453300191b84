/*
 * Registers the commerce page with the router so that opening the commerce route creates a new
 * CommerceScreen.
 */
#include "features/Pages.h"

#include "features/commerce/CommerceScreen.h"
#include "ui/navigation/Routes.h"

void registerCommercePages()
{
    Routes::registerPage(Routes::name::commerce, [](const Routes::Args&) -> QWidget* { return new CommerceScreen; });
}

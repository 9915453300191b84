/*
 * Registers the inbox route so that opening it builds a new UnifiedInboxScreen.
 */
#include "features/Pages.h"

#include "features/inbox/UnifiedInboxScreen.h"
#include "ui/navigation/Routes.h"

void registerInboxPages()
{
    Routes::registerPage(Routes::name::inbox, [](const Routes::Args&) -> QWidget* { return new UnifiedInboxScreen; });
}

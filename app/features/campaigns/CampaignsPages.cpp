/*
 * Registers the campaigns route; each opening builds a new CampaignsScreen and ignores the route's
 * arguments.
 */
#include "features/Pages.h"

#include "features/campaigns/CampaignsScreen.h"
#include "ui/navigation/Routes.h"

void registerCampaignsPages()
{
    Routes::registerPage(Routes::name::campaigns, [](const Routes::Args&) -> QWidget* { return new CampaignsScreen; });
}

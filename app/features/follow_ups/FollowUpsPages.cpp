/*
 * Registers the follow-ups route, building a new FollowUpsScreen on each visit.
 */
#include "features/Pages.h"

#include "features/follow_ups/FollowUpsScreen.h"
#include "ui/navigation/Routes.h"

void registerFollowUpsPages()
{
    Routes::registerPage(Routes::name::followUps, [](const Routes::Args&) -> QWidget* { return new FollowUpsScreen; });
}

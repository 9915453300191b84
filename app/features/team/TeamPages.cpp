/*
 * Registers the team members route; its factory builds a new TeamMembersScreen and ignores the
 * route's arguments.
 */
#include "features/Pages.h"

#include "features/team/TeamMembersScreen.h"
#include "ui/navigation/Routes.h"

void registerTeamPages()
{
    Routes::registerPage(Routes::name::teamMembers, [](const Routes::Args&) -> QWidget* { return new TeamMembersScreen; });
}

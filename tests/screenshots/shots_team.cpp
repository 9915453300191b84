// The team page and its invite dialog.
#include "features/team/TeamMembersScreen.h"
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("team_members"), [](ScreenHarness&) { return Routes::create(Routes::name::teamMembers); },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("team_invite"), [](ScreenHarness&) -> QWidget* { return new TeamMembersScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<TeamMembersScreen*>(page);
               // The invite dialog opens only after the members list reaches content. Whether
               // typing into inviteEmail succeeds decides whether the shot is ready.
               if (!h.waitForFace(screen, DataPage::Face::content))
                   return false;
               screen->showInviteDialog();
               return h.type(QStringLiteral("inviteEmail"), QStringLiteral("sana@sunriseorganics.test"));
           });

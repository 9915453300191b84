// The profile page and its edit dialog.
#include "features/profile/ProfileScreen.h"
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("profile"), [](ScreenHarness&) { return Routes::create(Routes::name::profile); },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("profile_edit"), [](ScreenHarness&) -> QWidget* { return new ProfileScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<ProfileScreen*>(page);
               if (!h.waitForFace(screen, DataPage::Face::content))
                   return false;
               screen->openEditProfileDialog();
               return h.dialog() != nullptr;
           });

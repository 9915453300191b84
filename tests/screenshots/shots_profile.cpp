// The profile page, its end with the sign-out button, and its edit dialog.
#include "features/profile/ProfileScreen.h"
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

#include <QPushButton>
#include <QScrollArea>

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
// The end of the page: the sign-out button.
SCREENSHOT(QStringLiteral("profile_signout"), [](ScreenHarness&) -> QWidget* { return new ProfileScreen; },
           [](ScreenHarness& h, QWidget* page) {
               if (!h.waitForFace(static_cast<ProfileScreen*>(page), DataPage::Face::content))
                   return false;
               auto* button = page->findChild<QPushButton*>(QStringLiteral("signOutButton"));
               auto* scroll = page->findChild<QScrollArea*>();
               if (!button || !scroll)
                   return false;
               QTest::qWait(50);  // the page lays out before it scrolls
               scroll->ensureWidgetVisible(button);
               return true;
           });

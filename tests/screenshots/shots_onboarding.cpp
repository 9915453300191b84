// The onboarding checklist and the platform's modules.
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

#include <QScrollArea>
#include <QScrollBar>

SCREENSHOT(QStringLiteral("onboarding"), [](ScreenHarness&) { return Routes::create(Routes::name::onboarding); },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
// Scrolled to the platform's module cards, each in its own colour.
SCREENSHOT(QStringLiteral("onboarding_modules"), [](ScreenHarness&) { return Routes::create(Routes::name::onboarding); },
           [](ScreenHarness& h, QWidget* page) {
               if (!waitUntilLoaded(h, page))
                   return false;
               for (QScrollArea* area : page->findChildren<QScrollArea*>())
                   area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
               return true;
           });

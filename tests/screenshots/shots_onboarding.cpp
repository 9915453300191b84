// The onboarding checklist and the platform's modules.
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("onboarding"), [](ScreenHarness&) { return Routes::create(Routes::name::onboarding); },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });

// The notification centre and the settings page.
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("notifications"), [](ScreenHarness&) { return Routes::create(Routes::name::notifications); });
SCREENSHOT(QStringLiteral("settings"), [](ScreenHarness&) { return Routes::create(Routes::name::settings); });

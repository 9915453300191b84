// Cross-channel figures: four tiles in a row at 1280, two rows at 700.
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("analytics"), [](ScreenHarness&) { return Routes::create(Routes::name::analytics); });

// The webhooks page with the demo log and the secret hidden (the inspector and the ping
// dialog are captured by tst_webhooks, being windows of their own).
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("webhooks"), [](ScreenHarness&) { return Routes::create(Routes::name::webhooks); });

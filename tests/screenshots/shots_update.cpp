// The about screen while its update check runs: the ring beside "Checking Network...".
#include "features/about/AboutScreen.h"
#include "screenshots/Screenshots.h"

SCREENSHOT(
    QStringLiteral("about_checking"),
    [](ScreenHarness& h) -> QWidget* {
        h.server.setResponseDelayMs(3000);  // the check stays busy while the picture is taken
        return new AboutScreen;
    },
    [](ScreenHarness& h, QWidget*) {
        return h.click(QStringLiteral("checkUpdateButton")) && h.waitFor(QStringLiteral("busyText")) != nullptr;
    });

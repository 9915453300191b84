// The kit's demo list, as every list screen starts.
#include "screenshots/Screenshots.h"
#include "support/DemoListScreen.h"

SCREENSHOT(QStringLiteral("kit_demo_list"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server, 60);
    return new DemoListScreen;
});
SCREENSHOT(QStringLiteral("kit_demo_error"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server);
    h.server.injectFault(DevServer::Fault::JsonServerError, demo_list::kPath.toUtf8());
    return new DemoListScreen;
});

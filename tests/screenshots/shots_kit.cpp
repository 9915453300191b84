// The kit's demo list, as every list screen starts.
#include "screenshots/Screenshots.h"
#include "shared/controls/Labels.h"
#include "shared/dialogs/Sheets.h"
#include "support/DemoListScreen.h"

#include <QTest>
#include <QVBoxLayout>

SCREENSHOT(QStringLiteral("kit_demo_list"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server, 60);
    return new DemoListScreen;
});
SCREENSHOT(QStringLiteral("kit_demo_error"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server);
    h.server.injectFault(DevServer::Fault::JsonServerError, demo_list::kPath.toUtf8());
    return new DemoListScreen;
});
// A draggable sheet moved to its highest by the keyboard, its handle focused.
SCREENSHOT(QStringLiteral("kit_draggable_sheet"), [](ScreenHarness& h) -> QWidget* {
    demo_list::serve(h.server, 60);
    return new DemoListScreen;
}, [](ScreenHarness& h, QWidget* page) {
    if (!waitUntilLoaded(h, page))
        return false;
    auto* sheet = new BottomSheet(page, QStringLiteral("Vendor profile"));
    for (int i = 1; i <= 6; ++i)
        sheet->body()->addWidget(Labels::plain(QStringLiteral("Detail line %1").arg(i), QStringLiteral("value")));
    sheet->body()->addStretch(1);
    sheet->setDraggable(0.5, 0.7, 0.95);
    sheet->open();
    sheet->handle()->setFocus();
    QTest::keyClick(sheet->handle(), Qt::Key_PageUp);
    return sheet->heightFraction() > 0.9;
});

// Automation workflows: the table or cards, the execution history and the editor.
#include "features/workflows/WorkflowsScreen.h"
#include "screenshots/Screenshots.h"

SCREENSHOT(QStringLiteral("workflows_list"), [](ScreenHarness&) -> QWidget* { return new WorkflowsScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("workflows_history"), [](ScreenHarness&) -> QWidget* { return new WorkflowsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<WorkflowsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               // The history sheet is opened for row 0. The wait lasts until a sheet named
               // workflowLogsSheet exists and has finished its own loading, because the sheet
               // fetches its history after it opens.
               screen->openLogsSheet(0);
               return QTest::qWaitFor([&] {
                   auto* sheet = h.find<WorkflowLogsSheet>(QStringLiteral("workflowLogsSheet"));
                   return sheet && !sheet->isLoading();
               }, kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("workflows_editor"), [](ScreenHarness&) -> QWidget* { return new WorkflowsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<WorkflowsScreen*>(page);
               if (!waitUntilLoaded(h, page))
                   return false;
               // The editor opens on the first workflow's raw record. The shot passes as soon as
               // the harness sees an open dialog.
               screen->openEditor(screen->model()->at(0).raw.get());
               return h.dialog() != nullptr;
           });

// The lead pipeline: board, list and the create dialog.
#include "features/leads/LeadsScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/TabStrip.h"

#include <QApplication>
#include <QDialog>

SCREENSHOT(QStringLiteral("leads_board"), [](ScreenHarness&) -> QWidget* { return new LeadsScreen; },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });
SCREENSHOT(QStringLiteral("leads_list"), [](ScreenHarness&) -> QWidget* { return new LeadsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               auto* screen = static_cast<LeadsScreen*>(page);
               // Unlike leads_board, there is no wait for the first load. The tab is switched at
               // once, and readiness rests on the list page reaching its content face.
               screen->tabs()->setCurrentIndex(1);
               return h.waitForFace(screen->leadList(), DataPage::Face::content);
           });
SCREENSHOT(QStringLiteral("leads_create_dialog"), [](ScreenHarness&) -> QWidget* { return new LeadsScreen; },
           [](ScreenHarness& h, QWidget* page) {
               // Opens the create dialog without waiting for the screen to load. Ready as soon as
               // the harness finds a dialog.
               static_cast<LeadsScreen*>(page)->showCreateLeadDialog();
               return h.dialog() != nullptr;
           });

// The help page and its ticket dialog.
#include "features/support/HelpSupportScreen.h"
#include "screenshots/Screenshots.h"
#include "ui/navigation/Routes.h"

SCREENSHOT(QStringLiteral("help_support"), [](ScreenHarness&) { return Routes::create(Routes::name::helpSupport); });
SCREENSHOT(QStringLiteral("help_ticket"), [](ScreenHarness&) -> QWidget* { return new HelpSupportScreen; },
           [](ScreenHarness& h, QWidget* page) {
               static_cast<HelpSupportScreen*>(page)->showTicketDialog();
               return h.type(QStringLiteral("ticketSubject"), QStringLiteral("Template approval pending for 3 days"));
           });

// The help page and its ticket dialog.
#include "features/support/HelpSupportScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/CorvaniButton.h"
#include "shared/dialogs/Sheets.h"
#include "ui/navigation/Routes.h"

// No preparation step, so the page is captured as created.
SCREENSHOT(QStringLiteral("help_support"), [](ScreenHarness&) { return Routes::create(Routes::name::helpSupport); });
SCREENSHOT(QStringLiteral("help_ticket"), [](ScreenHarness&) -> QWidget* { return new HelpSupportScreen; },
           [](ScreenHarness& h, QWidget* page) {
               static_cast<HelpSupportScreen*>(page)->showTicketDialog();
               // Whether typing into the ticketSubject field succeeds is the shot's only readiness
               // check.
               return h.type(QStringLiteral("ticketSubject"), QStringLiteral("Template approval pending for 3 days"));
           });
// "Submit Ticket" pressed with both fields empty: each says so under itself.
SCREENSHOT(QStringLiteral("help_ticket_refused"), [](ScreenHarness&) -> QWidget* { return new HelpSupportScreen; },
           [](ScreenHarness& h, QWidget* page) {
               static_cast<HelpSupportScreen*>(page)->showTicketDialog();
               // If the open dialog is not a FormDialog, the cast gives null and the shot fails
               // instead of clicking.
               auto* dialog = qobject_cast<FormDialog*>(h.dialog());
               if (!dialog)
                   return false;
               // The submit button is clicked with both fields untouched. The shot reports ready
               // immediately after the click.
               dialog->submitRow()->submitButton()->click();
               return true;
           });
// The ticket on its way: "Submitting..." beside the spinner.
SCREENSHOT(QStringLiteral("help_ticket_sending"), [](ScreenHarness&) -> QWidget* { return new HelpSupportScreen; },
           [](ScreenHarness& h, QWidget* page) {
               static_cast<HelpSupportScreen*>(page)->showTicketDialog();
               auto* dialog = qobject_cast<FormDialog*>(h.dialog());
               if (!dialog || !h.type(QStringLiteral("ticketSubject"), QStringLiteral("Template approval pending"))
                   || !h.type(QStringLiteral("ticketDescription"), QStringLiteral("Pending for 3 days")))
                   return false;
               // Replies on the ticket path are held before submitting, so the request stays
               // unanswered and the dialog remains in its sending state. Readiness waits until the
               // server holds exactly one request.
               h.server.holdReplies("/api/vendor/support/ticket");
               dialog->submitRow()->submitButton()->click();
               return QTest::qWaitFor([&] { return h.server.heldCount() == 1; }, kEventWaitMs);
           });

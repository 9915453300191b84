// The administrator's console: the vendor list (and its failure), a vendor's profile sheet and
// approval question, the plans and the three payment tabs with the approval question (the
// price and rejection dialogs are windows of their own).
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"

namespace {

// Selects the console destination `tab` and waits for whichever view it mounts to leave its
// loading face. A page that is not a SuperAdminControlCenterScreen fails the entry at once. An
// error face also ends the wait, which is what lets the vendor-failure entry pass.
bool consoleOn(ScreenHarness& h, QWidget* page, int tab)
{
    auto* console = qobject_cast<SuperAdminControlCenterScreen*>(page);
    if (!console)
        return false;
    console->select(tab);
    return waitUntilLoaded(h, console->currentView());
}

bool paymentsTab(ScreenHarness& h, QWidget* page, int tab)
{
    if (!consoleOn(h, page, 3))
        return false;
    // The static_cast is sound because consoleOn has already checked the page type. The
    // qobject_cast then fails the entry if destination 3 is not AdminPaymentsInvoicesView.
    auto* view = qobject_cast<AdminPaymentsInvoicesView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView());
    if (!view)
        return false;
    view->tabs()->setCurrentIndex(tab);
    // Only tab 0 starts a gateway ping.
    if (tab == 0)
        view->pingGateway();
    // The wait ends at once while no ping outcome is held, and otherwise only when the outcome is
    // good. A bad outcome runs out kEventWaitMs and fails the entry.
    return QTest::qWaitFor([view] { return !view->pingOutcome() || view->pingOutcome()->good; }, kEventWaitMs);
}

AdminVendorsView* vendorsView(QWidget* page)
{
    // This static_cast is unchecked; callers reach it only after consoleOn succeeded on the same
    // page.
    return qobject_cast<AdminVendorsView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView());
}

}  // namespace

// The sizes equal the defaults but are still written out, because Shot{...} fills its fields by
// position: setting email, the fifth field, needs the fourth.
SCREENSHOT(QStringLiteral("admin_vendors"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return consoleOn(h, page, 1); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_vendor_profile"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) {
               if (!consoleOn(h, page, 1))
                   return false;
               vendorsView(page)->runAction(0, VendorAction::profile);
               return h.sheet(kEventWaitMs) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);

// The prepare step runs before the page opens, so the vendors request meets a server error and the
// view settles on its error face instead of content.
SCREENSHOT(QStringLiteral("admin_vendors_error"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return consoleOn(h, page, 1); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail,
           [](ScreenHarness& h) { h.server.injectFault(DevServer::Fault::JsonServerError, "/api/central/vendors"); });

SCREENSHOT(QStringLiteral("admin_vendor_approve"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) {
               if (!consoleOn(h, page, 1))
                   return false;
               AdminVendorsView* view = vendorsView(page);
               // Picks the first vendor whose status is 2 or 3. A negative row means none matched,
               // and the entry fails.
               const int row = view->model()->find([](const VendorAccount& v) { return v.status == 2 || v.status == 3; });
               if (row < 0)
                   return false;
               view->runAction(row, VendorAction::approve);
               // Success here means a dialog, not a sheet, appeared within kEventWaitMs.
               return h.dialog(kEventWaitMs) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_plans"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return consoleOn(h, page, 2); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_payments_autopay"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return paymentsTab(h, page, 0); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_payments_approvals"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return paymentsTab(h, page, 1); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_payments_invoices"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return paymentsTab(h, page, 2); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_payments_approve"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) {
               if (!paymentsTab(h, page, 1))
                   return false;
               // Asks to approve the first row of the approvals tab that paymentsTab has just
               // shown and checked.
               qobject_cast<AdminPaymentsInvoicesView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView())
                   ->approvePayment(0);
               return h.dialog(kEventWaitMs) != nullptr;
           },
           {{1280, 720}, {700, 720}}, ScreenHarness::kAdminEmail);

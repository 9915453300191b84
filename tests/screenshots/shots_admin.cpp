// The administrator's console: the vendor list, a vendor's profile sheet, the plans and the
// three payment tabs (the price and rejection dialogs are windows of their own).
#include "features/super_admin/AdminBillingPlansView.h"
#include "features/super_admin/AdminPaymentsInvoicesView.h"
#include "features/super_admin/AdminVendorsView.h"
#include "features/super_admin/SuperAdminControlCenterScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/TabStrip.h"
#include "shared/dialogs/Sheets.h"

namespace {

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
    auto* view = qobject_cast<AdminPaymentsInvoicesView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView());
    if (!view)
        return false;
    view->tabs()->setCurrentIndex(tab);
    if (tab == 0)
        view->pingGateway();
    return QTest::qWaitFor([view] { return !view->pingOutcome() || view->pingOutcome()->good; }, 3000);
}

}  // namespace

SCREENSHOT(QStringLiteral("admin_vendors"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) { return consoleOn(h, page, 1); }, {{1280, 720}, {700, 720}},
           ScreenHarness::kAdminEmail);

SCREENSHOT(QStringLiteral("admin_vendor_profile"), [](ScreenHarness&) { return new SuperAdminControlCenterScreen; },
           [](ScreenHarness& h, QWidget* page) {
               if (!consoleOn(h, page, 1))
                   return false;
               auto* view = qobject_cast<AdminVendorsView*>(static_cast<SuperAdminControlCenterScreen*>(page)->currentView());
               view->runAction(0, VendorAction::profile);
               return h.sheet(5000) != nullptr;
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

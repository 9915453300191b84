// The vendor's subscription on each of its tabs, the payment-method sheet of a plan and the
// billing history (the payment dialogs are windows of their own and are captured by tst_billing).
#include "features/billing/SubscriptionScreen.h"
#include "screenshots/Screenshots.h"
#include "shared/controls/TabStrip.h"
#include "ui/navigation/Routes.h"

namespace {
bool showTab(QWidget* page, int tab)
{
    auto* screen = page->findChild<SubscriptionScreen*>();
    if (!screen)
        screen = qobject_cast<SubscriptionScreen*>(page);
    if (!screen)
        return false;
    screen->tabs()->setCurrentIndex(tab);
    return QTest::qWaitFor([&] {
        return tab == SubscriptionScreen::usageTab ? screen->status().has_value()
               : tab == SubscriptionScreen::plansTab ? !screen->plans().empty()
                                                     : !screen->invoices().empty();
    }, kEventWaitMs);
}
}  // namespace

SCREENSHOT(QStringLiteral("subscription_usage"), [](ScreenHarness&) { return Routes::create(Routes::name::subscription); },
           [](ScreenHarness&, QWidget* page) { return showTab(page, SubscriptionScreen::usageTab); });
// Also at the narrowest width that still puts the plans side by side.
SCREENSHOT(QStringLiteral("subscription_plans"), [](ScreenHarness&) { return Routes::create(Routes::name::subscription); },
           [](ScreenHarness&, QWidget* page) { return showTab(page, SubscriptionScreen::plansTab); },
           {{1280, 720}, {768, 720}, {700, 720}});
SCREENSHOT(QStringLiteral("subscription_invoices"), [](ScreenHarness&) { return Routes::create(Routes::name::subscription); },
           [](ScreenHarness&, QWidget* page) { return showTab(page, SubscriptionScreen::invoicesTab); });
SCREENSHOT(QStringLiteral("subscription_payment_sheet"), [](ScreenHarness&) { return Routes::create(Routes::name::subscription); },
           [](ScreenHarness& h, QWidget* page) {
               return showTab(page, SubscriptionScreen::plansTab) && h.click(QStringLiteral("upgrade_Growth")) && h.sheet(kEventWaitMs);
           });
SCREENSHOT(QStringLiteral("billing_history"), [](ScreenHarness&) { return Routes::create(Routes::name::billingHistory); },
           [](ScreenHarness& h, QWidget* page) { return waitUntilLoaded(h, page); });

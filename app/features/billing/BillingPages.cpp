/*
 * Registers the two billing routes; each builds a fresh screen on every navigation and ignores the
 * route arguments.
 */
#include "features/Pages.h"

#include "features/billing/BillingHistoryScreen.h"
#include "features/billing/SubscriptionScreen.h"
#include "ui/navigation/Routes.h"

void registerBillingPages()
{
    Routes::registerPage(Routes::name::subscription, [](const Routes::Args&) -> QWidget* { return new SubscriptionScreen; });
    Routes::registerPage(Routes::name::billingHistory, [](const Routes::Args&) -> QWidget* { return new BillingHistoryScreen; });
}

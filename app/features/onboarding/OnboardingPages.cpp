/*
 * Registers the onboarding route so that navigating to it builds a new checklist screen.
 */
#include "features/Pages.h"

#include "features/onboarding/MyProductsOnboardingScreen.h"
#include "ui/navigation/Routes.h"

void registerOnboardingPages()
{
    Routes::registerPage(Routes::name::onboarding, [](const Routes::Args&) -> QWidget* { return new MyProductsOnboardingScreen; });
}

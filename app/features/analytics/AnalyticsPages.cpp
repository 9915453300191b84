/*
 * Registers the analytics route so that it opens a new unified analytics screen.
 */
#include "features/Pages.h"

#include "features/analytics/UnifiedAnalyticsScreen.h"
#include "ui/navigation/Routes.h"

void registerAnalyticsPages()
{
    Routes::registerPage(Routes::name::analytics, [](const Routes::Args&) -> QWidget* { return new UnifiedAnalyticsScreen; });
}

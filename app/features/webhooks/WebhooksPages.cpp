#include "features/Pages.h"

#include "features/webhooks/WebhooksScreen.h"
#include "ui/navigation/Routes.h"

// The route's factory ignores its arguments and returns a new WebhooksScreen on every call.
void registerWebhooksPages()
{
    Routes::registerPage(Routes::name::webhooks, [](const Routes::Args&) -> QWidget* { return new WebhooksScreen; });
}

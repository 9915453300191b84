/*
 * Registers the notifications centre so its route builds a new NotificationsScreen, ignoring the
 * route's arguments.
 */
#include "features/Pages.h"

#include "features/notifications/NotificationsScreen.h"
#include "ui/navigation/Routes.h"

void registerNotificationsPages()
{
    Routes::registerPage(Routes::name::notifications, [](const Routes::Args&) -> QWidget* { return new NotificationsScreen; });
}

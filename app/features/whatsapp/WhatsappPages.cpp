/*
 * Registers the four WhatsApp screens with the router. Each entry is a factory that builds a new
 * widget whenever its route is opened, and only the chat screen reads anything from the route's
 * arguments.
 */
#include "features/Pages.h"

#include "features/whatsapp/screens/DirectNumberChatScreen.h"
#include "features/whatsapp/screens/WhatsAppChatScreen.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppQrScreen.h"
#include "ui/navigation/Routes.h"

void registerWhatsappPages()
{
    Routes::registerPage(Routes::name::whatsAppCenter, [](const Routes::Args&) -> QWidget* { return new WhatsAppCenterScreen; });
    Routes::registerPage(Routes::name::directNumberChat, [](const Routes::Args&) -> QWidget* { return new DirectNumberChatScreen; });
    // The chat screen is built from four route arguments read by key: the contact's uid, name and
    // phone number, and whether its messaging window is open.
    Routes::registerPage(Routes::name::whatsAppChat, [](const Routes::Args& a) -> QWidget* {
        return new WhatsAppChatScreen(a.value(QStringLiteral("contactUid")).toString(),
                                      a.value(QStringLiteral("contactName")).toString(),
                                      a.value(QStringLiteral("phoneNumber")).toString(),
                                      a.value(QStringLiteral("isWindowOpen")).toBool());
    });
    Routes::registerPage(Routes::name::whatsAppQr, [](const Routes::Args&) -> QWidget* { return new WhatsAppQrScreen; });
}

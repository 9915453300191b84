#include "features/Pages.h"

#include "features/whatsapp/screens/DirectNumberChatScreen.h"
#include "features/whatsapp/screens/WhatsAppCenterScreen.h"
#include "features/whatsapp/screens/WhatsAppQrScreen.h"
#include "ui/navigation/Routes.h"

void registerWhatsappPages()
{
    Routes::registerPage(Routes::name::whatsAppCenter, [](const Routes::Args&) -> QWidget* { return new WhatsAppCenterScreen; });
    Routes::registerPage(Routes::name::directNumberChat, [](const Routes::Args&) -> QWidget* { return new DirectNumberChatScreen; });
    Routes::registerPage(Routes::name::whatsAppQr, [](const Routes::Args&) -> QWidget* { return new WhatsAppQrScreen; });
}

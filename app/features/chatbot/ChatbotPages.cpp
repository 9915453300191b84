/*
 * Registers the chatbot settings route, which builds a new ChatbotSettingsScreen each time the
 * page is opened.
 */
#include "features/Pages.h"

#include "features/chatbot/ChatbotSettingsScreen.h"
#include "ui/navigation/Routes.h"

void registerChatbotPages()
{
    Routes::registerPage(Routes::name::chatbotSettings, [](const Routes::Args&) -> QWidget* { return new ChatbotSettingsScreen; });
}

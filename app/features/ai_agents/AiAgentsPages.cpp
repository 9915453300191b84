/*
 * Registers the AI agents route; each visit builds a new AiAgentsScreen, ignoring arguments.
 */
#include "features/Pages.h"

#include "features/ai_agents/AiAgentsScreen.h"
#include "ui/navigation/Routes.h"

void registerAiAgentsPages()
{
    Routes::registerPage(Routes::name::aiAgents, [](const Routes::Args&) -> QWidget* { return new AiAgentsScreen; });
}

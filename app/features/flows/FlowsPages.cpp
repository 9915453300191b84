/*
 * Registers the interactive flows route so that each visit builds a fresh InteractiveFlowsScreen.
 */
#include "features/Pages.h"

#include "features/flows/InteractiveFlowsScreen.h"
#include "ui/navigation/Routes.h"

void registerFlowsPages()
{
    Routes::registerPage(Routes::name::interactiveFlows, [](const Routes::Args&) -> QWidget* { return new InteractiveFlowsScreen; });
}

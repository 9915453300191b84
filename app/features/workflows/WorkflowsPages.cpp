/*
 * Registers the workflows route; each visit builds a new WorkflowsScreen and ignores the route's
 * arguments.
 */
#include "features/Pages.h"

#include "features/workflows/WorkflowsScreen.h"
#include "ui/navigation/Routes.h"

void registerWorkflowsPages()
{
    Routes::registerPage(Routes::name::workflows, [](const Routes::Args&) -> QWidget* { return new WorkflowsScreen; });
}

#include "features/Pages.h"

#include "features/leads/LeadsScreen.h"
#include "ui/navigation/Routes.h"

void registerLeadsPages()
{
    Routes::registerPage(Routes::name::leads, [](const Routes::Args&) -> QWidget* { return new LeadsScreen; });
}

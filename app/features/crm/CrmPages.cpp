#include "features/Pages.h"

#include "features/crm/CrmScreen.h"
#include "ui/navigation/Routes.h"

void registerCrmPages()
{
    Routes::registerPage(Routes::name::crm, [](const Routes::Args&) -> QWidget* { return new CrmScreen; });
}

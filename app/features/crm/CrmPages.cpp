#include "features/Pages.h"

#include "features/crm/CrmScreen.h"
#include "ui/navigation/Routes.h"

void registerCrmPages()
{
    // The shell's CRM page has no back button; opened as a page of its own ("showBack") it has.
    Routes::registerPage(Routes::name::crm, [](const Routes::Args& args) -> QWidget* {
        return new CrmScreen(args.value(QStringLiteral("showBack")).toBool());
    });
}

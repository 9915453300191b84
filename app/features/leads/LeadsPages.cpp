/*
 * Registers the leads list and lead detail routes. The detail page receives the `leadUid` route
 * argument as its uid.
 */
#include "features/Pages.h"

#include "features/leads/LeadDetailScreen.h"
#include "features/leads/LeadsScreen.h"
#include "ui/navigation/Routes.h"

void registerLeadsPages()
{
    Routes::registerPage(Routes::name::leads, [](const Routes::Args&) -> QWidget* { return new LeadsScreen; });
    Routes::registerPage(Routes::name::leadDetail, [](const Routes::Args& args) -> QWidget* {
        return new LeadDetailScreen(args.value(QStringLiteral("leadUid")).toString());
    });
}

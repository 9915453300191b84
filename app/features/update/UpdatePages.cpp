/*
 * Registers the mandatory-update route. It builds the screen from the "updateInfo" and
 * "isMandatory" arguments; a missing flag reads as false.
 */
#include "features/Pages.h"

#include "features/update/MandatoryUpdateScreen.h"
#include "ui/navigation/Routes.h"

void registerUpdatePages()
{
    Routes::registerPage(Routes::name::mandatoryUpdate, [](const Routes::Args& args) -> QWidget* { return new MandatoryUpdateScreen(args.value(QStringLiteral("updateInfo")).value<AppUpdateInfo>(), args.value(QStringLiteral("isMandatory")).toBool()); });
}

/*
 * Runs one release check as a coroutine: it marks the screen busy, awaits the service with the
 * built version, then either opens the update route or shows a message on an accent bar.
 */
#include "ui/update/ManualUpdateCheck.h"

#include "core/api/BuildConfig.h"
#include "core/update/AppUpdateService.h"
#include "shared/controls/MessageBar.h"
#include "ui/navigation/Navigator.h"
#include "ui/navigation/Routes.h"
#include "ui/theme/AppTheme.h"

#include <QPointer>

namespace ManualUpdateCheck {

QCoro::Task<> run(QWidget* screen, std::function<void(bool busy)> setBusy)
{
    // The screen may be destroyed during the await; the guard then turns null, and nothing after
    // it runs, not even setBusy(false).
    QPointer<QWidget> self(screen);
    setBusy(true);
    const int code = BuildConfig::versionCode();
    const QString name = BuildConfig::versionName();
    const AppUpdateCheckResult result = co_await AppUpdateService::checkForUpdate(code, name);
    if (!self)
        co_return;
    setBusy(false);
    // An available update without info falls through to the message instead.
    if (result.updateAvailable && result.info) {
        if (auto* nav = Navigator::of(self))
            nav->open(Routes::name::mandatoryUpdate, Routes::mandatoryUpdateArgs(*result.info, result.isMandatory));
        co_return;
    }
    // Only an empty service message gets the latest-version text.
    MessageBar::show(self,
                     result.message.isEmpty()
                         ? QStringLiteral("You are running the latest version of Corvani OS (v%1).").arg(name)
                         : result.message,
                     Palette::accent);
}

}  // namespace ManualUpdateCheck

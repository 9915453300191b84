// Wiring the UI layer owes the core layer, done once the application object exists.
#include "core/auth/TokenManager.h"
#include "core/platform/AppLifecycle.h"
#include "shared/controls/WheelGuard.h"
#include "shared/dialogs/ConfirmLogoutDialog.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

void bridgeLifecycle()
{
    // Every screen's drop-downs, sliders and spin boxes, the existing ones included.
    WheelGuard::install();
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, AppLifecycle::instance(),
                         &AppLifecycle::report);
    // A session the service refused leaves nothing of the workspace on screen: every request
    // after it would go without a token.
    TokenManager::setRejectedHandler([](const QString& message) {
        ConfirmLogoutDialog::showSignIn(nullptr, message.isEmpty()
                                                     ? QStringLiteral("Your session has ended. Please sign in again.")
                                                     : message);
    });
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(bridgeLifecycle)

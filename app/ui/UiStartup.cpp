// Wiring the UI layer owes the core layer, done once the application object exists.
#include "core/platform/AppLifecycle.h"
#include "shared/controls/WheelGuard.h"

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
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(bridgeLifecycle)

// Wiring the UI layer owes the core layer, done once the application object exists.
#include "core/platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace {

void bridgeLifecycle()
{
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QObject::connect(app, &QGuiApplication::applicationStateChanged, AppLifecycle::instance(),
                         &AppLifecycle::report);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(bridgeLifecycle)

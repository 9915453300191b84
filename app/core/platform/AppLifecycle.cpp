#include "core/platform/AppLifecycle.h"

#include <QCoreApplication>
#include <QPointer>

AppLifecycle* AppLifecycle::instance()
{
    // Owned by the application object so it never outlives it.
    static QPointer<AppLifecycle> current;
    if (!current) {
        current = new AppLifecycle(QCoreApplication::instance());
    }
    return current;
}

void AppLifecycle::report(Qt::ApplicationState state)
{
    emit stateChanged(state);
}

#pragma once
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

// The manual release check of the about and settings screens: ask the release service; a
// newer release opens the update screen, anything else shows the service's verdict on a green
// bar (the check only reports). `setBusy` gives each screen its own busy look; nothing touches
// the screen once it is gone.
namespace ManualUpdateCheck {
QCoro::Task<> run(QWidget* screen, std::function<void(bool busy)> setBusy);
}

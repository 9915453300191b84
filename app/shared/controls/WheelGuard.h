#pragma once

class QObject;
class QWidget;

// Drop-downs, sliders and spin boxes take the mouse wheel only while they hold the focus the user
// gave them by a click, Tab or a shortcut (never the program's focus, nor the wheel's); otherwise
// the wheel scrolls what holds them, so scrolling a page or a dialog never changes a value on the
// way. Installed once on the application: it covers every screen.
namespace WheelGuard {
void install();
// Whether `control` (or the guarded control it is part of) would take a wheel turn now.
bool takesWheel(const QWidget* control);
}  // namespace WheelGuard

#pragma once

class QObject;
class QWidget;

// Drop-downs, sliders and spin boxes take the mouse wheel only while they have the focus, given
// by a click, Tab or the program (the wheel itself never gives it); otherwise the wheel scrolls
// what holds them, so scrolling a page never changes a value on the way. Installed once on the
// application: it covers every screen.
namespace WheelGuard {
void install();
// Whether `control` (or the guarded control it is part of) would take a wheel turn now.
bool takesWheel(const QWidget* control);
}  // namespace WheelGuard

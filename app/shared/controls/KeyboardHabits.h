#pragma once

// The desktop habits every screen shares, installed once on the application: Return and
// Enter activate the focused button, as Space does (Qt gives buttons only Space).
namespace KeyboardHabits {
void install();
}

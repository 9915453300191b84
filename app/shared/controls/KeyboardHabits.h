#pragma once
#include <functional>

class QKeyEvent;
class QWidget;

// The desktop habits every screen shares, installed once on the application: Return and
// Enter activate the focused button, as Space does (Qt gives buttons only Space); F5 and
// Ctrl+R reload the page shown in the window wherever the focus is; Escape with a list or menu
// open closes only that.
namespace KeyboardHabits {
void install();
// `page` answers F5 and Ctrl+R with `reload` while it is shown, also when the focus sits outside
// it (a shell's rail, its title bar). Of several shown, the largest (the outermost) reloads.
void refreshesWindow(QWidget* page, std::function<void()> reload);
// F5 or Ctrl+R.
bool isRefreshKey(const QKeyEvent* key);
}

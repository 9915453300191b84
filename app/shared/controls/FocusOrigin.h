#pragma once

class QWidget;

// Where the focus a widget holds came from: the user's choice (a click, Tab, Backtab or a
// shortcut) or the program's (a dialog opening on it, a page moving it there). Leaving the
// window or opening a popup and coming back keeps what it was. Installed once on the
// application.
//
// Buttons and chips focused other than by the mouse carry the property "keyboardFocus" (true):
// the theme draws their focus ring from it, so the button a dialog opens on and every button
// the keyboard reaches show the ring, and a click leaves none.
namespace FocusOrigin {
void install();
// Whether `widget` holds the focus (itself or a part of it) and the user gave it.
bool chosenByUser(const QWidget* widget);
}  // namespace FocusOrigin

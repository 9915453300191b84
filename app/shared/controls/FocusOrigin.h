#pragma once
#include <QList>

class QEvent;
class QWidget;

// Where the focus a widget holds came from, and whether it shows its ring. Installed once on
// the application.
//
// The ring follows the keyboard, as the desktop does: each window shows it from the moment it
// opens (a dialog on the button it opens on) and after Tab, an arrow key, Alt or a shortcut, and
// hides it from a mouse press in it until the keyboard moves again, also where the program then
// moves the focus itself. Buttons draw the ring over their own edge and never change size for
// it; a control that paints itself asks showsRing(). The property "keyboardFocus" is true on the
// button that shows it, for style rules that add to the ring. Tab rows, radio buttons and sliders
// get the same ring; scroll areas, which cannot show the focus, are no Tab stops.
namespace FocusOrigin {
void install();
// Whether `widget` holds the focus (itself or a part of it) and the user gave it: a click, Tab
// or a shortcut, not a dialog opening on it or a page moving it there.
bool chosenByUser(const QWidget* widget);
// Whether `widget` holds the focus and its window shows the keyboard's ring.
bool showsRing(const QWidget* widget);

// Whether `widget` is marked as one that destroys or removes something ("destructive"): it never
// takes the focus nor Return unasked.
bool isDestructive(const QWidget* widget);
// Controls made after their window was built go to the end of its Tab order: this puts
// `controls`, in their order, where `group` (their parent) sits in it.
void chainInPlace(QWidget* group, const QList<QWidget*>& controls);
}  // namespace FocusOrigin

// A button disabled while its request runs would pass its focus on to the next control, unseen,
// where Space or Return then acts, and a scrolled form would scroll to that one: holdFocus parks
// the focus on the button's window when the button has it (true then), returnFocus gives it back
// once the request settled, unless the user has put it elsewhere meanwhile.
bool holdFocus(QWidget* button);
void returnFocus(QWidget* button, bool held);
// The same for a button that disables itself: call from its focusNextPrevChild (true when it
// parked the focus, as Qt asks while disabling it) and from its change event.
bool holdFocusWhileDisabled(QWidget* button, bool& held);
void returnFocusOnEnabled(QWidget* button, const QEvent* change, bool& held);

#pragma once
// Input as the window system delivers it: spontaneous events queued on the widget's window and
// then processed, so Qt takes the steps it takes for a real mouse (focus by policy, press
// grabs, wheel propagation) that an event sent straight to a widget skips.
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

namespace WindowInput {

// One wheel turn of `notches` (negative: towards the user, scrolling down) over `at` in `target`.
void wheel(QWidget* target, QPoint at, int notches);
// A left click (press and release) at `at` in `target`.
void click(QWidget* target, QPoint at);
// A left click at `at` in `target` made by the X server's test extension, as a pointer's: the
// window system, and a window manager when there is one, see it as the user's (a click into a
// window in the background activates it). False, with nothing done, away from X11.
bool serverClick(QWidget* target, QPoint at);
// A middle click at `at` in `target`: on X11, the paste of the primary selection.
void middleClick(QWidget* target, QPoint at);
// A right click at `at` in `target`: the platform's context menu request comes with it.
void rightClick(QWidget* target, QPoint at);
// A key pressed and released in `anyInWindow`'s window: the shortcut map, the event filters and
// the window's focus widget take it as they take a real key.
void key(QWidget* anyInWindow, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// `text` typed key by key in `anyInWindow`'s window, each key carrying its character.
void type(QWidget* anyInWindow, const QString& text);
// `text` dragged over `at` in `target` from another program and dropped there with `action`;
// true when the target took it.
bool drop(QWidget* target, QPoint at, const QString& text, Qt::DropAction action);
// What another program dragging `text` with `offered` actions (the platform proposes a move
// when one is offered) is answered over `at` in `target`, and when it drops there.
struct DragAnswer {
    Qt::DropAction overTarget = Qt::IgnoreAction;  // the action the target offered while dragged over
    Qt::DropAction dropped = Qt::IgnoreAction;     // what the drop did: IgnoreAction when nothing was taken
};
DragAnswer dragFromAnotherProgram(QWidget* target, QPoint at, const QString& text, Qt::DropActions offered);
// The Menu key in `anyInWindow`'s window: the window system's key and the context menu request
// that comes with it, for the focus widget.
void menuKey(QWidget* anyInWindow);
// What an input method gives the focus widget: a composition shown as `preedit`, then `commit`
// put in its place (a dead key, say, then the character it made).
void compose(const QString& preedit, const QString& commit);
// `window` shown and made the active window, so focus and keys behave as on a desktop; a
// failure is the calling test's.
void showActive(QWidget* window);

}  // namespace WindowInput

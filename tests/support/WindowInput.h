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
// What an input method gives the focus widget: a composition shown as `preedit`, then `commit`
// put in its place (a dead key, say, then the character it made).
void compose(const QString& preedit, const QString& commit);
// `window` shown and made the active window, so focus and keys behave as on a desktop; a
// failure is the calling test's.
void showActive(QWidget* window);

}  // namespace WindowInput

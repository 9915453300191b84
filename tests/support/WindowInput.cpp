/*
 * Drives widgets by handing events to Qt's window-system interface on the widget's top-level
 * QWindow, as a platform plug-in does, then flushing and processing them. Each helper maps its
 * point into that window's and the screen's coordinates, does nothing when the window has no
 * native handle, and calls deliver after every single event, so a press is handled before its
 * release. serverClick alone goes through the X server, and only where the XTest header was found
 * at build time.
 */
#include "support/WindowInput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>
#if __has_include(<xcb/xtest.h>)
#include <xcb/xtest.h>
#define WINDOW_INPUT_XTEST 1
#endif

namespace {

// The window that receives the platform's events for `target`, and `at` in its coordinates.
QWindow* windowOf(QWidget* target, QPoint at, QPointF& local, QPointF& global)
{
    // Events are queued on the top-level window, so `local` is in its coordinates, not target's;
    // Qt finds the widget under the point itself.
    QWidget* top = target->window();
    local = target->mapTo(top, at);
    global = target->mapToGlobal(at);
    return top->windowHandle();
}

void deliver()
{
    // Queued window-system events reach the application only when flushed; processEvents then runs
    // what their handling posted.
    QWindowSystemInterface::flushWindowSystemEvents();
    QCoreApplication::processEvents();
}

// A press and release of `button` at `at` in `target`.
void press(QWidget* target, QPoint at, Qt::MouseButton button)
{
    QPointF local, global;
    QWindow* window = windowOf(target, at, local, global);
    if (!window)
        return;
    // On the press `button` is both the changed and the held button; on the release none is held
    // and the changed one is still `button`.
    QWindowSystemInterface::handleMouseEvent(window, local, global, button, button, QEvent::MouseButtonPress);
    deliver();
    QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, button, QEvent::MouseButtonRelease);
    deliver();
}

}  // namespace

namespace WindowInput {

void wheel(QWidget* target, QPoint at, int notches)
{
    QPointF local, global;
    QWindow* window = windowOf(target, at, local, global);
    if (!window)
        return;
    // Angle delta only, no pixel delta: 120 eighths of a degree per notch, so notches = -2 sends
    // (0, -240).
    QWindowSystemInterface::handleWheelEvent(window, local, global, QPoint(), QPoint(0, 120 * notches));
    deliver();
}

void click(QWidget* target, QPoint at)
{
    press(target, at, Qt::LeftButton);
}

bool serverClick(QWidget* target, QPoint at)
{
#ifdef WINDOW_INPUT_XTEST
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    const QPoint global = target->mapToGlobal(at);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Done once Qt has the release back from the server.
    struct Released : QObject {
        bool seen = false;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonRelease && event->spontaneous())
                seen = true;
            return false;
        }
    } released;
    qApp->installEventFilter(&released);
    // The pointer moves on the root window first, so button 1's press and release land at the
    // global point; xcb_flush sends all three requests.
    xcb_test_fake_input(connection, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, int16_t(global.x()), int16_t(global.y()), 0);
    xcb_test_fake_input(connection, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(connection, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection);
    // Waits at most 5000 ms while the event loop runs; the filter comes off whether or not the
    // release came.
    const bool seen = QTest::qWaitFor([&released] { return released.seen; }, 5000);
    qApp->removeEventFilter(&released);
    deliver();
    return seen;
#else
    Q_UNUSED(target);
    Q_UNUSED(at);
    return false;
#endif
}

void middleClick(QWidget* target, QPoint at)
{
    press(target, at, Qt::MiddleButton);
}

void rightClick(QWidget* target, QPoint at)
{
    press(target, at, Qt::RightButton);
}

void key(QWidget* anyInWindow, int key, Qt::KeyboardModifiers modifiers)
{
    QWindow* window = anyInWindow->window()->windowHandle();
    if (!window)
        return;
    // Only Return, Enter and Escape carry text; every other key goes with an empty one.
    const QString text = key == Qt::Key_Return || key == Qt::Key_Enter ? QStringLiteral("\r")
        : key == Qt::Key_Escape                                         ? QStringLiteral("\x1b")
                                                                        : QString();
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, modifiers, text);
    deliver();
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, modifiers, text);
    deliver();
}

void type(QWidget* anyInWindow, const QString& text)
{
    QWindow* window = anyInWindow->window()->windowHandle();
    if (!window)
        return;
    for (const QChar c : text) {
        // For 'a' the key is Qt::Key_A and the text stays "a".
        const int key = c.toUpper().unicode();  // Qt's key codes of Latin characters are their upper case
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent(window, type, key, Qt::NoModifier, QString(c));
            deliver();
        }
    }
}

DragAnswer dragFromAnotherProgram(QWidget* target, QPoint at, const QString& text, Qt::DropActions offered)
{
    DragAnswer answer;
    QPointF local, global;
    QWindow* window = windowOf(target, at, local, global);
    if (!window)
        return answer;
    QMimeData data;
    data.setText(text);
    // The drag's response is the answer while over the target; the drop is sent whatever it was,
    // so a refusal is still followed by a drop.
    const QPlatformDragQtResponse over = QWindowSystemInterface::handleDrag(window, &data, local.toPoint(), offered, Qt::LeftButton, Qt::NoModifier);
    deliver();
    answer.overTarget = over.isAccepted() ? over.acceptedAction() : Qt::IgnoreAction;
    const QPlatformDropQtResponse drop = QWindowSystemInterface::handleDrop(window, &data, local.toPoint(), offered, Qt::LeftButton, Qt::NoModifier);
    deliver();
    answer.dropped = drop.isAccepted() ? drop.acceptedAction() : Qt::IgnoreAction;
    return answer;
}

bool drop(QWidget* target, QPoint at, const QString& text, Qt::DropAction action)
{
    return dragFromAnotherProgram(target, at, text, action).dropped != Qt::IgnoreAction;
}

void menuKey(QWidget* anyInWindow)
{
    QWindow* window = anyInWindow->window()->windowHandle();
    if (!window)
        return;
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Menu, Qt::NoModifier);
    deliver();
    // The context menu request is made at the cursor's current position, between the Menu key's
    // press and release.
    const QPoint at = window->mapFromGlobal(QCursor::pos());
    QWindowSystemInterface::handleContextMenuEvent(window, false, at, QCursor::pos(), Qt::NoModifier);
    deliver();
    QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    deliver();
}

void compose(const QString& preedit, const QString& commit)
{
    // The platform's input context sends to the focus object, as here.
    QInputMethodEvent composing(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
    // Each event goes to whatever has focus when it is sent; the preedit's cursor sits after its
    // last character.
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &composing);
    deliver();
    QInputMethodEvent done;
    done.setCommitString(commit);
    QCoreApplication::sendEvent(QGuiApplication::focusObject(), &done);
    deliver();
}

void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    // QVERIFY in a void function returns from it and records the failure in the running test
    // function.
    QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace WindowInput

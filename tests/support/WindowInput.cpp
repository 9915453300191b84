#include "support/WindowInput.h"

#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace {

// The window that receives the platform's events for `target`, and `at` in its coordinates.
QWindow* windowOf(QWidget* target, QPoint at, QPointF& local, QPointF& global)
{
    QWidget* top = target->window();
    local = target->mapTo(top, at);
    global = target->mapToGlobal(at);
    return top->windowHandle();
}

void deliver()
{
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
    QWindowSystemInterface::handleWheelEvent(window, local, global, QPoint(), QPoint(0, 120 * notches));
    deliver();
}

void click(QWidget* target, QPoint at)
{
    press(target, at, Qt::LeftButton);
}

void rightClick(QWidget* target, QPoint at)
{
    press(target, at, Qt::RightButton);
}

}  // namespace WindowInput

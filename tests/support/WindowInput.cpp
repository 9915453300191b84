#include "support/WindowInput.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QApplication>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformdrag.h>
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
        const int key = c.toUpper().unicode();  // Qt's key codes of Latin characters are their upper case
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QWindowSystemInterface::handleKeyEvent(window, type, key, Qt::NoModifier, QString(c));
            deliver();
        }
    }
}

bool drop(QWidget* target, QPoint at, const QString& text, Qt::DropAction action)
{
    QPointF local, global;
    QWindow* window = windowOf(target, at, local, global);
    if (!window)
        return false;
    QMimeData data;
    data.setText(text);
    QWindowSystemInterface::handleDrag(window, &data, local.toPoint(), action, Qt::LeftButton, Qt::NoModifier);
    deliver();
    const bool taken = QWindowSystemInterface::handleDrop(window, &data, local.toPoint(), action, Qt::LeftButton, Qt::NoModifier).isAccepted();
    deliver();
    return taken;
}

void compose(const QString& preedit, const QString& commit)
{
    // The platform's input context sends to the focus object, as here.
    QInputMethodEvent composing(preedit, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(preedit.size()), 1)});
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
    QVERIFY(QTest::qWaitForWindowActive(window));
}

}  // namespace WindowInput

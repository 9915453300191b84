#pragma once
// A key pressed and released as the window system reports it: the shortcut map, the event
// filters and the focus chain all take it the way they take a real key.
#include <QCoreApplication>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace RealKeys {

inline QString textOf(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return QStringLiteral("\r");
    if (key == Qt::Key_Escape)
        return QStringLiteral("\x1b");
    return {};
}

inline void click(QWindow* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    using Sys = QWindowSystemInterface;
    Sys::handleKeyEvent<Sys::SynchronousDelivery>(window, QEvent::KeyPress, key, modifiers, textOf(key));
    Sys::handleKeyEvent<Sys::SynchronousDelivery>(window, QEvent::KeyRelease, key, modifiers, textOf(key));
    QCoreApplication::processEvents();
}

}  // namespace RealKeys

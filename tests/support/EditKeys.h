#pragma once
// Key sequences a user types into a text field, spelled as words so that a table of test rows
// can list them, and sent through the window system.
#include "support/WindowInput.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QStringList>

namespace EditKeys {

// Sends each of `steps` to `input`, which has the focus: "end" (the end of the text), "all"
// (select all), "undo", "redo Ctrl+Y", "redo Ctrl+Shift+Z", "backspace", "select to start"
// (Shift+Home, Ctrl+Shift+Home in a multi-line field), "select back" (Shift+Left twice),
// "paste TEXT" (TEXT put on the clipboard, then Ctrl+V), "type TEXT", "return".
inline void send(QWidget* input, const QStringList& steps, bool multiLine)
{
    const Qt::KeyboardModifiers lines = multiLine ? Qt::ControlModifier : Qt::NoModifier;
    for (const QString& step : steps) {
        if (step == QLatin1String("end")) {
            WindowInput::key(input, Qt::Key_End, lines);
        } else if (step == QLatin1String("all")) {
            WindowInput::key(input, Qt::Key_A, Qt::ControlModifier);
        } else if (step == QLatin1String("undo")) {
            WindowInput::key(input, Qt::Key_Z, Qt::ControlModifier);
        } else if (step == QLatin1String("redo Ctrl+Y")) {
            WindowInput::key(input, Qt::Key_Y, Qt::ControlModifier);
        } else if (step == QLatin1String("redo Ctrl+Shift+Z")) {
            WindowInput::key(input, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        } else if (step == QLatin1String("return")) {
            WindowInput::key(input, Qt::Key_Return);
        } else if (step == QLatin1String("backspace")) {
            WindowInput::key(input, Qt::Key_Backspace);
        } else if (step == QLatin1String("select to start")) {
            WindowInput::key(input, Qt::Key_Home, lines | Qt::ShiftModifier);
        } else if (step == QLatin1String("select back")) {
            WindowInput::key(input, Qt::Key_Left, Qt::ShiftModifier);
            WindowInput::key(input, Qt::Key_Left, Qt::ShiftModifier);
        } else if (step.startsWith(QLatin1String("paste "))) {
            QGuiApplication::clipboard()->setText(step.mid(6));
            WindowInput::key(input, Qt::Key_V, Qt::ControlModifier);
        } else if (step.startsWith(QLatin1String("type "))) {
            WindowInput::type(input, step.mid(5));
        } else {
            qFatal("unknown step %s", qPrintable(step));
        }
    }
}

}  // namespace EditKeys

#pragma once
// The editable text controls of a window as a test reads and reaches them: a line edit, a text
// edit, or the editor inside a spin box or drop-down.
#include "shared/controls/CorvaniTextField.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace TextControls {

inline QString valueOf(const QWidget* editor)
{
    if (auto* line = qobject_cast<const QLineEdit*>(editor))
        return line->text();
    if (auto* text = qobject_cast<const QTextEdit*>(editor))
        return text->toPlainText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(editor))
        return plain->toPlainText();
    return {};
}

// Where a drop or a click lands: a text edit's viewport, else the editor.
inline QWidget* surfaceOf(QWidget* editor)
{
    if (auto* text = qobject_cast<QTextEdit*>(editor))
        return text->viewport();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(editor))
        return plain->viewport();
    return editor;
}

// The control the user reaches: a spin box or drop-down rather than the editor inside it.
inline QWidget* controlOf(QWidget* editor)
{
    QWidget* parent = editor->parentWidget();
    return parent && (qobject_cast<QAbstractSpinBox*>(parent) || qobject_cast<QComboBox*>(parent)) ? parent : editor;
}

// The refusal `reason` as the field shows it: in a kit field's own error line, else in the
// note the text policy puts under a plain control.
inline bool showsReason(QWidget* editor, const QString& reason)
{
    const auto shown = [&](const QLabel* line) { return line && line->isVisible() && line->text() == reason; };
    if (auto* line = qobject_cast<QLineEdit*>(editor); line && KeptLine::of(line))
        return shown(KeptLine::of(line)->errorLine());
    if (auto* area = qobject_cast<CorvaniTextArea*>(editor->parentWidget()))
        return shown(area->findChild<QLabel*>(QStringLiteral("fieldError")));
    return shown(editor->window()->findChild<QLabel*>(QStringLiteral("insertRefusal"), Qt::FindDirectChildrenOnly));
}

}  // namespace TextControls

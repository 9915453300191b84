#pragma once
// The editable text controls of a window as a test reads and reaches them: a line edit, a text
// edit, or the editor inside a spin box or drop-down.
#include "shared/controls/CorvaniTextField.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QTabBar>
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

// The note the text policy shows under a plain control in `window`, when it is shown.
inline QLabel* refusalNote(QWidget* window)
{
    auto* note = window->findChild<QLabel*>(QStringLiteral("insertRefusal"), Qt::FindDirectChildrenOnly);
    return note && note->isVisible() ? note : nullptr;
}

// The controls the user can reach (buttons, fields, drop-downs, sliders, tabs) of `note`'s window
// that `note` covers, each named with where it is.
inline QStringList controlsUnder(const QWidget* note)
{
    QWidget* window = note->window();
    const auto shownIn = [window](const QWidget* w) {
        QRect shown(w->mapTo(window, QPoint()), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            shown &= QRect(p->mapTo(window, QPoint()), p->size());
        return shown;
    };
    const QRect at = shownIn(note);
    QStringList covered;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)
            || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QTabBar*>(w)
            || (qobject_cast<QPlainTextEdit*>(w) && !static_cast<QPlainTextEdit*>(w)->isReadOnly())
            || (qobject_cast<QTextEdit*>(w) && !static_cast<QTextEdit*>(w)->isReadOnly());
        if (!control || w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(window) || w->window() != window || note->isAncestorOf(w))
            continue;
        const QRect shown = shownIn(w);
        if (shown.isValid() && shown.intersects(at))
            covered << QStringLiteral("%1 \"%2\" at %3,%4 %5x%6")
                           .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                           .arg(shown.x()).arg(shown.y()).arg(shown.width()).arg(shown.height());
    }
    return covered;
}

}  // namespace TextControls

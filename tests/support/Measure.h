#pragma once
// Measurements of what shows, taken from the style itself (the application style sheet must
// be applied first): a widget built like the one measured, in the state to measure, or text
// laid out as its widget draws it.
#include <QByteArray>
#include <QLabel>
#include <QPushButton>
#include <QScopedPointer>
#include <QTextLayout>

namespace Measure {

// The width the style gives `button` with its label in the checked look's bold: a button with
// the same parent, properties and text, its font weight set as the checked rule sets it.
inline int boldLabelWidth(const QPushButton* button)
{
    QScopedPointer<QPushButton> twin(new QPushButton(button->text(), button->parentWidget()));
    twin->hide();
    for (const QByteArray& name : button->dynamicPropertyNames())
        twin->setProperty(name.constData(), button->property(name.constData()));
    twin->setStyleSheet(QStringLiteral("font-weight: 600;"));
    twin->ensurePolished();
    return twin->sizeHint().width();
}

// How tall the first `lines` lines of a word-wrapped label's text are drawn at its contents
// width, the last line's descenders included; the line count is in `count` when given.
inline int drawnLinesHeight(const QLabel* label, int lines, int* count = nullptr)
{
    const int width = label->contentsRect().width() - 2 * label->margin();
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int end = 0;
    int made = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (made++ < lines)
            end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    if (count)
        *count = made;
    const QString shown = label->text().left(end);
    return label->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, shown).height();
}

}  // namespace Measure

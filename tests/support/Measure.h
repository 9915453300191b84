#pragma once
// Measurements of what shows, taken from the style itself (the application style sheet must
// be applied first): a widget built like the one measured, in the state to measure.
#include <QByteArray>
#include <QPushButton>
#include <QScopedPointer>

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

}  // namespace Measure

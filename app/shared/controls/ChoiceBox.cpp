#include "shared/controls/ChoiceBox.h"

#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"

#include <QStyleOptionComboBox>
#include <QStylePainter>

ChoiceBox::ChoiceBox(QWidget* parent) : QComboBox(parent) {}

void ChoiceBox::addChoice(const QString& text) { addItem(cappedServiceText(text), text); }

void ChoiceBox::addChoice(const QString& text, const QVariant& value) { addItem(cappedServiceText(text), value); }

void ChoiceBox::addChoices(const QStringList& texts)
{
    for (const QString& text : texts)
        addChoice(text);
}

void ChoiceBox::insertChoice(int index, const QString& text, const QVariant& value)
{
    insertItem(index, cappedServiceText(text), value);
}

void ChoiceBox::setChoiceText(int index, const QString& text) { setItemText(index, cappedServiceText(text)); }

QSize ChoiceBox::bounded(QSize size, int chars) const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().averageCharWidth() * chars, fontMetrics().height());
    size.setWidth(qMin(size.width(), style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width()));
    return size;
}

QSize ChoiceBox::sizeHint() const { return bounded(QComboBox::sizeHint(), kWidestChars); }

// Items of an ordinary length keep the box as narrow as QComboBox keeps it; one beyond the bound
// lets a layout narrow it further, eliding the item.
QSize ChoiceBox::minimumSizeHint() const
{
    const QSize contents = QComboBox::minimumSizeHint();
    return contents.width() > bounded(contents, kWidestChars).width() ? bounded(contents, kNarrowestChars) : contents;
}

// As QComboBox paints itself, with the chosen item cut to the room it has.
void ChoiceBox::paintEvent(QPaintEvent* event)
{
    if (isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    if (currentIndex() < 0 && !placeholderText().isEmpty()) {
        option.palette.setBrush(QPalette::ButtonText, option.palette.placeholderText());
        option.currentText = placeholderText();
    }
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    int room = field.width();
    if (!option.currentIcon.isNull())
        room -= option.iconSize.width() + 4;
    option.currentText = Paint::elided(fontMetrics(), option.currentText, Qt::ElideRight, room);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

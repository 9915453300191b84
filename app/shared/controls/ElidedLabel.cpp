#include "shared/controls/ElidedLabel.h"

#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Tooltips.h"

#include <QEvent>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setText(text);
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(cappedServiceText(text));
    refreshTooltip();
}

void ElidedLabel::setElideMode(Qt::TextElideMode mode)
{
    _mode = mode;
    refreshTooltip();
    update();
}

void ElidedLabel::setFullTextTooltip(bool always)
{
    _fullTextTooltip = always;
    refreshTooltip();
}

QString ElidedLabel::shownText() const
{
    // Only the first line is shown.
    const QString line = text().section(QLatin1Char('\n'), 0, 0);
    return Paint::elided(fontMetrics(), line, _mode, contentsRect().width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QChar(0x2026)) * 2, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    painter.drawText(contentsRect(), int(alignment() & ~Qt::AlignJustify) | Qt::TextSingleLine, shownText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    refreshTooltip();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        refreshTooltip();
}

void ElidedLabel::refreshTooltip() { Tooltips::setPlain(this, _fullTextTooltip || isElided() ? text() : QString()); }

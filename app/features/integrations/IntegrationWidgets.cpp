/*
 * Implements the rounded status badge. setStatus stores the text and colours, sets the accessible
 * name, then asks for a new size and a repaint. sizeHint measures the text in the same 11 px bold
 * copy of the widget font that paintEvent draws with, padded by 18 px across and 8 px down.
 */
#include "features/integrations/IntegrationWidgets.h"

#include <QPainter>

// With a fixed policy, layouts keep the badge at its sizeHint instead of stretching it.
StatusBadge::StatusBadge(QWidget* parent) : QWidget(parent) { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }

void StatusBadge::setStatus(const QString& text, const Colours& colours)
{
    _text = text;
    _colours = colours;
    setAccessibleName(text);
    updateGeometry();
    update();
}

static QFont badgeFont(QFont f)
{
    f.setPixelSize(11);
    f.setBold(true);
    return f;
}

QSize StatusBadge::sizeHint() const
{
    const QFontMetrics fm(badgeFont(font()));
    return {fm.horizontalAdvance(_text) + 18, fm.height() + 8};
}

void StatusBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_colours.border, 1));
    p.setBrush(_colours.fill);
    // A radius of half the height rounds the ends fully into a pill.
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(badgeFont(font()));
    p.setPen(_colours.text);
    p.drawText(rect(), Qt::AlignCenter, _text);
}

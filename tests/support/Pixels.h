#pragma once
// What a widget shows at a point once the theme has styled it: the colour a style rule really
// paints, where a property alone would pass without any rule reading it.
#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace Pixels {
// The colour at `at` (logical pixels) of the widget drawn on its own.
inline QColor at(QWidget* widget, QPoint at)
{
    const QPixmap picture = widget->grab();
    const qreal ratio = picture.devicePixelRatio();
    return picture.toImage().pixelColor(QPoint(qRound(at.x() * ratio), qRound(at.y() * ratio)));
}

// The fill a few pixels in from the left edge, halfway down: inside the border and the corner
// rounding, and away from centred words.
inline QColor fill(QWidget* widget) { return at(widget, QPoint(6, widget->height() / 2)); }
}  // namespace Pixels

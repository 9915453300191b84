#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

class QLabel;

// Line icons drawn from small SVG shapes of our own, tinted per use.
namespace Icons {
QIcon icon(const QString& name, const QColor& color, int size = 20);
QPixmap pixmap(const QString& name, const QColor& color, int size = 20, qreal dpr = 1.0);
bool has(const QString& name);
// A label of `size` px with the icon at half size in `ink` on a `fill` background of the given
// corner radius (size / 2 for a disc).
QLabel* badge(const QString& name, const QColor& ink, const QColor& fill, int size, int radius);
}  // namespace Icons

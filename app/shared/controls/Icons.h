#pragma once
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>

// Line icons drawn from small SVG shapes of our own, tinted per use.
namespace Icons {
QIcon icon(const QString& name, const QColor& color, int size = 20);
QPixmap pixmap(const QString& name, const QColor& color, int size = 20, qreal dpr = 1.0);
bool has(const QString& name);
}  // namespace Icons

#pragma once
#include <QColor>
#include <QFont>

// Small helpers of the delegates that paint records.
namespace Paint {

// `colour` at the given opacity (0..1), for tinted backgrounds behind a coloured text or icon.
inline QColor tint(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// `base` at a pixel size, bold or not.
inline QFont font(const QFont& base, int pixelSize, bool bold = false)
{
    QFont f(base);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

}  // namespace Paint

#pragma once
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

// Small helpers of the delegates that paint records.
namespace Paint {

// `colour` at the given opacity (0..1), for tinted backgrounds behind a coloured text or icon.
inline QColor tint(QColor colour, qreal alpha)
{
    colour.setAlphaF(alpha);
    return colour;
}

// `colour` laid at the given opacity (0..1) over `under`, as one opaque colour.
inline QColor mix(const QColor& colour, const QColor& under, qreal amount)
{
    const auto channel = [amount](int top, int bottom) { return qRound(top * amount + bottom * (1 - amount)); };
    return QColor(channel(colour.red(), under.red()), channel(colour.green(), under.green()),
                  channel(colour.blue(), under.blue()));
}

// `base` at a pixel size, bold or not.
inline QFont font(const QFont& base, int pixelSize, bool bold = false)
{
    QFont f(base);
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// `text` cut to `width` with "…" as QFontMetrics::elidedText cuts it, after the service-text cap:
// elidedText measures the whole text first, which for megabytes of it freezes the window. Every
// delegate that paints a record's text on one line elides it through here.
QString elided(const QFontMetrics& metrics, const QString& text, Qt::TextElideMode mode, int width, int flags = 0);

// Whether a picture drawn at the device's pixel ratio and copied lands on the same device pixels
// as painting in place: only under a shift by whole pixels at a whole pixel ratio.
bool copiesLandWhole(const QPainter* p);

// What `draw` paints into `r` (given as a rectangle at the origin, antialiased), drawn once for
// its `look`, size and pixel ratio and then copied: a page of rows shows dozens of the same
// rounded shapes, which cost far more to fill than to copy. Under a transform other than a shift
// by whole pixels, or at a fractional pixel ratio, a copy would not land on the same pixels, so
// `draw` paints in place.
void drawOnce(QPainter* p, const QRect& r, const QString& look, const std::function<void(QPainter*, const QRect&)>& draw);

}  // namespace Paint

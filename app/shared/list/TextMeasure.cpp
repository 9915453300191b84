#include "shared/list/TextMeasure.h"

#include <QtMath>

WrappedTextMeasure::WrappedTextMeasure(const QFont& font) : _font(font), _metrics(font), _metricsF(font)
{
    _lineHeight = _metrics.boundingRect(QRect(0, 0, 1000, 100000), Qt::TextWordWrap, QStringLiteral("x")).height();
    // A line is as wide as its advance plus what its last glyph reaches past it; the font's
    // widest such reach stands in for the last glyph's (ligatures make it hard to name).
    _overhang = qCeil(qMax(0.0, -_metricsF.minRightBearing()));
}

int WrappedTextMeasure::oneLineWidth(const QString& text) const
{
    if (text.isEmpty() || text.back().isSpace())
        return -1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls (line breaks, tabs), the soft hyphen and the combining marks are the layout's.
        if (u < 0x20 || u >= kLatinEnd || u == 0x00AD || (u >= 0x7F && u < 0xA0))
            return -1;
        qint8& known = _inFont[u];
        if (known == 0)
            known = _metrics.inFont(c) ? 1 : -1;
        if (known < 0)
            return -1;
    }
    return qCeil(_metricsF.horizontalAdvance(text)) + _overhang;
}

QSize WrappedTextMeasure::wrapped(const QString& text, int lineWidth, int width, int flags) const
{
    if (fitsOnOneLine(lineWidth, width))
        return {lineWidth, _lineHeight};
    return _metrics.boundingRect(QRect(0, 0, width, 100000), flags, text).size();
}

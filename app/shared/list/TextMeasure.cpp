#include "shared/list/TextMeasure.h"

#include "shared/controls/ServiceText.h"

#include <QtMath>

WrappedTextMeasure::WrappedTextMeasure(const QFont& font) : _font(font), _metrics(font), _metricsF(font)
{
    _lineHeight = _metrics.boundingRect(QRect(0, 0, 1000, 100000), Qt::TextWordWrap, QStringLiteral("x")).height();
    // A line is as wide as its advance plus what its last glyph reaches past it; the font's
    // widest such reach stands in for the last glyph's (ligatures make it hard to name).
    _overhang = qCeil(qMax(0.0, -_metricsF.minRightBearing()));
    _boundable = font.letterSpacing() == 0 && font.wordSpacing() == 0 && font.capitalization() == QFont::MixedCase;
    _advance.fill(-1.0f);
}

bool WrappedTextMeasure::latinInFont(const QString& text) const
{
    if (text.isEmpty() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Controls (line breaks, tabs), the soft hyphen and the combining marks are the layout's.
        if (u < 0x20 || u >= kLatinEnd || u == 0x00AD || (u >= 0x7F && u < 0xA0))
            return false;
        qint8& known = _inFont[u];
        if (known == 0)
            known = _metrics.inFont(c) ? 1 : -1;
        if (known < 0)
            return false;
    }
    return true;
}

int WrappedTextMeasure::oneLineWidth(const QString& text) const
{
    return latinInFont(text) ? qCeil(_metricsF.horizontalAdvance(text)) + _overhang : -1;
}

int WrappedTextMeasure::oneLineBound(const QString& text) const
{
    if (!_boundable || !latinInFont(text))
        return -1;
    double sum = 0;
    for (const QChar c : text) {
        float& advance = _advance[c.unicode()];
        if (advance < 0)
            advance = float(_metricsF.horizontalAdvance(c));
        sum += advance;
    }
    // Kerning moves a pair by a small part of a letter; a tenth of the line and two pixels
    // leave room for it and for rounding.
    return qCeil(sum * 1.1) + 2 + _overhang;
}

QSize WrappedTextMeasure::wrapped(const QString& text, int lineWidth, int width, int flags) const
{
    if (fitsOnOneLine(lineWidth, width))
        return {lineWidth, _lineHeight};
    return _metrics.boundingRect(QRect(0, 0, width, 100000), flags, text).size();
}

QSize WrappedTextMeasure::wrappedHeight(const QString& text, int width, int flags) const
{
    const int bound = oneLineBound(text);
    if (fitsOnOneLine(bound, width))
        return {bound, _lineHeight};
    return wrapped(text, width, flags);
}

int WrappedTextMeasure::longFormHeight(const QString& text, int width) const
{
    if (fitsOnOneLine(oneLineBound(text), width)) {
        if (_longFormLine < 0)
            _longFormLine = ::longFormHeight(QStringLiteral("x"), _font, 1000);
        return _longFormLine;
    }
    return ::longFormHeight(text, _font, width);
}

namespace TextMeasure {
namespace {
qint64 measured = 0;  // painting and sizing happen on one thread
}

int lineWidth(const QFontMetrics& metrics, const QString& text, qsizetype maxChars)
{
    qsizetype cut = qMin(text.size(), qMax<qsizetype>(0, maxChars));
    // Never half a surrogate pair.
    if (cut > 0 && cut < text.size() && text.at(cut - 1).isHighSurrogate())
        --cut;
    measured += cut;
    return metrics.horizontalAdvance(text.left(cut));
}

qint64 measuredChars() { return measured; }
}  // namespace TextMeasure

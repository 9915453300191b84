#pragma once
// Measuring wrapped text for row heights. Most chat messages are one short line: their size
// comes from the shaped advance alone, which costs a fraction of the line breaking that
// QFontMetrics::boundingRect runs. The height is boundingRect's; the width may be a pixel or
// two wider (the font's widest overhang stands in for the last glyph's), never narrower.
#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <array>

class WrappedTextMeasure {
public:
    explicit WrappedTextMeasure(const QFont& font);

    const QFont& font() const { return _font; }
    const QFontMetrics& metrics() const { return _metrics; }

    // The size boundingRect(QRect(0, 0, width, large), flags, text) gives for a wrapping flag
    // (Qt::TextWordWrap, with or without Qt::TextWrapAnywhere), within the width's margin.
    QSize wrapped(const QString& text, int width, int flags) const { return wrapped(text, oneLineWidth(text), width, flags); }
    // The same with the text's oneLineWidth already at hand.
    QSize wrapped(const QString& text, int lineWidth, int width, int flags) const;

    // The width the text needs on one line (at least boundingRect's), or -1 when the shortcut
    // does not apply: a text that is empty, ends in white space, breaks lines of its own accord
    // (line breaks, tabs), or has a letter outside the Latin blocks or missing from the font (a
    // fallback font may make the line taller).
    int oneLineWidth(const QString& text) const;
    // A width the text's one line cannot exceed, from per-letter advances without shaping:
    // room for kerning and ligatures is added, so a text whose bound fits on one line surely
    // does, and its height is one line. -1 where oneLineWidth gives -1, or for a font with
    // letter or word spacing or capitalisation, which the per-letter advances do not show.
    int oneLineBound(const QString& text) const;
    // For a row's height alone: wrapped()'s height, with a width that may be wider than its
    // (a text that surely fits on one line is not shaped).
    QSize wrappedHeight(const QString& text, int width, int flags) const;
    // True when a text of `lineWidth` (from oneLineWidth) stays on one line at `width`; the
    // pixel more covers the rounding of the advance.
    bool fitsOnOneLine(int lineWidth, int width) const { return lineWidth >= 0 && widthForOneLine(lineWidth) <= width; }
    int widthForOneLine(int lineWidth) const { return lineWidth + 1; }
    // The most the width may exceed boundingRect's.
    int widthMargin() const { return _overhang + 1; }
    // The height boundingRect gives one line.
    int lineHeight() const { return _lineHeight; }
    // The height longFormHeight (ServiceText.h) gives `text` at `width` in this font, for the rows
    // of a long list: a text that surely fits on one line is not laid out.
    int longFormHeight(const QString& text, int width) const;

private:
    QFont _font;
    QFontMetrics _metrics;
    QFontMetricsF _metricsF;
    int _lineHeight = 0;
    int _overhang = 0;
    mutable int _longFormLine = -1;  // one long-form line's height, once asked
    bool _boundable = false;
    // By code point below kLatinEnd: 0 not looked up yet, 1 in the font, -1 not.
    static constexpr char16_t kLatinEnd = 0x250;
    mutable std::array<qint8, kLatinEnd> _inFont{};
    // Advances by code point below kLatinEnd; negative: not looked up yet.
    mutable std::array<float, kLatinEnd> _advance;
    bool latinInFont(const QString& text) const;
};

// One line of text measured from at most `maxChars` of its characters. A text far wider than any
// room it gets (a megabyte-long trigger, thousands of drop-down items) is never shaped whole:
// the first characters already tell that it fills the room, and Qt's fixed-point advance
// overflows past about 33 million pixels, which drew such a text not at all.
namespace TextMeasure {
int lineWidth(const QFontMetrics& metrics, const QString& text, qsizetype maxChars);
// The characters lineWidth has measured in this process: what a screen costs to size stays
// bounded by what it shows, whatever its data holds.
qint64 measuredChars();
}  // namespace TextMeasure

#include "shared/controls/ElidedLabel.h"

#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Tooltips.h"

#include <QEvent>
#include <QPainter>
#include <QTextLayout>

namespace {
constexpr int kLinesPreferredChars = 40;  // the width a several-line label asks for, in average characters
}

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

void ElidedLabel::setMaxLines(int lines)
{
    _maxLines = qMax(1, lines);
    _linesWidth = -1;
    updateGeometry();
    refreshTooltip();
    update();
}

const ElidedLabel::Lines& ElidedLabel::linesAt(int width) const
{
    if (_linesWidth == width && _linesText == text() && _linesFont == font())
        return _lines;
    _linesWidth = width;
    _linesText = text();
    _linesFont = font();
    _lines = {};
    QString shown = text();
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Only the lines shown are laid out: the rest is told by where the last one ends.
    QList<QTextLine> laid;
    layout.beginLayout();
    for (int i = 0; i < _maxLines; ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1, width));
        laid << line;
    }
    layout.endLayout();
    const auto lineText = [&shown](const QTextLine& line) {
        QString piece = shown.mid(line.textStart(), line.textLength());
        while (!piece.isEmpty() && (piece.back() == QChar::LineSeparator || piece.back().isSpace()))
            piece.chop(1);
        return piece;
    };
    for (const QTextLine& line : laid)
        _lines.lines << lineText(line);
    if (!laid.isEmpty()) {
        const QTextLine& last = laid.back();
        _lines.cut = last.textStart() + last.textLength() < shown.size();
        if (_lines.cut) {
            // The last line takes the rest of the text, cut where it stops fitting.
            const QString rest = shown.mid(last.textStart()).replace(QChar::LineSeparator, QLatin1Char(' '));
            _lines.lines.back() = Paint::elided(fontMetrics(), rest, Qt::ElideRight, width);
        }
    }
    if (_lines.lines.isEmpty())
        _lines.lines << QString();
    return _lines;
}

int ElidedLabel::linesHeight(int count) const
{
    const QFontMetrics metrics = fontMetrics();
    return metrics.height() + (qMax(1, count) - 1) * metrics.lineSpacing();
}

QString ElidedLabel::shownText() const
{
    if (_maxLines > 1)
        return linesAt(contentsRect().width() - 2 * margin()).lines.join(QLatin1Char('\n'));
    // Only the first line is shown.
    const QString line = text().section(QLatin1Char('\n'), 0, 0);
    return Paint::elided(fontMetrics(), line, _mode, contentsRect().width());
}

bool ElidedLabel::isElided() const
{
    if (_maxLines > 1)
        return linesAt(contentsRect().width() - 2 * margin()).cut;
    return shownText() != text();
}

// Frame, padding and margins above and below the text: the same at any size.
int ElidedLabel::chromeHeight() const { return height() - contentsRect().height() + 2 * margin(); }

QSize ElidedLabel::sizeHint() const
{
    if (_maxLines <= 1)
        return QLabel::sizeHint();
    // Of a long text, only as much as could fill the width asked for is measured.
    const QFontMetrics metrics = fontMetrics();
    const int natural = metrics.horizontalAdvance(text().left(2 * kLinesPreferredChars)) + 1;
    const int width = qMin(natural, metrics.averageCharWidth() * kLinesPreferredChars);
    return {width + this->width() - contentsRect().width() + 2 * margin(), minimumSizeHint().height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const int width = fontMetrics().horizontalAdvance(QChar(0x2026)) * 2;
    // Room for every line it may show, at any width: a row of such labels keeps its height
    // as the window narrows.
    if (_maxLines > 1)
        return {width, linesHeight(_maxLines) + chromeHeight()};
    return {width, QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawFrame(&painter);
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    if (_maxLines <= 1) {
        painter.drawText(contentsRect(), int(alignment() & ~Qt::AlignJustify) | Qt::TextSingleLine, shownText());
        return;
    }
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Lines& shown = linesAt(area.width());
    const QFontMetrics metrics = fontMetrics();
    int top = area.top();  // read from the first line, however many there are
    const int horizontal = int(alignment() & Qt::AlignHorizontal_Mask & ~Qt::AlignJustify);
    for (const QString& line : shown.lines) {
        painter.drawText(QRect(area.left(), top, area.width(), metrics.height()), horizontal | Qt::AlignTop | Qt::TextSingleLine, line);
        top += metrics.lineSpacing();
    }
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

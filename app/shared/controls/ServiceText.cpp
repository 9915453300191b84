#include "shared/controls/ServiceText.h"

#include "shared/list/TextMeasure.h"

#include <QEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

QString cappedServiceText(const QString& text, qsizetype maxChars)
{
    if (text.size() <= maxChars)
        return text;
    qsizetype cut = maxChars;
    // Never half a surrogate pair.
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    return text.left(cut) + QChar(0x2026);
}

void setCappedAccessibleName(QWidget* widget, const QString& name) { widget->setAccessibleName(cappedServiceText(name)); }

void setCappedWindowTitle(QWidget* window, const QString& title)
{
    // Qt shows "[*][*]" as "[*]".
    window->setWindowTitle(cappedServiceText(title).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
}

namespace {
constexpr int kPreferredChars = 60;  // the width asked for, in average characters
constexpr int kMinimumChars = 8;

// Lays `text` out `width` wide; returns its height.
int layOut(QTextLayout& layout, const QString& text, const QFont& font, Qt::Alignment alignment, int width)
{
    QString shown = text;
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font);
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(qMax(1, width));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return int(std::ceil(y));
}
}  // namespace

namespace {
qint64 laidOutChars = 0;  // sizing and painting happen on one thread

// Line measures per font, for the few fonts the long-form cards use.
const WrappedTextMeasure& measureFor(const QFont& font)
{
    static std::vector<std::unique_ptr<WrappedTextMeasure>> measures;
    for (const auto& m : measures)
        if (m->font() == font)
            return *m;
    if (measures.size() >= 8)
        measures.erase(measures.begin());
    measures.push_back(std::make_unique<WrappedTextMeasure>(font));
    return *measures.back();
}

// The height of one line as the layout gives it, per font.
int oneLineHeight(const QFont& font)
{
    static QList<QPair<QFont, int>> heights;
    for (const auto& h : std::as_const(heights))
        if (h.first == font)
            return h.second;
    QTextLayout layout;
    const int height = layOut(layout, QStringLiteral("x"), font, Qt::AlignLeft, 1000);
    if (heights.size() >= 8)
        heights.removeFirst();
    heights.append({font, height});
    return height;
}

bool surelyOneLine(const QString& text, const QFont& font, int width)
{
    const int bound = measureFor(font).oneLineBound(text);
    return bound >= 0 && bound <= width;
}
}  // namespace

int longFormHeight(const QString& text, const QFont& font, int width)
{
    if (surelyOneLine(text, font, width))
        return oneLineHeight(font);
    QTextLayout layout;
    laidOutChars += text.size();
    return layOut(layout, text, font, Qt::AlignLeft, width);
}

QSize longFormSize(const QString& text, const QFont& font, int width)
{
    QTextLayout layout;
    const int height = layOut(layout, text, font, Qt::AlignLeft, width);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = qMax(widest, layout.lineAt(i).naturalTextWidth());
    return {int(std::ceil(widest)), height};
}

int longFormEstimate(const QString& text, const QFont& font, int width, bool* exact)
{
    const int line = oneLineHeight(font);
    if (surelyOneLine(text, font, width)) {
        *exact = true;
        return line;
    }
    *exact = false;
    const qint64 breaks = text.count(QLatin1Char('\n')) + text.count(QChar::LineSeparator) + text.count(QChar::ParagraphSeparator);
    return longFormEstimate(text.size(), breaks, font, width);
}

int longFormEstimate(qint64 chars, qint64 breaks, const QFont& font, int width)
{
    const QFontMetrics& metrics = measureFor(font).metrics();
    const qint64 room = qMax(1, width);
    const qint64 lines = breaks + 1 + (chars * metrics.averageCharWidth()) / room;
    return int(qMin<qint64>(lines * oneLineHeight(font), 1 << 24));
}

qint64 longFormLaidOutChars() { return laidOutChars; }

void paintLongForm(QPainter* painter, const QRect& area, const QString& text)
{
    // The texts painted lately, laid out once for their font and width, the most recent last. A
    // view holds many blocks at once: the least recently painted goes first, and only when the
    // layouts kept pass a count and a number of characters, so a view's blocks all stay laid out.
    struct Painted {
        QString text;
        QFont font;
        int width;
        std::unique_ptr<QTextLayout> layout;
    };
    static std::vector<Painted> painted;
    static qint64 keptChars = 0;
    constexpr size_t kMaxLayouts = 256;
    constexpr qint64 kMaxKeptChars = 8 * kMaxMessageBodyChars;
    const QFont font = painter->font();
    auto found = std::find_if(painted.rbegin(), painted.rend(), [&](const Painted& p) {
        return p.width == area.width() && p.text.size() == text.size() && p.font == font && p.text == text;
    });
    if (found != painted.rend()) {
        // Most recent last: a hit moves to the end.
        std::rotate(found.base() - 1, found.base(), painted.end());
    } else {
        while (!painted.empty() && (painted.size() >= kMaxLayouts || keptChars + text.size() > kMaxKeptChars)) {
            keptChars -= painted.front().text.size();
            painted.erase(painted.begin());
        }
        auto layout = std::make_unique<QTextLayout>();
        laidOutChars += text.size();
        layOut(*layout, text, font, Qt::AlignLeft, area.width());
        keptChars += text.size();
        painted.push_back({text, font, area.width(), std::move(layout)});
    }
    painted.back().layout->draw(painter, area.topLeft());
}

ServiceLabel::ServiceLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(true);  // selectable text is drawn by QLabel, which wraps only then
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setText(text);
}

void ServiceLabel::setText(const QString& text)
{
    QLabel::setText(cappedServiceText(text, _maxChars));
    _selectableWrapStale = true;
    updateGeometry();
}

// Frame, padding and margins around the text: the same at any size.
QSize ServiceLabel::chrome() const
{
    const QRect inner = contentsRect();
    return {width() - inner.width() + 2 * margin(), height() - inner.height() + 2 * margin()};
}

int ServiceLabel::textHeight(int width) const
{
    if (_measuredText != text() || _measuredFont != font()) {
        _measured.clear();
        _measuredText = text();
        _measuredFont = font();
    }
    for (const Measured& m : _measured)
        if (m.width == width)
            return m.height;
    QTextLayout layout;
    const int height = text().isEmpty() ? fontMetrics().height() : layOut(layout, text(), font(), alignment(), width);
    if (_measured.size() == 4)
        _measured.remove(0);
    _measured.append({width, height});
    return height;
}

int ServiceLabel::heightForWidth(int width) const
{
    const QSize extra = chrome();
    return textHeight(width - extra.width()) + extra.height();
}

QSize ServiceLabel::sizeHint() const
{
    const int natural = fontMetrics().horizontalAdvance(text()) + 1;
    const int width = qMin(natural, fontMetrics().averageCharWidth() * kPreferredChars) + chrome().width();
    return {width, heightForWidth(width)};
}

QSize ServiceLabel::minimumSizeHint() const
{
    return QSize(fontMetrics().averageCharWidth() * kMinimumChars, fontMetrics().height()) + chrome();
}

bool ServiceLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::Polish:
        _selectableWrapStale = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        wrapSelectableText();  // hit-testing reads the same lines as the painting
        break;
    default: break;
    }
    return QLabel::event(event);
}

void ServiceLabel::wrapSelectableText()
{
    if (!_selectableWrapStale || !(textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)))
        return;
    // Asking QLabel a height renews its document's layout now, so the wrapping set below holds
    // until the next renewal.
    (void)QLabel::heightForWidth(qMax(1, width()));
    if (auto* document = findChild<QTextDocument*>()) {
        QTextOption option = document->defaultTextOption();
        if (option.wrapMode() != QTextOption::WrapAtWordBoundaryOrAnywhere) {
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            document->setDefaultTextOption(option);
        }
    }
    _selectableWrapStale = false;
}

void ServiceLabel::paintEvent(QPaintEvent* event)
{
    // Selectable text is drawn by QLabel, which shows the selection; it wraps inside a long word
    // as this label measures it.
    if (textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard)) {
        wrapSelectableText();
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect area = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    if (_paintedWidth != area.width() || _paintedFont != font() || _paintedAlignment != alignment() || _paintedText != text()) {
        _paintedHeight = layOut(_painted, text(), font(), alignment(), area.width());
        _paintedWidth = area.width();
        _paintedFont = font();
        _paintedAlignment = alignment();
        _paintedText = text();
    }
    QTextLayout& layout = _painted;
    const int height = _paintedHeight;
    int top = area.top();
    if (alignment() & Qt::AlignVCenter)
        top += (area.height() - height) / 2;
    else if (alignment() & Qt::AlignBottom)
        top += area.height() - height;
    painter.setPen(palette().color(foregroundRole()));
    layout.draw(&painter, QPointF(area.left(), top));
}

/*
 * Shows small counts and status pills. Badge is a label whose text is the count, capped with a
 * trailing "+", and it is hidden unless the count is positive. StatusPill paints its own rounded
 * background. The fill is either a tone's fill colour or the text colour at low opacity, with a
 * border only when a tone gives one. Its size and its drawing both use the demibold form of its
 * font. The static textWidth and drawText let delegates draw the same pill.
 */
#include "shared/controls/Badge.h"

#include "shared/controls/Painting.h"
#include "shared/controls/ServiceText.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
// sizeHint adds this on both sides, and paintEvent insets the text by it.
constexpr int kPillPadX = 10;
constexpr int kPillPadY = 3;
// The pill's background is its text colour at this opacity.
constexpr int kPillTintAlpha = 0x24;
}  // namespace

Badge::Badge(QWidget* parent) : QLabel(parent)
{
    setProperty("badge", true);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignCenter);
    hide();
}

void Badge::setCount(qint64 count, qint64 cap)
{
    m_count = count;
    setText(countText(count, cap));
    // Zero and negative counts hide the badge.
    setVisible(count > 0);
}

QString Badge::countText(qint64 n, qint64 cap)
{
    if (n < 0)
        n = 0;
    // With cap 99: n=150 gives "99+", n=99 gives "99", and cap 0 gives "150".
    if (cap > 0 && n > cap)
        return QString::number(cap) + QLatin1Char('+');
    return QString::number(n);
}

StatusPill::StatusPill(QWidget* parent) : QWidget(parent), m_color(Palette::muted)
{
    setProperty("pill", true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPill::setStatus(const QString& text, const QColor& color)
{
    m_text = cappedServiceText(text);
    m_color = color;
    // Clearing these restores the tinted, borderless look. The tone overload sets them only after
    // this call, because this call would wipe them.
    m_fill = QColor();
    m_border = QColor();
    setAccessibleName(text);
    updateGeometry();
    update();
}

void StatusPill::setStatus(const QString& text) { setStatus(text, toneFor(text)); }

void StatusPill::setStatus(const QString& text, const Palette::StatusTone& tone)
{
    setStatus(text, tone.text);
    m_fill = tone.fill;
    m_border = tone.border;
}

QColor StatusPill::fillColor() const
{
    if (m_fill.isValid())
        return m_fill;
    QColor tint = m_color;
    // 0x24 is 36 of 255, a faint wash of the text colour.
    tint.setAlpha(kPillTintAlpha);
    return tint;
}

QColor StatusPill::toneFor(const QString& status)
{
    static const QStringList success{"active", "approved", "completed", "delivered", "paid", "sent", "read"};
    static const QStringList warning{"pending", "scheduled", "processing", "queued"};
    static const QStringList danger{"failed", "rejected", "cancelled", "expired", "error"};
    // Case and surrounding spaces are ignored, so " Paid " maps to the accent.
    const QString word = status.trimmed().toLower();
    if (success.contains(word))
        return Palette::accent;
    if (warning.contains(word))
        return Palette::warning;
    if (danger.contains(word))
        return Palette::danger;
    return Palette::muted;
}

int StatusPill::textWidth(const QFont& font, const QString& text)
{
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(cappedServiceText(text))));
}

void StatusPill::drawText(QPainter* painter, const QRect& box, const QString& text)
{
    // drawText with a plain string never interprets markup.
    painter->drawText(box, Qt::AlignCenter, Paint::elided(painter->fontMetrics(), text, Qt::ElideRight, box.width()));
}

QSize StatusPill::sizeHint() const
{
    QFont f = font();
    // The same weight as paintEvent, so the hint fits the drawn text.
    f.setWeight(QFont::DemiBold);
    return {textWidth(f, m_text) + 2 * kPillPadX, QFontMetrics(f).height() + 2 * kPillPadY};
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps a 1-pixel border stroke inside the widget instead of half
    // clipped.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(m_border.isValid() ? QPen(m_border, 1) : QPen(Qt::NoPen));
    painter.setBrush(fillColor());
    // A radius of half the height gives semicircular ends.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    painter.setFont(f);
    painter.setPen(m_color);
    // Only the sides are inset; the vertical centring comes from AlignCenter.
    drawText(&painter, rect().adjusted(kPillPadX, 0, -kPillPadX, 0), m_text);
}

/*
 * Keeps the share as the progress value in steps of 1/1000 and paints its own track and fill in
 * place of the style's bar.
 */
#include "shared/controls/QuotaGauge.h"

#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <cmath>

QuotaGauge::QuotaGauge(QWidget* parent) : QProgressBar(parent), _colour(Palette::accent)
{
    setRange(0, kSteps);
    setValue(0);
    setTextVisible(false);
    setFixedHeight(8);
    setFocusPolicy(Qt::NoFocus);
}

void QuotaGauge::setFraction(double fraction)
{
    // Non-finite input shows an empty bar.
    if (!std::isfinite(fraction))
        fraction = 0;
    // 0.1234 becomes 123 and 1.5 clamps to 1000; fraction() then reads back 0.123.
    setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * kSteps)));
}

void QuotaGauge::setColour(const QColor& colour)
{
    _colour = colour;
    update();
}

void QuotaGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = height() / 2.0;
    p.setBrush(Palette::toneNeutral.fill);
    p.drawRoundedRect(rect(), radius, radius);
    // At zero, only the track is drawn.
    if (value() > 0) {
        p.setBrush(_colour);
        // Never narrower than its round ends, so a small use still shows.
        p.drawRoundedRect(QRectF(0, 0, std::max<qreal>(height(), width() * fraction()), height()), radius, radius);
    }
}

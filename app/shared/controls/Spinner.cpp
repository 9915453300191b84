/*
 * Draws a three-quarter ring that turns while the widget is shown. Showing starts a 16 ms timer if
 * none runs, hiding kills it and zeroes the id, and each tick moves the angle 8 degrees and
 * repaints.
 */
#include "shared/controls/Spinner.h"

#include <QPainter>

Spinner::Spinner(int diameter, qreal stroke, QColor color, QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_stroke(stroke), m_color(color)
{
    setFixedSize(diameter, diameter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void Spinner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(m_color, m_stroke, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    // Insetting by half the stroke keeps the round-capped arc inside the widget. drawArc takes
    // sixteenths of a degree.
    const qreal inset = m_stroke / 2 + 0.5;
    p.drawArc(QRectF(inset, inset, width() - 2 * inset, height() - 2 * inset), -m_angle * 16, 270 * 16);
}

void Spinner::showEvent(QShowEvent*)
{
    if (!m_timer)
        m_timer = startTimer(16);
}

void Spinner::hideEvent(QHideEvent*)
{
    if (m_timer)
        killTimer(m_timer);
    m_timer = 0;
}

void Spinner::timerEvent(QTimerEvent*)
{
    // The modulo keeps the angle in 0..352: 45 ticks of 16 ms, about 0.72 s, make one turn.
    m_angle = (m_angle + 8) % 360;
    update();
}

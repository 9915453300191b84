/*
 * Paints a QCheckBox as a switch. The check box keeps its own state, signals and keyboard
 * handling, while painting draws a rounded track, a knob at the left when off and at the right
 * when on, and an elided label after it. The on colour comes from a tone key stored as a dynamic
 * property by setTone, and otherwise from the page's accent. The size hint and the hit area cover
 * both track and label, so a click anywhere on the widget toggles it.
 */
#include "shared/controls/Switch.h"

#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Mnemonics.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

Switch::Switch(QWidget* parent) : Switch(QString(), parent) {}

Switch::Switch(const QString& label, QWidget* parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setLabel(label);
}

void Switch::setLabel(const QString& label)
{
    _label = label;
    // The button's own text is what assistive tools read and what a mnemonic check compares.
    setText(Mnemonics::escaped(label));
    // The label's width feeds sizeHint, so the layout has to be asked again.
    updateGeometry();
    update();
}

void Switch::setTone(Palette::ToneName tone)
{
    // Only the tone's key is stored. onColour looks it up on every call, and a key that names no
    // tone falls back to the page accent.
    setProperty("switchTone", Palette::toneKey(tone));
    update();
}

QColor Switch::onColour() const
{
    Palette::Tone tone;
    if (Palette::toneNamed(property("switchTone").toString(), &tone))
        return tone.text;
    return Looks::pageAccent(this);
}

QSize Switch::sizeHint() const
{
    // For example, the 40-pixel track plus 4 of margin is 44, and a label 60 wide adds 10 and 60
    // for 114. The height is the larger of 26 and the font's line height.
    int width = kTrackWidth + 4;
    if (!_label.isEmpty())
        width += kLabelGap + fontMetrics().horizontalAdvance(_label);
    return {width, qMax(kTrackHeight + 4, fontMetrics().height())};
}

bool Switch::hitButton(const QPoint& pos) const { return rect().contains(pos); }

void Switch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(2, (height() - kTrackHeight) / 2.0, kTrackWidth, kTrackHeight);
    const bool on = isChecked();
    QColor fill = on ? onColour() : Palette::border;
    if (!isEnabled())
        fill = on ? Paint::tint(onColour(), 0.15) : Palette::page;
    if (FocusOrigin::showsRing(this)) {
        painter.setPen(QPen(Palette::ink, 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-1.5, -1.5, 1.5, 1.5);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 16 pixels (22 - 6) and sits 3 pixels in from the track's top and from whichever
    // end it rests at.
    const qreal knob = kTrackHeight - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    painter.setBrush(Palette::surface);
    painter.drawEllipse(QRectF(x, track.top() + 3, knob, knob));
    if (!_label.isEmpty()) {
        painter.setPen(isEnabled() ? Palette::ink : Palette::mutedLight);
        // The text starts kLabelGap past the track's right edge (2 + 40 + 10 = 52) and runs to the
        // widget's right side.
        const QRect text = rect().adjusted(int(track.right()) + kLabelGap, 0, 0, 0);
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         fontMetrics().elidedText(_label, Qt::ElideRight, text.width()));
    }
}

/*
 * Paints a filled circle whose colour follows the step's state. When done it shows a centred
 * check, and otherwise the label in bold. The accessible name is kept in step with the label and
 * state: both setters rebuild it and repaint. The badge is fixed square at the size given to the
 * constructor.
 */
#include "shared/controls/StepBadge.h"

#include "shared/controls/Icons.h"
#include "ui/theme/AppTheme.h"

#include <QPainter>

StepBadge::StepBadge(const QString& label, State state, int size, QWidget* parent)
    : QWidget(parent), _label(label), _state(state), _size(size)
{
    setFixedSize(size, size);
    describe();
}

void StepBadge::setLabel(const QString& label)
{
    _label = label;
    describe();
    update();
}

void StepBadge::setState(State state)
{
    _state = state;
    describe();
    update();
}

void StepBadge::describe()
{
    const QString suffix = _state == State::done ? QStringLiteral(", done")
                           : _state == State::current ? QStringLiteral(", current")
                                                      : QString();
    // For example, label "2" in State::current gives "Step 2, current", while an upcoming step
    // gets no suffix.
    setAccessibleName(QStringLiteral("Step ") + _label + suffix);
}

void StepBadge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QColor fill = _state == State::done ? Palette::confirm : _state == State::current ? Palette::accent : Palette::border;
    p.setBrush(fill);
    p.drawEllipse(rect());
    if (_state == State::done) {
        // The check is half the badge's width, centred: a 32-pixel badge holds a 16-pixel icon at
        // 8,8.
        const int icon = width() / 2;
        const QPixmap check = Icons::pixmap(QStringLiteral("check"), Palette::surface, icon, devicePixelRatioF());
        p.drawPixmap(QRect((width() - icon) / 2, (height() - icon) / 2, icon, icon), check);
        return;
    }
    QFont bold = font();
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(_state == State::current ? Palette::surface : Palette::muted);
    // A label too wide for the circle is elided to the badge's width less 4 pixels.
    p.drawText(rect(), Qt::AlignCenter, fontMetrics().elidedText(_label, Qt::ElideRight, width() - 4));
}

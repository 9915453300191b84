/*
 * Draws a checkable navigation button: a symbol centred in a fixed 56 by 32 pill, with a 12-pixel
 * label under it. Hover and selection fill the pill with a faint wash, and keyboard focus adds a
 * ring of its own. Both paintEvent and placeBadge take their geometry from indicatorRect, so the
 * count badge, a child QLabel, is placed again on every resize and every count change. Enter and
 * leave events set m_hovered and ask for a repaint.
 */
#include "features/shell/ShellNavButton.h"

#include "shared/controls/FocusOrigin.h"
#include "ui/theme/AppTheme.h"
#include "shared/controls/ServiceText.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Labels.h"

#include <QEnterEvent>
#include <QLabel>
#include <QPainter>

namespace {
constexpr int kIconSize = 24;
// Pill size in logical pixels; sizeHint, indicatorRect, the badge position and the label position
// all derive from it.
constexpr QSize kIndicator{56, 32};
constexpr int kLabelGap = 4;
constexpr int kLabelHeight = 16;
}  // namespace

ShellNavButton::ShellNavButton(Placement placement, const QString& label, const QString& icon,
                               const QString& selectedIcon, QWidget* parent)
    : QAbstractButton(parent), m_placement(placement), m_icon(icon), m_selectedIcon(selectedIcon),
      m_badge(new QLabel(this))
{
    setText(label);
    setCappedAccessibleName(this, label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Bar buttons stretch to share the bar's width, while rail buttons keep their preferred width;
    // both keep a fixed height.
    setSizePolicy(placement == Placement::bar ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Fixed);

    m_badge->setObjectName(QStringLiteral("unreadBadge"));
    m_badge->setAlignment(Qt::AlignCenter);
    // Clicks on the badge go through to the button beneath it.
    m_badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_badge->setProperty("navBadge", true);
    m_badge->hide();
}

void ShellNavButton::setBadgeCount(int count)
{
    // The text is set even for 0, so the label is current whenever it shows again.
    Labels::setText(m_badge, QString::number(count));
    // A count of zero or below hides the badge.
    m_badge->setVisible(count > 0);
    // Placed again because the width depends on the digits: "12" is wider than "3".
    placeBadge();
}

QSize ShellNavButton::sizeHint() const
{
    const int top = m_placement == Placement::rail ? 6 : 10;
    // Worked out: the rail gives 6 + 32 + 4 + 16 + 8 = 66 and the bar gives 10 + 32 + 4 + 16 + 10
    // = 72.
    const int height = top + kIndicator.height() + kLabelGap + kLabelHeight + (m_placement == Placement::rail ? 8 : 10);
    return {m_placement == Placement::rail ? 80 : 72, height};
}

// A width of 64 lets bar buttons shrink below 72 while keeping the full height.
QSize ShellNavButton::minimumSizeHint() const { return {64, sizeHint().height()}; }

QRect ShellNavButton::indicatorRect() const
{
    const int top = m_placement == Placement::rail ? 6 : 10;
    // Centred across the width: a width of 80 puts the pill at x = 12.
    return QRect(QPoint((width() - kIndicator.width()) / 2, top), kIndicator);
}

void ShellNavButton::placeBadge()
{
    m_badge->adjustSize();
    const int h = 18;
    // Never narrower than tall, so one digit gets an 18 by 18 badge and longer counts widen it.
    const int w = qMax(h, m_badge->sizeHint().width());
    m_badge->resize(w, h);
    // Over the upper right corner of the symbol.
    const QRect pill = indicatorRect();
    const int iconRight = pill.center().x() + kIconSize / 2;
    // Example: for a width of 80, the pill centre x is 39, so iconRight is 51 and the badge lands
    // at x = 43, 4 pixels above the pill's top.
    m_badge->move(iconRight - 8, pill.top() - 4);
    m_badge->raise();
}

void ShellNavButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    placeBadge();
}

void ShellNavButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ShellNavButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ShellNavButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QRect pill = indicatorRect();

    if (selected || m_hovered) {
        // Selected uses the accent colour at 16% opacity, and hover alone uses the muted colour at
        // 10%.
        QColor fill = selected ? Palette::accent : Palette::muted;
        fill.setAlphaF(selected ? 0.16 : 0.10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        // A radius of half the height gives fully round ends.
        painter.drawRoundedRect(pill, pill.height() / 2.0, pill.height() / 2.0);
    }
    // Keyboard focus is a ring of its own, so it reads the same on the selected entry.
    if (FocusOrigin::showsRing(this)) {
        painter.setPen(QPen(Palette::accent, 2));
        painter.setBrush(Qt::NoBrush);
        // The ring sits 3 pixels outside the pill on every side.
        const QRectF ring = QRectF(pill).adjusted(-3, -3, 3, 3);
        painter.drawRoundedRect(ring, ring.height() / 2.0, ring.height() / 2.0);
    }

    const QColor tint = selected ? Palette::accent : Palette::muted;
    const QPixmap symbol = Icons::pixmap(selected ? m_selectedIcon : m_icon, tint, kIconSize, devicePixelRatioF());
    // The symbol is centred on the pill, shifted one pixel right and one pixel down.
    painter.drawPixmap(pill.center().x() - kIconSize / 2 + 1, pill.center().y() - kIconSize / 2 + 1, symbol);

    QFont font = this->font();
    font.setPixelSize(12);
    font.setWeight(selected ? QFont::Bold : QFont::Medium);
    painter.setFont(font);
    painter.setPen(selected ? Palette::accent : Palette::muted);
    // QRect::bottom() is top + height - 1, so the +1 puts the label exactly kLabelGap below the
    // pill.
    const QRect labelRect(0, pill.bottom() + 1 + kLabelGap, width(), kLabelHeight);
    painter.drawText(labelRect, Qt::AlignHCenter | Qt::AlignVCenter, text());
}

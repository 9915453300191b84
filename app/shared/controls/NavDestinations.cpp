/*
 * Shows navigation destinations as checkable buttons, each painting its icon centred over its
 * label. The buttons are stacked in a column for the rail or laid in a row for the bar. Each
 * button joins an exclusive QButtonGroup under its index in _buttons, so that one index is the
 * group id, the argument of chosen() and the value of currentIndex(). Only user clicks reach
 * chosen(); setCurrentIndex() checks a button without emitting anything.
 */
#include "shared/controls/NavDestinations.h"

#include "shared/controls/FocusOrigin.h"
#include "shared/controls/Icons.h"
#include "ui/theme/AppTheme.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QPainter>

namespace {
constexpr int kNavIcon = 22;
constexpr int kNavLabelHeight = 16;
}  // namespace

NavDestinationButton::NavDestinationButton(const QString& label, const QString& icon, const QString& selectedIcon,
                                           QWidget* parent)
    : QAbstractButton(parent), _icon(icon), _selectedIcon(selectedIcon)
{
    setText(label);
    setAccessibleName(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

QSize NavDestinationButton::sizeHint() const
{
    QFont bold = font();
    bold.setPixelSize(12);
    bold.setBold(true);
    const int textWidth = QFontMetrics(bold).horizontalAdvance(text());
    // Measured in bold because the selected label is drawn bold, so the width holds when the
    // selection moves: a 100 px label gives 116 wide, and the height is always 8 + 22 + 6 + 16 + 8
    // = 60.
    return {qMax(72, textWidth + 16), 8 + kNavIcon + 6 + kNavLabelHeight + 8};
}

void NavDestinationButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    const QColor tint = selected ? Palette::accent : Palette::muted;
    const QRect iconRect((width() - kNavIcon) / 2, 8, kNavIcon, kNavIcon);
    if (FocusOrigin::showsRing(this)) {
        painter.setPen(QPen(Palette::accent, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 8, 8);
    }
    painter.drawPixmap(iconRect.topLeft(),
                       Icons::pixmap(selected ? _selectedIcon : _icon, tint, kNavIcon, devicePixelRatioF()));
    QFont font = this->font();
    font.setPixelSize(12);
    font.setBold(selected);
    painter.setFont(font);
    painter.setPen(tint);
    // QRect::bottom() is top + height - 1, so the label starts at 8 + 22 - 1 + 7 = 36, the same 6
    // px gap below the icon that sizeHint() counts.
    painter.drawText(QRect(0, iconRect.bottom() + 7, width(), kNavLabelHeight), Qt::AlignHCenter | Qt::AlignVCenter,
                     text());
}

NavDestinations::NavDestinations(Placement placement, QWidget* parent)
    : QWidget(parent), _placement(placement), _group(new QButtonGroup(this))
{
    setAttribute(Qt::WA_StyledBackground);
    _group->setExclusive(true);
    QBoxLayout* box = placement == Placement::rail ? static_cast<QBoxLayout*>(new QVBoxLayout(this))
                                                   : static_cast<QBoxLayout*>(new QHBoxLayout(this));
    box->setContentsMargins(placement == Placement::rail ? QMargins(6, 12, 6, 12) : QMargins(4, 2, 4, 2));
    box->setSpacing(placement == Placement::rail ? 8 : 0);
    // The rail ends in a stretch that keeps its destinations at the top; addDestination() inserts
    // each new button before it.
    if (placement == Placement::rail)
        box->addStretch(1);
    // idClicked fires for clicks but not for setChecked(), which is why setCurrentIndex() emits
    // nothing.
    connect(_group, &QButtonGroup::idClicked, this, [this](int id) { emit chosen(id); });
}

NavDestinationButton* NavDestinations::addDestination(const QString& label, const QString& icon,
                                                      const QString& selectedIcon)
{
    auto* button = new NavDestinationButton(label, icon, selectedIcon);
    auto* box = static_cast<QBoxLayout*>(layout());
    if (_placement == Placement::rail) {
        box->insertWidget(box->count() - 1, button);
    } else {
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        box->addWidget(button);
    }
    // The id is the index the button gets in _buttons on the next line, so ids run 0, 1, 2 in the
    // order of adding.
    _group->addButton(button, int(_buttons.size()));
    _buttons.append(button);
    return button;
}

void NavDestinations::setCurrentIndex(int index)
{
    // An index out of range gives nullptr, which leaves the selection as it was.
    if (NavDestinationButton* b = _buttons.value(index))
        b->setChecked(true);
}

int NavDestinations::currentIndex() const { return _group->checkedId(); }

QStringList NavDestinations::labels() const
{
    QStringList out;
    for (const NavDestinationButton* b : _buttons)
        out << b->text();
    return out;
}

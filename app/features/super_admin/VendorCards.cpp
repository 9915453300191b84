#include "features/super_admin/VendorCards.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/Avatar.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace {

QFont buttonFont() { return Paint::font(QApplication::font(), 13, true); }

constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 8;

}  // namespace

std::vector<VendorButton> buttonsOf(const VendorStatusLook& look)
{
    std::vector<VendorButton> out{{VendorAction::profile, QStringLiteral("Profile"), false, false}};
    if (look.reject)
        out.push_back({VendorAction::reject, QStringLiteral("Reject"), false, true});
    if (look.approve)
        out.push_back({VendorAction::approve, QStringLiteral("Approve"), true, false});
    if (look.suspend)
        out.push_back({VendorAction::suspend, QStringLiteral("Suspend"), false, true});
    if (look.reactivate)
        out.push_back({VendorAction::reactivate, QStringLiteral("Reactivate"), true, false});
    return out;
}

QColor colourOf(VendorStatusLook::Tone tone)
{
    switch (tone) {
    case VendorStatusLook::Tone::active: return Palette::confirm;
    case VendorStatusLook::Tone::suspended: return Palette::danger;
    case VendorStatusLook::Tone::pending: break;
    }
    return Palette::amber;
}

VendorDelegate::VendorDelegate(const VendorModel* model, QObject* parent)
    : CardDelegate(
          kHeight,
          [this](QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) {
              paintCard(p, body, index, option);
          },
          parent),
      _model(model)
{
}

std::vector<QRect> VendorDelegate::buttonRects(const QRect& row, const std::vector<VendorButton>& buttons,
                                               const QFontMetrics& metrics)
{
    const QRect body = bodyRect(row);
    std::vector<QRect> rects(buttons.size());
    int right = body.right();
    for (size_t i = buttons.size(); i-- > 0;) {
        const int width = metrics.horizontalAdvance(buttons[i].label) + 28;
        rects[i] = QRect(right - width + 1, body.bottom() - kButtonHeight + 1, width, kButtonHeight);
        right -= width + kButtonGap;
    }
    return rects;
}

void VendorDelegate::paintCard(QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem& option) const
{
    const int row = index.data(VendorModel::RowRole).toInt();
    if (row < 0 || row >= _model->size())
        return;
    const VendorAccount& v = _model->at(row);
    const VendorStatusLook look = lookOfStatus(v.status);
    const QColor tone = colourOf(look.tone);
    p->setRenderHint(QPainter::Antialiasing);

    // Avatar: the status icon on a tint of the status colour.
    const QRectF circle(body.left(), body.top(), 40, 40);
    p->setPen(Qt::NoPen);
    p->setBrush(Paint::tint(tone, 0.12));
    p->drawEllipse(circle);
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    p->drawPixmap(circle.center() - QPointF(10, 10), Icons::pixmap(look.icon, tone, 20, dpr));

    // The badge at the right of the first line.
    const QFont badgeFont = Paint::font(option.font, 11, true);
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(look.badge) + 16;
    const QRect badge(body.right() - badgeWidth + 1, body.top() + 2, badgeWidth, 22);
    p->setPen(QPen(Paint::tint(tone, 0.35), 1));
    p->setBrush(Paint::tint(tone, 0.10));
    p->drawRoundedRect(QRectF(badge).adjusted(0.5, 0.5, -0.5, -0.5), 11, 11);
    p->setFont(badgeFont);
    p->setPen(tone);
    p->drawText(badge, Qt::AlignCenter, look.badge);

    const int left = int(circle.right()) + 12;
    const QFont titleFont = Paint::font(option.font, 15, true);
    p->setFont(titleFont);
    p->setPen(Palette::ink);
    const QRect titleRect(left, body.top(), badge.left() - 10 - left, 24);
    p->drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(titleFont).elidedText(v.title, Qt::ElideRight, titleRect.width()));

    const QFont small = Paint::font(option.font, 13);
    p->setFont(small);
    p->setPen(Palette::muted);
    const QString line = QStringLiteral("Store: ") + v.storeName + QStringLiteral(" \u2022 Plan: ") + v.planName;
    const QRect lineRect(left, body.top() + 26, body.right() - left, 20);
    p->drawText(lineRect, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(small).elidedText(line, Qt::ElideRight, lineRect.width()));
    const QString created = QStringLiteral("Created: ")
        + CorvaniTimezoneFormatter::formatDateDisplay(CorvaniTimezoneFormatter::fromJson(v.createdAt));
    p->drawText(QRect(left, body.top() + 46, body.right() - left, 20), Qt::AlignLeft | Qt::AlignVCenter, created);

    // Divider, then the buttons.
    const int dividerY = body.bottom() - kButtonHeight - 8;
    p->setPen(QPen(Palette::border, 1));
    p->drawLine(body.left(), dividerY, body.right(), dividerY);

    const std::vector<VendorButton> buttons = buttonsOf(look);
    const QFont font = buttonFont();
    const std::vector<QRect> rects = buttonRects(option.rect, buttons, QFontMetrics(font));
    p->setFont(font);
    for (size_t i = 0; i < buttons.size(); ++i) {
        const VendorButton& b = buttons[i];
        const QColor colour = b.action == VendorAction::profile ? Palette::muted : b.danger ? Palette::danger : Palette::confirm;
        const QRectF box = QRectF(rects[i]).adjusted(0.5, 0.5, -0.5, -0.5);
        if (b.filled) {
            p->setPen(Qt::NoPen);
            p->setBrush(colour);
            p->drawRoundedRect(box, 8, 8);
            p->setPen(Palette::surface);
        } else {
            p->setPen(QPen(b.action == VendorAction::profile ? Palette::border : colour, 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(box, 8, 8);
            p->setPen(colour);
        }
        p->drawText(rects[i], Qt::AlignCenter, b.label);
    }
}

bool VendorDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = index.data(VendorModel::RowRole).toInt();
        if (mouse->button() == Qt::LeftButton && row >= 0 && row < _model->size()) {
            const std::vector<VendorButton> buttons = buttonsOf(lookOfStatus(_model->at(row).status));
            const std::vector<QRect> rects = buttonRects(option.rect, buttons, QFontMetrics(buttonFont()));
            for (size_t i = 0; i < rects.size(); ++i)
                if (rects[i].contains(mouse->position().toPoint())) {
                    emit actionClicked(row, buttons[i].action);
                    return true;
                }
        }
    }
    return CardDelegate::editorEvent(event, model, option, index);
}

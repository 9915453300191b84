/*
 * Paints webhook deliveries as cards inside CardDelegate and turns clicks and tooltips on their
 * two hit areas into signals. DeliveryFilterModel hides rows by a caller's predicate. The delegate
 * reads the source row from RowRole, so painting, clicks and tooltips all index the unfiltered
 * DeliveryModel and ask the lookOf callback for that row's badge and retry offer. retryRect and
 * payloadRect derive both hit areas from the row rectangle alone, which keeps what is painted and
 * what is hit in the same place.
 */
#include "features/webhooks/DeliveryCards.h"

#include "core/time/CorvaniTimezoneFormatter.h"
#include "shared/controls/Icons.h"
#include "shared/controls/Painting.h"
#include "ui/theme/AppTheme.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

// The predicate receives source row numbers. The parent index is ignored, so only a flat list is
// filtered.
DeliveryFilterModel::DeliveryFilterModel(DeliveryModel* source, std::function<bool(int)> accepts, QObject* parent)
    : QSortFilterProxyModel(parent), _accepts(std::move(accepts))
{
    setSourceModel(source);
}

bool DeliveryFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex&) const { return _accepts(sourceRow); }

namespace {

// The card's padded body inside a row, as CardDelegate lays it out.
QRect bodyOf(const QRect& row)
{
    // Mirrors CardDelegate's insets: 12 plus the padding on each side, and half the gap plus half
    // the padding plus 2 above and below. paintCard reverses these same amounts, so both must
    // change together.
    return row.adjusted(12 + CardDelegate::kPadding, CardDelegate::kGap / 2 + CardDelegate::kPadding / 2 + 2,
                        -12 - CardDelegate::kPadding, -CardDelegate::kGap / 2 - CardDelegate::kPadding / 2 - 2);
}

void paintBadge(QPainter* p, const QRect& box, const DeliveryLook& look)
{
    const bool retrying = look.badge == DeliveryLook::Badge::retrying;
    const bool ok = look.badge == DeliveryLook::Badge::success;
    // Amber while retrying, success for a success badge, failure for any other badge.
    const auto [text, fill, border] = Palette::tone(retrying ? Palette::ToneName::amber
                                                    : ok     ? Palette::ToneName::success
                                                             : Palette::ToneName::failure);
    p->setRenderHint(QPainter::Antialiasing);
    p->setPen(QPen(border, 1));
    p->setBrush(fill);
    // The half-pixel inset keeps the 1-pixel border on whole pixels. The text is elided to the
    // width minus 8, matching its 4-pixel insets.
    p->drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    QFont f = p->font();
    f.setBold(true);
    f.setPixelSize(12);
    p->setFont(f);
    p->setPen(text);
    p->drawText(box.adjusted(4, 0, -4, 0), Qt::AlignCenter,
                Paint::elided(QFontMetrics(f), look.badgeText, Qt::ElideRight, box.width() - 8));
}

}  // namespace

// CardDelegate receives a lambda that forwards each card body to paintCard, with rows kHeight
// tall.
DeliveryDelegate::DeliveryDelegate(const DeliveryModel* model, std::function<DeliveryLook(int)> lookOf, QObject* parent)
    : CardDelegate(
          kHeight,
          [this](QPainter* p, const QRect& body, const QModelIndex& index, const QStyleOptionViewItem&) {
              paintCard(p, body, index);
          },
          parent),
      _model(model), _lookOf(std::move(lookOf))
{
}

QRect DeliveryDelegate::retryRect(const QRect& row)
{
    const QRect body = bodyOf(row);
    // A 32 by 32 square, vertically centred, ending on the body's last pixel column: right() is
    // that column, so right() - 31 plus width 32 ends exactly there.
    return {body.right() - 31, body.center().y() - 16, 32, 32};
}

QRect DeliveryDelegate::payloadRect(const QRect& row)
{
    const QRect retry = retryRect(row);
    // A 76 by 32 area, 8 pixels left of the retry square, with the same top.
    return {retry.left() - 8 - 76, retry.top(), 76, 32};
}

void DeliveryDelegate::paintCard(QPainter* p, const QRect& body, const QModelIndex& index) const
{
    const int row = index.data(DeliveryModel::RowRole).toInt();
    // A row number outside the model paints nothing rather than reading past its end.
    if (row < 0 || row >= _model->size())
        return;
    const WebhookDelivery& d = _model->at(row);
    const DeliveryLook look = _lookOf(row);
    // Rebuilds the row rectangle by reversing bodyOf, so these hit areas match the ones
    // editorEvent and helpEvent compute from option.rect.
    const QRect rowRect = body.adjusted(-12 - kPadding, -kGap / 2 - kPadding / 2 - 2, 12 + kPadding,
                                        kGap / 2 + kPadding / 2 + 2);

    const QRect badge(body.left(), body.center().y() - 14, 64, 28);
    paintBadge(p, badge, look);

    const QRect payload = payloadRect(rowRect);
    const QRect retry = retryRect(rowRect);
    // The text column runs from 14 pixels right of the 64-pixel badge to 12 pixels left of
    // Payload. The title sits bottom-aligned in its upper half, and the subtitle starts 2 pixels
    // below the middle.
    const int textLeft = badge.right() + 14;
    const QRect text(textLeft, body.top(), payload.left() - 12 - textLeft, body.height());

    QFont title = p->font();
    title.setPixelSize(14);
    title.setBold(true);
    p->setFont(title);
    p->setPen(Palette::ink);
    // An empty event name is shown as "event".
    const QString event = d.event.isEmpty() ? QStringLiteral("event") : d.event;
    p->drawText(text.adjusted(0, 0, 0, -text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                Paint::elided(QFontMetrics(title), event, Qt::ElideRight, text.width()));

    QFont small = title;
    small.setBold(false);
    small.setPixelSize(12);
    p->setFont(small);
    p->setPen(Palette::muted);
    const QString when = CorvaniTimezoneFormatter::formatDateTime(d.createdAt);
    const QString subtitle = when + QStringLiteral(" \u2022 Attempts: ") + QString::number(d.attempts);
    p->drawText(text.adjusted(0, text.height() / 2 + 2, 0, 0), Qt::AlignLeft | Qt::AlignTop,
                Paint::elided(QFontMetrics(small), subtitle, Qt::ElideRight, text.width()));

    // "Payload" as a text button.
    QFont button = small;
    button.setPixelSize(13);
    button.setBold(true);
    p->setFont(button);
    p->setPen(Palette::accent);
    p->drawText(payload, Qt::AlignCenter, QStringLiteral("Payload"));

    // While retrying, draws a 270-degree amber arc turned by _angle; Qt arc angles are in
    // sixteenths of a degree, negated here for clockwise. Otherwise a refresh icon appears only
    // when retry is offered.
    if (look.badge == DeliveryLook::Badge::retrying) {
        const QRectF ring = QRectF(retry.center() - QPointF(8, 8), QSizeF(16, 16));
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(Palette::amber, 2.2, Qt::SolidLine, Qt::RoundCap));
        p->setBrush(Qt::NoBrush);
        p->drawArc(ring, -_angle * 16, 270 * 16);
    } else if (look.offersRetry) {
        // The icon is rendered at the painter device's pixel ratio, or 1 when the painter has no
        // device.
        const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
        const QPixmap icon = Icons::pixmap(QStringLiteral("refresh"), Palette::accent, 20, dpr);
        p->drawPixmap(retry.center() - QPoint(10, 10), icon);
    }
}

bool DeliveryDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    // Left-button releases test Payload first, then retry. Retry counts only when lookOf offers
    // it, so a click on the spinning ring falls through. Handled clicks return true and never
    // reach the base delegate.
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = index.data(DeliveryModel::RowRole).toInt();
        if (mouse->button() == Qt::LeftButton && row >= 0 && row < _model->size()) {
            if (payloadRect(option.rect).contains(mouse->position().toPoint())) {
                emit payloadClicked(row);
                return true;
            }
            if (retryRect(option.rect).contains(mouse->position().toPoint()) && _lookOf(row).offersRetry) {
                emit retryClicked(row);
                return true;
            }
        }
    }
    return CardDelegate::editorEvent(event, model, option, index);
}

bool DeliveryDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                 const QModelIndex& index)
{
    const int row = index.data(DeliveryModel::RowRole).toInt();
    // Tooltips use the same hit areas, with retry tested first. Anything else goes to
    // CardDelegate.
    if (event->type() == QEvent::ToolTip && row >= 0 && row < _model->size()) {
        if (retryRect(option.rect).contains(event->pos()) && _lookOf(row).offersRetry) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Retry Delivery"), view);
            return true;
        }
        if (payloadRect(option.rect).contains(event->pos())) {
            QToolTip::showText(event->globalPos(), QStringLiteral("Inspect payload and response"), view);
            return true;
        }
    }
    return CardDelegate::helpEvent(event, view, option, index);
}

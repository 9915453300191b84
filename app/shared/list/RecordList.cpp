/*
 * Paints records as cards and switches between a card list and a table over one model.
 * CardDelegate draws each row as a rounded card, or as a divided row, around a body that a
 * caller's painter fills. A row's height is a fixed value, a row-height function, or a RowHeights
 * measurer that each painted row feeds. The card frame is cached as a pixmap for each item size,
 * colour pair, edge width and pixel ratio, and copied in bands. RecordList stacks both views,
 * shows the table only when cards-only is off, the window is at least the breakpoint wide and the
 * model has more than one column, and carries the current row across a switch. Both views emit
 * activated on a click and on Return or Enter.
 */
#include "shared/list/RecordList.h"

#include "shared/controls/Painting.h"
#include "shared/list/RecordViews.h"
#include "ui/theme/AppTheme.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

CardDelegate::CardDelegate(int height, Painter paintBody, QObject* parent)
    : QStyledItemDelegate(parent), _height(height), _paintBody(std::move(paintBody))
{
}

// The width a row is measured at: the list's, as the view asks a row's size before it has one.
int CardDelegate::rowWidth(const QStyleOptionViewItem& option) const
{
    // The view is the delegate's parent once RecordList reparents it; otherwise the option's own
    // width is used.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()))
        return view->viewport()->width();
    return option.rect.width();
}

// Replaces any earlier measurer.
void CardDelegate::setRowHeights(RowHeights::Measure measure) { _heights = std::make_unique<RowHeights>(std::move(measure)); }

void CardDelegate::measureNow(const QModelIndex& index)
{
    // Measures the row at the viewport's current width, and passes no view, unlike paint.
    if (const auto* view = qobject_cast<const QAbstractItemView*>(parent()); view && _heights)
        _heights->shown(index, view->viewport()->width(), nullptr);
}

void CardDelegate::placeKept()
{
    if (_heights)
        _heights->placeKept();
}

QSize CardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Without a measurer or a height function, every row is the fixed height plus the gap.
    if (!_rowHeight && !_heights)
        return {option.rect.width(), _height + kGap};
    const int width = rowWidth(option);
    // The width reported stays the option's; only the height comes from the measurer, which is
    // handed the view and the gap, or from the function, and the gap is added after either.
    return {option.rect.width(), (_heights ? _heights->height(index, width, qobject_cast<const QAbstractItemView*>(parent()), kGap) : _rowHeight(index, width)) + kGap};
}

QRectF CardDelegate::cardRect(const QRect& itemRect)
{
    // The card sits 12.5 px in from each side and half the gap plus 0.5 px in from top and bottom;
    // edges on half pixels let a 1 px stroke cover whole pixels.
    return QRectF(itemRect).adjusted(12.5, kGap / 2.0 + 0.5, -12.5, -kGap / 2.0 - 0.5);
}

QRect CardDelegate::bodyRect(const QRect& itemRect)
{
    // The body sits kPadding in from the card's sides and kPadding / 2 + 2 in from its top and
    // bottom.
    return cardRect(itemRect).toAlignedRect().adjusted(kPadding, kPadding / 2 + 2, -kPadding, -kPadding / 2 - 2);
}

namespace {

// The card's frame in a pixmap that starts this far inside the item's top-left corner: whole
// pixels, so the copy lands on the same pixels the frame would have been drawn on.
constexpr int kCardFrameLeft = 10;
// The pixmap starts 2.5 px above the card's top and 2.5 px left of its left edge, room for a 2 px
// focus stroke.
constexpr int kCardFrameTop = CardDelegate::kGap / 2 - 2;

void cardPaintFrame(QPainter* painter, const QRectF& card, const QColor& fill, const QColor& edge, qreal edgeWidth)
{
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(card, Metrics::cardRadius, Metrics::cardRadius);
    painter->fillPath(path, fill);
    painter->setPen(QPen(edge, edgeWidth));
    painter->drawPath(path);
}

}  // namespace

const QPixmap* CardDelegate::frame(const QSize& itemSize, const QColor& fill, const QColor& edge, qreal edgeWidth,
                                   qreal ratio) const
{
    // Any change of size, colour, edge width or pixel ratio yields a separate pixmap.
    const FrameKey key{itemSize, fill.rgba(), edge.rgba(), edgeWidth, ratio};
    auto found = _frames.constFind(key);
    if (found != _frames.constEnd())
        return &found.value();
    // Clears every entry at 32, so the cache never holds more than 32 frames.
    if (_frames.size() >= 32)  // the list was resized many times: keep only the current sizes
        _frames.clear();
    const QRect itemRect(QPoint(0, 0), itemSize);
    const QSize area = itemSize - QSize(2 * kCardFrameLeft, 2 * kCardFrameTop);
    // An item too small for the frame yields null, and paint draws the frame directly.
    if (area.isEmpty())
        return nullptr;
    // Sized in device pixels: an area of 580 x 100 at ratio 2 is a 1160 x 200 pixmap.
    QPixmap pixels(area * ratio);
    pixels.setDevicePixelRatio(ratio);
    pixels.fill(Qt::transparent);
    {
        QPainter painter(&pixels);
        cardPaintFrame(&painter, cardRect(itemRect).translated(-kCardFrameLeft, -kCardFrameTop), fill, edge, edgeWidth);
    }
    return &_frames.insert(key, pixels).value();
}

void CardDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRectF card = cardRect(option.rect);
    const bool selected = option.state & QStyle::State_Selected;
    const bool hovered = option.state & QStyle::State_MouseOver;
    // Selection and focus in the accent of the page the list sits on; the theme's own pale
    // greens on a green page.
    const QColor accent = Looks::pageAccent(option.widget);
    // Pages on the theme's own accent use its soft greens; any other accent is mixed with the
    // surface colour.
    const bool green = accent == Palette::accent;
    const QColor selectedFill = green ? Palette::accentSoft : Paint::mix(accent, Palette::surface, 0.08);
    const QColor selectedEdge = green ? Palette::accentEdge : Paint::mix(accent, Palette::surface, 0.4);
    const QColor fill = selected ? selectedFill : hovered ? Palette::page : Palette::surface;
    // Focus shows only while the window is active.
    const bool focused = (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_Active);
    const QColor edge = focused ? accent : selected ? selectedEdge : Palette::border;
    const qreal edgeWidth = focused ? 2.0 : 1.0;

    if (_heights) {
        // A row painted for the first time is measured exactly; the view lays out again if it moved.
        _heights->shown(index, rowWidth(option), qobject_cast<QAbstractItemView*>(parent()));
    }
    if (_divided) {
        paintDividedRow(painter, option, index, fill, focused);
        return;
    }
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    // The cached copy is used only when the painter's copies land on whole pixels; otherwise the
    // frame is drawn directly.
    const QPixmap* cached = Paint::copiesLandWhole(painter) ? frame(option.rect.size(), fill, edge, edgeWidth, ratio) : nullptr;
    if (cached) {
        // Qt splits a copy of 96 rows or more across its worker threads and waits for them;
        // bands below that keep a scrolled frame on this thread.
        const QPoint at = option.rect.topLeft() + QPoint(kCardFrameLeft, kCardFrameTop);
        const int rows = cached->height();
        // 60 device rows map to a whole number of logical pixels at every ratio from 1 to 6: at
        // ratio 2, a 200-row pixmap is drawn as bands at offsets 0, 30, 60 and 90.
        const int band = 60;  // whole logical pixels at any whole pixel ratio up to 6
        for (int top = 0; top < rows; top += band)
            painter->drawPixmap(QPointF(at) + QPointF(0, top / ratio), *cached,
                                QRectF(0, top, cached->width(), qMin(band, rows - top)));
    } else {
        painter->save();
        cardPaintFrame(painter, card, fill, edge, edgeWidth);
        painter->restore();
    }

    if (_paintBody) {
        painter->save();
        const QRect body = bodyRect(option.rect);
        // Clipped to the card, so a body cannot paint outside its frame.
        painter->setClipRect(card.toAlignedRect());
        _paintBody(painter, body, index, option);
        painter->restore();
    }
}

void CardDelegate::paintDividedRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                                   const QColor& fill, bool focused) const
{
    // Divided rows have no rounded frame: a flat band inset 12 px at each side.
    const QRect row = option.rect.adjusted(12, 0, -12, 0);
    // Plain rows stay unfilled.
    if (fill != Palette::surface)
        painter->fillRect(row, fill);
    if (focused) {
        painter->save();
        painter->setPen(QPen(Looks::pageAccent(option.widget), 1));
        // Shrunk by one so the right and bottom of the outline stay inside the row.
        painter->drawRect(row.adjusted(0, 0, -1, -1));
        painter->restore();
    }
    // A divider under every row but the last.
    if (index.row() + 1 < index.model()->rowCount(index.parent()))
        painter->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), Palette::border);
    if (_paintBody) {
        painter->save();
        painter->setClipRect(row);
        // The row's 12 px inset is taken back off, so the body starts kPadding in from the item's
        // edge, half a gap in from top and bottom.
        _paintBody(painter, row.adjusted(kPadding - 12, kGap / 2, -(kPadding - 12), -kGap / 2), index, option);
        painter->restore();
    }
}

namespace {

// Return and Enter activate the current row, as a double click does.
class ActivatingFilter : public QObject {
public:
    // Parented to the view, so the filter is deleted with it.
    ActivatingFilter(QAbstractItemView* view, std::function<void(int)> activate)
        : QObject(view), _view(view), _activate(std::move(activate))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Consumed only when a current row exists; other keys go on to the view.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && _view->currentIndex().isValid()) {
                _activate(_view->currentIndex().row());
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QAbstractItemView* _view;
    std::function<void(int)> _activate;
};

}  // namespace

RecordList::RecordList(QAbstractItemModel* model, CardDelegate* cards, QWidget* parent)
    : QWidget(parent), _stack(new QStackedWidget), _cards(new RecordListView), _table(new RecordTableView),
      _breakpoint(Metrics::railBreakpoint)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_stack);

    _cards->setObjectName(QStringLiteral("cardView"));
    _cards->setModel(model);
    // Reparented to the card view, so rowWidth finds it as the parent and the delegate is deleted
    // with it.
    _cards->setItemDelegate(cards);
    cards->setParent(_cards);
    _cards->setProperty("cards", true);
    _cards->setUniformItemSizes(true);  // constant-time layout for long lists
    _cards->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _cards->setSelectionMode(QAbstractItemView::SingleSelection);
    _cards->setMouseTracking(true);
    _cards->setFrameShape(QFrame::NoFrame);
    _cards->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _cards->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // cards follow the width
    // Items are laid out again whenever the view is resized.
    _cards->setResizeMode(QListView::Adjust);

    _table->setObjectName(QStringLiteral("tableView"));
    _table->setModel(model);
    _table->setSelectionBehavior(QAbstractItemView::SelectRows);
    _table->setSelectionMode(QAbstractItemView::SingleSelection);
    _table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    _table->setAlternatingRowColors(true);
    _table->setShowGrid(false);
    _table->setWordWrap(false);
    _table->setFrameShape(QFrame::NoFrame);
    _table->setProperty("records", true);
    _table->verticalHeader()->hide();
    _table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Table rows have a fixed height of 44 px.
    _table->verticalHeader()->setDefaultSectionSize(44);
    _table->horizontalHeader()->setStretchLastSection(true);
    _table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    _table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    _stack->addWidget(_cards);
    _stack->addWidget(_table);

    // A click and Return or Enter in either view both emit activated with the row.
    for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(_cards), static_cast<QAbstractItemView*>(_table)}) {
        connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { emit activated(i.row()); });
        view->installEventFilter(new ActivatingFilter(view, [this](int row) { emit activated(row); }));
    }
    // Picks the first view from the window's width at construction.
    updateLayout();
}

void RecordList::setCardsOnly(bool cardsOnly)
{
    _cardsOnly = cardsOnly;
    updateLayout();
}

void RecordList::setBreakpoint(int width)
{
    _breakpoint = width;
    updateLayout();
}

bool RecordList::showsTable() const { return _stack->currentWidget() == _table; }

int RecordList::currentRow() const
{
    // Reads the view on show; -1 when it has no current index.
    const QAbstractItemView* view = showsTable() ? static_cast<QAbstractItemView*>(_table) : _cards;
    return view->currentIndex().isValid() ? view->currentIndex().row() : -1;
}

void RecordList::setCurrentRow(int row)
{
    QAbstractItemView* view = showsTable() ? static_cast<QAbstractItemView*>(_table) : _cards;
    // Both views share the model, so a row number means the same record in either.
    view->setCurrentIndex(view->model()->index(row, 0));
}

void RecordList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateLayout();
}

void RecordList::updateLayout()
{
    // The window's width decides, as it does for the shell's rail.
    const int width = window()->width();
    const bool table = !_cardsOnly && width >= _breakpoint && _table->model()->columnCount() > 1;
    QWidget* wanted = table ? static_cast<QWidget*>(_table) : _cards;
    if (_stack->currentWidget() != wanted) {
        // Read before switching, as currentRow asks whichever view is showing.
        const int row = currentRow();
        _stack->setCurrentWidget(wanted);
        // Only a real current row is carried over to the newly shown view.
        if (row >= 0)
            setCurrentRow(row);
    }
}

/*
 * Builds a page column's row widgets lazily. setRows deletes any earlier widgets, keeps the make
 * and estimate functions, and builds rows from the top until about kFirstReach pixels are filled.
 * Each row's height is cached for one width: a built row's comes from its widget and an unbuilt
 * row's from the estimate, and a new width drops every cached height. fill runs on resize, on show
 * and on each move of the nearest enclosing scroll area's vertical bar. It builds the rows that
 * reach the visible part plus a margin below, chains Tab through them in row order, places the
 * rows again, and asks for new geometry only when the total height changed.
 */
#include "shared/list/LazyColumn.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace {
// About a window's worth of rows is built with the column, so its first frame is whole.
constexpr int kFirstReach = 1500;

int exactHeight(QWidget* widget, int width)
{
    // The widget's own height for the width when it has one, else its size hint; never below its
    // minimum size hint.
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    return qMax(height, widget->minimumSizeHint().height());
}
}  // namespace

LazyColumn::LazyColumn(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

int LazyColumn::estimatedTextHeight(const QFontMetrics& metrics, qsizetype chars, int width)
{
    // Ceiling division on characters times the average advance: 100 characters of 7 px at a width
    // of 300 give (700 + 299) / 300 = 3 lines. Always at least one line, and a zero or negative
    // width counts as 1.
    const qint64 lines = qMax<qint64>(1, (qint64(chars) * metrics.averageCharWidth() + qMax(1, width) - 1) / qMax(1, width));
    // Capped at 2^24 px so a huge character count cannot overflow an int.
    return int(qMin<qint64>(lines * metrics.lineSpacing(), 1 << 24));
}

void LazyColumn::setRows(int count, Make make, Estimate estimate, int spacing)
{
    // QPointer yields null for a widget already destroyed elsewhere, so only live widgets are
    // deleted.
    for (Row& row : _rows)
        delete row.widget.data();
    _rows.assign(size_t(qMax(0, count)), Row{});
    _make = std::move(make);
    _estimate = std::move(estimate);
    _spacing = spacing;
    // Forces the next rowHeight call to drop every cached height.
    _width = -1;
    // Before this column has a width of its own, it builds for its parent's width, or for 800 px
    // when neither has one.
    const int width = this->width() > 0 ? this->width() : parentWidget() && parentWidget()->width() > 0 ? parentWidget()->width() : 800;
    // Each row starting above 1500 px is built: with 200 px rows and spacing 10, rows 0 to 7 are
    // built, since row 7 starts at 1470.
    for (int row = 0, y = 0; row < count && y < kFirstReach; ++row) {
        build(row);
        y += rowHeight(row, width) + _spacing;
    }
    chainFocus();
    updateGeometry();
    place();
}

QWidget* LazyColumn::rowWidget(int row) const
{
    return row >= 0 && row < count() ? _rows[size_t(row)].widget.data() : nullptr;
}

int LazyColumn::builtRows() const
{
    return int(std::count_if(_rows.begin(), _rows.end(), [](const Row& row) { return !row.widget.isNull(); }));
}

int LazyColumn::rowHeight(int row, int width) const
{
    // `row` must lie within count().
    Row& r = _rows[size_t(row)];
    if (width != _width) {
        for (Row& each : _rows)
            each.measured = false;
        _width = width;
    }
    if (!r.measured) {
        // Unbuilt rows take the estimate, clamped at 0, or 0 without an estimate; built rows are
        // measured from the widget itself.
        r.height = r.widget ? exactHeight(r.widget, width) : qMax(0, _estimate ? _estimate(row, width) : 0);
        r.measured = true;
    }
    return r.height;
}

void LazyColumn::measureAll(int width) const
{
    int total = 0;
    for (int row = 0; row < count(); ++row)
        total += rowHeight(row, width) + (row > 0 ? _spacing : 0);
    _total = total;
}

int LazyColumn::heightForWidth(int width) const
{
    measureAll(width);
    return _total;
}

QSize LazyColumn::sizeHint() const
{
    // Falls back to 400 px before any width has been measured.
    const int width = _width > 0 ? _width : 400;
    return {width, heightForWidth(width)};
}

QSize LazyColumn::minimumSizeHint() const { return {0, 0}; }

void LazyColumn::build(int row)
{
    Row& r = _rows[size_t(row)];
    if (r.widget || !_make)
        return;
    QWidget* widget = _make(row);
    widget->setParent(this);
    r.widget = widget;
    // The estimate cached for this row is dropped, so the next rowHeight reads the new widget.
    r.measured = false;
    // A child added to a parent that is already visible stays hidden until shown; rows built while
    // hidden are shown in showEvent.
    if (isVisible())
        widget->show();
}

void LazyColumn::place()
{
    const int width = this->width();
    if (width <= 0)
        return;
    int y = 0;
    for (int row = 0; row < count(); ++row) {
        const int height = rowHeight(row, width);
        // Unbuilt rows still advance y by their estimate, so each built row sits where it would if
        // every row were built.
        if (QWidget* widget = _rows[size_t(row)].widget)
            widget->setGeometry(0, y, width, height);
        y += height + _spacing;
    }
}

void LazyColumn::fill()
{
    const int width = this->width();
    // The part of this column not clipped away by the scroll area, in this column's coordinates.
    const QRect seen = visibleRegion().boundingRect();
    if (width <= 0 || seen.isEmpty())
        return;
    const int reachTop = seen.top();
    // The reach goes half a screen below the view, at least 200 px: seen from 1000 with height 600
    // reaches 1000 + 599 + 300 = 1899.
    const int reachBottom = seen.bottom() + qMax(seen.height() / 2, 200);
    bool built = false;
    int y = 0;
    // The rows in reach, and the one after them, so Tab from the last has somewhere to go.
    for (int row = 0; row < count(); ++row) {
        // Taken before y moves on, so the first row starting past the reach is still built, and
        // the loop then stops.
        const bool after = y > reachBottom;
        const int height = rowHeight(row, width);
        // Rows ending above the view are skipped; only rows not yet built are built.
        if (y + height >= reachTop && !_rows[size_t(row)].widget) {
            build(row);
            built = true;
        }
        if (after)
            break;
        y += height + _spacing;
    }
    if (!built)
        return;
    chainFocus();
    const int before = _total;
    // Rows just built change from estimated to measured heights, so the total and the positions
    // are computed again.
    measureAll(width);
    place();
    if (_total != before)
        updateGeometry();
}

void LazyColumn::chainFocus()
{
    // Rows are built in the order they are reached, not in their own: Tab follows the rows.
    QWidget* previous = nullptr;
    for (const Row& row : _rows) {
        if (!row.widget)
            continue;
        // Only descendants that take Tab focus enter the chain, each row's in findChildren order.
        for (QWidget* child : row.widget->findChildren<QWidget*>()) {
            if (!(child->focusPolicy() & Qt::TabFocus))
                continue;
            if (previous)
                QWidget::setTabOrder(previous, child);
            previous = child;
        }
    }
}

void LazyColumn::watchScrollArea()
{
    // Connects once; the QPointer becomes null if that area is destroyed.
    if (_area)
        return;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up)) {
            _area = area;
            // The view has already moved when this runs: the rows come before the frame paints.
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::fill);
            return;
        }
}

void LazyColumn::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
    fill();
}

void LazyColumn::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    // Rows built while the column was hidden were never shown.
    for (const Row& row : _rows)
        if (row.widget)
            row.widget->show();
    fill();
}

bool LazyColumn::event(QEvent* event)
{
    // A built row asked for another size (its text changed, its style arrived).
    if (event->type() == QEvent::LayoutRequest) {
        for (Row& row : _rows)
            if (row.widget)
                row.measured = false;
        const int before = _total;
        // Falls back to the last measured width while this column has none.
        measureAll(width() > 0 ? width() : _width);
        place();
        if (_total != before)
            updateGeometry();
    }
    return QWidget::event(event);
}

#include "shared/list/RecordViews.h"

#include "shared/list/RecordList.h"

#include <QResizeEvent>
#include <QScrollBar>

PlaceKeeper::~PlaceKeeper()
{
    for (const QMetaObject::Connection& link : std::as_const(_links))
        QObject::disconnect(link);
}

void PlaceKeeper::follow(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& link : std::as_const(_links))
        QObject::disconnect(link);
    _links.clear();
    _place = {};
    _current = {};
    if (!model)
        return;
    // Connected after the view's own: the view has dropped its current row by the time the
    // reset reaches here, and put nothing in its place.
    _links << QObject::connect(model, &QAbstractItemModel::modelAboutToBeReset, _view, [this] {
        remember(false);
        rememberCurrent();
    });
    _links << QObject::connect(model, &QAbstractItemModel::modelReset, _view, [this] { restoreCurrent(); });
    // A rearrangement keeps the current row itself (a persistent index); the place read is
    // found again by record.
    _links << QObject::connect(model, &QAbstractItemModel::layoutAboutToBeChanged, _view, [this] { remember(false); });
}

bool PlaceKeeper::keeps() const
{
    const QAbstractItemModel* model = _view->model();
    return model && model->rowCount(_view->rootIndex()) > 0;
}

void PlaceKeeper::remember(bool byShare)
{
    // A place not put back yet (the rows came twice before a layout, or went for a while) is
    // still the one read.
    if (_place.record.isValid() || _place.atEnd || !keeps())
        return;
    const QScrollBar* bar = _view->verticalScrollBar();
    if (bar->value() == 0)
        return;  // the top of the list stays the top
    if (bar->value() >= bar->maximum() && (byShare || _followsEnd)) {
        _place.atEnd = true;  // the end stays in view
        return;
    }
    Place place;
    place.at = ReadingPlace::of(_view);
    place.record = KeptRecord::at(_view->model(), place.at.row, _view->rootIndex());
    place.byShare = byShare;
    _place = place;
}

bool PlaceKeeper::restore()
{
    QAbstractItemModel* model = _view->model();
    if (!keeps())
        return false;  // kept until rows come
    const Place place = std::exchange(_place, Place{});
    QScrollBar* bar = _view->verticalScrollBar();
    if (place.atEnd) {
        bar->setValue(bar->maximum());
        return true;
    }
    if (!place.record.isValid())
        return false;
    // A new width leaves the rows where they were; a reload's are found by their records.
    bool own = place.byShare;
    const int row = place.byShare ? place.at.row : place.record.findIn(model, _view->rootIndex(), &own);
    if (row < 0)
        return false;  // nothing read is left: the screen shows the new rows as it will
    const int height = _view->visualRect(model->index(row, 0, _view->rootIndex())).height();
    int top = place.byShare ? place.at.topAt(height) : place.at.top;
    if (!own)
        top = qMax(top, 0);  // its neighbour in its place, from its start
    ReadingPlace::scrollTo(_view, row, top);
    return true;
}

void PlaceKeeper::rememberCurrent()
{
    if (_current.isValid())
        return;
    const QModelIndex current = _view->currentIndex();
    if (!current.isValid())
        return;
    _current = KeptRecord::at(_view->model(), current.row(), current.parent());
    _currentColumn = current.column();
    _currentSelected = _view->selectionModel() && _view->selectionModel()->isSelected(current);
}

void PlaceKeeper::restoreCurrent()
{
    QAbstractItemModel* model = _view->model();
    QItemSelectionModel* selection = _view->selectionModel();
    if (!_current.isValid() || !selection || !keeps())
        return;
    const KeptRecord kept = std::exchange(_current, KeptRecord{});
    const int row = kept.findIn(model, _view->rootIndex());
    if (row < 0)
        return;
    const QModelIndex index = model->index(row, qBound(0, _currentColumn, model->columnCount(_view->rootIndex()) - 1), _view->rootIndex());
    // Through the view, which then knows its current row is set: the focus coming back does
    // not put it on the first row. The place read is put back by itself: the current row does
    // not scroll the view to it.
    const bool scrolls = _view->hasAutoScroll();
    _view->setAutoScroll(false);
    _view->setCurrentIndex(index);
    _view->setAutoScroll(scrolls);
    if (!_currentSelected)
        selection->clearSelection();
}

RecordListView::RecordListView(QWidget* parent) : QListView(parent), _keeper(this) {}

void RecordListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    _keeper.follow(model);
}

void RecordListView::doItemsLayout()
{
    QListView::doItemsLayout();
    // Rows measured in this pass are laid out where they are: no shift is owed for them.
    if (_keeper.restore())
        if (auto* cards = qobject_cast<CardDelegate*>(itemDelegate()))
            cards->placeKept();
}

void RecordListView::resizeEvent(QResizeEvent* event)
{
    // Rows of one height keep their places through a new width by themselves.
    const bool newWidth = event->oldSize().width() != event->size().width() && !uniformItemSizes();
    if (newWidth)
        _keeper.remember(true);
    QListView::resizeEvent(event);
    // The heights follow the width: laid out now, around the card being read, which is
    // measured first so that it lands as deep into it as it was.
    if (newWidth && _keeper.keeps()) {
        if (auto* cards = qobject_cast<CardDelegate*>(itemDelegate()); cards && _keeper.pendingRow() >= 0)
            cards->measureNow(model()->index(_keeper.pendingRow(), 0, rootIndex()));
        doItemsLayout();
    }
}

RecordTableView::RecordTableView(QWidget* parent) : QTableView(parent), _keeper(this) {}

void RecordTableView::setModel(QAbstractItemModel* model)
{
    disconnect(_resetLink);
    QTableView::setModel(model);
    _keeper.follow(model);
    // A table lays out nothing after a reset (its root stays the same): the place read is put
    // back once its headers know the new rows.
    if (model)
        _resetLink = connect(model, &QAbstractItemModel::modelReset, this, [this] { doItemsLayout(); });
}

void RecordTableView::doItemsLayout()
{
    QTableView::doItemsLayout();
    _keeper.restore();
}

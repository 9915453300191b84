#include "shared/list/ReadingPlace.h"

#include <QAbstractItemView>
#include <QScrollBar>
#include <climits>

int ReadingPlace::topRow(const QAbstractItemView* view)
{
    const QAbstractItemModel* model = view->model();
    const int rows = model ? model->rowCount(view->rootIndex()) : 0;
    if (rows == 0)
        return -1;
    // The last row whose top is at or above the view's. Only the tops are read: they are the
    // last layout's, while a row's height (and so what indexAt finds) may already be asked at a
    // new width, where a card read deep inside may end above the view's top. A row not laid out
    // yet counts as below.
    auto topOf = [&](int row) {
        const QRect rect = view->visualRect(model->index(row, 0, view->rootIndex()));
        return rect.isValid() ? rect.top() : INT_MAX;
    };
    if (topOf(0) == INT_MAX)
        return -1;
    int low = 0;
    int high = rows - 1;
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (topOf(middle) <= 0)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

ReadingPlace ReadingPlace::of(const QAbstractItemView* view)
{
    ReadingPlace place;
    place.row = topRow(view);
    if (place.row < 0)
        return place;
    const QAbstractItemModel* model = view->model();
    place.top = view->visualRect(model->index(place.row, 0, view->rootIndex())).top();
    const QScrollBar* bar = view->verticalScrollBar();
    const int next = place.row + 1 < model->rowCount(view->rootIndex())
                         ? view->visualRect(model->index(place.row + 1, 0, view->rootIndex())).top()
                         : bar->maximum() + bar->pageStep() - bar->value();
    place.height = qMax(1, next - place.top);
    return place;
}

int ReadingPlace::topAt(int height) const
{
    if (top >= 0 || this->height <= 0 || height <= 0)
        return top;
    return int(qMax<qint64>(qint64(top) * height / this->height, 1 - qint64(height)));
}

void ReadingPlace::scrollTo(QAbstractItemView* view, int row, int wanted)
{
    if (row < 0 || !view->model() || row >= view->model()->rowCount(view->rootIndex()))
        return;
    const QModelIndex index = view->model()->index(row, 0, view->rootIndex());
    if (view->verticalScrollMode() == QAbstractItemView::ScrollPerItem) {
        view->scrollTo(index, QAbstractItemView::PositionAtTop);  // whole rows: its top at the view's
        return;
    }
    const int now = view->visualRect(index).top();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->value() + now - wanted);
}

#include "shared/list/RowHeights.h"

#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace {
// Calls `changed` when the widget it watches is drawn in another font (set on it, or by a style
// sheet). A style change that keeps the font keeps the heights: a window's resize repolishes.
class LookWatcher : public QObject {
public:
    explicit LookWatcher(std::function<void()> changed) : _changed(std::move(changed)) {}
    void watch(QWidget* widget)
    {
        _font = widget->font();
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
            if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->font() != _font) {
                _font = widget->font();
                _changed();
            }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> _changed;
    QFont _font;
};
}  // namespace

RowHeights::RowHeights(Measure measure) : _measure(std::move(measure)) {}

RowHeights::~RowHeights() = default;

void RowHeights::watch(const QAbstractItemView* view)
{
    if (!view || _watchedView == view)
        return;
    if (_watchedView && _viewWatcher)
        const_cast<QAbstractItemView*>(_watchedView.data())->removeEventFilter(_viewWatcher.get());
    _watchedView = view;
    if (!_viewWatcher)
        _viewWatcher = std::make_unique<LookWatcher>([this] { clear(); });
    // The heights were measured in the view's font: another font measures anew.
    static_cast<LookWatcher*>(_viewWatcher.get())->watch(const_cast<QAbstractItemView*>(view));
}

void RowHeights::clear() { _widths.clear(); }

void RowHeights::forgetRows(int first, int last)
{
    for (AtWidth& at : _widths)
        for (int r = qMax(0, first); r <= last && r < int(at.rows.size()); ++r)
            at.rows[size_t(r)] = Row{};
}

void RowHeights::watch(const QAbstractItemModel* model)
{
    if (_model == model)
        return;
    if (_model)
        QObject::disconnect(_model, nullptr, &_watcher, nullptr);
    _model = model;
    clear();
    if (!model)
        return;
    // Any change of the rows' order or count forgets them all; a changed row is measured again.
    const auto forgetAll = [this] { clear(); };
    QObject::connect(model, &QAbstractItemModel::modelReset, &_watcher, forgetAll);
    QObject::connect(model, &QAbstractItemModel::layoutChanged, &_watcher, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &_watcher, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &_watcher, forgetAll);
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &_watcher, forgetAll);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &_watcher,
                     [this](const QModelIndex& from, const QModelIndex& to) { forgetRows(from.row(), to.row()); });
}

RowHeights::Row& RowHeights::row(const QModelIndex& index, int width)
{
    watch(index.model());
    auto at = std::find_if(_widths.begin(), _widths.end(), [width](const AtWidth& a) { return a.width == width; });
    if (at == _widths.end()) {
        if (_widths.size() >= 3)
            _widths.erase(_widths.begin());
        _widths.push_back({width, {}});
        at = _widths.end() - 1;
    }
    const size_t count = size_t(qMax(0, index.model()->rowCount(index.parent())));
    if (at->rows.size() != count)
        at->rows.assign(count, Row{});
    static Row none;
    if (index.row() < 0 || size_t(index.row()) >= count)
        return none = Row{};
    return at->rows[size_t(index.row())];
}

int RowHeights::height(const QModelIndex& index, int width, const QAbstractItemView* view, int gap)
{
    watch(view);
    Row& known = row(index, width);
    const int r = index.row();
    if (r == 0)
        _passTop = 0;
    else if (r == _passRow + 1 && _passTop >= 0)
        _passTop += _passHeight;
    else
        _passTop = -1;
    _passRow = r;
    if (known.height < 0)
        known.height = _measure(index, width, false, &known.exact);
    if (!known.exact && _passTop >= 0 && view) {
        const qint64 top = view->verticalScrollBar()->value();
        const qint64 shown = view->viewport()->height();
        if (_passTop < top + 2 * shown && _passTop + known.height > top - shown) {
            const int before = known.height;
            bool exact = true;
            known.height = _measure(index, width, true, &exact);
            known.exact = true;
            ++_exactMeasures;
            // A row wholly above the view's top moves what is read: the view scrolls by as much.
            if (_passTop + before <= top && known.height != before)
                keepPlace(known.height - before, const_cast<QAbstractItemView*>(view));
        }
    }
    _passHeight = known.height + gap;
    return known.height;
}

void RowHeights::shown(const QModelIndex& index, int width, QAbstractItemView* view)
{
    watch(view);
    Row& known = row(index, width);
    if (known.height >= 0 && known.exact)
        return;
    const int before = known.height;
    bool exact = true;
    known.height = _measure(index, width, true, &exact);
    known.exact = true;
    ++_exactMeasures;
    if (before < 0 || before == known.height || !view)
        return;
    // A row that starts above the view's top moves what is read below it: the view scrolls by
    // as much once it has laid the rows out again.
    keepPlace(view->visualRect(index).top() < 0 ? known.height - before : 0, view);
}

void RowHeights::keepPlace(int shift, QAbstractItemView* view)
{
    _shiftAbove += shift;
    _view = view;
    if (_changePending)
        return;
    _changePending = true;
    QTimer::singleShot(0, view, [this] { applyChanges(); });
}

void RowHeights::applyChanges()
{
    _changePending = false;
    const int shift = std::exchange(_shiftAbove, 0);
    if (!_view)
        return;
    QScrollBar* bar = _view->verticalScrollBar();
    const int value = bar->value();
    const bool atEnd = value > 0 && value >= bar->maximum();
    _view->doItemsLayout();
    // The end stays in view (End was pressed, or the list was read to its end); else what was
    // read stays where it was.
    if (atEnd)
        bar->setValue(bar->maximum());
    else if (shift != 0)
        bar->setValue(value + shift);
    _view->viewport()->update();
}

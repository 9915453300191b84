#pragma once
// Heights of a list's rows that take a long text's layout. A view asks every row's height on
// each layout pass (a reply, a reload, a width change); laying out thousands of long texts each
// time blocks the window. Here each row is measured once per width, rows not shown yet get a
// cheap estimate, and a row is measured exactly when it is first shown (painted); a changed
// height is then handed to the view, which keeps the reading place.
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QModelIndex;

class RowHeights {
public:
    // A row's height at `width`: when `exact` is false a cheap estimate may come back, and
    // `*isExact` says whether it is the exact height (a short text may be exact for free).
    using Measure = std::function<int(const QModelIndex& index, int width, bool exact, bool* isExact)>;
    explicit RowHeights(Measure measure);
    ~RowHeights();

    // The height known for the row at `width` (measured or estimated once, then kept). `view`
    // lays its rows out asking them in order from the first: the rows that will lie in its view,
    // and a screenful around it, are measured exactly then. `gap` is what the view adds to each.
    int height(const QModelIndex& index, int width, const QAbstractItemView* view, int gap = 0);
    // The row is on screen in `view` at `width`: measured exactly if it was only estimated. A
    // changed height makes `view` lay its rows out again, after this paint.
    void shown(const QModelIndex& index, int width, QAbstractItemView* view);
    // Everything kept is forgotten (the rows' texts or the font changed). A view whose font or
    // style changes forgets by itself.
    void clear();
    // The view put the row it reads back in place after laying out: no shift is owed.
    void placeKept() { _shiftAbove = 0; }

    // Exact measurements made so far, for the tests' count of what a list costs.
    qint64 exactMeasures() const { return _exactMeasures; }

private:
    struct Row {
        int height = -1;  // -1: not asked yet
        bool exact = false;
    };
    struct AtWidth {
        int width;
        std::vector<Row> rows;
    };
    Row& row(const QModelIndex& index, int width);
    // `view` lays its rows out again after this pass, scrolled by `shift` unless at its end.
    void keepPlace(int shift, QAbstractItemView* view);
    void watch(const QAbstractItemModel* model);
    void watch(const QAbstractItemView* view);
    void forgetRows(int first, int last);
    void applyChanges();

    Measure _measure;
    QObject _watcher;  // the model's signals reach this object's rows while it lives
    QPointer<const QAbstractItemModel> _model;
    QPointer<const QAbstractItemView> _watchedView;
    std::unique_ptr<QObject> _viewWatcher;  // forgets on the view's font or style change
    // The last widths asked (a view asks at its width with and without its scroll bar).
    std::vector<AtWidth> _widths;
    qint64 _exactMeasures = 0;
    // The layout pass under way: the last row asked, its top and its height with the gap (-1:
    // the rows were not asked in order, and the tops are unknown).
    int _passRow = -1;
    qint64 _passTop = -1;
    int _passHeight = 0;
    // Rows whose exact height differs from what the view laid out, by view, and how much of
    // that difference lies above each view's first row in sight.
    QPointer<QAbstractItemView> _view;
    int _shiftAbove = 0;
    bool _changePending = false;
};

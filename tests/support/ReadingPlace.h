#pragma once
// Where a reader is in a list of cards of differing heights, and the check that a resize or a
// reload leaves them there: the card at the top stays at the top, as deep into it by share.
#include <QAbstractItemView>
#include <QScrollBar>
#include <QTest>
#include <QWidget>
#include <functional>

namespace ReadingPlaceCheck {

struct Place {
    int row = -1;
    int top = 0;     // the card's top in the viewport (negative: scrolled into it)
    int height = 0;  // the card's height, its gap included
};

inline Place of(const QAbstractItemView* view)
{
    const QModelIndex top = view->indexAt(QPoint(view->viewport()->width() / 2, 0));
    if (!top.isValid())
        return {};
    const QRect rect = view->visualRect(top);
    return {top.row(), rect.top(), rect.height()};
}

// The list settled after measuring what it shows: painted, and the event loop served until the
// card at the top stays put.
inline void settle(QAbstractItemView* view)
{
    Place last = of(view);
    for (int turn = 0; turn < 20; ++turn) {
        view->viewport()->repaint();
        QTest::qWait(30);
        const Place now = of(view);
        if (now.row == last.row && now.top == last.top && now.height == last.height)
            return;
        last = now;
    }
}

// The card `before` read is still at the top of `view`: by share of its height after a resize
// (`byShare`), at the same top after a reload, within a line (a card measured after it was
// estimated keeps its top while its height changes).
inline bool holds(const QAbstractItemView* view, const Place& before, bool byShare, QString* told)
{
    const Place now = of(view);
    const int expected = byShare && before.height > 0 ? int(qint64(before.top) * now.height / before.height) : before.top;
    *told = QStringLiteral("card %1 at %2 (height %3) became card %4 at %5 (height %6), expected at %7")
                .arg(before.row).arg(before.top).arg(before.height).arg(now.row).arg(now.top).arg(now.height).arg(expected);
    return now.row == before.row && qAbs(now.top - expected) <= 16;
}

// Scrolled into the middle of the list, the card at the top stays through `change` (a resize
// when `byShare`, else a reload). Sets a test failure and returns false when it does not.
inline bool keptThrough(QAbstractItemView* view, bool byShare, const std::function<void()>& change)
{
    settle(view);
    const Place before = of(view);
    if (before.row < 0) {
        QTest::qFail("no card at the top of the list", __FILE__, __LINE__);
        return false;
    }
    change();
    settle(view);
    QString told;
    if (!holds(view, before, byShare, &told)) {
        QTest::qFail(qPrintable(told), __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Puts the list's top inside a card halfway down: `depth` pixels into the card there.
inline void scrollToMiddle(QAbstractItemView* view, int depth)
{
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    settle(view);
    const Place place = of(view);
    if (place.row >= 0)
        bar->setValue(bar->value() + place.top + qMin(depth, place.height / 2));
    settle(view);
}

}  // namespace ReadingPlaceCheck

#pragma once

class QAbstractItemView;

// Where a column of rows of differing heights is read: the row at the view's top, where its top
// lies (above the view's top while the reader is inside it) and its height as laid out, with the
// gap. A view that lays its rows out again (a new width, a reload, a row measured) puts that row
// back with it, so the card being read stays where it is on the screen.
struct ReadingPlace {
    int row = -1;
    int top = 0;
    int height = 0;

    // The row whose card shows at the view's top, or -1 when the view has no rows.
    static int topRow(const QAbstractItemView* view);
    // The view's place by its last layout. The height is where the next row starts: the view
    // may already ask a row's own height at a new width.
    static ReadingPlace of(const QAbstractItemView* view);

    // Where the row's top goes once it is `height` tall (with the gap): where it was, or, for a
    // reader inside it, as far into it by share, never past its end.
    int topAt(int height) const;
    // Scrolls `view`, laid out again, so that the row's top is at `wanted`.
    static void scrollTo(QAbstractItemView* view, int row, int wanted);
};

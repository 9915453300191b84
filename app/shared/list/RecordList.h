#pragma once
#include <QHash>
#include <QPixmap>
#include <QStyledItemDelegate>
#include <QWidget>
#include <functional>
#include <memory>

#include "shared/list/RowHeights.h"

class QAbstractItemModel;
class QListView;
class QStackedWidget;
class QTableView;

// Paints one record as a card: the rounded surface, hover, selection and focus ring come from
// here; `paintBody` draws the record's content inside the card's padded rectangle.
class CardDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter* painter, const QRect& body, const QModelIndex& index,
                                       const QStyleOptionViewItem& option)>;
    CardDelegate(int height, Painter paintBody, QObject* parent = nullptr);
    void setHeight(int height) { _height = height; }
    // Cards as tall as their content: `rowHeight` gives a row's height (without the gap) for the
    // list's width. The list must then lay out rows of differing heights.
    using RowHeight = std::function<int(const QModelIndex& index, int width)>;
    void setRowHeight(RowHeight rowHeight) { _rowHeight = std::move(rowHeight); }
    // Cards as tall as a long text they hold: heights kept per row and width, estimated until
    // the row is painted (see RowHeights).
    void setRowHeights(RowHeights::Measure measure);
    const RowHeights* rowHeights() const { return _heights.get(); }
    // For a view that keeps the row being read in its place: that row measured now at the
    // view's width, and, once the view has put it back after a layout, the shifts the heights
    // measured during that layout owed are void.
    void measureNow(const QModelIndex& index);
    void placeKept();
    // Plain rows separated by one-pixel dividers in place of cards.
    void setDividedRows(bool divided) { _divided = divided; }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int kGap = 8;      // between cards
    static constexpr int kPadding = 14; // inside a card

    // The card drawn in a row's rectangle, and the padded body inside it that `paintBody`
    // gets; delegates that hit-test buttons in their cards use the same rectangles.
    static QRectF cardRect(const QRect& itemRect);
    static QRect bodyRect(const QRect& itemRect);

    // How many card frames are kept drawn (one per size, state and pixel ratio).
    int cachedFrames() const { return int(_frames.size()); }

private:
    int rowWidth(const QStyleOptionViewItem& option) const;
    void paintDividedRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                         const QColor& fill, bool focused) const;
    // The antialiased rounded frame costs more than the rest of a card: it is drawn once per
    // size, colours and pixel ratio and then copied.
    const QPixmap* frame(const QSize& itemSize, const QColor& fill, const QColor& edge, qreal edgeWidth, qreal ratio) const;

    struct FrameKey {
        QSize size;
        QRgb fill;
        QRgb edge;
        qreal edgeWidth;
        qreal ratio;
        bool operator==(const FrameKey&) const = default;
        friend size_t qHash(const FrameKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.size.width(), key.size.height(), key.fill, key.edge, key.edgeWidth, key.ratio);
        }
    };

    int _height;
    RowHeight _rowHeight;
    std::unique_ptr<RowHeights> _heights;
    bool _divided = false;
    Painter _paintBody;
    mutable QHash<FrameKey, QPixmap> _frames;
};

// A list of records shown as cards below the breakpoint and as a table from it (768 logical
// pixels unless told otherwise), over one model. A click, a double click or Return on a row
// activates it. Screens that only have cards call setCardsOnly().
class RecordList : public QWidget {
    Q_OBJECT
public:
    explicit RecordList(QAbstractItemModel* model, CardDelegate* cards, QWidget* parent = nullptr);

    void setCardsOnly(bool cardsOnly);
    void setBreakpoint(int width);
    bool showsTable() const;
    QListView* cardView() const { return _cards; }
    QTableView* tableView() const { return _table; }
    // The row under the keyboard focus, or -1.
    int currentRow() const;
    void setCurrentRow(int row);

signals:
    void activated(int row);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateLayout();

    QStackedWidget* _stack;
    QListView* _cards;
    QTableView* _table;
    int _breakpoint;
    bool _cardsOnly = false;
};

#pragma once
#include <QAbstractListModel>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QMargins>
#include <QListView>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "shared/list/ReadingPlace.h"
#include "shared/list/RecordKey.h"

class QAbstractButton;
class QFontMetrics;
class QPushButton;

// Rows whose text comes from a function: a list of records that live elsewhere (a page's state)
// shown without a copy. DisplayRole is a row's text as a reader should hear it: a card's long-form
// text and a few lines about it, capped. `keys` name the rows' records (RecordKeyRole).
class TextRowsModel : public QAbstractListModel {
public:
    using Text = std::function<QString(int row)>;
    explicit TextRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    void setRows(int count, Text text, QStringList keys);
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : _count; }
    QVariant data(const QModelIndex& index, int role) const override;

private:
    int _count = 0;
    Text _text;
    QStringList _keys;
};

// A column of cards of differing heights (long-form texts) over a model, painted by a delegate.
// The column is one Tab stop: the arrows move from card to card in order, and the current card's
// actions are real buttons that follow the column in the Tab chain. A card is measured once per
// width when it comes near the view and estimated before; when a measurement moves the cards, the
// card being read stays where it is on the screen (scrolling up, a resize, a taller window).
class CardColumn : public QListView {
    Q_OBJECT
public:
    // A card's height without the gap between cards, for the list's width.
    using Height = std::function<int(int row, int width)>;
    struct Action {
        QString text;
        QString name;  // the button's object name
        std::function<void(int row)> run;
        // Its look beyond the plain button (a kit style, an icon), given to its buttons, painted and live.
        std::function<void(QPushButton*)> dress = {};
    };
    using Actions = std::function<QList<Action>(int row)>;

    // One block of wrapped text in a card: its height and its painting come from the same place.
    struct Block {
        QString text;
        QFont font;
        QColor colour;
        int rightReserve = 0;  // room kept free at the block's right (an icon beside it)
    };
    static constexpr int kBlockSpacing = 4;
    static int blocksHeight(const QList<Block>& blocks, int width);
    // Paints the blocks from the top of `area`; returns the y below the last.
    static int paintBlocks(QPainter* painter, const QRect& area, const QList<Block>& blocks);

    // The height `chars` characters of wrapped text take at `width` in `metrics`' font, by their
    // average advance: an estimate that reads no text.
    static int estimatedTextHeight(const QFontMetrics& metrics, qsizetype chars, int width);
    // The same from the font's average advance and line spacing, read once for thousands of rows.
    static int estimatedTextHeight(int averageCharWidth, int lineSpacing, qsizetype chars, int width);

    static constexpr int kActionHeight = 32;
    static constexpr int kActionSpacing = 8;

    explicit CardColumn(QWidget* parent = nullptr);

    // `exact` is asked once per row and width, for the rows near the view; `estimate` stands in
    // for the others and must read little.
    void setHeights(Height exact, Height estimate);
    // Cards painted by `cards`, as tall as the heights above give.
    void setCardDelegate(class CardDelegate* cards);

    // Cards whose body is a few blocks of text inside `inset`, painted and measured by the
    // column itself; `decorate` paints what else the body shows (an icon, a date) in the inset.
    // Divided rows in place of cards when `divided`.
    using Blocks = std::function<QList<Block>(int row)>;
    using Decorate = std::function<void(QPainter* painter, const QRect& body, int row)>;
    void setTextCards(Blocks blocks, Height estimate, Decorate decorate = {}, QMargins inset = {}, bool divided = false);
    // The body of a card at `itemRect` (the delegate's), before the inset.
    QRect bodyOf(const QRect& itemRect) const;
    // The buttons a card shows at the bottom right of its body.
    void setActions(Actions actions);
    bool hasActions(int row) const;

    // The height the layout gives a row at `width`: measured, or estimated while not yet.
    int rowHeight(int row, int width) const;
    bool isMeasured(int row) const;
    // The row's height at the current width, measured now.
    int exactHeight(int row) const;
    // The first row whose card shows in the view, or -1.
    int firstVisibleRow() const;

    // The actions' places in a card at `itemRect`, right to left from the body's bottom right.
    QList<QRect> actionRects(int row, const QRect& itemRect) const;
    // Paints the actions' buttons of a card the delegate just painted; the current card's are
    // the real buttons over it.
    void paintActions(QPainter* painter, const QRect& itemRect, int row) const;
    // The current card's buttons (empty when it has none).
    QList<QPushButton*> actionButtons() const { return _buttons; }

    // This column shows the rows of `old` built anew (a reload's): the card read there is put
    // where it was once this one is laid out on screen, found by its record where rows came,
    // went or moved around it. A reload of the column's own rows keeps it the same way.
    void takePlace(const CardColumn* old);

    void setModel(QAbstractItemModel* model) override;
    void doItemsLayout() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void forget();
    // Measures the rows in and near the view, laying the column out again around the card read.
    void settle();
    void relayoutKeeping(int row, int top);
    // Lays the column out at the viewport's new width with the card of `place` in its place.
    void keepAtNewWidth(const ReadingPlace& place);
    // Puts the place taken from an old column back, once the rows show; whether it did.
    bool placeTaken();
    // Keeps `place`, read in `rows` (the column's own model unless told), for the rows to come.
    void keepForReload(const ReadingPlace& place, const QAbstractItemModel* rows = nullptr);
    int actionWidth(const Action& action) const;
    void placeActions();
    int actionAt(int row, const QPoint& point) const;
    QPushButton* stamp() const;
    QPushButton* stamp(const Action& action) const;

    Blocks _blocks;
    Decorate _decorate;
    QMargins _inset;
    bool _divided = false;
    Height _exact;
    Height _estimate;
    Actions _actions;
    mutable std::vector<int> _heights;  // at _width: measured, or estimated; -1 while neither
    mutable std::vector<bool> _measured;
    mutable int _width = -1;
    int _layoutWidth = -1;  // the viewport's width at the last layout
    std::optional<ReadingPlace> _taken;  // from before a reload, until the rows show
    KeptRecord _takenRecord;             // the record read there
    bool _settling = false;
    int _actionsRow = -1;
    QList<QPushButton*> _buttons;
    mutable QPointer<QPushButton> _stamp;
    mutable QHash<QString, QPointer<QPushButton>> _dressedStamps;  // by the action's name
    mutable QHash<std::pair<QString, QString>, int> _actionWidths;  // by name and text
    QFont _measuredFont;  // the font the heights were measured in
    int _pressedRow = -1;
    int _pressedAction = -1;
    QList<QMetaObject::Connection> _modelLinks;
};

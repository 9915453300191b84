#include "shared/list/CardColumn.h"

#include "shared/controls/Mnemonics.h"
#include "shared/controls/ServiceText.h"
#include "shared/list/RecordList.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTimer>

void TextRowsModel::setRows(int count, Text text, QStringList keys)
{
    beginResetModel();
    _count = qMax(0, count);
    _text = std::move(text);
    _keys = std::move(keys);
    endResetModel();
}

QVariant TextRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= _count || !_text)
        return {};
    if (role == RecordKeyRole)
        return index.row() < _keys.size() ? _keys[index.row()] : QString();
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return cappedServiceText(_text(index.row()), kMaxMessageBodyChars + 2 * kMaxServiceTextChars);
    return {};
}

int CardColumn::blocksHeight(const QList<Block>& blocks, int width)
{
    int height = 0;
    for (const Block& block : blocks)
        height += (height > 0 ? kBlockSpacing : 0) + longFormHeight(block.text, block.font, qMax(1, width - block.rightReserve));
    return height;
}

int CardColumn::paintBlocks(QPainter* painter, const QRect& area, const QList<Block>& blocks)
{
    int y = area.top();
    for (const Block& block : blocks) {
        if (y > area.top())
            y += kBlockSpacing;
        const int width = qMax(1, area.width() - block.rightReserve);
        const int height = longFormHeight(block.text, block.font, width);
        // Only what the clip shows is laid out for painting.
        if (!painter->hasClipping() || painter->clipBoundingRect().intersects(QRectF(area.left(), y, width, height))) {
            painter->setFont(block.font);
            painter->setPen(block.colour);
            paintLongForm(painter, QRect(area.left(), y, width, height), block.text);
        }
        y += height;
    }
    return y;
}

int CardColumn::estimatedTextHeight(const QFontMetrics& metrics, qsizetype chars, int width)
{
    return estimatedTextHeight(metrics.averageCharWidth(), metrics.lineSpacing(), chars, width);
}

int CardColumn::estimatedTextHeight(int averageCharWidth, int lineSpacing, qsizetype chars, int width)
{
    const qint64 lines = qMax<qint64>(1, (qint64(chars) * averageCharWidth + qMax(1, width) - 1) / qMax(1, width));
    return int(qMin<qint64>(lines * lineSpacing, 1 << 24));
}

CardColumn::CardColumn(QWidget* parent) : QListView(parent)
{
    setUniformItemSizes(false);
    setLayoutMode(SinglePass);
    setResizeMode(Fixed);  // a new width is laid out here, at once, around the card being read
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSelectionMode(SingleSelection);
    setEditTriggers(NoEditTriggers);
    setTabKeyNavigation(false);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setProperty("cards", true);
    // A wheel notch moves a few lines, not a share of a card a page tall.
    verticalScrollBar()->setSingleStep(20);
    setModel(new TextRowsModel(this));
    _measuredFont = font();
}

void CardColumn::setHeights(Height exact, Height estimate)
{
    _exact = std::move(exact);
    _estimate = std::move(estimate);
    forget();
    scheduleDelayedItemsLayout();
}

void CardColumn::setCardDelegate(CardDelegate* cards)
{
    cards->setParent(this);
    cards->setRowHeight([this](const QModelIndex& index, int) { return rowHeight(index.row(), viewport()->width()); });
    setItemDelegate(cards);
}

QRect CardColumn::bodyOf(const QRect& itemRect) const
{
    if (!_divided)
        return CardDelegate::bodyRect(itemRect);
    // As CardDelegate lays out a divided row.
    const QRect row = itemRect.adjusted(12, 0, -12, 0);
    return row.adjusted(CardDelegate::kPadding - 12, CardDelegate::kGap / 2, -(CardDelegate::kPadding - 12), -CardDelegate::kGap / 2);
}

void CardColumn::setTextCards(Blocks blocks, Height estimate, Decorate decorate, QMargins inset, bool divided)
{
    _blocks = std::move(blocks);
    _decorate = std::move(decorate);
    _inset = inset;
    _divided = divided;
    auto* cards = new CardDelegate(0, [this](QPainter* painter, const QRect& body, const QModelIndex& index,
                                             const QStyleOptionViewItem& option) {
        const int row = index.row();
        if (_decorate)
            _decorate(painter, body, row);
        paintBlocks(painter, body.marginsRemoved(_inset), _blocks(row));
        paintActions(painter, option.rect, row);
    });
    cards->setDividedRows(divided);
    setCardDelegate(cards);
    setHeights(
        [this](int row, int width) {
            constexpr int kProbe = 1000;
            const QRect body = bodyOf(QRect(0, 0, width, kProbe + CardDelegate::kGap));
            const int chrome = kProbe - body.height();
            int height = blocksHeight(_blocks(row), body.width() - _inset.left() - _inset.right()) + _inset.top() + _inset.bottom();
            if (hasActions(row))
                height += kActionSpacing + kActionHeight;
            return height + chrome;
        },
        std::move(estimate));
}

void CardColumn::setActions(Actions actions)
{
    _actions = std::move(actions);
    _actionsRow = -2;  // built again
    placeActions();
}

bool CardColumn::hasActions(int row) const { return _actions && !_actions(row).isEmpty(); }

void CardColumn::setModel(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& link : std::as_const(_modelLinks))
        disconnect(link);
    _modelLinks.clear();
    forget();
    QListView::setModel(model);
    if (!model)
        return;
    auto drop = [this] { forget(); };
    // A reload's rows: the card read is found again by its record once they show.
    _modelLinks << connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { keepForReload(ReadingPlace::of(this)); })
                << connect(model, &QAbstractItemModel::modelReset, this, drop)
                << connect(model, &QAbstractItemModel::rowsInserted, this, drop)
                << connect(model, &QAbstractItemModel::rowsRemoved, this, drop)
                << connect(model, &QAbstractItemModel::layoutChanged, this, drop)
                << connect(model, &QAbstractItemModel::dataChanged, this, drop);
}

void CardColumn::forget()
{
    _heights.clear();
    _measured.clear();
    _width = -1;
    _actionsRow = -2;
}

int CardColumn::rowHeight(int row, int width) const
{
    const int rows = model() ? model()->rowCount(rootIndex()) : 0;
    if (row < 0 || row >= rows)
        return 0;
    if (width != _width || int(_heights.size()) != rows) {
        _heights.assign(size_t(rows), -1);
        _measured.assign(size_t(rows), false);
        _width = width;
    }
    int& height = _heights[size_t(row)];
    if (height < 0)
        height = qMax(1, _estimate ? _estimate(row, width) : _exact ? _exact(row, width) : 1);
    return height;
}

bool CardColumn::isMeasured(int row) const
{
    return _width == viewport()->width() && row >= 0 && row < int(_measured.size()) && _measured[size_t(row)];
}

int CardColumn::exactHeight(int row) const { return _exact ? qMax(1, _exact(row, viewport()->width())) : 0; }

int CardColumn::firstVisibleRow() const { return ReadingPlace::topRow(this); }

void CardColumn::relayoutKeeping(int row, int top)
{
    QListView::doItemsLayout();
    _layoutWidth = viewport()->width();
    ReadingPlace::scrollTo(this, row, top);
}

void CardColumn::settle()
{
    if (_settling || !model() || !_exact)
        return;
    const int width = viewport()->width();
    const int height = viewport()->height();
    const int rows = model()->rowCount(rootIndex());
    if (width <= 0 || height <= 0 || rows == 0)
        return;
    const QScopedValueRollback guard(_settling, true);
    if (_width != width)
        relayoutKeeping(firstVisibleRow(), 0);
    // Half a view above and below is measured too: a card is at its height before it shows.
    // Each measurement lays the whole column out again, so when one is due the cards a view
    // further are measured with it: a scroll or a burst of wheel notches moves on that far
    // before the next.
    const int reach = qMax(height / 2, 200);
    const int further = reach + height;
    auto rectOf = [this](int row) { return visualRect(model()->index(row, 0, rootIndex())); };
    for (int pass = 0; pass < 16; ++pass) {
        const int first = firstVisibleRow();
        if (first < 0)
            return;
        int low = first;
        while (low > 0 && rectOf(low - 1).bottom() >= -reach)
            --low;
        int high = first;
        while (high + 1 < rows && rectOf(high + 1).top() <= height + reach)
            ++high;
        bool due = false;
        for (int row = low; row <= high && !due; ++row)
            due = !isMeasured(row);
        if (!due)
            return;
        while (low > 0 && rectOf(low - 1).bottom() >= -further)
            --low;
        while (high + 1 < rows && rectOf(high + 1).top() <= height + further)
            ++high;
        // The card the user reads stays put: the first one in view that was already measured.
        int anchor = -1;
        for (int row = first; row <= high && anchor < 0 && rectOf(row).top() < height; ++row)
            if (isMeasured(row))
                anchor = row;
        if (anchor < 0)
            anchor = first;
        const int anchorTop = rectOf(anchor).top();
        bool moved = false;
        for (int row = low; row <= high; ++row) {
            if (isMeasured(row))
                continue;
            const int before = rowHeight(row, width);
            const int exact = qMax(1, _exact(row, width));
            _heights[size_t(row)] = exact;
            _measured[size_t(row)] = true;
            moved = moved || exact != before;
        }
        if (!moved)
            return;
        relayoutKeeping(anchor, anchorTop);
    }
}

void CardColumn::doItemsLayout()
{
    QListView::doItemsLayout();
    _layoutWidth = viewport()->width();
    placeTaken();
    settle();
    placeActions();
}

void CardColumn::resizeEvent(QResizeEvent* event)
{
    const ReadingPlace place = ReadingPlace::of(this);
    QListView::resizeEvent(event);
    // Compared with the width of the last layout: the view asks a row's size at the new width
    // on its way here.
    if (!placeTaken() && _layoutWidth != viewport()->width())
        keepAtNewWidth(place);
    settle();
    placeActions();
}

void CardColumn::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    if (placeTaken()) {
        settle();
        placeActions();
    }
}

void CardColumn::takePlace(const CardColumn* old)
{
    if (!old)
        return;
    // A column replaced before it ever showed hands on the place it was given.
    _taken.reset();
    if (old->_taken) {
        _taken = old->_taken;
        _takenRecord = old->_takenRecord;
        return;
    }
    keepForReload(ReadingPlace::of(old), old->model());
}

void CardColumn::keepForReload(const ReadingPlace& place, const QAbstractItemModel* rows)
{
    if (_taken || place.row < 0 || (place.row == 0 && place.top >= 0))
        return;  // a place not put back yet stays; the top of the list stays the top
    _taken = place;
    _takenRecord = KeptRecord::at(rows ? rows : model(), place.row, rootIndex());
}

bool CardColumn::placeTaken()
{
    if (!_taken || !isVisible() || viewport()->height() <= 0 || !model() || model()->rowCount(rootIndex()) == 0)
        return false;
    ReadingPlace place = *std::exchange(_taken, std::nullopt);
    bool own = false;
    place.row = std::exchange(_takenRecord, KeptRecord{}).findIn(model(), rootIndex(), &own);
    if (!own)
        place.top = qMax(place.top, 0);  // its neighbour in its place, from its start
    keepAtNewWidth(place);
    return true;
}

void CardColumn::keepAtNewWidth(const ReadingPlace& place)
{
    const QScopedValueRollback guard(_settling, true);
    if (place.row < 0 || !model() || place.row >= model()->rowCount(rootIndex())) {
        QListView::doItemsLayout();
        return;
    }
    // Every card's height changes with the width. The card at the top is measured at once and
    // keeps its place: as far into it as before, by share, so a reader deep in a tall card stays
    // in it (its old depth may lie below its new end).
    const int width = viewport()->width();
    (void)rowHeight(place.row, width);
    const int height = qMax(1, _exact ? _exact(place.row, width) : rowHeight(place.row, width));
    _heights[size_t(place.row)] = height;
    _measured[size_t(place.row)] = true;
    relayoutKeeping(place.row, place.topAt(height + CardDelegate::kGap));
}

void CardColumn::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    settle();
    placeActions();
}

void CardColumn::updateGeometries()
{
    QListView::updateGeometries();
    // A scroll bar that came or went changed the width the cards were measured at.
    if (!_settling && _layoutWidth > 0 && _layoutWidth != viewport()->width())
        QTimer::singleShot(0, this, [this] {
            if (_layoutWidth > 0 && _layoutWidth != viewport()->width()) {
                keepAtNewWidth(ReadingPlace::of(this));
                settle();
                placeActions();
            }
        });
    placeActions();
}

void CardColumn::changeEvent(QEvent* event)
{
    QListView::changeEvent(event);
    // Another font changes every card's height and the buttons' widths; a style change that
    // keeps it (a window's resize repolishes) keeps them.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && font() != _measuredFont) {
        _measuredFont = font();
        forget();
        _actionWidths.clear();
        scheduleDelayedItemsLayout();
    }
}

void CardColumn::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    placeActions();
}

QPushButton* CardColumn::stamp() const
{
    if (!_stamp) {
        // A child of the viewport, as the live buttons are, so the same style rules reach it.
        _stamp = new QPushButton(viewport());
        _stamp->hide();
        _stamp->ensurePolished();
    }
    return _stamp;
}

QPushButton* CardColumn::stamp(const Action& action) const
{
    if (!action.dress)
        return stamp();
    QPointer<QPushButton>& dressed = _dressedStamps[action.name];
    if (!dressed) {
        dressed = new QPushButton(viewport());
        dressed->hide();
        dressed->setObjectName(action.name);
        action.dress(dressed);
        dressed->ensurePolished();
    }
    return dressed;
}

QList<QRect> CardColumn::actionRects(int row, const QRect& itemRect) const
{
    QList<QRect> rects;
    if (!_actions)
        return rects;
    const QList<Action> actions = _actions(row);
    const QRect body = CardDelegate::bodyRect(itemRect);
    int right = body.right() + 1;
    rects.resize(actions.size());
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        const int width = qMax(88, actionWidth(actions[i]));
        rects[i] = QRect(right - width, body.bottom() + 1 - kActionHeight, width, kActionHeight);
        right -= width + kActionSpacing;
    }
    return rects;
}

int CardColumn::actionWidth(const Action& action) const
{
    // As wide as the button asks to be with its text, in the style the live one gets.
    const auto key = std::pair{action.name, action.text};
    if (const auto known = _actionWidths.constFind(key); known != _actionWidths.constEnd())
        return *known;
    QPushButton* button = stamp(action);
    button->setObjectName(action.name);
    button->setText(Mnemonics::escaped(action.text));
    button->ensurePolished();
    const int width = button->sizeHint().width();
    if (_actionWidths.size() > 64)
        _actionWidths.clear();
    _actionWidths.insert(key, width);
    return width;
}

void CardColumn::paintActions(QPainter* painter, const QRect& itemRect, int row) const
{
    if (row == _actionsRow || !_actions)
        return;
    const QList<Action> actions = _actions(row);
    const QList<QRect> rects = actionRects(row, itemRect);
    for (qsizetype i = 0; i < actions.size(); ++i) {
        // Drawn as the button would draw itself, in the style the current card's real one has.
        QPushButton* button = stamp(actions[i]);
        button->ensurePolished();
        button->setText(Mnemonics::escaped(actions[i].text));
        button->setObjectName(actions[i].name);
        button->resize(rects[i].size());
        QStyleOptionButton option;
        option.initFrom(button);
        option.state |= QStyle::State_Enabled | QStyle::State_Raised;
        option.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
        option.rect = rects[i];
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        painter->save();
        button->style()->drawControl(QStyle::CE_PushButton, &option, painter, button);
        painter->restore();
    }
}

int CardColumn::actionAt(int row, const QPoint& point) const
{
    if (row < 0 || !model())
        return -1;
    const QList<QRect> rects = actionRects(row, visualRect(model()->index(row, 0, rootIndex())));
    for (qsizetype i = 0; i < rects.size(); ++i)
        if (rects[i].contains(point))
            return int(i);
    return -1;
}

void CardColumn::placeActions()
{
    const QModelIndex current = currentIndex();
    const int row = current.isValid() ? current.row() : -1;
    if (row != _actionsRow) {
        bool focused = false;
        for (QPushButton* button : std::as_const(_buttons))
            focused = focused || button->hasFocus();
        if (focused)
            setFocus(Qt::OtherFocusReason);
        qDeleteAll(_buttons);
        _buttons.clear();
        _actionsRow = row;
        if (row >= 0 && _actions) {
            // The current card's buttons come right after the column in the Tab chain.
            QWidget* previous = this;
            for (const Action& action : _actions(row)) {
                auto* button = new QPushButton(Mnemonics::escaped(action.text), viewport());
                button->setObjectName(action.name);
                if (action.dress)
                    action.dress(button);
                connect(button, &QPushButton::clicked, this, [run = action.run, row] { run(row); });
                button->installEventFilter(this);
                button->show();
                setTabOrder(previous, button);
                previous = button;
                _buttons << button;
            }
        }
    }
    if (_buttons.isEmpty())
        return;
    const QList<QRect> rects = actionRects(row, visualRect(current));
    for (qsizetype i = 0; i < _buttons.size() && i < rects.size(); ++i)
        _buttons[i]->setGeometry(rects[i]);
}

void CardColumn::keyPressEvent(QKeyEvent* event)
{
    // A card taller than the view is read line by line before the arrows leave it.
    const QModelIndex current = currentIndex();
    if (current.isValid() && event->modifiers() == Qt::NoModifier
        && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        const QRect card = visualRect(current);
        const int step = verticalScrollBar()->singleStep() * 3;
        if (event->key() == Qt::Key_Down && card.top() < viewport()->height() && card.bottom() > viewport()->height()) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() + qMin(step, card.bottom() - viewport()->height() + 1));
            return;
        }
        if (event->key() == Qt::Key_Up && card.bottom() > 0 && card.top() < 0) {
            verticalScrollBar()->setValue(verticalScrollBar()->value() - qMin(step, -card.top()));
            return;
        }
    }
    QListView::keyPressEvent(event);
}

void CardColumn::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    _pressedRow = indexAt(point).row();
    _pressedAction = actionAt(_pressedRow, point);
    QListView::mousePressEvent(event);
}

void CardColumn::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
    const QPoint point = event->position().toPoint();
    const int row = indexAt(point).row();
    // A click on a painted button of a card that was not the current one.
    if (_pressedAction >= 0 && row == _pressedRow && actionAt(row, point) == _pressedAction && _actions) {
        const QList<Action> actions = _actions(row);
        const int chosen = _pressedAction;
        _pressedAction = -1;
        if (chosen < actions.size() && actions[chosen].run)
            actions[chosen].run(row);
    }
    _pressedAction = -1;
}

bool CardColumn::eventFilter(QObject* watched, QEvent* event)
{
    // A button the focus reaches is scrolled into view.
    if (event->type() == QEvent::FocusIn)
        if (auto* button = qobject_cast<QPushButton*>(watched); button && _buttons.contains(button)) {
            const QRect place = button->geometry();
            const int height = viewport()->height();
            if (place.bottom() >= height)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + place.bottom() - height + CardDelegate::kGap);
            else if (place.top() < 0)
                verticalScrollBar()->setValue(verticalScrollBar()->value() + place.top() - CardDelegate::kGap);
        }
    return QListView::eventFilter(watched, event);
}

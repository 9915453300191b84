#pragma once
#include "core/json/Json.h"
#include "shared/list/TextMeasure.h"

#include <QList>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

// One conversation row: avatar with its unread badge, name with the channel mark, preview and
// time; the selected conversation's row tinted.
class ConversationDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 72;
    // The uid of the selected conversation, or a null text.
    explicit ConversationDelegate(std::function<QString()> selectedUid, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<QString()> _selectedUid;
};

// One message bubble: incoming at the left in slate, outgoing at the right in the accent; a
// quoted reply, the body by media type, reactions and the time.
class MessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The widest bubble, from the window's width.
    explicit MessageDelegate(std::function<int()> maxBubbleWidth, QObject* parent = nullptr);
    // Rows of the multi-select mode's selection get the accent tint across the row.
    void setSelected(std::function<bool(int row)> selected) { _selected = std::move(selected); }
    // Sizes come without the time and the reactions, which widen a bubble but never make it
    // taller. Keeps each row's size until the row, the width or the font changes, so a row
    // added to a long thread lays out the others from memory.
    void cacheSizesOf(QAbstractItemModel* model);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const WrappedTextMeasure& measureFor(const QFont& font) const;
    std::function<int()> _maxBubbleWidth;
    std::function<bool(int row)> _selected;
    mutable QList<QSize> _sizes;  // by row; an empty size is not known yet
    mutable int _sizesWidth = -1;
    mutable QFont _sizesFont;
    mutable std::unique_ptr<WrappedTextMeasure> _measure;
    bool _caching = false;
};

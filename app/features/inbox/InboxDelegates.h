#pragma once
#include "core/json/Json.h"
#include "features/inbox/InboxRecords.h"
#include "shared/list/TextMeasure.h"

#include <QFont>
#include <array>
#include <QList>
#include <QSet>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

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
    // Queues the rows' characters beyond Latin, by script, for every font a row is painted in;
    // characters queued before for the same base font are left out.
    void queueFonts(const QFont& base, const std::vector<inbox::Row>& rows);
    // Lays out the next queued script in its font, so Qt looks for the fonts of other scripts
    // and symbols between frames, a little at a time, and not in the frame that first shows
    // such a row. False when nothing is left.
    bool prepareNextFont();

private:
    // The fonts of a row, from the view's font; held so the fonts found for them stay loaded.
    struct Fonts {
        QFont base;
        QFont badge;
        QFont mark;
        QFont name[2];     // read, unread
        QFont preview[2];  // read, unread
        QFont time;
        QFont letter;
        // The fonts that show a row's own texts: its name, its preview and its letter.
        std::array<const QFont*, 5> rowTextFonts() const { return {&name[0], &name[1], &preview[0], &preview[1], &letter}; }
    };
    const Fonts& fontsFor(const QFont& base) const;
    std::function<QString()> _selectedUid;
    mutable std::optional<Fonts> _fonts;
    mutable QSet<char32_t> _queued;  // for the base font of `_fonts`
    struct Pending {
        int font;  // index in `rowTextFonts`
        QString characters;
    };
    mutable QList<Pending> _pending;
};

// One message bubble: incoming at the left in slate, outgoing at the right in the accent; a
// quoted reply, the body by media type, reactions and the time.
class MessageDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The widest bubble, from the window's width.
    explicit MessageDelegate(std::function<int()> maxBubbleWidth, QObject* parent = nullptr);
    // The widest bubble in `thread`: a share of the window that also fits the thread beside the
    // other panes.
    static int maxBubbleWidth(const QAbstractItemView* thread);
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

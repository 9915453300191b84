#pragma once
// The WhatsApp chat's message list: the messages in a model, one painted bubble per row.
// Heights are measured once per message and width; the play button, the status icon and the
// image card are hit-tested here, so no widget exists per message.
#include "core/messaging/WhatsAppModels.h"
#include "shared/list/RecordModel.h"
#include "shared/list/TextMeasure.h"

#include <QHash>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>
#include <memory>

using ChatMessageModel = RecordModel<WhatsAppMessage>;

// The simulated playback of voice bubbles: one current message and one progress for the page.
struct VoicePlayback {
    QString uid;
    bool playing = false;
    double progress = 0;
};

namespace chatbubbles {

// How a message's content is drawn, by its exact media type.
enum class Kind { text, image, document, audio };
Kind kindOf(const WhatsAppMessage& message);

struct DocumentKind {
    QString label;
    QString icon;
    QColor colour;
};
QString documentName(const WhatsAppMessage& message);
DocumentKind documentKind(const QString& fileName);
// The muted line under a document's name: the label, and the size when the message has one.
QString documentLine(const WhatsAppMessage& message);

// The lower-cased status as drawn: "read", "delivered", "sent", "busy", "failed" or "clock".
QString statusGlyph(const QString& status);

// Seconds a voice bubble lasts: its duration when at least 1, else 4.
int voiceLength(const WhatsAppMessage& message);
// "0:04", "1:15": the length, or while playing the seconds left.
QString voiceLabel(int seconds);
QString voiceLabelFor(const WhatsAppMessage& message, const VoicePlayback& playback);
QList<double> voiceBars(const WhatsAppMessage& message);

// The image caption: the text when it is not empty and differs from the file name.
QString imageCaption(const WhatsAppMessage& message);

}  // namespace chatbubbles

class ChatBubbleDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Where the parts of one bubble sit, in the row's coordinates.
    struct Layout {
        QRect bubble;
        QRect reply;
        QRect content;
        QRect caption;
        QRect play;
        QRect bars;
        QRect footer;
        QRect status;
        // The width the body or the caption was wrapped at: painted at it, its lines break
        // where they were measured.
        int wrapWidth = 0;
        int height = 0;
        // The height also holds wherever the widest text line is at least this wide, so a
        // resize or a scroll bar coming and going needs no new measure; -1: this width only.
        int heightHoldsFrom = -1;
    };

    ChatBubbleDelegate(const VoicePlayback* playback, QObject* parent = nullptr);
    // Rows span the viewport of `view`, whatever width the view offers the delegate.
    void setView(QAbstractItemView* view) { _view = view; }
    QRect rowRect(const QStyleOptionViewItem& option) const;

    // With `heightOnly` the height (and heightHoldsFrom) are exact but the parts' places
    // may not be: sizeHint needs no more.
    Layout layout(const WhatsAppMessage& message, const QRect& row, const QFont& font, bool heightOnly = false) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Rows of selected messages are tinted (multi-select).
    std::function<bool(const WhatsAppMessage&)> isSelected;

    // Drops measured heights: all of them, or those of one message.
    void forget() { _heights.clear(); }
    void forget(const QString& uid) { _heights.remove(uid); }

signals:
    void statusClicked(int row);
    void playClicked(int row);
    void imageClicked(int row);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

private:
    // The fonts of one view font, measured once.
    struct Fonts {
        explicit Fonts(const QFont& font);
        WrappedTextMeasure text;
        QFont small;
        QFontMetrics smallMetrics;
        QFontMetrics smallBoldMetrics;
    };
    const Fonts& fontsFor(const QFont& font) const;
    struct Measured {
        int width = 0;
        int height = 0;
        int holdsFrom = -1;
    };

    const VoicePlayback* _playback;
    QPointer<QAbstractItemView> _view;
    mutable std::unique_ptr<Fonts> _fonts;
    mutable QHash<QString, Measured> _heights;  // by uid
};

// The list view of the chat; relayout() re-measures rows after their records changed.
class ChatListView : public QListView {
    Q_OBJECT
public:
    explicit ChatListView(QWidget* parent = nullptr);
    void relayout() { scheduleDelayedItemsLayout(); }
    bool atBottom() const;
    // The bubbles keep to a centred column at most this wide; the scroll bar stays at the edge.
    void setColumnWidth(int width);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumn();
    int _columnWidth = 0;
};

#pragma once
#include <QLabel>
#include <QString>
#include <QTextLayout>
#include <QVarLengthArray>

// Text from the service as a label may show it: laying out megabytes of text freezes the
// window, so anything beyond `maxChars` is cut at a character boundary and ends in "…". Every
// label or bar that shows service text goes through this one cap.
inline constexpr qsizetype kMaxServiceTextChars = 1000;
// A chat message's body is longer than a label's text (a WhatsApp text runs to 4,096
// characters): bubbles measure and paint it through the same cap at this larger bound, and so
// do long-form texts (a description, notes, an answer, release notes), which are read whole
// where they show. Names, titles and refusals keep the label's cap.
inline constexpr qsizetype kMaxMessageBodyChars = 16384;
QString cappedServiceText(const QString& text, qsizetype maxChars = kMaxServiceTextChars);

class QPainter;
// A long-form text that a delegate paints in a card, wrapped as a long-form label wraps it (at
// words, and inside a word too long for the line): the height it takes at `width` in `font`, and
// the painting in the painter's font and pen at the top of `area`. The caller caps the text
// (cappedServiceText at kMaxMessageBodyChars), perhaps after a caption of its own.
// A text that surely fits on one line is not laid out: its height is one line's.
int longFormHeight(const QString& text, const QFont& font, int width);
// The same lines' size: the widest line's width and the height, for a box that shrinks to its text
// (a chat bubble). Painted by paintLongForm into an area `width` wide, the lines break the same.
QSize longFormSize(const QString& text, const QFont& font, int width);
// A height for a list's row that is not on screen yet, without laying the text out: exact (and
// `exact` set) where the text surely fits on one line, else from the average letter's width.
int longFormEstimate(const QString& text, const QFont& font, int width, bool* exact);
// The same from a text's length and line breaks alone, for rows whose text is not read yet.
int longFormEstimate(qint64 chars, qint64 breaks, const QFont& font, int width);
// For a list's RowHeights: the exact height when `exact`, else the estimate.
inline int longFormRowHeight(const QString& text, const QFont& font, int width, bool exact, bool* isExact)
{
    if (!exact)
        return longFormEstimate(text, font, width, isExact);
    *isExact = true;
    return longFormHeight(text, font, width);
}
// The lines stay laid out for the next paint of the same text, font and width: a scrolled card
// is painted again and again.
void paintLongForm(QPainter* painter, const QRect& area, const QString& text);
// The characters long-form texts were laid out from, in this process: what a list costs to size
// and paint stays bounded by what it shows.
qint64 longFormLaidOutChars();

// A screen reader reads a record's name as the label shows it: a widget's accessible name from
// service text goes through here, capped like a label's text.
void setCappedAccessibleName(QWidget* widget, const QString& name);
// A window's title from service or customer text (a file's name): capped like a label's text,
// and a "[*]" in it shown as written, where Qt would read it as the window's modified marker.
void setCappedWindowTitle(QWidget* window, const QString& title);

// A plain-text label for service text: capped, wrapped at word boundaries and, where one word
// is wider than the label, inside the word, so a long token never widens the window. text()
// is the capped text, exactly as sent. A long-form label (Labels::longForm) caps at
// kMaxMessageBodyChars instead of kMaxServiceTextChars.
class ServiceLabel : public QLabel {
    Q_OBJECT
public:
    explicit ServiceLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setText(const QString& text);
    // The most characters shown; the text set next is capped at it.
    void setMaxChars(qsizetype maxChars) { _maxChars = maxChars; }
    qsizetype maxChars() const { return _maxChars; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    QSize chrome() const;
    void wrapSelectableText();
    int textHeight(int width) const;

    qsizetype _maxChars = kMaxServiceTextChars;
    // Selectable text is laid out by QLabel, which sets word-only wrapping whenever its layout
    // is renewed (a new text, size, font or style): set again before the next paint or click.
    bool _selectableWrapStale = true;

    // Layouts ask a label its height at the same few widths many times a pass, and each answer
    // lays the text out again: the last answers, for the text and font they were measured in.
    struct Measured {
        int width;
        int height;
    };
    mutable QString _measuredText;
    mutable QFont _measuredFont;
    mutable QVarLengthArray<Measured, 4> _measured;
    // The lines last painted, laid out again only when the text, font or width changed: a
    // long-form text is repainted whole on every scroll of the page it is on.
    QTextLayout _painted;
    QString _paintedText;
    QFont _paintedFont;
    Qt::Alignment _paintedAlignment;
    int _paintedWidth = -1;
    int _paintedHeight = 0;
};

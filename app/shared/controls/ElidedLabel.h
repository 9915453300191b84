#pragma once
#include <QLabel>
#include <QStringList>

// Plain text that ends in "…" where it does not fit: one line, or with setMaxLines up to that
// many lines, wrapped at words (and inside a word too long for a line). While it is cut, its
// tooltip holds the whole text (as plain text), or always with setFullTextTooltip(true). It may
// shrink below its text's width. Its text is capped (cappedServiceText).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setElideMode(Qt::TextElideMode mode);
    // The whole text stays in the tooltip even while it fits (quotes and names whose cut
    // depends on a width that changes under the pointer).
    void setFullTextTooltip(bool always);
    // At most `lines` lines (1, the default: the first line of the text, cut at its end by the
    // elide mode); from 2 the label is tall enough for that many whole lines, shown from the top,
    // and the last one ends in "…" when the text goes on.
    void setMaxLines(int lines);
    int maxLines() const { return _maxLines; }
    // The text as drawn at the current width, its lines joined by "\n".
    QString shownText() const;
    bool isElided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Lines {
        QStringList lines;
        bool cut = false;
    };
    // The lines shown `width` wide (several-line mode), laid out again only for a new text,
    // font or width.
    const Lines& linesAt(int width) const;
    int linesHeight(int count) const;
    int chromeHeight() const;
    void refreshTooltip();

    Qt::TextElideMode _mode = Qt::ElideRight;
    bool _fullTextTooltip = false;
    int _maxLines = 1;
    mutable Lines _lines;
    mutable QString _linesText;
    mutable QFont _linesFont;
    mutable int _linesWidth = -1;
};

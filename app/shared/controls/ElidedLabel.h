#pragma once
#include <QLabel>

// One line of plain text that ends in "…" when it does not fit; while it is cut, its tooltip
// holds the whole text (as plain text), or always with setFullTextTooltip(true). It may shrink
// below its text's width. Its text is capped (cappedServiceText).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& text);
    void setElideMode(Qt::TextElideMode mode);
    // The whole text stays in the tooltip even while it fits (quotes and names whose cut
    // depends on a width that changes under the pointer).
    void setFullTextTooltip(bool always);
    // The text as drawn at the current width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refreshTooltip();
    Qt::TextElideMode _mode = Qt::ElideRight;
    bool _fullTextTooltip = false;
};

#pragma once
#include <QFontMetrics>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAbstractScrollArea;

// A column of rows inside a scrolling page whose rows are widgets built only when they come
// into view (and a little below it). A thousand cards of long-form text would otherwise be built,
// laid out and measured whole before the page shows: here a row not yet seen stands in with an
// estimated height, and is built and measured once it scrolls into reach. The rows are real
// widgets, so focus, Tab (the row below the view is built too, and Tab scrolls to it),
// accessibility and styles work as in any column.
class LazyColumn : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget*(int row)>;
    // A row's height at `width` before it is built; closer is smoother, never wrong.
    using Estimate = std::function<int(int row, int width)>;

    explicit LazyColumn(QWidget* parent = nullptr);

    // The height `chars` characters of wrapped text take at `width` in `metrics`' font, by their
    // average advance: an estimate that reads no text.
    static int estimatedTextHeight(const QFontMetrics& metrics, qsizetype chars, int width);

    // Shows `count` rows; the first ones, about a window's worth, are built at once.
    void setRows(int count, Make make, Estimate estimate, int spacing = 10);
    int count() const { return int(_rows.size()); }
    // The row's widget, or null while it was never in reach.
    QWidget* rowWidget(int row) const;
    int builtRows() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;

private:
    struct Row {
        QPointer<QWidget> widget;
        int height = -1;  // at _width; -1 when not known
        bool measured = false;
    };
    int rowHeight(int row, int width) const;
    void measureAll(int width) const;
    void build(int row);
    // Builds the rows in reach of the view and places every built row.
    void fill();
    void place();
    void chainFocus();
    void watchScrollArea();

    Make _make;
    Estimate _estimate;
    int _spacing = 10;
    mutable std::vector<Row> _rows;
    mutable int _width = -1;
    mutable int _total = 0;
    bool _fillPosted = false;
    QPointer<QAbstractScrollArea> _area;
};

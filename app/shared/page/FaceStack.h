#pragma once
#include <QStackedWidget>

// A stack of faces (spinner, error, empty, content) that measures the shown face alone.
// QStackedWidget asks every page, hidden ones included, for its size and its height for a
// width, so each switch and each relayout re-measured every wrapped label of every face of the
// page; here a hidden face costs nothing, and a switch measures the face that comes in.
class FaceStack : public QStackedWidget {
    Q_OBJECT
public:
    explicit FaceStack(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
};

#pragma once
#include <QFrame>

class QStackedLayout;

// A stack of faces (spinner, error, empty, content) that measures the shown face alone.
// QStackedWidget's layout asks every face, hidden ones included, for its size and its height for
// a width, and a parent layout asks that layout, not the widget: each switch and each relayout
// re-measured every wrapped label of every face of the page, and a long hidden face stretched a
// short shown one. Here a hidden face costs nothing, and a switch measures the face that comes in.
class FaceStack : public QFrame {
    Q_OBJECT
public:
    explicit FaceStack(QWidget* parent = nullptr);

    int addWidget(QWidget* face);
    int insertWidget(int index, QWidget* face);
    void removeWidget(QWidget* face);

    QWidget* currentWidget() const;
    int currentIndex() const;
    int indexOf(const QWidget* face) const;
    QWidget* widget(int index) const;
    int count() const;

public slots:
    void setCurrentIndex(int index);
    void setCurrentWidget(QWidget* face);

signals:
    void currentChanged(int index);

private:
    QStackedLayout* _faces;
};

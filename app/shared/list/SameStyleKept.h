#pragma once
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <initializer_list>
#include <utility>

class QWidget;

// While it lives, a list given its style again with an unchanged font keeps its rows as laid out.
// Moving a list to another parent (a pane moved between layouts) restyles it, and a list answers
// a style change by laying out every row anew: 10,000 rows of a thread block the window.
class SameStyleKept : public QObject {
public:
    explicit SameStyleKept(std::initializer_list<QWidget*> lists);
    ~SameStyleKept() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<std::pair<QPointer<QWidget>, QFont>> _fonts;
};

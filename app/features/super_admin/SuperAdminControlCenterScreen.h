#pragma once
#include <QWidget>

class QStackedWidget;
class TabStrip;

// The administrator's console: its views under a tab strip, each built afresh when chosen.
class SuperAdminControlCenterScreen : public QWidget {
    Q_OBJECT
public:
    explicit SuperAdminControlCenterScreen(QWidget* parent = nullptr);

    TabStrip* tabs() const { return _tabs; }
    QWidget* currentView() const { return _view; }
    void select(int index);

private:
    TabStrip* _tabs;
    QStackedWidget* _stack;
    QWidget* _view = nullptr;
};

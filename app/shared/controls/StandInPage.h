#pragma once
#include <QWidget>

// A page that carries a screen's title bar until the screen itself is built.
class StandInPage : public QWidget {
    Q_OBJECT
public:
    StandInPage(const QString& title, bool showBack, QWidget* parent = nullptr);
};

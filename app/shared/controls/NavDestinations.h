#pragma once
#include <QAbstractButton>
#include <QList>
#include <QWidget>

class QButtonGroup;

// One destination of a navigation rail or bottom bar: its symbol over its label, the label
// grey, or accent green and bold with the filled symbol while selected.
class NavDestinationButton : public QAbstractButton {
    Q_OBJECT
public:
    NavDestinationButton(const QString& label, const QString& icon, const QString& selectedIcon,
                         QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString _icon;
    QString _selectedIcon;
};

// A column (rail) or row (bottom bar) of destinations, one of them selected. Every label is
// always shown; choosing one emits chosen() with its index.
class NavDestinations : public QWidget {
    Q_OBJECT
public:
    enum class Placement { rail, bar };
    explicit NavDestinations(Placement placement, QWidget* parent = nullptr);

    NavDestinationButton* addDestination(const QString& label, const QString& icon, const QString& selectedIcon);
    void setCurrentIndex(int index);  // emits nothing
    int currentIndex() const;
    int count() const { return int(_buttons.size()); }
    NavDestinationButton* button(int index) const { return _buttons.value(index); }
    QStringList labels() const;

signals:
    void chosen(int index);

private:
    Placement _placement;
    QButtonGroup* _group;
    QList<NavDestinationButton*> _buttons;
};

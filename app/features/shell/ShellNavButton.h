#pragma once
#include <QAbstractButton>

class QLabel;

// One destination of the shell's side rail or bottom bar: a symbol over a label, drawn
// filled in the accent colour on a soft pill while selected, with an optional count badge.
class ShellNavButton : public QAbstractButton {
    Q_OBJECT
public:
    enum class Placement { rail, bar };
    ShellNavButton(Placement placement, const QString& label, const QString& icon, const QString& selectedIcon,
                   QWidget* parent = nullptr);

    // Shown on the symbol while above 0.
    void setBadgeCount(int count);
    QLabel* badge() const { return m_badge; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QRect indicatorRect() const;
    void placeBadge();

    Placement m_placement;
    QString m_icon;
    QString m_selectedIcon;
    QLabel* m_badge;
    bool m_hovered = false;
};

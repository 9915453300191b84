#pragma once
#include <QList>
#include <QWidget>

class QStackedWidget;
class ShellNavButton;

// The frame of the vendor workspace. Its five pages (Home, WhatsApp, Inbox, CRM, More) are
// created together when the shell is first shown and stay alive while hidden; windows from
// the rail breakpoint up navigate with a side rail, narrower ones with a bottom bar. Crossing
// the breakpoint rebuilds all five pages from scratch. The More entry carries the number of
// unread notifications.
class MainShell : public QWidget {
    Q_OBJECT
public:
    enum class Frame { none, rail, bar };

    explicit MainShell(QWidget* parent = nullptr);

    int currentIndex() const { return _currentIndex; }
    Frame frame() const { return _frame; }

    // Shows page 0..4 and ignores any other index; handed to the dashboard for its quick
    // actions.
    void _onNavigateTab(int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* _buildRail();
    QWidget* _buildBar();
    QList<ShellNavButton*> _buildDestinations(int placement, QWidget* host);
    void _updateFrame();
    void _createPages();
    void _showCurrent();
    void _setUnreadCount(int count);

    int _currentIndex = 0;
    Frame _frame = Frame::none;
    QStackedWidget* _pages;
    QWidget* _rail;
    QWidget* _railDivider;
    QWidget* _bar;
    QList<ShellNavButton*> _railButtons;
    QList<ShellNavButton*> _barButtons;
};

#pragma once
#include <QWidget>

class NavDestinations;
class QLabel;
class QVBoxLayout;
class TitleBar;

// The platform administrator's console: a title bar with the selected view's title and the
// administrator's name, a rail (from 800 px) or a bottom bar switching between six views, and
// About, Settings and sign-out. Only the selected view exists; choosing another builds it
// afresh. Crossing 800 px only changes what surrounds the view: it keeps its data and input.
class SuperAdminControlCenterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWideFrom = 800;
    static constexpr int kViewCount = 6;

    explicit SuperAdminControlCenterScreen(QWidget* parent = nullptr);

    int selectedIndex() const { return _selected; }
    QWidget* currentView() const { return _view; }
    TitleBar* titleBar() const { return _titleBar; }
    NavDestinations* rail() const { return _rail; }
    NavDestinations* bottomBar() const { return _bottomBar; }
    bool isWide() const { return _wide; }
    void select(int index);

    static QString titleOf(int index);
    // A new view of that index.
    static QWidget* createView(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void handleLogout();
    void updateFrame();
    void refreshName();

    TitleBar* _titleBar;
    QLabel* _name;
    NavDestinations* _rail;
    QWidget* _railRule;
    NavDestinations* _bottomBar;
    QVBoxLayout* _viewHost;
    QWidget* _view = nullptr;
    int _selected = -1;
    bool _wide = true;
};

#pragma once
#include <QColor>
#include <QList>
#include <QWidget>
#include <functional>
#include <qcoro/qcorotask.h>

class MoreTile;
class QGridLayout;

// The menu of everything else a vendor can open, in six sections, each tile pushing its
// screen over the whole shell, and the sign-out at the end.
class MoreScreen : public QWidget {
    Q_OBJECT
public:
    explicit MoreScreen(QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    MoreTile* _buildTile(const QString& icon, const QColor& color, const QString& title, const QString& subtitle,
                         std::function<void()> onTap, const QString& tag = {});
    QWidget* _buildSectionHeader(const QString& name);
    void _handleLogout();
    void _arrangeTiles();

    struct Section {
        QGridLayout* grid;
        QList<MoreTile*> tiles;
    };
    QList<Section> _sections;
    QWidget* _content;
    int _columns = 0;
};

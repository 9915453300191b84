#pragma once
#include <QStringList>
#include <QTabBar>

class Badge;

// The tab row of a screen: underlined current tab, an optional count badge per tab, Left and
// Right move between tabs once the row has the focus. Labels are drawn as written ("&" is a
// character, not a mnemonic).
class TabStrip : public QTabBar {
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    // Replaces the tabs; the first becomes current.
    void setTabs(const QStringList& labels);
    // Replaces one tab's label; an unchanged label leaves the strip as it is (a new label lays
    // every tab out again).
    void setTabLabel(int index, const QString& label);
    // A count badge after the label, none at zero. `cap` <= 0 shows the whole count.
    void setTabCount(int index, qint64 count, qint64 cap = 99);
    // A page header holding the strip at the left, `sideMargin` from the edges.
    QWidget* inHeaderRow(int sideMargin = 8);
    Badge* countBadge(int index) const;  // nullptr while the tab shows no count

protected:
    // Every tab is as wide as its label in the selected tab's bold, so selecting another tab
    // never cuts this one's label.
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override { return tabSizeHint(index); }
    void tabLayoutChange() override;
};

#include "shared/controls/TabStrip.h"

#include "shared/controls/Badge.h"
#include "shared/controls/Mnemonics.h"

#include <QHBoxLayout>

TabStrip::TabStrip(QWidget* parent) : QTabBar(parent)
{
    setProperty("tabstrip", true);
    setDrawBase(false);
    setExpanding(false);
    setUsesScrollButtons(true);
    setElideMode(Qt::ElideRight);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TabStrip::setTabs(const QStringList& labels)
{
    const int before = currentIndex();
    {
        // Removing tabs one by one would announce every passing index.
        const QSignalBlocker quiet(this);
        while (count() > 0)
            removeTab(count() - 1);
        for (const QString& label : labels)
            addTab(Mnemonics::escaped(label));
        setCurrentIndex(labels.isEmpty() ? -1 : 0);
    }
    if (currentIndex() != before)
        emit currentChanged(currentIndex());
}

void TabStrip::setTabLabel(int index, const QString& label)
{
    const QString text = Mnemonics::escaped(label);
    if (tabText(index) != text)
        setTabText(index, text);
}

void TabStrip::setTabCount(int index, qint64 count, qint64 cap)
{
    if (index < 0 || index >= this->count())
        return;
    Badge* badge = countBadge(index);
    if (count <= 0) {
        // A hidden tab button still takes its room in the tab, so it goes.
        if (badge) {
            setTabButton(index, QTabBar::RightSide, nullptr);
            badge->deleteLater();
        }
        return;
    }
    if (!badge) {
        badge = new Badge(this);
        badge->setObjectName(QStringLiteral("tabCount_%1").arg(index));
        badge->setCount(count, cap);
        setTabButton(index, QTabBar::RightSide, badge);
    }
    badge->setCount(count, cap);
}

Badge* TabStrip::countBadge(int index) const { return qobject_cast<Badge*>(tabButton(index, QTabBar::RightSide)); }

QWidget* TabStrip::inHeaderRow(int sideMargin)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(sideMargin, 0, sideMargin, 0);
    layout->addWidget(this);
    layout->addStretch(1);
    return row;
}

QSize TabStrip::tabSizeHint(int index) const
{
    // The style sheet measures the current tab in its bold already; every other tab gets the
    // same room here, so the strip's width does not depend on which tab is current (a strip
    // laid out with one tab current would otherwise scroll once a longer one is chosen).
    QSize hint = QTabBar::tabSizeHint(index);
    if (index == currentIndex())
        return hint;
    const QString shown = Mnemonics::drawn(tabText(index));
    QFont bold = font();
    bold.setWeight(QFont::DemiBold);
    const int extra = QFontMetrics(bold).size(0, shown).width() - fontMetrics().size(0, shown).width();
    if (extra > 0)
        hint.rwidth() += extra;
    return hint;
}

void TabStrip::tabLayoutChange()
{
    QTabBar::tabLayoutChange();
    // A count badge or an icon set after the strip was placed widens it: ask the layout again.
    updateGeometry();
}

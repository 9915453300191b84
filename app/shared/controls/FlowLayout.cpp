/*
 * Flows the items into lines from left to right and owns them. One pass, arrange(), does both the
 * measuring and the placing: heightForWidth runs it without placing anything to get the height for
 * a width, and setGeometry runs it again to place each item.
 */
#include "shared/controls/FlowLayout.h"

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent), m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // takeAt returns nullptr once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }
int FlowLayout::count() const { return int(m_items.size()); }
QLayoutItem* FlowLayout::itemAt(int index) const { return m_items.value(index); }

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }
bool FlowLayout::hasHeightForWidth() const { return true; }
// A zero-height rect is enough here because arrange only measures width and never moves items when
// place is false.
int FlowLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

QSize FlowLayout::sizeHint() const { return minimumSize(); }

// The size of the largest single item, so the layout can shrink until each line holds one item.
QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int FlowLayout::arrange(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        QSize hint = item->sizeHint();
        if (hint.width() > area.width() && item->hasHeightForWidth()) {
            // Text that wraps takes a line of its own rather than running past the edge.
            hint.setWidth(qMax(area.width(), item->minimumSize().width()));
            hint.setHeight(item->heightForWidth(hint.width()));
        }
        // QRect::right() is x + width - 1. With x=0 and width 100, an item 40 wide at x=60 still
        // fits. The lineHeight check keeps the first item of a line on that line even when it is
        // too wide.
        if (x + hint.width() > area.right() + 1 && lineHeight > 0) {
            x = area.x();
            y += lineHeight + m_spacing;
            lineHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + m_spacing;
        lineHeight = qMax(lineHeight, hint.height());
    }
    // With no visible items this is just the top and bottom margins.
    return y + lineHeight - rect.y() + contentsMargins().bottom();
}

/*
 * Holds two helpers. One wraps a width-capped column in a scroll area. The other empties a layout,
 * deleting its widgets later.
 */
#include "shared/page/Layouts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace Layouts {

QScrollArea* scrollColumn(QWidget* column, int maxWidth, const QMargins& margins)
{
    column->setMaximumWidth(maxWidth);
    auto* canvas = new QWidget;
    auto* row = new QHBoxLayout(canvas);
    row->setContentsMargins(margins);
    row->addWidget(column);
    auto* scroll = new QScrollArea;
    // The canvas follows the viewport's width, so the column's maximum width decides when side
    // space appears.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(canvas);
    return scroll;
}

void clear(QLayout* layout)
{
    // Taking item 0 until none is left empties the layout.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            // Hidden while still in the window, then detached, so nothing flashes between now and
            // deletion.
            w->setParent(nullptr);
            w->deleteLater();
        }
        if (QLayout* inner = item->layout())
            clear(inner);
        // For a nested layout, the item is that layout, so this deletes it after it has been
        // emptied.
        delete item;
    }
}

}  // namespace Layouts

/*
 * Builds the small pieces the billing screens share: a frame styled through its "card" property,
 * the theme's divider, a frameless resizable scroll area and a recursive layout clearer.
 */
#include "features/billing/BillingWidgets.h"

#include "ui/theme/AppTheme.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>

namespace Billing {
QFrame* card()
{
    auto* frame = new QFrame;
    frame->setProperty("card", true);
    return frame;
}

QWidget* divider() { return Looks::divider(); }

QScrollArea* scrolling(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

void clearLayout(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        // A nested layout is emptied first, so its widgets are deleted too. Spacer items only have
        // their item deleted.
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

}  // namespace Billing

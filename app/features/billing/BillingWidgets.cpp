#include "features/billing/BillingWidgets.h"

#include "ui/theme/AppTheme.h"

#include "shared/controls/Labels.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>
#include <QPainter>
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
        if (QWidget* w = item->widget())
            delete w;
        else if (QLayout* inner = item->layout())
            clearLayout(inner);
        delete item;
    }
}

WrappingChoice::WrappingChoice(const QString& label)
{
    setAccessibleName(label);
    auto* inside = new QVBoxLayout(this);
    inside->setContentsMargins(10, 6, 10, 6);
    QLabel* text = Labels::wrapped(label);
    text->setAlignment(Qt::AlignCenter);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    inside->addWidget(text);
}

QSize WrappingChoice::sizeHint() const { return layout()->sizeHint().expandedTo(QSize(0, 44)); }
QSize WrappingChoice::minimumSizeHint() const { return layout()->minimumSize(); }
int WrappingChoice::heightForWidth(int width) const { return std::max(44, layout()->heightForWidth(width)); }
}  // namespace Billing

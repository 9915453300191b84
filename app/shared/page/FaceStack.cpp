#include "shared/page/FaceStack.h"

#include <QLayout>

namespace {
// What a layout takes as a face's least size: its hint where it cannot shrink, none where it
// ignores its hint, and its own minimum where one is set.
QSize faceLeastSize(const QWidget* face)
{
    const QSizePolicy policy = face->sizePolicy();
    const QSize hint = face->sizeHint();
    const QSize leastHint = face->minimumSizeHint();
    QSize s(0, 0);
    if (policy.horizontalPolicy() != QSizePolicy::Ignored)
        s.setWidth(policy.horizontalPolicy() & QSizePolicy::ShrinkFlag ? leastHint.width()
                                                                        : qMax(hint.width(), leastHint.width()));
    if (policy.verticalPolicy() != QSizePolicy::Ignored)
        s.setHeight(policy.verticalPolicy() & QSizePolicy::ShrinkFlag ? leastHint.height()
                                                                       : qMax(hint.height(), leastHint.height()));
    s = s.boundedTo(face->maximumSize());
    if (face->minimumWidth() > 0)
        s.setWidth(face->minimumWidth());
    if (face->minimumHeight() > 0)
        s.setHeight(face->minimumHeight());
    return s.expandedTo(QSize(0, 0));
}

QSize faceMarginsSize(const QWidget* stack)
{
    const QMargins m = stack->contentsMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}
}  // namespace

FaceStack::FaceStack(QWidget* parent) : QStackedWidget(parent)
{
    // The stack's size is its face's: a switch asks the layouts above to measure again.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
    // Its own layout would otherwise set the stack's minimum size from every face, hidden ones
    // included, each time it is activated; the least size is minimumSizeHint()'s, the face's.
    if (QLayout* own = layout())
        own->setSizeConstraint(QLayout::SetNoConstraint);
}

QSize FaceStack::sizeHint() const
{
    const QWidget* face = currentWidget();
    if (!face)
        return QStackedWidget::sizeHint();
    QSize s = face->sizeHint();
    if (face->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
        s.setWidth(0);
    if (face->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
        s.setHeight(0);
    return s.expandedTo(QSize(0, 0)) + faceMarginsSize(this);
}

QSize FaceStack::minimumSizeHint() const
{
    const QWidget* face = currentWidget();
    if (!face)
        return QStackedWidget::minimumSizeHint();
    return faceLeastSize(face) + faceMarginsSize(this);
}

bool FaceStack::hasHeightForWidth() const
{
    const QWidget* face = currentWidget();
    return face ? face->hasHeightForWidth() : QStackedWidget::hasHeightForWidth();
}

int FaceStack::heightForWidth(int width) const
{
    const QWidget* face = currentWidget();
    if (!face)
        return QStackedWidget::heightForWidth(width);
    const QSize margins = faceMarginsSize(this);
    const int height = face->hasHeightForWidth() ? face->heightForWidth(width - margins.width()) : -1;
    return qMax(height, faceLeastSize(face).height()) + margins.height();
}

#include "shared/page/FaceStack.h"

#include <QStackedLayout>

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

// The stacked layout with every measure taken from the shown face.
class FaceStackLayout : public QStackedLayout {
public:
    using QStackedLayout::QStackedLayout;

    QSize sizeHint() const override
    {
        const QWidget* face = currentWidget();
        if (!face)
            return QStackedLayout::sizeHint();
        QSize s = face->sizeHint();
        if (face->sizePolicy().horizontalPolicy() == QSizePolicy::Ignored)
            s.setWidth(0);
        if (face->sizePolicy().verticalPolicy() == QSizePolicy::Ignored)
            s.setHeight(0);
        return s.expandedTo(QSize(0, 0));
    }
    QSize minimumSize() const override
    {
        const QWidget* face = currentWidget();
        return face ? faceLeastSize(face) : QStackedLayout::minimumSize();
    }
    bool hasHeightForWidth() const override
    {
        const QWidget* face = currentWidget();
        return face && face->hasHeightForWidth();
    }
    int heightForWidth(int width) const override
    {
        const QWidget* face = currentWidget();
        if (!face || !face->hasHeightForWidth())
            return -1;
        return qMax(face->heightForWidth(width), faceLeastSize(face).height());
    }
};
}  // namespace

FaceStack::FaceStack(QWidget* parent) : QFrame(parent), _faces(new FaceStackLayout(this))
{
    // The stack's size is its face's: a switch asks the layouts above to measure again.
    connect(_faces, &QStackedLayout::currentChanged, this, [this](int index) {
        _faces->invalidate();
        updateGeometry();
        emit currentChanged(index);
    });
    // Otherwise the layout would hold the widget's minimum at the largest face's.
    _faces->setSizeConstraint(QLayout::SetNoConstraint);
}

int FaceStack::addWidget(QWidget* face) { return _faces->addWidget(face); }
int FaceStack::insertWidget(int index, QWidget* face) { return _faces->insertWidget(index, face); }
void FaceStack::removeWidget(QWidget* face) { _faces->removeWidget(face); }
QWidget* FaceStack::currentWidget() const { return _faces->currentWidget(); }
int FaceStack::currentIndex() const { return _faces->currentIndex(); }
int FaceStack::indexOf(const QWidget* face) const { return _faces->indexOf(face); }
QWidget* FaceStack::widget(int index) const { return _faces->widget(index); }
int FaceStack::count() const { return _faces->count(); }
void FaceStack::setCurrentIndex(int index) { _faces->setCurrentIndex(index); }
void FaceStack::setCurrentWidget(QWidget* face) { _faces->setCurrentWidget(face); }

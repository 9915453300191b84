#include "shared/controls/WheelGuard.h"

#include "shared/controls/FocusOrigin.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

// The value control `widget` belongs to (itself, or the spin box whose line edit it is), or
// nullptr. Scroll bars are scrolling, not values: they keep the wheel.
QWidget* guardedControl(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w))
            return nullptr;
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSlider*>(w) || qobject_cast<QAbstractSpinBox*>(w))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// Qt gives a control with Qt::WheelFocus (drop-downs and spin boxes by default) the focus on a
// real wheel turn before any filter sees the turn, so the control would always look chosen.
// Such controls keep click and Tab focus only: the wheel never chooses them.
void keepWheelFromFocusing(QWidget* widget)
{
    if (widget->focusPolicy() == Qt::WheelFocus && guardedControl(widget) == widget)
        widget->setFocusPolicy(Qt::StrongFocus);
}

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        // Every widget is polished before it is first shown, so before any wheel can reach it.
        if (event->type() == QEvent::Polish)
            keepWheelFromFocusing(static_cast<QWidget*>(watched));
        if (event->type() != QEvent::Wheel)
            return false;
        QWidget* control = guardedControl(static_cast<QWidget*>(watched));
        if (!control || WheelGuard::takesWheel(control))
            return false;
        // Hand the turn to what holds the control, as an ignored wheel event would go.
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPointF global = wheel->globalPosition();
        for (QWidget* up = control->parentWidget(); up; up = up->isWindow() ? nullptr : up->parentWidget()) {
            QWheelEvent passed(up->mapFromGlobal(global), global, wheel->pixelDelta(), wheel->angleDelta(),
                               wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                               Qt::MouseEventSynthesizedByApplication, wheel->pointingDevice());
            passed.setAccepted(false);
            QCoreApplication::sendEvent(up, &passed);
            if (passed.isAccepted())
                break;
        }
        return true;
    }
};

}  // namespace

namespace WheelGuard {

bool takesWheel(const QWidget* control)
{
    // The program's own focus (a dialog opening on its drop-down) is no choice of the user's.
    return FocusOrigin::chosenByUser(control);
}

void install()
{
    static QPointer<Filter> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    FocusOrigin::install();
    filter = new Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
    for (QWidget* widget : QApplication::allWidgets())
        keepWheelFromFocusing(widget);
}

}  // namespace WheelGuard

#include "shared/controls/WheelGuard.h"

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

class Filter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || !watched->isWidgetType())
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
    if (!control)
        return false;
    if (control->hasFocus())
        return true;
    const QWidget* focused = QApplication::focusWidget();
    return focused && control->isAncestorOf(focused);
}

void install()
{
    static QPointer<Filter> filter;
    if (filter || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    filter = new Filter(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace WheelGuard

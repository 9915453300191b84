#include "shared/controls/FocusOrigin.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <utility>

namespace {

constexpr char kByUser[] = "focusByUser";
constexpr char kRing[] = "keyboardFocus";

void showRing(QWidget* widget, bool on)
{
    if (!qobject_cast<QAbstractButton*>(widget))
        return;
    const QVariant was = widget->property(kRing);
    if (was.isValid() && was.toBool() == on)
        return;
    widget->setProperty(kRing, on);
    // The theme reads the property when it polishes the widget.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

class FocusWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
            keyHandled();
            break;
        case QEvent::FocusIn:
            if (watched->isWidgetType())
                focusIn(static_cast<QWidget*>(watched), static_cast<QFocusEvent*>(event)->reason());
            break;
        case QEvent::FocusOut:
            if (watched->isWidgetType())
                focusOut(static_cast<QWidget*>(watched));
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            if (watched->isWidgetType())
                pressed(static_cast<QWidget*>(watched));
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Tab and shortcuts move the focus while a key is handled; a hidden page hands its focus
    // on with the same reason, and that is the program's doing.
    void keyHandled()
    {
        if (std::exchange(_keyHandled, true))
            return;
        QMetaObject::invokeMethod(this, [this] { _keyHandled = false; }, Qt::QueuedConnection);
    }

    void focusIn(QWidget* widget, Qt::FocusReason reason)
    {
        const QPointer<QWidget> away = _away.take(widget->window());
        if (away == widget)
            return;
        // The program moved the focus while the window was in the background.
        if (away)
            forget(away);
        const bool byKey = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::ShortcutFocusReason;
        widget->setProperty(kByUser, reason == Qt::MouseFocusReason || (byKey && _keyHandled));
        showRing(widget, reason != Qt::MouseFocusReason);
    }

    void focusOut(QWidget* widget)
    {
        // The focus went to another window or a popup while this one stays on screen (the next
        // focus is set before this event; a popup opening leaves it in place): coming back, the
        // focus is what it was.
        const QWidget* next = QApplication::focusWidget();
        const bool movedHere = next && next != widget && next->window() == widget->window();
        if (!movedHere && widget->window()->isVisible()) {
            _away.insert(widget->window(), widget);
            return;
        }
        forget(widget);
    }

    static void forget(QWidget* widget)
    {
        widget->setProperty(kByUser, QVariant());
        showRing(widget, false);
    }

    // A click on the control that already holds the focus makes it the user's choice.
    void pressed(QWidget* widget)
    {
        QWidget* focus = QApplication::focusWidget();
        if (!focus || (focus != widget && !focus->isAncestorOf(widget)))
            return;
        focus->setProperty(kByUser, true);
        showRing(focus, false);
    }

    bool _keyHandled = false;
    // Per window, the widget that held its focus when the focus went to another window or a popup.
    QHash<const QWidget*, QPointer<QWidget>> _away;
};

}  // namespace

namespace FocusOrigin {

void install()
{
    static QPointer<FocusWatch> watch;
    if (watch || !qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    watch = new FocusWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

bool chosenByUser(const QWidget* widget)
{
    const QWidget* focus = QApplication::focusWidget();
    if (!widget || !focus || (focus != widget && !widget->isAncestorOf(focus)))
        return false;
    return focus->property(kByUser).toBool();
}

}  // namespace FocusOrigin

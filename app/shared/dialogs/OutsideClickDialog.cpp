#include "shared/dialogs/OutsideClickDialog.h"

#include "shared/dialogs/OnScreen.h"

#include <QApplication>
#include <QEvent>

OutsideClickDialog::OutsideClickDialog(QWidget* parent) : QDialog(parent), _host(parent ? parent->window() : nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setProperty("sheet", true);  // the theme's dialog surface
    // Not modal to the window system: a modal dialog would never hear the click beside it.
    setWindowModality(Qt::NonModal);
    qApp->installEventFilter(this);
}

OutsideClickDialog::~OutsideClickDialog() = default;

void OutsideClickDialog::setBusy(bool busy)
{
    if (_busy == busy)
        return;
    _busy = busy;
    emit busyChanged(busy);
}

void OutsideClickDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    keepOnScreen(this);
}

void OutsideClickDialog::reject()
{
    if (!_busy)
        QDialog::reject();
}

void OutsideClickDialog::done(int result)
{
    _open = false;
    qApp->removeEventFilter(this);
    QDialog::done(result);
}

bool OutsideClickDialog::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool input = press || type == QEvent::MouseButtonRelease || type == QEvent::KeyPress || type == QEvent::Wheel;
    if (!input || !_open || !isVisible() || !watched->isWidgetType())
        return QDialog::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    if (_host && widget->window() == _host) {
        // The page under the dialog takes no input while it is open; a click there closes it.
        if (press)
            reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

/*
 * Shrinks a top-level window to its screen's available height, then shifts it so that its frame
 * lies inside the screen's available area.
 */
#include "shared/dialogs/OnScreen.h"

#include <QScreen>
#include <QWidget>

void keepOnScreen(QWidget* window)
{
    if (!window || !window->isWindow() || !window->screen())
        return;
    const QRect screen = window->screen()->availableGeometry();
    QRect frame = window->frameGeometry();
    // The title bar and borders around the client area.
    const int chrome = frame.height() - window->height();
    // resize sets the client height, so the chrome is taken off (screen 800, chrome 30: client
    // 770, frame 800); minimumHeight can keep it taller.
    if (frame.height() > screen.height())
        window->resize(window->width(), qMax(window->minimumHeight(), screen.height() - chrome));
    frame = window->frameGeometry();
    QPoint shift;
    if (frame.right() > screen.right())
        shift.rx() = screen.right() - frame.right();
    // The left and top checks run after the right and bottom ones and override them, so a frame
    // too big for the screen keeps its top-left corner visible.
    if (frame.left() + shift.x() < screen.left())
        shift.rx() = screen.left() - frame.left();
    if (frame.bottom() > screen.bottom())
        shift.ry() = screen.bottom() - frame.bottom();
    if (frame.top() + shift.y() < screen.top())
        shift.ry() = screen.top() - frame.top();
    if (!shift.isNull())
        window->move(window->pos() + shift);
}

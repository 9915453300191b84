/*
 * A button that sits in the bottom-right corner of its parent, kMargin in from both edges and at
 * least kHeight square. It watches its parent, placing itself again whenever the parent resizes or
 * gets a new child.
 */
#include "shared/controls/FloatingActionButton.h"

#include "shared/controls/Icons.h"
#include "shared/controls/Mnemonics.h"
#include "ui/theme/AppTheme.h"

#include <QEvent>

FloatingActionButton::FloatingActionButton(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("floatingActionButton"));
    setProperty("fab", true);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(20, 20));
    setMinimumSize(kHeight, kHeight);
    if (parent)
        parent->installEventFilter(this);
    place();
}

void FloatingActionButton::setAction(const QString& iconName, const QString& label)
{
    setIcon(Icons::icon(iconName, Palette::surface, 20));
    setText(Mnemonics::escaped(label));
    setAccessibleName(label);
    // New text changes the size hint, so the button is sized and placed again.
    place();
}

bool FloatingActionButton::eventFilter(QObject* watched, QEvent* event)
{
    // On a new child, place() raises the button again, so it stays above that child.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded))
        place();
    return QPushButton::eventFilter(watched, event);
}

void FloatingActionButton::place()
{
    QWidget* host = parentWidget();
    if (!host)
        return;
    resize(sizeHint().expandedTo(QSize(kHeight, kHeight)));
    move(host->width() - width() - kMargin, host->height() - height() - kMargin);
    // Kept on top of its siblings so content never covers it.
    raise();
}

/*
 * Gives a page lying above another one a way back: an Esc shortcut on the page and, where its
 * title bar has no back button, one inserted first in the bar's row. Both pop the page only while
 * it is the top of a navigator deeper than one; titled wraps a bare view in a new page with a
 * title bar and the shortcut.
 */
#include "ui/navigation/PushedPage.h"

#include "shared/controls/Icons.h"
#include "shared/controls/TitleBar.h"
#include "ui/navigation/Navigator.h"
#include "ui/theme/AppTheme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace PushedPage {

namespace {
void popIfTop(QWidget* page)
{
    Navigator* nav = Navigator::of(page);
    if (nav && nav->depth() > 1 && nav->current() == page)
        nav->pop();
}
}  // namespace

void leaveOnEscape(QWidget* page)
{
    // The leavesOnEscape property marks a page that has its shortcut already, so a second call
    // adds no second one.
    if (page->property("leavesOnEscape").toBool())
        return;
    page->setProperty("leavesOnEscape", true);
    auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), page);
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, page, [page] { popIfTop(page); });
}

void ensureBack(QWidget* page)
{
    leaveOnEscape(page);
    auto* bar = page->findChild<TitleBar*>();
    // Stops for a page without a TitleBar, a bar with its own back button, or one given a
    // backButton here before.
    if (!bar || bar->backButton() || bar->findChild<QToolButton*>(QStringLiteral("backButton")))
        return;
    auto* row = qobject_cast<QHBoxLayout*>(bar->layout());
    if (!row)
        return;
    auto* back = new QToolButton;
    back->setObjectName(QStringLiteral("backButton"));
    back->setIcon(Icons::icon(QStringLiteral("back"), Palette::ink, 22));
    back->setIconSize(QSize(22, 22));
    back->setToolTip(QStringLiteral("Back"));
    back->setCursor(Qt::PointingHandCursor);
    QPointer<QWidget> target(page);
    QObject::connect(back, &QToolButton::clicked, page, [target] {
        if (target)
            popIfTop(target);
    });
    row->insertWidget(0, back);
}

QWidget* titled(const QString& title, QWidget* view)
{
    auto* page = new QWidget;
    page->setProperty("page", true);
    page->setAttribute(Qt::WA_StyledBackground);
    page->setObjectName(view->objectName() + QStringLiteral("Page"));
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new TitleBar(title, true));
    column->addWidget(view, 1);
    leaveOnEscape(page);
    return page;
}

}  // namespace PushedPage

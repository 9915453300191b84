/*
 * Keeps pages in a QStackedWidget whose last index is the top: push adds a page and shows it,
 * while pop and the replace calls show the new top first and then remove, hide and deleteLater the
 * pages they leave. Each change of current page is re-emitted as pageChanged, and a file-wide
 * pointer names the root navigator that of falls back to.
 */
#include "ui/navigation/Navigator.h"

#include "ui/navigation/Routes.h"

#include <QKeyEvent>

namespace {
// A QPointer, so root() and of() return null once that navigator is destroyed.
QPointer<Navigator> g_root;
}

Navigator::Navigator(QWidget* parent) : QStackedWidget(parent)
{
    connect(this, &QStackedWidget::currentChanged, this, [this](int) { emit pageChanged(currentWidget()); });
}

void Navigator::push(QWidget* page)
{
    addWidget(page);
    setCurrentWidget(page);
    page->setFocus();
}

QWidget* Navigator::open(const QString& route, const QVariantMap& args)
{
    QWidget* page = Routes::create(route, args);
    push(page);
    return page;
}

void Navigator::pop()
{
    if (count() <= 1)
        return;
    QWidget* top = widget(count() - 1);
    setCurrentIndex(count() - 2);
    dispose(top);
}

void Navigator::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && count() > 1) {
        pop();
        return;
    }
    QStackedWidget::keyPressEvent(event);
}

void Navigator::replace(QWidget* page)
{
    QWidget* old = currentWidget();
    push(page);
    if (old)
        dispose(old);
}

void Navigator::replaceAll(QWidget* page)
{
    QList<QWidget*> old;
    for (int i = 0; i < count(); ++i)
        old.append(widget(i));
    push(page);
    for (QWidget* w : old)
        dispose(w);
}

void Navigator::dispose(QWidget* page)
{
    removeWidget(page);
    page->hide();
    page->deleteLater();
}

Navigator* Navigator::of(const QWidget* widget)
{
    for (QObject* p = widget ? widget->parent() : nullptr; p; p = p->parent())
        if (auto* nav = qobject_cast<Navigator*>(p))
            return nav;
    return g_root;
}

Navigator* Navigator::root() { return g_root; }
void Navigator::setRoot(Navigator* navigator) { g_root = navigator; }

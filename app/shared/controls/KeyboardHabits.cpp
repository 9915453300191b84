#include "shared/controls/KeyboardHabits.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace {
// The reload of the page it is a child of.
class WindowRefresh : public QObject {
public:
    WindowRefresh(QWidget* page, std::function<void()> reload) : QObject(page), _page(page), _reload(std::move(reload))
    {
        setObjectName(QStringLiteral("windowRefresh"));
    }
    QWidget* page() const { return _page; }
    void reload() const { _reload(); }

private:
    QWidget* _page;
    std::function<void()> _reload;
};

// The shown page of `widget`'s window that reloads: the one holding `widget`, else the largest.
const WindowRefresh* shownRefresh(QWidget* widget)
{
    const WindowRefresh* best = nullptr;
    qint64 bestArea = -1;
    for (const QObject* child : widget->window()->findChildren<QObject*>(QStringLiteral("windowRefresh"))) {
        const auto* r = dynamic_cast<const WindowRefresh*>(child);
        if (!r)
            continue;
        QWidget* page = r->page();
        if (!page->isVisible() || !page->isEnabled())
            continue;
        if (page->isAncestorOf(widget))
            return r;
        const qint64 area = qint64(page->width()) * page->height();
        if (area > bestArea) {
            best = r;
            bestArea = area;
        }
    }
    return best;
}

class ReturnActivatesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::ShortcutOverride) {
            // An open list or menu takes its Escape before any shortcut: the page's "leave on
            // Escape" would otherwise close the page under it, and the input with it.
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() != Qt::Key_Escape || !QApplication::activePopupWidget())
                return false;
            key->accept();
            return true;
        }
        if (event->type() == QEvent::Polish) {
            // Tab leaves a table or list in one press; the arrows move inside it.
            if (auto* view = qobject_cast<QAbstractItemView*>(watched))
                view->setTabKeyNavigation(false);
            return false;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // A refresh key no page's own shortcut took (the focus is outside every page).
        if (KeyboardHabits::isRefreshKey(key)) {
            auto* widget = qobject_cast<QWidget*>(watched);
            const WindowRefresh* refresh = widget ? shownRefresh(widget) : nullptr;
            if (!refresh)
                return false;
            if (!key->isAutoRepeat())
                refresh->reload();
            return true;
        }
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        // Check boxes and radio buttons keep Return for the form they sit in.
        if (!button || !button->hasFocus() || !button->isEnabled() || qobject_cast<QCheckBox*>(button)
            || qobject_cast<QRadioButton*>(button))
            return false;
        if (!key->isAutoRepeat())
            button->click();
        return true;
    }
};
}  // namespace

void KeyboardHabits::install()
{
    static QPointer<QObject> installed;
    if (!qApp || installed)
        return;
    installed = new ReturnActivatesButtons(qApp);
    qApp->installEventFilter(installed);
}

void KeyboardHabits::refreshesWindow(QWidget* page, std::function<void()> reload)
{
    install();
    new WindowRefresh(page, std::move(reload));
}

bool KeyboardHabits::isRefreshKey(const QKeyEvent* key)
{
    const auto modifiers = key->modifiers() & ~Qt::KeypadModifier;
    return (key->key() == Qt::Key_F5 && modifiers == Qt::NoModifier)
        || (key->key() == Qt::Key_R && modifiers == Qt::ControlModifier);
}

#include "shared/controls/KeyboardHabits.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace {
class ReturnActivatesButtons : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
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

/*
 * Gathers every label a user reads under a widget tree, each with a note of where it sits, and
 * checks the text as held against what Mnemonics::drawn makes of it. collect walks the root and
 * all its descendants: buttons with text, the menus attached to push and tool buttons, tab texts,
 * and menus found directly. collectMenu follows submenus through one shared set, so each menu is
 * read once. mangled reports only the labels that disagree, while drawnTexts returns every drawn
 * text.
 */
#include "support/MnemonicWalker.h"

#include "shared/controls/Mnemonics.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

namespace MnemonicWalker {
namespace {

struct Label {
    QString where;
    QString written;  // the text as the control holds it, "&&" for a drawn "&"
};

// What a reader means by the held text: "&&" is a written "&". A single "&" is the fault.
bool drawnAsWritten(const QString& held)
{
    return Mnemonics::drawn(held) == QString(held).replace(QLatin1String("&&"), QLatin1String("&"));
}

// Gives "QPushButton#save" when the object has a name, and the bare kind otherwise.
QString describe(const QObject* object, const QString& kind)
{
    const QString name = object->objectName();
    return name.isEmpty() ? kind : kind + QLatin1Char('#') + name;
}

void collectMenu(const QMenu* menu, QList<Label>* out, QSet<const QMenu*>* seen)
{
    // The seen set stops a menu from being listed twice, or recursed into without end, when it is
    // reached both as a child widget and from its button, or as a submenu more than once.
    if (!menu || seen->contains(menu))
        return;
    seen->insert(menu);
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        out->append({describe(menu, QStringLiteral("QMenu")) + QStringLiteral(" action"), action->text()});
        collectMenu(action->menu(), out, seen);
    }
}

QList<Label> collect(const QWidget* root)
{
    QList<Label> out;
    if (!root)
        return out;
    QSet<const QMenu*> seen;
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets.append(child);
    for (const QWidget* widget : widgets) {
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            // A button with the "chip" property is reported as "chip" rather than by its class
            // name. Buttons with empty text are left out, but their menus are still walked; empty
            // tab and action texts are kept.
            const QString kind = button->property("chip").toBool() ? QStringLiteral("chip") : QString::fromLatin1(button->metaObject()->className());
            if (!button->text().isEmpty())
                out.append({describe(button, kind), button->text()});
            if (const auto* push = qobject_cast<const QPushButton*>(button))
                collectMenu(push->menu(), &out, &seen);
            if (const auto* tool = qobject_cast<const QToolButton*>(button))
                collectMenu(tool->menu(), &out, &seen);
        } else if (const auto* tabs = qobject_cast<const QTabBar*>(widget)) {
            for (int i = 0; i < tabs->count(); ++i)
                out.append({describe(tabs, QStringLiteral("QTabBar")) + QStringLiteral(" tab %1").arg(i), tabs->tabText(i)});
        } else if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            collectMenu(menu, &out, &seen);
        }
    }
    return out;
}

}  // namespace

QStringList mangled(const QWidget* root)
{
    QStringList lines;
    for (const Label& label : collect(root)) {
        if (!drawnAsWritten(label.written))
            lines.append(QStringLiteral("%1: set as \"%2\", drawn as \"%3\"")
                             .arg(label.where, label.written, Mnemonics::drawn(label.written)));
    }
    return lines;
}

QStringList drawnTexts(const QWidget* root)
{
    QStringList texts;
    for (const Label& label : collect(root))
        texts.append(Mnemonics::drawn(label.written));
    return texts;
}

}  // namespace MnemonicWalker

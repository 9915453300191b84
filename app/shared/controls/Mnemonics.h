#pragma once
#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QString>
#include <utility>

// Qt reads a single "&" in a button, menu or tab label as a mnemonic marker and drops it from
// the drawn text. The kit's controls take labels as written and escape them here.
namespace Mnemonics {
// "Save & Sync" -> "Save && Sync": drawn as written.
QString escaped(const QString& label);
// The text Qt draws for a label: single "&" markers removed, "&&" shown as "&".
QString drawn(const QString& label);
// Sets a button's label (push, tool, check or radio button) to be drawn as written.
void setText(QAbstractButton* button, const QString& label);
}  // namespace Mnemonics

// Menu entries whose text is drawn as written.
namespace Menus {
QAction* addAction(QMenu* menu, const QString& text);

template <typename Functor>
QAction* addAction(QMenu* menu, const QString& text, const QObject* context, Functor&& onTriggered)
{
    QAction* action = addAction(menu, text);
    QObject::connect(action, &QAction::triggered, context, std::forward<Functor>(onTriggered));
    return action;
}
}  // namespace Menus

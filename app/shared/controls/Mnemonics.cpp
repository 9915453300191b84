/*
 * Keeps ampersands in button and menu texts literal: escaped doubles each one so Qt draws no
 * mnemonic underline, and drawn strips the markers to give the text as Qt shows it.
 */
#include "shared/controls/Mnemonics.h"

namespace Mnemonics {

QString escaped(const QString& label)
{
    QString out = label;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

QString drawn(const QString& label)
{
    QString out;
    out.reserve(label.size());
    // For "a&&b&c" this gives "a&bc": a doubled marker keeps one ampersand, a lone one is dropped
    // while its next character stays, and a trailing one is dropped.
    for (qsizetype i = 0; i < label.size(); ++i) {
        if (label.at(i) == QLatin1Char('&')) {
            if (i + 1 < label.size() && label.at(i + 1) == QLatin1Char('&'))
                out += QLatin1Char('&');
            ++i;  // a marker is dropped; the character after it is kept below
            if (i >= label.size())
                break;
            if (label.at(i) == QLatin1Char('&'))
                continue;
        }
        out += label.at(i);
    }
    return out;
}

void setText(QAbstractButton* button, const QString& label) { button->setText(escaped(label)); }

}  // namespace Mnemonics

namespace Menus {
QAction* addAction(QMenu* menu, const QString& text)
{
    return menu->addAction(Mnemonics::escaped(text));
}
}  // namespace Menus

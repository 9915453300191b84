/*
 * Turns service or customer text into a tooltip shown as typed: capped by cappedServiceText, then
 * made into escaped rich text.
 */
#include "shared/controls/Tooltips.h"

#include "shared/controls/ServiceText.h"

#include <QAction>
#include <QTextDocument>
#include <QWidget>

namespace Tooltips {

QString plainForm(const QString& text)
{
    // An empty text stays empty, so the control shows no tooltip.
    if (text.isEmpty())
        return {};
    return Qt::convertFromPlainText(cappedServiceText(text), Qt::WhiteSpaceNormal);
}

void setPlain(QWidget* widget, const QString& text) { widget->setToolTip(plainForm(text)); }
void setPlain(QAction* action, const QString& text) { action->setToolTip(plainForm(text)); }

}  // namespace Tooltips

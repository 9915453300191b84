#include "shared/controls/Labels.h"

namespace Labels {

QLabel* plain(const QString& text, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    if (!role.isEmpty())
        label->setProperty("role", role);
    return label;
}

QLabel* wrapped(const QString& text, const QString& role, QWidget* parent)
{
    QLabel* label = plain(text, role, parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace Labels

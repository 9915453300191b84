#include "shared/controls/Labels.h"

#include "shared/controls/ServiceText.h"

namespace Labels {

QLabel* plain(const QString& text, const QString& role, QWidget* parent)
{
    auto* label = new QLabel(parent);
    setText(label, text);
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

void setText(QLabel* label, const QString& text)
{
    label->setTextFormat(Qt::PlainText);
    label->setText(cappedServiceText(text));
}

}  // namespace Labels

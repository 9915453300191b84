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

int boxHeight(QLabel* label, int width)
{
    label->ensurePolished();
    const int height = label->heightForWidth(width);
    return height >= 0 ? height : label->sizeHint().height();
}

int linesBoxHeight(QLabel* label, int lines)
{
    label->ensurePolished();
    const QMargins chrome = label->contentsMargins();
    // As the label draws them: a wrapped line is taller than the font's line spacing.
    const QString text = QStringList(qMax(1, lines), QStringLiteral("x")).join(QLatin1Char('\n'));
    const int drawn = label->fontMetrics().boundingRect(QRect(0, 0, 1 << 20, 1 << 20), Qt::TextWordWrap, text).height();
    return chrome.top() + chrome.bottom() + 2 * label->margin() + drawn;
}

}  // namespace Labels

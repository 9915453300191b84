#include "shared/platform/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <optional>

namespace Clipboard {
namespace {
std::optional<QString>& inMemory()
{
    static std::optional<QString> text;
    return text;
}
}  // namespace

void setText(const QString& text)
{
    if (inMemory())
        *inMemory() = text;
    else if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString text()
{
    if (inMemory())
        return *inMemory();
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

void useInMemoryForTests(bool on)
{
    if (on)
        inMemory() = QString();
    else
        inMemory().reset();
}
}  // namespace Clipboard

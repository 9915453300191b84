/*
 * Routes every read and write through one optional in-memory record. When the record is engaged,
 * calls use it; when it is empty, they use the system clipboard. Writes take ownership of a
 * QMimeData: the in-memory path copies its text and format list and frees it, while the system
 * clipboard keeps it. Sensitive writes add the marker formats and schedule a timer that empties
 * the clipboard only if it still holds the same text.
 */
#include "shared/platform/Clipboard.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <memory>
#include <optional>

namespace Clipboard {
namespace {
// Only text and the format names are kept; the marker data itself is dropped.
struct Held {
    QString text;
    QStringList formats;
};

std::optional<Held>& inMemory()
{
    // Engaged or empty is what chooses between the in-memory record and the system clipboard for
    // every call.
    static std::optional<Held> held;
    return held;
}

// For example, windowsFormat("X") gives application/x-qt-windows-mime;value="X".
QString windowsFormat(const char* name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}

void write(QMimeData* mime)
{
    // Frees the data on the in-memory path and when there is no clipboard.
    std::unique_ptr<QMimeData> owned(mime);
    if (inMemory()) {
        *inMemory() = Held{owned->text(), owned->formats()};
        return;
    }
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(owned.release());  // the clipboard takes ownership
}
}  // namespace

void setText(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    write(mime);
}

QString text()
{
    if (inMemory())
        return inMemory()->text;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

QStringList formats()
{
    if (inMemory())
        return inMemory()->formats;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime ? mime->formats() : QStringList();
}

QMimeData* sensitiveMime(const QString& text)
{
    auto* mime = new QMimeData;
    mime->setText(text);
    const QByteArray dwordZero(4, '\0');
    mime->setData(windowsFormat("ExcludeClipboardContentFromMonitorProcessing"), dwordZero);
    mime->setData(windowsFormat("CanIncludeInClipboardHistory"), dwordZero);
    mime->setData(windowsFormat("CanUploadToCloudClipboard"), dwordZero);
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return mime;
}

void setSensitiveText(const QString& text, int clearAfterMs)
{
    write(sensitiveMime(text));
    // A negative delay skips clearing. Without an application instance, no timer is set.
    if (clearAfterMs < 0 || !QCoreApplication::instance())
        return;
    // Only our secret is cleared: whatever the user copied since stays.
    QTimer::singleShot(clearAfterMs, QCoreApplication::instance(), [text] {
        if (Clipboard::text() != text)
            return;
        if (inMemory())
            *inMemory() = Held{};
        else if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->clear();
    });
}

void useInMemoryForTests(bool on)
{
    // Turning it on also empties a record that was already in use.
    if (on)
        inMemory() = Held{};
    else
        inMemory().reset();
}
}  // namespace Clipboard

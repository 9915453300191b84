/*
 * Builds a clipboard payload for a secret (the text plus four marker formats) and places it on the
 * system clipboard, or hands it to a test sink when one is set. copy() checks the sink first, so a
 * test that sets one never touches the real clipboard.
 */
#include "features/webhooks/SecretClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace SecretClipboard {
namespace {
std::function<void(const QMimeData&)>& sink()
{
    // A function-local static, created on first use and shared by copy() and setSinkForTests().
    static std::function<void(const QMimeData&)> s;
    return s;
}

QString windowsFormat(const char* name)
{
    return QStringLiteral("application/x-qt-windows-mime;value=\"%1\"").arg(QLatin1String(name));
}
}  // namespace

QMimeData* mimeFor(const QString& secret)
{
    auto* mime = new QMimeData;
    mime->setText(secret);
    // Each of the three Windows formats gets the same four zero bytes as its value.
    const QByteArray dwordZero(4, '\0');
    mime->setData(windowsFormat("ExcludeClipboardContentFromMonitorProcessing"), dwordZero);
    mime->setData(windowsFormat("CanIncludeInClipboardHistory"), dwordZero);
    mime->setData(windowsFormat("CanUploadToCloudClipboard"), dwordZero);
    mime->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    return mime;
}

void copy(const QString& secret)
{
    if (sink()) {
        // The sink only borrows the data, so it is deleted here as soon as the sink returns.
        const std::unique_ptr<QMimeData> mime(mimeFor(secret));
        sink()(*mime);
        return;
    }
    // With no clipboard available nothing is copied, and no mime data is built.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setMimeData(mimeFor(secret));  // the clipboard takes ownership
}

void setSinkForTests(std::function<void(const QMimeData&)> s) { sink() = std::move(s); }
}  // namespace SecretClipboard

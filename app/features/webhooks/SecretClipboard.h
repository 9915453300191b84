#pragma once
#include <QString>
#include <functional>

class QMimeData;

// Copies a secret so that clipboard managers and history leave it alone: the text plus the
// formats Windows clipboard history, cloud clipboard and monitors honour, and the hint KDE and
// other Linux managers read.
namespace SecretClipboard {
// The clipboard content for `secret`; the caller owns it.
QMimeData* mimeFor(const QString& secret);
void copy(const QString& secret);
// Tests receive what would be put on the clipboard; an empty function restores the system's.
void setSinkForTests(std::function<void(const QMimeData&)> sink);
}  // namespace SecretClipboard

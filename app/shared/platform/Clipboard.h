#pragma once
#include <QString>
#include <QStringList>

class QMimeData;

// The system clipboard's text, with an in-memory stand-in for tests (the offscreen platform's
// clipboard is not something a test can rely on).
namespace Clipboard {
inline constexpr int kSensitiveClearMs = 60'000;

void setText(const QString& text);
QString text();
// The formats of what the clipboard holds (in memory: of the last write).
QStringList formats();

// A secret (a key, a token, a password): marked so that Windows clipboard history, cloud
// clipboard and monitors, and clipboard managers that read the password hint, leave it alone;
// and emptied after `clearAfterMs` if the clipboard still holds it then.
void setSensitiveText(const QString& text, int clearAfterMs = kSensitiveClearMs);
// The clipboard content setSensitiveText writes; the caller owns it.
QMimeData* sensitiveMime(const QString& text);

// On: every call uses one process-wide in-memory clipboard, starting empty. Off: the system's.
void useInMemoryForTests(bool on);
}  // namespace Clipboard

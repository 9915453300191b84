#pragma once
#include <QString>

// The system clipboard's text, with an in-memory stand-in for tests (the offscreen platform's
// clipboard is not something a test can rely on).
namespace Clipboard {
void setText(const QString& text);
QString text();
// On: every call uses one process-wide in-memory clipboard, starting empty. Off: the system's.
void useInMemoryForTests(bool on);
}  // namespace Clipboard

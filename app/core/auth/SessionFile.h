#pragma once
#include <QFuture>
#include <QMap>
#include <QString>
#include <optional>

// The encrypted session file (cv_secure_storage.dat). Every operation reads and writes the
// whole file and runs on one worker thread in the order it was asked for, so a write
// followed by a removal always ends with the key removed.
class SessionFile {
public:
    using Entries = QMap<QString, QString>;

    // All entries; nothing when the file could not be read or decrypted (it is then deleted).
    // A missing file reads as no entries.
    static QFuture<std::optional<Entries>> readAll();
    // Sets the keys in order; stops at the first storage failure. Result: all were written.
    static QFuture<bool> write(const Entries& entries);
    // Removes the keys; the file is rewritten only when one of them was there.
    static QFuture<bool> remove(const QStringList& keys);
    // Resolves when every operation asked for so far has finished.
    static QFuture<void> drain();
    // Blocks until the queue is empty (used before the process exits).
    static void waitForPending();

    static QString filePath();
};

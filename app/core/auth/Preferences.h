#pragma once
#include <QString>
#include <optional>

// The user's preferences file (cv_preferences.json), read once per process and never written.
class Preferences {
public:
    // The value of "cv.<key>" when it is a text; nothing when absent. Sets `error` and returns
    // nothing when the file cannot be read as preferences; such a failure is not cached.
    static std::optional<QString> text(const QString& key, QString* error = nullptr);
    static QString filePath();
    static void resetForTesting();
};

/*
 * Reads the preferences JSON file once per process into a cache that keeps only the keys starting
 * with "cv.", with that prefix cut off, and answers text lookups from it. A missing or blank file,
 * or a top-level value that is not an object, caches as empty. A file that cannot be opened, or is
 * not valid JSON, sets the error and leaves the cache unset, so the next lookup reads the file
 * again.
 */
#include "core/auth/Preferences.h"

#include "core/json/Json.h"
#include "core/platform/KnownFolders.h"

#include <QDir>
#include <QFile>

namespace {
std::optional<Json> g_prefs;  // the "cv." entries with the prefix removed

bool load(QString* error)
{
    // Once loaded, the file is never read again until the cache is reset.
    if (g_prefs)
        return true;
    QFile file(Preferences::filePath());
    Json prefs = Json::object();
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("cannot read preferences: %1").arg(file.errorString());
            return false;
        }
        const QByteArray bytes = file.readAll();
        // A file of only whitespace counts as having no preferences, not as invalid JSON.
        if (!bytes.trimmed().isEmpty()) {
            auto parsed = cjson::parse(bytes);
            if (!parsed) {
                if (error)
                    *error = QStringLiteral("preferences file is not valid JSON");
                return false;
            }
            if (parsed->is_object()) {
                for (auto it = parsed->begin(); it != parsed->end(); ++it) {
                    // A prefix test: "cv.cv_base_url" is stored as "cv_base_url"; a key such as
                    // "xcv.a" is skipped.
                    if (it.key().rfind("cv.", 0) == 0)
                        prefs[it.key().substr(3)] = it.value();
                }
            }
        }
    }
    g_prefs = std::move(prefs);
    return true;
}
}  // namespace

QString Preferences::filePath()
{
    return platform::applicationSupportFile(QStringLiteral("cv_preferences.json"));
}

std::optional<QString> Preferences::text(const QString& key, QString* error)
{
    if (!load(error))
        return std::nullopt;
    auto it = g_prefs->find(key.toStdString());
    // An explicit null is treated the same as a missing key, and is not an error.
    if (it == g_prefs->end() || it->is_null())
        return std::nullopt;
    if (!it->is_string()) {
        if (error)
            *error = QStringLiteral("preference \"%1\" is not a text").arg(key);
        g_prefs.reset();  // read again next time, as for an unreadable file
        return std::nullopt;
    }
    return QString::fromStdString(it->get<std::string>());
}

// Dropping the cache makes the next lookup read the file again.
void Preferences::resetForTesting() { g_prefs.reset(); }

/*
 * Finds the per-user folder for the program's files. systemBase takes the test override if one is
 * set, and otherwise the system's own base folder. applicationSupportFolderFor checks that base by
 * the chosen system's rules and appends the company and product folders, and
 * applicationSupportFile names a file inside. The override is shared state that every later call
 * sees until it is cleared.
 */
#include "core/platform/KnownFolders.h"
#include "corvani/BuildConstants.h"

#ifdef Q_OS_WIN
#include "core/platform/RoamingAppData.h"
#endif

#include <QDir>
#include <QStandardPaths>
#include <optional>

namespace platform {
namespace {
std::optional<QString> g_baseForTesting;

QString systemBase()
{
    // An override of "" wins too, and it ends in the "cannot be found" warning.
    if (g_baseForTesting)
        return *g_baseForTesting;
#ifdef Q_OS_WIN
    return QDir::fromNativeSeparators(QString::fromStdWString(roamingAppDataFolder()));
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
}

// Judged by the rules of the system the folder belongs to, whichever this one is.
bool isAbsoluteOn(System system, const QString& path)
{
    if (system == System::other)
        return path.startsWith(QLatin1Char('/'));
    // A drive letter needs a slash after the colon: "C:\Data" is absolute, but "C:Data" and "C:"
    // are not.
    const bool drive = path.size() >= 3 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':')
                       && (path.at(2) == QLatin1Char('/') || path.at(2) == QLatin1Char('\\'));
    return drive || path.startsWith(QLatin1String("//")) || path.startsWith(QLatin1String("\\\\"));
}

constexpr System kThisSystem =
#ifdef Q_OS_WIN
    System::windows;
#else
    System::other;
#endif
}  // namespace

QString applicationSupportFolderFor(System system, const QString& roamingAppData, const QString& xdgData)
{
    const QString& base = system == System::windows ? roamingAppData : xdgData;
    const char* folderName = system == System::windows ? "roaming application-data" : "user data";
    if (base.isEmpty()) {
        qWarning("Corvani OS: the %s folder cannot be found; nothing is stored", folderName);
        return {};
    }
    if (!isAbsoluteOn(system, base)) {
        qWarning("Corvani OS: the %s folder \"%s\" is not an absolute path; nothing is stored", folderName,
                 qUtf8Printable(base));
        return {};
    }
    return QDir(base).filePath(QStringLiteral(CORVANI_COMPANY_NAME "/" CORVANI_PRODUCT_NAME));
}

QString applicationSupportFolder()
{
    const QString base = systemBase();
    // The base goes into the argument slot of the running system; the other slot stays empty and
    // is ignored.
    return kThisSystem == System::windows ? applicationSupportFolderFor(System::windows, base, {})
                                          : applicationSupportFolderFor(System::other, {}, base);
}

QString applicationSupportFile(const QString& name)
{
    const QString folder = applicationSupportFolder();
    // An unknown folder gives "" rather than a bare name that would resolve against the working
    // folder.
    return folder.isEmpty() ? QString() : QDir(folder).filePath(name);
}

QString temporaryFolder() { return QDir::tempPath(); }

void setBaseFolderForTesting(const QString* base)
{
    g_baseForTesting = base ? std::optional<QString>(*base) : std::nullopt;
}

}  // namespace platform

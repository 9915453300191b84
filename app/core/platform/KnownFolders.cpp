#include "core/platform/KnownFolders.h"
#include "corvani/BuildConstants.h"

#ifdef Q_OS_WIN
#include "core/platform/RoamingAppData.h"
#endif

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString applicationSupportFolderFor(System system, const QString& roamingAppData, const QString& xdgData)
{
    return QDir(system == System::windows ? roamingAppData : xdgData).filePath(QStringLiteral(CORVANI_COMPANY_NAME "/" CORVANI_PRODUCT_NAME));
}

QString applicationSupportFolder()
{
#ifdef Q_OS_WIN
    return applicationSupportFolderFor(System::windows, QDir::fromNativeSeparators(QString::fromStdWString(roamingAppDataFolder())), {});
#else
    return applicationSupportFolderFor(System::other, {}, QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
#endif
}

QString temporaryFolder() { return QDir::tempPath(); }

}  // namespace platform

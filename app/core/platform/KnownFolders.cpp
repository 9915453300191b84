#include "core/platform/KnownFolders.h"
#include "corvani/BuildConstants.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

QString applicationSupportFolder()
{
    // GenericDataLocation is the roaming application-data folder on Windows and the XDG
    // data folder elsewhere; the two levels below it do not depend on QCoreApplication names.
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QDir(base).filePath(QStringLiteral(CORVANI_COMPANY_NAME "/" CORVANI_PRODUCT_NAME));
}

QString temporaryFolder() { return QDir::tempPath(); }

}  // namespace platform

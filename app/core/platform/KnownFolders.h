#pragma once
#include <QString>

namespace platform {
enum class System { windows, other };
// The per-user application-support folder, "<base>/Moltrix Group/Corvani OS": the base is
// the roaming application-data folder on Windows and the XDG data folder elsewhere. The two
// names come from the program's version block and are part of the storage layout.
QString applicationSupportFolderFor(System system, const QString& roamingAppData, const QString& xdgData);
QString applicationSupportFolder();
// The user's temporary folder.
QString temporaryFolder();
}  // namespace platform

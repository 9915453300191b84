#pragma once
#include <QString>

namespace platform {
enum class System { windows, other };
// The per-user application-support folder, "<base>/Moltrix Group/Corvani OS": the base is
// the roaming application-data folder on Windows and the XDG data folder elsewhere. The two
// names come from the program's version block and are part of the storage layout. A base that
// is unknown or not absolute gives "" with the reason on the error stream: a relative folder
// would store the session wherever the program was started.
QString applicationSupportFolderFor(System system, const QString& roamingAppData, const QString& xdgData);
QString applicationSupportFolder();
// `name` inside the application-support folder, or "" when that folder is unknown: nothing is
// read or stored then.
QString applicationSupportFile(const QString& name);
// The user's temporary folder.
QString temporaryFolder();

// Tests stand in for the system's base folder ("" for one that cannot be found); null restores it.
void setBaseFolderForTesting(const QString* base);
}  // namespace platform

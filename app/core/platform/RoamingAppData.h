#pragma once
// Plain C++ so that the Windows source builds with the cross compiler without Qt.
#include <string>

namespace platform {
// FOLDERID_RoamingAppData: it follows the user to other machines, unlike the local folder
// that Qt's generic data location is on Windows. Empty when the system has none.
std::wstring roamingAppDataFolder();
}  // namespace platform

/*
 * Asks the shell for the roaming application-data folder and returns "" when the call fails; the
 * returned buffer is freed on every path.
 */
#include "core/platform/RoamingAppData.h"

#include <shlobj.h>

namespace platform {

std::wstring roamingAppDataFolder()
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

}  // namespace platform

// The roaming application-data folder, run under Wine (or on Windows).
#include "core/platform/RoamingAppData.h"

#include "check.h"

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <string>

int main()
{
    const std::wstring folder = platform::roamingAppDataFolder();
    std::wstring lower = folder;
    // Lower-cased with towlower, because the folder's letter case depends on the profile and need
    // not match the suffix.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](wchar_t c) { return wchar_t(std::towlower(c)); });
    const std::wstring suffix = L"\\appdata\\roaming";
    // The size check makes sure something comes before the suffix, so a folder that is only
    // "\appdata\roaming" does not pass.
    CHECK(lower.size() > suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0,
          "roaming folder ends in AppData\\Roaming");
    // A "\local" anywhere in the path fails the check, which rules out the AppData\Local folder
    // and any path that runs through it.
    CHECK(lower.find(L"\\local") == std::wstring::npos, "not the local application-data folder");
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // INVALID_FILE_ATTRIBUTES means the path could not be read, so the folder must exist and be a
    // directory, not a file with that name.
    CHECK(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY), "the folder exists");
    return check::summary("tst_knownfolders_win");
}

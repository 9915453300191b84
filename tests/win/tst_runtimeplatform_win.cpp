// The runtime's Windows calls under Wine (or Windows): the DPI of a monitor. The program is
// also its own child: "--child-dpi" exits with the DPI of the primary monitor, read in a
// process started after the test set the system's DPI.
#include "runtime/platform/RuntimePlatform.h"

#include "check.h"

#include <windows.h>

#include <optional>
#include <string>

using runtime::platform::monitorDpi;

namespace {
// Per-user desktop key that holds the LogPixels value the DPI tests change.
const wchar_t* kDesktop = L"Control Panel\\Desktop";

// Reads LogPixels as a DWORD; an empty result means the value is absent or unreadable, which the
// test later restores by deleting it.
std::optional<DWORD> logPixels()
{
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, kDesktop, L"LogPixels", RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// Writes the given DPI, or deletes LogPixels when empty; if the key cannot be opened or created,
// nothing changes.
void setLogPixels(std::optional<DWORD> value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kDesktop, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return;
    if (value)
        RegSetValueExW(key, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value), sizeof *value);
    else
        RegDeleteValueW(key, L"LogPixels");
    RegCloseKey(key);
}

// Starts this same executable with --child-dpi, so the DPI is read by a process begun after the
// registry change, and returns its exit code.
DWORD childDpi()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(self) + L"\" --child-dpi";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // A failed launch returns 0, which no checked DPI equals.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0;
    DWORD code = 0;
    // A child that has not exited within 60 seconds also yields 0.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

void noMonitorIs96()
{
    CHECK(monitorDpi(nullptr) == 96, "no monitor: 96");
    // An arbitrary value that is not a monitor handle must also fall back to 96.
    CHECK(monitorDpi(reinterpret_cast<void*>(0x7ff0)) == 96, "not a monitor: 96");
}

void monitorsDpiIsTheSystems()
{
    const std::optional<DWORD> before = logPixels();
    for (const DWORD dpi : {144u, 120u}) {
        setLogPixels(dpi);
        const DWORD seen = childDpi();
        CHECK(seen == dpi, "monitor DPI at " + std::to_string(dpi) + ": " + std::to_string(seen));
    }
    // Puts back the value seen before the loop, deleting it if there was none.
    setLogPixels(before);
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::string(argv[1]) == "--child-dpi")
        return int(monitorDpi(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY)));
    noMonitorIs96();
    monitorsDpiIsTheSystems();
    return check::summary("tst_runtimeplatform_win");
}

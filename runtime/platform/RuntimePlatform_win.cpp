#include "runtime/platform/RuntimePlatform.h"

#include <windows.h>

#include <cstdio>
#include <iostream>

namespace runtime::platform {
namespace {
constexpr std::uint32_t kDefaultDpi = 96;
constexpr int kEffectiveDpi = 0;  // MDT_EFFECTIVE_DPI

// Shcore.dll from the system folder, or the copy already loaded; never one that lies beside
// the program or in the current folder. Kept loaded for the process once found.
HMODULE systemShcore()
{
    if (HMODULE loaded = GetModuleHandleW(L"shcore.dll"))
        return loaded;
    return LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
}  // namespace

std::uint32_t monitorDpi(void* monitor)
{
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = [] {
        const HMODULE shcore = systemShcore();
        return shcore ? reinterpret_cast<GetDpiForMonitorFn>(
                            reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    UINT x = 0, y = 0;
    if (!monitor || !getDpiForMonitor || FAILED(getDpiForMonitor(static_cast<HMONITOR>(monitor), kEffectiveDpi, &x, &y))
        || x == 0)
        return kDefaultDpi;
    return x;
}

void resyncOutputStreams()
{
    // This library may carry a C runtime of its own, whose streams still point nowhere.
    // When reopening fails the stream stays as it was; the host's own streams are unaffected.
    FILE* stream = nullptr;
    if (GetConsoleWindow()) {
        freopen_s(&stream, "CONOUT$", "w", stdout);
        freopen_s(&stream, "CONOUT$", "w", stderr);
    }
    std::ios::sync_with_stdio(true);
}

std::optional<HostPlacement> hostPlacement(std::uintptr_t window)
{
    const HWND view = reinterpret_cast<HWND>(window);
    // GetParent would name the owner of a top-level window; the ancestor is the real parent.
    const HWND parent = view ? GetAncestor(view, GA_PARENT) : nullptr;
    if (!parent || parent == GetDesktopWindow())
        return std::nullopt;
    RECT r{};
    if (!GetWindowRect(view, &r))
        return std::nullopt;
    MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
    return HostPlacement{reinterpret_cast<std::uintptr_t>(parent), r.left, r.top, r.right - r.left, r.bottom - r.top};
}

std::filesystem::path moduleFolder(const void* address)
{
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCWSTR>(address), &module))
        return {};
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(module, path.data(), DWORD(path.size()));
        if (n == 0)
            return {};
        if (n < path.size()) {
            path.resize(n);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);  // a long path was cut
    }
}

}  // namespace runtime::platform

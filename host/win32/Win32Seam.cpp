/*
 * Implements the window seam with direct Win32 calls, one per method, behind a single process-wide
 * instance. Handles travel as opaque pointers and are cast back to HWND at each call. char16_t
 * text is read as wchar_t, which the size assertion allows. The registered window procedure finds
 * the owning Win32Window from the creation parameters or the window's user data. It then forwards
 * to the portable procedure with that window's own seam.
 */
#include "Win32Seam.h"

#include "core/Messages.h"
#include "core/Win32Window.h"

#include <windows.h>
#include <dwmapi.h>

namespace host {

// Keeps the portable message numbers that Win32Window switches on equal to the Windows ones, so
// any mismatch fails to compile.
static_assert(kWmDestroy == WM_DESTROY && kWmSize == WM_SIZE && kWmActivate == WM_ACTIVATE);
static_assert(kWmFontChange == WM_FONTCHANGE && kWmNcCreate == WM_NCCREATE && kWmTimer == WM_TIMER);
static_assert(kWmDpiChanged == WM_DPICHANGED && kWmDwmColorizationColorChanged == WM_DWMCOLORIZATIONCOLORCHANGED);
static_assert(sizeof(wchar_t) == sizeof(char16_t));

namespace {
HWND hwnd(NativeHandle h) { return static_cast<HWND>(h); }
const wchar_t* wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// Each window object brings its own seam; messages before WM_NCCREATE use the plain one.
LRESULT CALLBACK windowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // On WM_NCCREATE the user data is not yet set, so the object comes from the creation
    // parameters. Before that message the user data is still zero, so the object is null.
    auto* self = static_cast<Win32Window*>(
        message == WM_NCCREATE ? reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams
                               : reinterpret_cast<void*>(GetWindowLongPtrW(window, GWLP_USERDATA)));
    WindowSeam& seam = self ? self->Seam() : Win32Seam::Instance();
    return Win32Window::WindowProcedure(seam, window, message, wparam, lparam);
}

// User32.dll as loaded already (every GUI process has it), else from the system folder;
// never from the program's folder or the current one.
HMODULE systemUser32()
{
    if (HMODULE loaded = GetModuleHandleW(L"user32.dll"))
        return loaded;
    return LoadLibraryExW(L"user32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
}  // namespace

Win32Seam& Win32Seam::Instance()
{
    static Win32Seam seam;
    return seam;
}

bool Win32Seam::RegisterWindowClass()
{
    WNDCLASSW windowClass{};
    // CS_HREDRAW and CS_VREDRAW repaint the whole window when either dimension changes. The
    // background brush stays null, so Windows erases nothing.
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = windowProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(101));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = wide(kWindowClassName);
    return RegisterClassW(&windowClass) != 0;
}

void Win32Seam::UnregisterWindowClass() { UnregisterClassW(wide(kWindowClassName), GetModuleHandleW(nullptr)); }

NativeHandle Win32Seam::MonitorFromPoint(std::int32_t x, std::int32_t y)
{
    // Takes the nearest monitor, so a point outside every monitor still yields one for the DPI
    // lookup.
    return ::MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
}

NativeHandle Win32Seam::CreateMainWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                         std::int32_t height, void* creationParameter)
{
    // Without WS_VISIBLE the window stays hidden until ShowNormal. The last argument reaches
    // WM_NCCREATE as lpCreateParams.
    return CreateWindowExW(0, wide(kWindowClassName), wide(title), WS_OVERLAPPEDWINDOW, x, y, width, height, nullptr,
                           nullptr, GetModuleHandleW(nullptr), creationParameter);
}

void Win32Seam::DestroyWindow(NativeHandle window) { ::DestroyWindow(hwnd(window)); }

std::intptr_t Win32Seam::DefaultProcedure(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                          std::intptr_t lparam)
{
    return DefWindowProcW(hwnd(window), message, wparam, lparam);
}

void* Win32Seam::CreationParameter(std::intptr_t lparam)
{
    // Meaningful only for a WM_NCCREATE or WM_CREATE lparam, which points to the CREATESTRUCTW.
    return reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams;
}

void Win32Seam::SetUserData(NativeHandle window, void* data)
{
    SetWindowLongPtrW(hwnd(window), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(data));
}

void* Win32Seam::UserData(NativeHandle window)
{
    return reinterpret_cast<void*>(GetWindowLongPtrW(hwnd(window), GWLP_USERDATA));
}

void Win32Seam::EnableNonClientDpiScaling(NativeHandle window)
{
    using Fn = BOOL(WINAPI*)(HWND);
    // Looked up at run time because older systems lack the export. When it is missing, nothing
    // happens.
    if (const HMODULE user32 = systemUser32())
        if (const auto enable = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
            enable(hwnd(window));
}

Rect Win32Seam::SuggestedRect(std::intptr_t lparam)
{
    const RECT& r = *reinterpret_cast<const RECT*>(lparam);
    return {r.left, r.top, r.right, r.bottom};
}

void Win32Seam::SetWindowRect(NativeHandle window, const Rect& r)
{
    // Rect stores right and bottom, while SetWindowPos takes width and height: {100, 50, 1060,
    // 590} gives 960 by 540.
    SetWindowPos(hwnd(window), nullptr, r.left, r.top, r.width(), r.height(), SWP_NOZORDER | SWP_NOACTIVATE);
}

Rect Win32Seam::ClientArea(NativeHandle window)
{
    RECT r{};
    GetClientRect(hwnd(window), &r);
    // GetClientRect puts left and top at zero, so right and bottom are the client width and
    // height.
    return {r.left, r.top, r.right, r.bottom};
}

void Win32Seam::SetParent(NativeHandle child, NativeHandle parent)
{
    // SetParent leaves the styles alone: a pop-up would stay a pop-up owned by the desktop's
    // rules. A child window needs WS_CHILD, set before it moves in.
    const LONG_PTR style = GetWindowLongPtrW(hwnd(child), GWL_STYLE);
    // Clears WS_POPUP and adds WS_CHILD, keeping every other style bit as it was.
    SetWindowLongPtrW(hwnd(child), GWL_STYLE, (style & ~LONG_PTR(WS_POPUP)) | WS_CHILD);
    ::SetParent(hwnd(child), hwnd(parent));
}

void Win32Seam::MoveWindow(NativeHandle window, const Rect& r)
{
    ::MoveWindow(hwnd(window), r.left, r.top, r.width(), r.height(), TRUE);
}

void Win32Seam::SetFocus(NativeHandle window) { ::SetFocus(hwnd(window)); }

// ShowWindow's result reports the earlier visibility, not success.
bool Win32Seam::ShowNormal(NativeHandle window) { return ShowWindow(hwnd(window), SW_SHOWNORMAL) != 0; }

void Win32Seam::PostQuit(int exitCode) { PostQuitMessage(exitCode); }

std::optional<std::uint32_t> Win32Seam::AppsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof value;
    // RRF_RT_REG_DWORD: a value of any other type is a failed read.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &value, &size)
        != ERROR_SUCCESS)
        return std::nullopt;
    // Zero means apps use the dark theme, which Win32Window turns into dark mode for the title
    // bar.
    return value;
}

void Win32Seam::SetImmersiveDarkMode(NativeHandle window, bool dark)
{
    const BOOL enabled = dark ? TRUE : FALSE;
    DwmSetWindowAttribute(hwnd(window), kDwmwaUseImmersiveDarkMode, &enabled, sizeof enabled);
}

void Win32Seam::StartTimer(NativeHandle window, std::uintptr_t id, std::uint32_t milliseconds)
{
    // With a null timer procedure the timer posts WM_TIMER with this id to the window. Starting
    // the same id again restarts it.
    SetTimer(hwnd(window), id, milliseconds, nullptr);
}

void Win32Seam::StopTimer(NativeHandle window, std::uintptr_t id) { KillTimer(hwnd(window), id); }

}  // namespace host

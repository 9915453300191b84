#pragma once
// Everything the host windows ask of Windows, one thin call each, so that their logic is
// portable and its order can be tested natively. Handles are opaque pointers.
#include <cstdint>
#include <optional>

namespace host {

using NativeHandle = void*;

struct Rect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::int32_t width() const { return right - left; }
    std::int32_t height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

class WindowSeam {
public:
    virtual ~WindowSeam() = default;
    // The class "CORVANI_HOST_WINDOW": whole-window redraw on resize, the host's window
    // procedure, icon 101 of the program, the arrow cursor, no brush, no menu.
    virtual bool RegisterWindowClass() = 0;
    virtual void UnregisterWindowClass() = 0;
    virtual NativeHandle MonitorFromPoint(std::int32_t x, std::int32_t y) = 0;
    // An overlapped window, not visible, whose WM_NCCREATE carries `creationParameter`.
    virtual NativeHandle CreateMainWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                          std::int32_t height, void* creationParameter) = 0;
    virtual void DestroyWindow(NativeHandle window) = 0;
    virtual std::intptr_t DefaultProcedure(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                           std::intptr_t lparam) = 0;
    virtual void* CreationParameter(std::intptr_t nccreateLparam) = 0;
    virtual void SetUserData(NativeHandle window, void* data) = 0;
    virtual void* UserData(NativeHandle window) = 0;
    // Skipped when the system lacks it.
    virtual void EnableNonClientDpiScaling(NativeHandle window) = 0;
    virtual Rect SuggestedRect(std::intptr_t dpiChangedLparam) = 0;
    // Moves and sizes without changing the Z order or activating.
    virtual void SetWindowRect(NativeHandle window, const Rect& rect) = 0;
    virtual Rect ClientArea(NativeHandle window) = 0;
    virtual void SetParent(NativeHandle child, NativeHandle parent) = 0;
    // Moves and sizes, repainting.
    virtual void MoveWindow(NativeHandle window, const Rect& rect) = 0;
    virtual void SetFocus(NativeHandle window) = 0;
    // Shows in the normal state; true when the window was visible before.
    virtual bool ShowNormal(NativeHandle window) = 0;
    virtual void PostQuit(int exitCode) = 0;
    // HKCU "AppsUseLightTheme" when it is a 32-bit number, otherwise nothing.
    virtual std::optional<std::uint32_t> AppsUseLightTheme() = 0;
    virtual void SetImmersiveDarkMode(NativeHandle window, bool dark) = 0;
    virtual void StartTimer(NativeHandle window, std::uintptr_t id, std::uint32_t milliseconds) = 0;
    virtual void StopTimer(NativeHandle window, std::uintptr_t id) = 0;
};

}  // namespace host

/*
 * Gives HostWindow its platform operations. Win32Seam overrides each WindowSeam call listed here:
 * registering the window class, creating and destroying the main window, per-window user data, DPI
 * scaling, geometry, parenting, focus, quitting, theme lookup, dark mode and timers. Windows are
 * passed as NativeHandle values and geometry as Rect. wWinMain gets the object through Instance()
 * and hands it to HostWindow.
 */
#pragma once
#include "core/WindowSeam.h"

namespace host {

// The seam over the real user32, dwmapi and registry calls.
class Win32Seam : public WindowSeam {
public:
    // Returns a reference to one shared object, which wWinMain passes straight to the HostWindow
    // constructor.
    static Win32Seam& Instance();

    bool RegisterWindowClass() override;
    void UnregisterWindowClass() override;
    NativeHandle MonitorFromPoint(std::int32_t x, std::int32_t y) override;
    // creationParameter is an opaque pointer; CreationParameter later takes an lparam and yields a
    // void*.
    NativeHandle CreateMainWindow(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width,
                                  std::int32_t height, void* creationParameter) override;
    void DestroyWindow(NativeHandle window) override;
    std::intptr_t DefaultProcedure(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                   std::intptr_t lparam) override;
    void* CreationParameter(std::intptr_t lparam) override;
    void SetUserData(NativeHandle window, void* data) override;
    void* UserData(NativeHandle window) override;
    void EnableNonClientDpiScaling(NativeHandle window) override;
    Rect SuggestedRect(std::intptr_t lparam) override;
    void SetWindowRect(NativeHandle window, const Rect& rect) override;
    Rect ClientArea(NativeHandle window) override;
    void SetParent(NativeHandle child, NativeHandle parent) override;
    void MoveWindow(NativeHandle window, const Rect& rect) override;
    void SetFocus(NativeHandle window) override;
    bool ShowNormal(NativeHandle window) override;
    void PostQuit(int exitCode) override;
    // Optional, so a caller has to handle a missing value as well as any stored number.
    std::optional<std::uint32_t> AppsUseLightTheme() override;
    void SetImmersiveDarkMode(NativeHandle window, bool dark) override;
    void StartTimer(NativeHandle window, std::uintptr_t id, std::uint32_t milliseconds) override;
    void StopTimer(NativeHandle window, std::uintptr_t id) override;
};

}  // namespace host

/*
 * Drives the host's top-level native window through the seam. Open registers the class once,
 * creates the hidden window scaled to the DPI of the monitor it starts on, and hands off to
 * AfterCreate. The static WindowProcedure ties native messages back to the object whose pointer
 * arrived with WM_NCCREATE. A counter of live objects decides when Teardown may unregister the
 * class. Teardown runs on reopen, on destruction and on WM_DESTROY, calling BeforeDestroy before
 * any window goes.
 */
#include "core/Win32Window.h"

#include "core/Messages.h"
#include "core/Scaling.h"

namespace host {
namespace {
// Main thread only, like every window of the host.
std::int32_t liveWindowCount = 0;

struct WindowClassState {
    bool registered = false;
};
WindowClassState& windowClass()
{
    static WindowClassState state;
    return state;
}
}  // namespace

Win32Window::Win32Window(WindowSeam& seam, const RuntimeBinding& runtime) : seam_(seam), runtime_(runtime)
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    // Decremented before Teardown, so the last object to go sees zero and unregisters the class.
    --liveWindowCount;
    Teardown();
}

bool Win32Window::Open(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height)
{
    Teardown();
    if (!windowClass().registered) {
        if (!seam_.RegisterWindowClass())
            return false;
        windowClass().registered = true;
    }
    // The monitor is picked by the unscaled logical origin. At 144 dpi the scale is 1.5, so 1280
    // by 720 at (10, 10) becomes 1920 by 1080 at (15, 15).
    const std::uint32_t dpi = runtime_.dpiForMonitor(seam_.MonitorFromPoint(x, y));
    const NativeHandle window = seam_.CreateMainWindow(title, ScaleToPhysical(x, dpi), ScaleToPhysical(y, dpi),
                                                       ScaleToPhysical(width, dpi), ScaleToPhysical(height, dpi), this);
    if (!window)
        return false;
    ApplySystemTheme(seam_, window);
    return AfterCreate();
}

bool Win32Window::ShowNormal() { return seam_.ShowNormal(windowHandle_); }

void Win32Window::Teardown()
{
    BeforeDestroy();
    if (windowHandle_) {
        seam_.DestroyWindow(windowHandle_);
        windowHandle_ = nullptr;
        contentWindow_ = nullptr;
    }
    if (liveWindowCount == 0) {
        seam_.UnregisterWindowClass();
        windowClass().registered = false;
    }
}

void Win32Window::SetContent(NativeHandle content)
{
    contentWindow_ = content;
    seam_.SetParent(content, windowHandle_);
    seam_.MoveWindow(content, ClientArea());
    seam_.SetFocus(content);
}

Rect Win32Window::ClientArea() { return seam_.ClientArea(windowHandle_); }

void Win32Window::ApplySystemTheme(WindowSeam& seam, NativeHandle window)
{
    if (const auto light = seam.AppsUseLightTheme())
        seam.SetImmersiveDarkMode(window, *light == 0);
}

std::intptr_t Win32Window::WindowProcedure(WindowSeam& seam, NativeHandle window, std::uint32_t message,
                                           std::uintptr_t wparam, std::intptr_t lparam)
{
    if (message == kWmNcCreate) {
        // Runs inside CreateMainWindow, before it returns, so the handle and user data are already
        // set for the messages sent during creation.
        auto* self = static_cast<Win32Window*>(seam.CreationParameter(lparam));
        seam.SetUserData(window, self);
        seam.EnableNonClientDpiScaling(window);
        self->windowHandle_ = window;
        return seam.DefaultProcedure(window, message, wparam, lparam);
    }
    if (auto* self = static_cast<Win32Window*>(seam.UserData(window)))
        return self->HandleMessage(window, message, wparam, lparam);
    return seam.DefaultProcedure(window, message, wparam, lparam);
}

std::intptr_t Win32Window::HandleMessage(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                         std::intptr_t lparam)
{
    switch (message) {
    case kWmDestroy:
        // Cleared first because the window is already going. The Teardown below then does not
        // destroy it a second time and only runs BeforeDestroy and the class check.
        windowHandle_ = nullptr;
        contentWindow_ = nullptr;  // a child, destroyed with the window
        Teardown();
        if (quitWhenClosed_)
            seam_.PostQuit(0);
        return 0;
    case kWmDpiChanged:
        seam_.SetWindowRect(window, seam_.SuggestedRect(lparam));
        return 0;
    case kWmSize:
        if (contentWindow_)
            seam_.MoveWindow(contentWindow_, seam_.ClientArea(window));
        return 0;
    case kWmActivate:
        if (contentWindow_)
            seam_.SetFocus(contentWindow_);
        return 0;
    case kWmDwmColorizationColorChanged:
        ApplySystemTheme(seam_, window);
        return 0;
    default:
        return seam_.DefaultProcedure(window, message, wparam, lparam);
    }
}

}  // namespace host

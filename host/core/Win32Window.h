#pragma once
#include "core/RuntimeBinding.h"
#include "core/WindowSeam.h"

#include <cstdint>

namespace host {

inline constexpr char16_t kWindowClassName[] = u"CORVANI_HOST_WINDOW";

// The host's top-level window. It owns one native window: registers the class once per
// process, creates the window scaled for the DPI of the monitor it starts on, follows DPI
// changes, keeps a content window filling its client area with the focus, gives the title
// bar the dark theme when apps use it, and ends the loop on destruction when asked to.
class Win32Window {
public:
    Win32Window(WindowSeam& seam, const RuntimeBinding& runtime);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Origin and size in logical pixels; the size is the outer one. True when the window
    // exists and AfterCreate succeeded. A window held before is torn down first.
    bool Open(const char16_t* title, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height);
    // True when the window was visible before.
    bool ShowNormal();
    void Teardown();
    void SetContent(NativeHandle content);
    Rect ClientArea();
    void SetQuitWhenClosed(bool quitWhenClosed) { quitWhenClosed_ = quitWhenClosed; }
    NativeHandle Handle() const { return windowHandle_; }
    WindowSeam& Seam() const { return seam_; }

    static void ApplySystemTheme(WindowSeam& seam, NativeHandle window);
    static std::intptr_t WindowProcedure(WindowSeam& seam, NativeHandle window, std::uint32_t message,
                                         std::uintptr_t wparam, std::intptr_t lparam);

protected:
    virtual std::intptr_t HandleMessage(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam);
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}

    WindowSeam& seam_;
    const RuntimeBinding& runtime_;

private:
    bool quitWhenClosed_ = false;
    NativeHandle windowHandle_ = nullptr;
    NativeHandle contentWindow_ = nullptr;
};

}  // namespace host

/*
 * Win32 main window that drives the runtime through its RuntimeBinding. AfterCreate creates a view
 * controller sized to the client area, registers the plug-ins, embeds the runtime's native window
 * and starts two show triggers, the next-frame callback and a safety timer. The FirstFrameGate
 * lets only the first trigger show the window and stop the timer. HandleMessage offers every
 * message except that timer to the runtime first. The controller is released both at BeforeDestroy
 * and in the destructor.
 */
#include "core/HostWindow.h"

#include "core/Messages.h"

#include <utility>

namespace host {

AppProject ProjectInDataFolder(std::vector<std::string> entryArguments)
{
    return {u"data\\assets", u"data\\icudtl.dat", u"data\\app.so", std::move(entryArguments)};
}

HostWindow::HostWindow(WindowSeam& seam, const RuntimeBinding& runtime, AppProject project)
    : Win32Window(seam, runtime), project_(std::move(project))
{
}

HostWindow::~HostWindow() { ReleaseViewController(); }

void HostWindow::ReleaseViewController()
{
    // std::exchange clears the member before destroying the controller, so a second release finds
    // null and does nothing.
    if (CorvaniViewControllerRef controller = std::exchange(viewController_, nullptr))
        runtime_.destroyViewController(controller);
}

bool HostWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;
    const Rect client = ClientArea();

    // These pointers borrow project_'s strings, which must not change before the create call.
    std::vector<const char*> arguments;
    for (const std::string& argument : project_.entryArguments)
        arguments.push_back(argument.c_str());
    const CorvaniProject project{project_.assetsPath.c_str(), project_.unicodeDataPath.c_str(),
                                 project_.libraryPath.c_str(), arguments.data(), arguments.size()};
    // A repeated AfterCreate destroys the earlier controller instead of leaking it.
    ReleaseViewController();
    viewController_ = runtime_.createViewController(client.width(), client.height(), &project);

    const CorvaniEngineRef engine = runtime_.engineOf(viewController_);
    const CorvaniViewRef view = runtime_.viewOf(viewController_);
    if (!engine || !view)
        return false;
    RegisterNativePlugins(runtime_, engine);
    SetContent(runtime_.nativeWindowOf(view));

    // Re-arms the gate so that a recreated view shows again on its first frame.
    firstFrame_.Reset();
    runtime_.setNextFrameCallback(engine, &HostWindow::OnNextFrame, this);
    // A runtime that never renders must not leave an invisible program running.
    seam_.StartTimer(Handle(), kSafetyTimerId, safetyMs_);
    runtime_.forceRedraw(viewController_);
    return true;
}

void HostWindow::OnNextFrame(void* self) { static_cast<HostWindow*>(self)->ShowOnFirstFrame(); }

void HostWindow::ShowOnFirstFrame()
{
    if (!firstFrame_.Pass())
        return;
    seam_.StopTimer(Handle(), kSafetyTimerId);
    ShowNormal();
}

std::intptr_t HostWindow::HandleMessage(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                        std::intptr_t lparam)
{
    // The safety timer is the host's own and is never offered to the runtime.
    if (message == kWmTimer && wparam == kSafetyTimerId) {
        ShowOnFirstFrame();
        return 0;
    }
    if (viewController_) {
        std::intptr_t result = 0;
        if (runtime_.handleTopLevelWindowProc(viewController_, window, message, wparam, lparam, &result))
            return result;
    }
    // Reached only when the runtime did not handle the font change itself.
    if (message == kWmFontChange && viewController_)
        runtime_.reloadSystemFonts(runtime_.engineOf(viewController_));
    return Win32Window::HandleMessage(window, message, wparam, lparam);
}

void HostWindow::BeforeDestroy()
{
    ReleaseViewController();
    Win32Window::BeforeDestroy();
}

}  // namespace host

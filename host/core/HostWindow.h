#pragma once
#include "core/FirstFrame.h"
#include "core/Win32Window.h"

#include <string>
#include <vector>

namespace host {

// What the host tells the runtime about the application. The paths are relative to the
// program's folder.
struct AppProject {
    std::u16string assetsPath;
    std::u16string unicodeDataPath;
    std::u16string libraryPath;
    std::vector<std::string> entryArguments;  // UTF-8
};

// The install layout: the program with its data folder beside it.
AppProject ProjectInDataFolder(std::vector<std::string> entryArguments);

// The main window: hosts the runtime's view, registers the native plug-ins and shows itself
// on the runtime's first frame (or when the safety timer fires first).
class HostWindow : public Win32Window {
public:
    HostWindow(WindowSeam& seam, const RuntimeBinding& runtime, AppProject project);
    ~HostWindow() override;

    // Tests shorten the wait.
    void SetFirstFrameSafetyMs(unsigned milliseconds) { safetyMs_ = milliseconds; }

    static constexpr std::uintptr_t kSafetyTimerId = 0xC0A1;

protected:
    std::intptr_t HandleMessage(NativeHandle window, std::uint32_t message, std::uintptr_t wparam,
                                std::intptr_t lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    static void OnNextFrame(void* self);
    void ShowOnFirstFrame();
    void ReleaseViewController();

    AppProject project_;
    CorvaniViewControllerRef viewController_ = nullptr;
    FirstFrameGate firstFrame_;
    unsigned safetyMs_ = kFirstFrameSafetyMs;
};

}  // namespace host

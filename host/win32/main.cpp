// CorvaniOS.exe: prepares the console and COM, opens the main window with the runtime's view
// and runs the message loop until the window is closed.
#include "Entry.h"
#include "Win32Seam.h"
#include "core/HostWindow.h"
#include "core/ProgramBinding.h"

#include <windows.h>
#include <objbase.h>

#include <memory>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    const host::RuntimeBinding& runtime = host::BoundRuntime();
    // From a command prompt: its console. Under a debugger without one: a console of our own.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        host::AttachDebugConsole(runtime);
    // Its result does not matter: the program runs either way.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    auto window = std::make_unique<host::HostWindow>(host::Win32Seam::Instance(), runtime,
                                                     host::ProjectInDataFolder(host::CollectArguments()));
    // The runtime says why on its error stream; the host adds no message of its own.
    if (!window->Open(u"Corvani OS", 10, 10, 1280, 720)) {
        window.reset();
        return 1;
    }
    window->SetQuitWhenClosed(true);
    // A failing GetMessageW ends the loop too; that is not a normal run.
    const host::LoopEnd end = host::RunThreadMessageLoop();
    CoUninitialize();
    window.reset();
    return end == host::LoopEnd::Quit ? 0 : 1;
}

/*
 * Windows-only start-up helpers: a debug console that stdout and stderr are reopened on, the
 * command line split by the shell's rules, and a message loop fed by GetMessageW.
 */
#include "Entry.h"

#include "core/Arguments.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace host {
namespace {
class ThreadMessages : public MessageSource {
public:
    int Next() override { return GetMessageW(&message_, nullptr, 0, 0); }
    void Dispatch() override
    {
        TranslateMessage(&message_);
        DispatchMessageW(&message_);
    }

private:
    MSG message_{};
};

void reopenOnConsole(FILE* stream, int descriptor)
{
    FILE* reopened = nullptr;
    // When the console cannot be opened as a file, the stream's descriptor is pointed at stdout's
    // instead.
    if (freopen_s(&reopened, "CONOUT$", "w", stream) != 0)
        _dup2(_fileno(stdout), descriptor);
}
}  // namespace

void AttachDebugConsole(const RuntimeBinding& runtime)
{
    // Fails when the process already has a console, which is then left untouched.
    if (!AllocConsole())
        return;
    reopenOnConsole(stdout, 1);
    reopenOnConsole(stderr, 2);
    std::ios::sync_with_stdio(true);
    runtime.resyncOutputStreams();
}

std::vector<std::string> CollectArgumentsFrom(const wchar_t* commandLine)
{
    int count = 0;
    wchar_t** split = CommandLineToArgvW(commandLine, &count);
    std::vector<std::string> arguments =
        CollectArguments(reinterpret_cast<const char16_t* const*>(split), split ? count : 0);
    if (split)
        LocalFree(split);
    return arguments;
}

std::vector<std::string> CollectArguments() { return CollectArgumentsFrom(GetCommandLineW()); }

LoopEnd RunThreadMessageLoop()
{
    ThreadMessages messages;
    return RunMessageLoop(messages);
}

}  // namespace host

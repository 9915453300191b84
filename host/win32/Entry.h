#pragma once
// The Windows program's own routines besides the window: console, command line, loop.
#include "core/MessageLoop.h"
#include "core/RuntimeBinding.h"

#include <string>
#include <vector>

namespace host {
// Opens a console of the process's own and points stdout and stderr (and the runtime's
// streams) at it.
void AttachDebugConsole(const RuntimeBinding& runtime);
// The entry arguments from `commandLine` as Windows splits it.
std::vector<std::string> CollectArgumentsFrom(const wchar_t* commandLine);
// The entry arguments of this process.
std::vector<std::string> CollectArguments();
// Runs the thread's message loop.
LoopEnd RunThreadMessageLoop();
}  // namespace host

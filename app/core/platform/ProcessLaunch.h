#pragma once
// Starting other programs without a shell: the installer (detached) and Windows PowerShell
// (waited for, its output read). The program is always given by absolute path and never looked
// up on the search path. Texts are UTF-8. Plain C++ so that the Windows source builds with the
// cross compiler.
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct DetachedStart {
    std::int64_t pid = 0;  // above 0 once the process runs
    std::string error;     // why it did not start
};

struct RunResult {
    bool started = false;   // the program could be started
    bool finished = false;  // it ended within the time limit; otherwise it was killed
    int exitCode = -1;
    std::string output;     // what it wrote to standard output
};

// Starts `program` with `arguments` in this process's environment; it is not waited for and
// outlives this process. Standard input and output are not shared with it.
DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments);

// Runs `program` with `arguments`, reading its standard output, for at most `timeoutMs`
// milliseconds; a program still running then is killed. Standard input is empty.
RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs);

// Windows PowerShell in the Windows system folder; empty where there is none.
std::string windowsPowerShellPath();

}  // namespace platform

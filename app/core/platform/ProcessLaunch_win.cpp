/*
 * Starts programs on Windows through CreateProcessW after converting the UTF-8 path and the quoted
 * command line to UTF-16. create refuses paths that are not absolute. startDetached passes no
 * handles to the child and drops both returned handles at once. runAndWait gives the child a pipe
 * for its output and NUL for input and errors, then polls in 20 ms slices until the child ends or
 * the deadline passes.
 */
#include "core/platform/ProcessLaunch.h"

#include "core/platform/CommandLine.h"

#include <windows.h>

#include <optional>

namespace platform {
namespace {
// Bytes that are not valid UTF-8 give nullopt, since MB_ERR_INVALID_CHARS makes the size query
// fail. Empty text is handled first because a zero-length conversion also reports 0.
std::optional<std::wstring> widen(const std::string& text)
{
    if (text.empty())
        return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), nullptr, 0);
    if (n <= 0)
        return std::nullopt;
    std::wstring wide(size_t(n), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), int(text.size()), wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring& wide)
{
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

bool isAbsolute(const std::string& path)
{
    // A drive form with a slash or backslash in the third place, or a path that begins with two
    // backslashes, counts as absolute.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    return drive || path.rfind("\\\\", 0) == 0;
}

struct Handle {
    HANDLE h = nullptr;
    ~Handle()
    {
        if (h && h != INVALID_HANDLE_VALUE)
            CloseHandle(h);
    }
};

// The program's path goes in as the application name as well, so Windows never searches for
// it; arguments travel in a command line quoted for the child's C runtime.
bool create(const std::string& program, const std::vector<std::string>& arguments, bool inheritHandles,
            DWORD flags, STARTUPINFOW& startup, PROCESS_INFORMATION& info, std::string& error)
{
    const auto application = widen(program);
    const auto commandLine = widen(windowsCommandLine(program, arguments));
    if (!isAbsolute(program) || !application || !commandLine || commandLine->empty()) {
        error = "Invalid program path or argument: " + program;
        return false;
    }
    std::wstring mutableLine = *commandLine;  // CreateProcessW may write into it
    if (!CreateProcessW(application->c_str(), mutableLine.data(), nullptr, nullptr, inheritHandles, flags, nullptr,
                        nullptr, &startup, &info)) {
        error = "CreateProcess failed with error " + std::to_string(GetLastError());
        return false;
    }
    return true;
}

void readAvailable(HANDLE pipe, std::string& out)
{
    DWORD available = 0;
    // Reads only what is already in the pipe, so this never blocks. It stops when the pipe is
    // empty or when a peek or a read fails.
    while (PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
        std::string chunk(available, '\0');
        DWORD read = 0;
        if (!ReadFile(pipe, chunk.data(), available, &read, nullptr) || read == 0)
            return;
        out.append(chunk, 0, read);
    }
}
}  // namespace

DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    DetachedStart result;
    // The child gets no console and a process group of its own, and it inherits none of this
    // process's handles.
    if (!create(program, arguments, false, DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, startup, info, result.error))
        return result;
    CloseHandle(info.hThread);
    // Only the process id is kept; the child runs on without these handles.
    CloseHandle(info.hProcess);
    result.pid = info.dwProcessId;
    return result;
}

RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs)
{
    RunResult result;
    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle readEnd, writeEnd, nul;
    // Both pipe ends are created inheritable, then the read end is made private so that only the
    // write end passes to the child.
    if (!CreatePipe(&readEnd.h, &writeEnd.h, &inheritable, 0) || !SetHandleInformation(readEnd.h, HANDLE_FLAG_INHERIT, 0))
        return result;
    nul.h = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                        OPEN_EXISTING, 0, nullptr);
    if (nul.h == INVALID_HANDLE_VALUE)
        return result;

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul.h;
    startup.hStdOutput = writeEnd.h;
    startup.hStdError = nul.h;
    PROCESS_INFORMATION info{};
    std::string error;
    // Handle inheritance must be on for the pipe and NUL handles in STARTUPINFO to reach the
    // child.
    if (!create(program, arguments, true, CREATE_NO_WINDOW, startup, info, error))
        return result;
    CloseHandle(info.hThread);
    Handle process{info.hProcess};
    CloseHandle(writeEnd.h);  // only the child writes now
    writeEnd.h = nullptr;
    result.started = true;

    // Short slices: output is read while the child runs, so a full pipe never blocks it, and a
    // descendant that keeps the pipe open cannot keep us waiting once the child has ended.
    const ULONGLONG deadline = GetTickCount64() + ULONGLONG(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        readAvailable(readEnd.h, result.output);
        // Waiting up to 20 ms per pass on the process handle also serves as the pause between
        // reads.
        if (WaitForSingleObject(process.h, 20) == WAIT_OBJECT_0) {
            readAvailable(readEnd.h, result.output);
            DWORD code = 0;
            result.finished = true;
            result.exitCode = GetExitCodeProcess(process.h, &code) ? int(code) : -1;
            return result;
        }
        if (GetTickCount64() >= deadline) {
            // On timeout the child is killed with exit code 1 and waited for up to 5 seconds. The
            // result keeps finished false and exitCode -1.
            TerminateProcess(process.h, 1);
            WaitForSingleObject(process.h, 5000);
            return result;
        }
    }
}

std::string windowsPowerShellPath()
{
    wchar_t folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return {};
    return narrow(std::wstring(folder, n) + L"\\WindowsPowerShell\\v1.0\\powershell.exe");
}

}  // namespace platform

// Command-line quoting and process launch on Windows, run under Wine (or on Windows). The
// program also serves as its own child: "--child <mode> ...".
#include "core/platform/CommandLine.h"
#include "core/platform/ProcessLaunch.h"

#include "check.h"
#include "commandline_cases.h"

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>

using namespace platform;

namespace {
std::string utf8(const std::wstring& wide)
{
    // The first call only measures; n is 0 when the conversion fails or the input is empty, and
    // the result is then an empty string rather than a negative size.
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string text(size_t(n > 0 ? n : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), text.data(), n, nullptr, nullptr);
    return text;
}

std::wstring wide(const std::string& text)
{
    // Measures first and converts second, in the same way as utf8; a failed or empty conversion
    // gives an empty wide string.
    const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring out(size_t(n > 0 ? n : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n);
    return out;
}

std::string selfPath()
{
    wchar_t path[MAX_PATH];
    // n is the count of characters written, so the path is cut at n rather than read up to a NUL.
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    return utf8(std::wstring(path, n));
}

// Child modes.
int child(int argc, wchar_t** argv)
{
    // Binary mode stops the C runtime from turning "\n" into "\r\n", so the parent can split the
    // echo output on '\n' alone.
    _setmode(_fileno(stdout), _O_BINARY);  // "\n", not "\r\n"
    const std::wstring mode = argv[2];
    // Printing hex rather than raw text keeps spaces, quotes, backslashes and control bytes from
    // being confused with the line breaks the parent splits on.
    if (mode == L"echo") {  // each argument, as the C runtime split it, in hex on its own line
        for (int i = 3; i < argc; ++i)
            std::printf("%s\n", check::hex(utf8(argv[i])).c_str());
        return 0;
    }
    if (mode == L"exit")
        return _wtoi(argv[3]);
    if (mode == L"flood") {
        // The block is written as one piece, so its size decides how much output the parent must
        // read while the child is still running.
        const std::string block(size_t(_wtoi(argv[3])), 'x');
        std::fwrite(block.data(), 1, block.size(), stdout);
        return 0;
    }
    if (mode == L"sleep") {
        Sleep(DWORD(_wtoi(argv[3])));
        return 0;
    }
    if (mode == L"write") {  // the last argument in hex, into the file named first
        FILE* file = _wfopen(argv[3], L"wb");
        if (!file)
            return 1;
        std::fputs(check::hex(utf8(argv[4])).c_str(), file);
        // A failed close counts as failure, because buffered bytes are written only at close and
        // the parent reads the file's content.
        return std::fclose(file) == 0 ? 0 : 1;
    }
    // An unknown mode exits 99, a code no mode above returns on success, so a wrong mode shows up
    // as an exit-code failure.
    return 99;
}

std::vector<std::string> caseArguments()
{
    std::vector<std::string> arguments;
    for (const auto& c : commandLineCases)
        arguments.push_back(c.argument);
    return arguments;
}

// Windows' own splitter reads our command line back into the same arguments.
void commandLineSplitsBack()
{
    // A program path with spaces, which must be quoted so that it comes back as argv[0] in one
    // piece.
    const std::string program = "C:\\Program Files\\Corvani OS\\CorvaniOS.exe";
    const auto arguments = caseArguments();
    const std::wstring line = wide(windowsCommandLine(program, arguments));
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(line.c_str(), &argc);
    // A count that is off would misalign every later comparison, so the test stops here and
    // reports the count only.
    if (!CHECK(argv && argc == int(arguments.size()) + 1, "CommandLineToArgvW count"))
        return;
    CHECK(utf8(argv[0]) == program, "program name");
    for (size_t i = 0; i < arguments.size(); ++i)
        CHECK(utf8(argv[i + 1]) == arguments[i], std::string("CommandLineToArgvW: ") + commandLineCases[i].name);
    // CommandLineToArgvW allocates the array with LocalAlloc, so it is freed with LocalFree.
    LocalFree(argv);
}

// A real child's C runtime receives every argument unchanged.
void childReceivesArguments()
{
    // The child is this program in echo mode; the cases follow the two mode arguments, so its
    // argv[3] onward are the cases in order.
    std::vector<std::string> arguments = {"--child", "echo"};
    const auto cases = caseArguments();
    arguments.insert(arguments.end(), cases.begin(), cases.end());
    const RunResult result = runAndWait(selfPath(), arguments, 60000);
    CHECK(result.started && result.finished && result.exitCode == 0, "echo child ran");
    size_t at = 0;
    for (size_t i = 0; i < cases.size(); ++i) {
        const size_t end = result.output.find('\n', at);
        // A missing '\n' takes the rest of the output as the last line; at then moves to the end,
        // and every later case reads an empty line and fails.
        const std::string line = result.output.substr(at, end == std::string::npos ? std::string::npos : end - at);
        CHECK(line == check::hex(cases[i]), std::string("child argv: ") + commandLineCases[i].name);
        at = end == std::string::npos ? result.output.size() : end + 1;
    }
    // Everything the child printed must have been used by the cases; any remaining text means the
    // child saw extra arguments.
    CHECK(at == result.output.size(), "no extra arguments");
}

void runAndWaitResults()
{
    // One million bytes is more than a pipe holds at once, so runAndWait must read while the child
    // runs, or both would wait until the time limit.
    const RunResult flood = runAndWait(selfPath(), {"--child", "flood", "1000000"}, 60000);
    CHECK(flood.finished && flood.output.size() == 1000000, "output larger than the pipe is read whole");

    const RunResult exit = runAndWait(selfPath(), {"--child", "exit", "7"}, 60000);
    CHECK(exit.finished && exit.exitCode == 7, "exit code");

    // A 300 ms limit against a 60 second sleep: the child must have started, must not count as
    // finished, and must report -1 as its exit code.
    const RunResult slow = runAndWait(selfPath(), {"--child", "sleep", "60000"}, 300);
    CHECK(slow.started && !slow.finished && slow.exitCode == -1, "killed at the time limit");

    // A missing file, a bare program name and an empty name must not start in either way:
    // runAndWait reports not started, and startDetached gives pid 0 with an error message.
    for (const char* program : {"C:\\nonexistent\\program.exe", "cmd.exe", ""}) {
        CHECK(!runAndWait(program, {"/c", "exit"}, 5000).started, std::string("not started: ") + program);
        const DetachedStart start = startDetached(program, {"/c", "exit"});
        CHECK(start.pid == 0 && !start.error.empty(), std::string("not started detached: ") + program);
    }
}

void detachedChildRuns()
{
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    // The process id keeps the file name apart from other runs of this test; the space in the name
    // also checks that a path with spaces reaches the child as one argument.
    const std::string path = utf8(folder) + "corvani detached " + std::to_string(GetCurrentProcessId()) + ".txt";
    DeleteFileW(wide(path).c_str());
    // Quotes, a backslash in the middle and a trailing backslash after a space are the cases where
    // Windows command-line quoting most often goes wrong.
    const std::string argument = "a \"b\" C:\\x y\\";
    const DetachedStart start = startDetached(selfPath(), {"--child", "write", path, argument});
    if (!CHECK(start.pid > 0 && start.error.empty(), "detached start: " + start.error))
        return;
    // Wait for the file with a deadline; the child runs on its own.
    std::string content;
    // The loop stops as soon as the file has content or the 30 seconds pass; an empty read, such
    // as before the child has written, simply tries again 20 ms later.
    for (ULONGLONG deadline = GetTickCount64() + 30000; GetTickCount64() < deadline && content.empty(); Sleep(20)) {
        if (FILE* file = _wfopen(wide(path).c_str(), L"rb")) {
            char buffer[256];
            // One read of at most 256 bytes: content is empty when the file exists but nothing has
            // been written yet.
            content.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
            std::fclose(file);
        }
    }
    CHECK(content == check::hex(argument), "detached child got its argument");
    DeleteFileW(wide(path).c_str());
}

void powerShellIsInTheSystemFolder()
{
    wchar_t system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    const std::string path = windowsPowerShellPath();
    // The expected path is built from the system folder Windows reports, so the check does not
    // depend on the drive or folder Windows is installed in.
    CHECK(path == utf8(std::wstring(system, n)) + "\\WindowsPowerShell\\v1.0\\powershell.exe", "PowerShell path: " + path);
}
}  // namespace

int wmain(int argc, wchar_t** argv)
{
    // Runs in child mode only when "--child" is followed by at least a mode; the child modes read
    // their own extra arguments from argv[3] on.
    if (argc > 2 && std::wstring(argv[1]) == L"--child")
        return child(argc, argv);
    commandLineSplitsBack();
    childReceivesArguments();
    runAndWaitResults();
    detachedChildRuns();
    powerShellIsInTheSystemFolder();
    return check::summary("tst_processlaunch_win");
}

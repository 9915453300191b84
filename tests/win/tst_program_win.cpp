// CorvaniOS.exe started as a user would, from a folder of its own, against the stand-in
// runtime (stub_runtime.cpp), which writes down what the program asked of it and closes the
// window after the first frame. Also, in-process, the command line's conversion.
#include "Entry.h"

#include "check.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <vector>

namespace {
// The program and the libraries it loads at startup; each run copies all of them into a fresh
// folder and deletes them afterwards.
const wchar_t* kFiles[] = {L"CorvaniOS.exe", L"corvani_runtime.dll", L"audio_playback_plugin.dll",
                           L"protected_storage_plugin.dll", L"audio_recording_plugin.dll"};

std::wstring myFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path, n);
    // Keeps the trailing backslash, so a file name can be added straight to the result.
    return self.substr(0, self.find_last_of(L'\\') + 1);
}


std::vector<std::string> readLines(const std::wstring& path)
{
    // A file that cannot be opened gives no lines, so a program that never wrote its log fails the
    // comparison as "(nothing)" rather than crashing the test.
    std::ifstream file(path.c_str());
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);)
        lines.push_back(line);
    return lines;
}

struct Run {
    bool finished = false;
    DWORD exitCode = 0;
    std::vector<std::string> log;
};

// The program in a fresh temporary folder with the stand-in libraries beside it.
Run runProgram(const std::wstring& arguments, const wchar_t* mode)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // The process id and the tick count together give each run its own folder, so runs in the same
    // or other test processes do not share files.
    const std::wstring folder = std::wstring(temp) + L"corvani program " + std::to_wstring(GetCurrentProcessId())
                                + L" " + std::to_wstring(GetTickCount64()) + L"\\";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const wchar_t* name : kFiles)
        CopyFileW((myFolder() + name).c_str(), (folder + name).c_str(), FALSE);
    const std::wstring log = folder + L"stub.log";
    // Set in this process and inherited by the child, because CreateProcessW is given no
    // environment block of its own.
    SetEnvironmentVariableW(L"CORVANI_STUB_LOG", log.c_str());
    SetEnvironmentVariableW(L"CORVANI_STUB_MODE", mode);

    Run run;
    std::wstring commandLine = L"\"" + folder + L"CorvaniOS.exe\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Started elsewhere on purpose: the program finds its libraries beside itself.
    if (CHECK(CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, temp, &startup, &process),
              "program started")) {
        // A run still going after 60 seconds is ended with code 99, and finished stays false, so
        // the exit-code check fails too.
        run.finished = WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0;
        if (!run.finished)
            TerminateProcess(process.hProcess, 99);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The log is read before the cleanup below deletes it; RemoveDirectoryW works only if the
    // listed files and the log were the only things in the folder.
    run.log = readLines(log);
    for (const wchar_t* name : kFiles)
        DeleteFileW((folder + name).c_str());
    DeleteFileW(log.c_str());
    RemoveDirectoryW(folder.c_str());
    return run;
}

void compareLog(const std::vector<std::string>& log, const std::vector<std::string>& expected, const char* run)
{
    // Runs to the longer of the two lists, so a missing or extra line is reported as "(nothing)"
    // against the other side.
    for (size_t i = 0; i < log.size() || i < expected.size(); ++i) {
        const std::string seen = i < log.size() ? log[i] : "(nothing)";
        const std::string wanted = i < expected.size() ? expected[i] : "(nothing)";
        // Stops at the first mismatch, because one missing line would shift every later line and
        // report each one as wrong.
        if (!CHECK(seen == wanted, std::string(run) + " line " + std::to_string(i + 1) + ": " + seen + " | expected: " + wanted))
            return;
    }
}

// The client size the stand-in saw from the window equals the size the program asked for.
void sizeMatchesClientArea(std::vector<std::string>& log)
{
    for (std::string& line : log) {
        if (line.rfind("size ", 0) != 0)
            continue;
        // The requested size is the text from offset 5 up to the first comma, and the client size
        // is everything after "client ".
        const std::string asked = line.substr(5, line.find(',') - 5);
        const std::string client = line.substr(line.find("client ") + 7);
        // A size of "0x0" fails even when both sides agree, so a window with an empty client area
        // cannot pass.
        CHECK(asked == client && asked != "0x0", "view size " + asked + " is the client area " + client);
        // The line is reduced to "size", so the expected log does not have to hold sizes that
        // depend on the display's DPI.
        line = "size";
    }
}

void normalRun()
{
    // Three arguments: a plain one, a quoted one with a space, and a quoted empty one; the log's
    // argument line must list all three, the empty one as "[]".
    Run run = runProgram(L"a \"b c\" \"\"", L"");
    CHECK(run.finished && run.exitCode == 0, "a normal run exits 0 (got " + std::to_string(run.exitCode) + ")");
    sizeMatchesClientArea(run.log);
    compareLog(run.log,
               {
                   "apartment sta",
                   "paths data\\assets data\\icudtl.dat data\\app.so",
                   "size",
                   "host visible 0",
                   "arguments [61] [622063] []",
                   "engine",
                   "view",
                   "registrar audio_playback",
                   "plug-in audio_playback registered with audio_playback",
                   "registrar protected_storage",
                   "plug-in protected_storage registered with protected_storage",
                   "registrar audio_recording",
                   "plug-in audio_recording registered with audio_recording",
                   "native window",
                   "next-frame callback",
                   "redraw",
                   "view in host 1, child style 1, fills the client area 1",
                   "frame, host visible 0",
                   "host shown",
                   "after the frame, host visible 1 zoomed 0 iconic 0, view visible 1 focused 1",
                   "release",
               },
               "normal run");
}

void noViewExitsOne()
{
    // In this mode no view is made, so the program must stop after creating the engine, release
    // it, and exit with code 1.
    Run run = runProgram(L"", L"noview");
    CHECK(run.finished && run.exitCode == 1, "no view exits 1 (got " + std::to_string(run.exitCode) + ")");
    sizeMatchesClientArea(run.log);
    compareLog(run.log, {"apartment sta", "paths data\\assets data\\icudtl.dat data\\app.so", "size", "host visible 0",
                         "arguments", "engine", "no view", "release"},
               "no view");
}

void loneSurrogateBecomesEmpty()
{
    // Each argument holding an unpaired surrogate becomes an empty string at the same position
    // rather than being dropped, so "four" stays the fourth argument.
    const std::vector<std::string> arguments = host::CollectArgumentsFrom(L"CorvaniOS.exe one \xD800 \"x \xDC00\" four");
    CHECK(arguments == std::vector<std::string>({"one", "", "", "four"}), "lone surrogates become empty in place");
    // The program name is removed and quotes are taken off, so "a b" arrives as one argument with
    // its space.
    CHECK(host::CollectArgumentsFrom(L"CorvaniOS.exe -style fusion \"a b\"")
              == std::vector<std::string>({"-style", "fusion", "a b"}),
          "every argument after the name");
}
}  // namespace

int main()
{
    normalRun();
    noViewExitsOne();
    loneSurrogateBecomesEmpty();
    return check::summary("tst_program_win");
}

#include "core/platform/ProcessLaunch.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

// posix_spawn, not posix_spawnp: the path is used as given, never searched for.
int spawn(pid_t& pid, const std::string& program, const std::vector<std::string>& arguments, SpawnSetup& setup)
{
    if (program.empty() || program.front() != '/')
        return ENOENT;
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    return posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
}

void readAvailable(int fd, std::string& out, bool& open)
{
    char buffer[4096];
    while (open) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            out.append(buffer, size_t(n));
        else if (n == 0)
            open = false;
        else if (errno != EINTR) {
            open = errno == EAGAIN;
            return;
        }
    }
}
}  // namespace

DetachedStart startDetached(const std::string& program, const std::vector<std::string>& arguments)
{
    SpawnSetup setup;
    // A session of its own, and no terminal or pipe of ours kept open after we are gone.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSID);
    for (int fd = 0; fd <= 2; ++fd)
        posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    pid_t pid = 0;
    if (const int error = spawn(pid, program, arguments, setup); error != 0)
        return {0, std::strerror(error)};
    // Nobody else waits for it; reap it so that it does not linger as a zombie while we run.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return {pid, {}};
}

RunResult runAndWait(const std::string& program, const std::vector<std::string>& arguments, int timeoutMs)
{
    RunResult result;
    int pipeFds[2];
    // Only our end is non-blocking: the child writes as it would to any pipe.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&setup.actions, pipeFds[1], 1);
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = spawn(pid, program, arguments, setup);
    ::close(pipeFds[1]);
    if (error != 0) {
        ::close(pipeFds[0]);
        return result;
    }
    result.started = true;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    bool pipeOpen = true;
    int status = 0;
    for (;;) {
        // Short slices: a child that exits while a descendant still holds the pipe must not
        // keep us waiting for the end of the output.
        pollfd pfd{pipeOpen ? pipeFds[0] : -1, POLLIN, 0};
        ::poll(&pfd, 1, 20);
        if (pipeOpen)
            readAvailable(pipeFds[0], result.output, pipeOpen);
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            readAvailable(pipeFds[0], result.output, pipeOpen);
            result.finished = true;
            break;
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
    }
    ::close(pipeFds[0]);
    if (result.finished)
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string windowsPowerShellPath()
{
    return {};
}

}  // namespace platform

// Child processes on POSIX: posix_spawn reports a program that cannot be
// executed as an error of the call itself (glibc waits for the exec), so a
// missing game is seen at once rather than as an odd exit code.

#include "platform/process.h"

#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

CChildProcess::CChildProcess() : m_iHandle(0), m_lId(0), m_iExitCode(0) {}

CChildProcess::~CChildProcess()
{
    // A game still running keeps running: the player may close the launcher.
    // Its zombie, if it ends later, is reaped by whoever adopts it.
}

bool CChildProcess::start(const std::string& program, const std::vector<std::string>& arguments)
{
    if (m_iHandle != 0)
        return false;
    std::vector<char*> argv;
    const std::string name = program.substr(program.find_last_of('/') + 1);
    argv.push_back(const_cast<char*>(name.c_str()));
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    // The game gets the default signal mask and dispositions, whatever the
    // toolkit set up for the launcher.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Only the standard streams are passed on: the launcher's sockets (the
    // discovery port, the display and accessibility connections) stay its
    // own, so a game that outlives the launcher holds none of them.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (error != 0)
        return false;
    m_iHandle = pid;
    m_lId = pid;
    m_iExitCode = 0;
    return true;
}

CChildProcess::EState CChildProcess::poll()
{
    if (m_iHandle == 0)
        return CHILD_NONE;
    int status = 0;
    const pid_t r = waitpid(static_cast<pid_t>(m_iHandle), &status, WNOHANG);
    if (r == 0)
        return CHILD_RUNNING;
    m_iHandle = 0;
    if (r < 0)
        return CHILD_UNKNOWN;
    m_iExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return CHILD_ENDED;
}

std::string executableDirectory()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

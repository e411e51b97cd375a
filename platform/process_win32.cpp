// Child processes on Windows: CreateProcessA with a command line quoted the
// way the C runtime splits it again, no inherited handles.

#include "platform/process.h"

#include <windows.h>

namespace {

// Quotes one argument so that CommandLineToArgvW and the C runtime give it
// back unchanged (backslashes only matter before a double quote).
std::string quoteArgument(const std::string& a)
{
    // An empty argument needs its quotes, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos)
        return a;
    std::string out = "\"";
    // Backslashes are held back until the next character shows whether they must be doubled.
    size_t backslashes = 0;
    for (const char c : a) {
        if (c == '\\') {
            ++backslashes;
        } else if (c == '"') {
            // One backslash before a quote becomes three: two stand for the backslash, the third
            // escapes the quote.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
            backslashes = 0;
        } else {
            out.append(backslashes, '\\');
            out += c;
            backslashes = 0;
        }
    }
    // Backslashes at the end are doubled, so that the closing quote is not taken as escaped.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

}  // namespace

CChildProcess::CChildProcess() : m_iHandle(0), m_lId(0), m_iExitCode(0) {}

CChildProcess::~CChildProcess()
{
    // Closing the handle does not end the child.
    if (m_iHandle != 0)
        CloseHandle(reinterpret_cast<HANDLE>(m_iHandle));
}

bool CChildProcess::start(const std::string& program, const std::vector<std::string>& arguments)
{
    // One child at a time: poll() has to report the end before another can start.
    if (m_iHandle != 0)
        return false;
    const std::string path = program + ".exe";
    const size_t sep = program.find_last_of("\\/");
    std::string commandLine = quoteArgument(sep == std::string::npos ? program : program.substr(sep + 1));
    for (const std::string& a : arguments)
        commandLine += " " + quoteArgument(a);
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof(startup));
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info;
    ZeroMemory(&info, sizeof(info));
    // The path is passed on its own, so the program is not searched for by the command line's
    // first word. The command line must be a writable buffer.
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &info))
        return false;
    // Only the process handle is kept, for poll() to ask and later close.
    CloseHandle(info.hThread);
    m_iHandle = reinterpret_cast<std::intptr_t>(info.hProcess);
    m_lId = static_cast<long>(info.dwProcessId);
    m_iExitCode = 0;
    return true;
}

CChildProcess::EState CChildProcess::poll()
{
    if (m_iHandle == 0)
        return CHILD_NONE;
    HANDLE process = reinterpret_cast<HANDLE>(m_iHandle);
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        CloseHandle(process);
        m_iHandle = 0;
        return CHILD_UNKNOWN;
    }
    // STILL_ACTIVE is 259, which a child may also return as its exit code; the wait with no
    // time-out tells a running child from one that ended with it.
    if (code == STILL_ACTIVE && WaitForSingleObject(process, 0) == WAIT_TIMEOUT)
        return CHILD_RUNNING;
    CloseHandle(process);
    // Clearing the handle makes the next poll return CHILD_NONE and lets start() be used again;
    // the exit code stays readable.
    m_iHandle = 0;
    m_iExitCode = static_cast<int>(code);
    return CHILD_ENDED;
}

std::string executableDirectory()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    const std::string full(path, n);
    const size_t sep = full.find_last_of("\\/");
    return sep == std::string::npos ? std::string() : full.substr(0, sep);
}

#ifndef VORBIX_PLATFORM_PROCESS_H
#define VORBIX_PLATFORM_PROCESS_H

#include <cstdint>
#include <string>
#include <vector>

// A child program started with an argument list (never through a shell, so
// no word of it is ever re-read as a command) and polled for its end.
class CChildProcess {
public:
    enum EState { CHILD_NONE, CHILD_RUNNING, CHILD_ENDED, CHILD_UNKNOWN };

    CChildProcess();
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts `program` (a path; the platform's executable suffix is added
    // where there is one) with `arguments` after its own name; the child
    // inherits the environment and the working directory and no handle.
    // False when the program could not be started.
    bool start(const std::string& program, const std::vector<std::string>& arguments);

    // Never blocks. Once CHILD_ENDED or CHILD_UNKNOWN is returned the child
    // is released and the next poll returns CHILD_NONE.
    EState poll();

    int exitCode() const { return m_iExitCode; }
    long id() const { return m_lId; }

private:
    std::intptr_t m_iHandle;
    long m_lId;
    int m_iExitCode;
};

// The folder that holds the running program, without a trailing separator;
// empty when it cannot be found.
std::string executableDirectory();

#endif

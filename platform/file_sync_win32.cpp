// Atomic file replacement on Windows: CREATE_NEW, FlushFileBuffers and
// MoveFileEx with write-through (which also flushes the directory entry).

#include "platform/file_sync.h"

#include "platform/regular_file.h"

#include <windows.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

// Shared by the writer and the cleanup, which recognises leftovers by it.
const char* const TEMP_MARK = ".tmp.";

std::string systemMessage(DWORD code)
{
    char text[256] = {0};
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                   sizeof(text) - 1, nullptr);
    std::string s(text);
    // System messages end in a full stop and a line break; both go, so the text fits inside a
    // caller's sentence.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.'))
        s.pop_back();
    return s;
}

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Returns the pid from "<base>.tmp.<pid>.<n>", or 0 for other names. With base "save.xml",
// "save.xml.tmp.4120.7" gives 4120, while "save.xml.tmp.4120." and "save.xml.tmp.4120.7x" give 0.
long temporaryOwner(const std::string& entry, const std::string& base)
{
    const std::string prefix = base + TEMP_MARK;
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* p = entry.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || pid <= 0 || !end[1])
        return 0;
    for (const char* q = end + 1; *q; ++q) {
        if (*q < '0' || *q > '9')
            return 0;
    }
    return pid;
}

bool processRuns(long pid)
{
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    // Access denied means that the process exists but belongs to someone else, so it counts as
    // running.
    if (!process)
        return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    // A process object outlives its process while handles to it are open, so opening it proves
    // nothing; the exit code decides.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
}

}  // namespace

std::string lastSystemError() { return std::strerror(errno); }

bool replaceFileAtomically(const std::string& target, const std::string& bytes, std::string& error)
{
    static unsigned s_iSequence = 0;
    std::string temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 16 && file == INVALID_HANDLE_VALUE; ++attempt) {
        temp = target + TEMP_MARK + std::to_string(static_cast<long>(GetCurrentProcessId())) + "." +
               std::to_string(s_iSequence++);
        // CREATE_NEW fails if the name is taken, and the loop then tries the next sequence number,
        // up to 16 times. Other errors end the loop, as a new name would not cure them.
        file = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (file == INVALID_HANDLE_VALUE) {
        // No other system call may come before this one, or it could replace the error code of
        // CreateFileA().
        error = systemMessage(GetLastError());
        return false;
    }
    DWORD written = 0;
    // The flush comes before the rename, so the target's name never points to data that is still
    // only in the cache.
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(file);
    // Taken before CloseHandle(), which may change the last error.
    DWORD code = ok ? 0 : GetLastError();
    // The file was opened without sharing, so it must be closed before it can be moved or deleted.
    CloseHandle(file);
    if (ok && !MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        code = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temp.c_str());
        error = systemMessage(code);
        return false;
    }
    return true;
}

bool copyFileAtomically(const std::string& source, const std::string& target, std::string& error)
{
    std::string bytes;
    // The source is read completely first; if that fails, the target is not touched.
    return readRegularFile(source, bytes, error, size_t(-1)) && replaceFileAtomically(target, bytes, error);
}

int removeStaleTemporaries(const std::string& target)
{
    const std::string dir = directoryOf(target);
    const std::string base = baseNameOf(target);
    WIN32_FIND_DATAA found;
    // The wildcard only narrows the search; temporaryOwner() then checks the exact form.
    HANDLE search = FindFirstFileA((dir + "\\" + base + TEMP_MARK + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int removed = 0;
    do {
        const long pid = temporaryOwner(found.cFileName, base);
        // This process's own temporaries are skipped, since one may be in use.
        if (pid == 0 || pid == static_cast<long>(GetCurrentProcessId()) || processRuns(pid) ||
            (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (DeleteFileA((dir + "\\" + found.cFileName).c_str()))
            ++removed;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return removed;
}

bool isRegularFile(const std::string& path)
{
    // A missing path yields INVALID_FILE_ATTRIBUTES and so counts as not regular.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES &&
           !(attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT));
}

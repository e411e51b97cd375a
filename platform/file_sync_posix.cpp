// Atomic file replacement on POSIX systems: open(O_EXCL), fsync of the file
// and of its directory, rename.

#include "platform/file_sync.h"

#include "platform/regular_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* const TEMP_MARK = ".tmp.";

std::string directoryOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool writeAll(int fd, const std::string& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A directory that cannot be opened or flushed (some file systems refuse
// fsync on directories) does not make the save fail: the rename is done.
void syncDirectory(const std::string& dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

// "<target>.tmp.<pid>.<n>": returns the pid, or 0 when the name is not ours.
long temporaryOwner(const std::string& entry, const std::string& base)
{
    const std::string prefix = base + TEMP_MARK;
    if (entry.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const char* p = entry.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(p, &end, 10);
    if (end == p || *end != '.' || pid <= 0)
        return 0;
    const char* q = end + 1;
    if (!*q)
        return 0;
    for (; *q; ++q) {
        if (*q < '0' || *q > '9')
            return 0;
    }
    return pid;
}

}  // namespace

std::string lastSystemError() { return std::strerror(errno); }

namespace {

// `wanted` < 0: a replaced file keeps its own mode, a new one gets the usual
// (umask applied); otherwise the file gets exactly `wanted`.
bool replaceWithMode(const std::string& target, const std::string& bytes, std::string& error, int wanted)
{
    static unsigned s_iSequence = 0;
    if (target.empty()) {
        error = std::strerror(ENOENT);
        return false;
    }
    mode_t mode = wanted >= 0 ? mode_t(wanted) : 0;
    struct stat old;
    const bool hadOld = wanted < 0 && ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    if (hadOld)
        mode = old.st_mode & 07777;
    const bool setMode = hadOld || wanted >= 0;

    std::string temp;
    int fd = -1;
    // The pid makes the name unique among processes, the sequence within
    // this one; O_EXCL never opens a file that is already there.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = target + TEMP_MARK + std::to_string(static_cast<long>(::getpid())) + "." +
               std::to_string(s_iSequence++);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, setMode ? 0600 : 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
        bool ok = writeAll(fd, bytes) && (!setMode || ::fchmod(fd, mode) == 0) && ::fsync(fd) == 0;
    int savedErrno = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        savedErrno = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) {
        ok = false;
        savedErrno = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        error = std::strerror(savedErrno);
        return false;
    }
    syncDirectory(directoryOf(target));
    return true;
}

}  // namespace

bool replaceFileAtomically(const std::string& target, const std::string& bytes, std::string& error)
{
    return replaceWithMode(target, bytes, error, -1);
}

bool copyFileAtomically(const std::string& source, const std::string& target, std::string& error)
{
    std::FILE* in = openRegularFile(source, error);
    if (!in)
        return false;
    struct stat st;
    std::string bytes;
    char chunk[65536];
    bool ok = ::fstat(::fileno(in), &st) == 0;
    size_t n = 0;
    while (ok && (n = std::fread(chunk, 1, sizeof(chunk), in)) > 0)
        bytes.append(chunk, n);
    ok = ok && !std::ferror(in);
    error = ok ? std::string() : std::strerror(errno ? errno : EIO);
    std::fclose(in);
    // The permissions of the file itself, never more: a private save stays
    // private in its copy.
    return ok && replaceWithMode(target, bytes, error, int(st.st_mode & 0777));
}

int removeStaleTemporaries(const std::string& target)
{
    const std::string base = baseNameOf(target);
    const std::string dir = directoryOf(target);
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return 0;
    int removed = 0;
    const long self = static_cast<long>(::getpid());
    while (const dirent* entry = ::readdir(d)) {
        const std::string name = entry->d_name;
        const long pid = temporaryOwner(name, base);
        if (pid == 0 || pid == self)
            continue;
        // A process that still runs may be writing it right now.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH)
            continue;
        const std::string path = dir + "/" + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    ::closedir(d);
    return removed;
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

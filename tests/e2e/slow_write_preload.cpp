// Preloaded into the game by the fault-injection tests: every write to a
// temporary file of the crash-safe replacement (a name holding ".tmp.") goes
// out in small pieces with a pause after each, so that a kill lands inside
// a save. Every other write passes unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

using write_fn = ssize_t (*)(int, const void*, size_t);

bool isTemporary(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    return std::strstr(path, ".tmp.") != nullptr;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static write_fn real = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "write"));
    if (size > 16 && isTemporary(fd)) {
        usleep(20000);
        return real(fd, data, 16);
    }
    return real(fd, data, size);
}

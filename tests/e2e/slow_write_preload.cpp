// Preloaded into the game by the fault-injection tests: every write to the
// save file or the replay, or to a temporary of theirs, goes out in small
// pieces with a pause after each, so that a kill lands inside a save. Every
// other write passes unchanged.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

using write_fn = ssize_t (*)(int, const void*, size_t);

bool isSlowed(int fd)
{
    char link[64];
    char path[4096];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof(path) - 1);
    if (n <= 0)
        return false;
    path[n] = '\0';
    const char* slash = std::strrchr(path, '/');
    const char* base = slash ? slash + 1 : path;
    return std::strncmp(base, "vorbix.save", 11) == 0 || std::strncmp(base, "replay.vorbix", 13) == 0;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size)
{
    static write_fn real = reinterpret_cast<write_fn>(dlsym(RTLD_NEXT, "write"));
    if (size > 16 && isSlowed(fd)) {
        usleep(20000);
        return real(fd, data, 16);
    }
    return real(fd, data, size);
}

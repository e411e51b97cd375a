/*
 * Answers the folder questions that differ between systems: where the program lies, what a path
 * resolves to, where the user's data and home are, and whether a folder can be made or written.
 * The lookups report failure as an empty string; makeFolders() and folderWritable() return false
 * with a reason in the error text.
 */
#include "platform/game_folders_os.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

std::string gameProgramFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return std::string();
    // readlink() does not terminate the text, so the string is built from the returned length.
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::string canonicalFolder(const std::string& path)
{
    // With a null buffer realpath() allocates the result, which has to be freed once copied.
    char* resolved = realpath(path.c_str(), nullptr);
    if (!resolved)
        return std::string();
    const std::string result(resolved);
    std::free(resolved);
    struct stat st;
    return ::stat(result.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? result : std::string();
}

std::string userDataHome()
{
    const char* value = std::getenv("XDG_DATA_HOME");
    return value ? value : "";
}

std::string userHome()
{
    const char* value = std::getenv("HOME");
    return value ? value : "";
}

bool makeFolders(const std::string& path, std::string& error)
{
    // Starting at 1 skips a leading slash: "/a/b" is handled as "/a", then "/a/b". An empty path
    // makes nothing and succeeds.
    for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        struct stat st;
        // EEXIST is accepted because another process may make the folder between the two calls.
        if (!part.empty() && ::stat(part.c_str(), &st) != 0) {
            // 0700: what the XDG base directories ask of a folder they create.
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                error = std::strerror(errno);
                return false;
            }
        } else if (!part.empty() && !S_ISDIR(st.st_mode)) {
            error = part + " is not a folder";
            return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

bool folderWritable(const std::string& path, std::string& error)
{
    // Adding entries to a folder takes search permission as well as write permission.
    if (::access(path.c_str(), W_OK | X_OK) == 0)
        return true;
    error = std::strerror(errno);
    return false;
}

/*
 * Answers the same folder questions through the ANSI Win32 calls and the environment. Paths handed
 * back have forward slashes, and makeFolders() splits its path at forward slashes only, so the two
 * fit together. The lookups return an empty string on failure; the others return false and set the
 * error text.
 */
#include "platform/game_folders_os.h"

#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string withForwardSlashes(std::string path)
{
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

// Has to run before another system call replaces the last error. The buffer starts empty, so a
// failed lookup gives an empty text.
std::string lastErrorText()
{
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, GetLastError(), 0, text,
                   sizeof(text), nullptr);
    return text;
}

}  // namespace

std::string gameProgramFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A return value equal to the buffer size means that the path was cut off, so it is refused
    // rather than used in part.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    const std::string full = withForwardSlashes(std::string(path, n));
    const size_t slash = full.find_last_of('/');
    return slash == std::string::npos ? std::string() : full.substr(0, slash);
}

std::string canonicalFolder(const std::string& path)
{
    char full[MAX_PATH];
    const DWORD n = GetFullPathNameA(path.c_str(), MAX_PATH, full, nullptr);
    // When the buffer is too small the call returns the size it needs, which is caught here as
    // well.
    if (n == 0 || n >= MAX_PATH)
        return std::string();
    // GetFullPathNameA() works on the text alone, so whether the folder exists has to be asked
    // separately.
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return withForwardSlashes(full);
}

std::string userDataHome()
{
    const char* value = std::getenv("APPDATA");
    return value ? withForwardSlashes(value) : "";
}

std::string userHome()
{
    const char* value = std::getenv("USERPROFILE");
    return value ? withForwardSlashes(value) : "";
}

bool makeFolders(const std::string& path, std::string& error)
{
    // Starting at 3 steps over a drive root: "C:/a/b" is handled as "C:/a", then "C:/a/b".
    for (size_t end = path.find('/', 3);; end = path.find('/', end + 1)) {
        const std::string part = path.substr(0, end);
        const DWORD attributes = GetFileAttributesA(part.c_str());
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            // The folder may have been made by another process since the attributes were read,
            // which counts as success.
            if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
                error = lastErrorText();
                return false;
            }
        } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = part + " is not a folder";
            return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

bool folderWritable(const std::string& path, std::string& error)
{
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(attributes & FILE_ATTRIBUTE_READONLY))
        return true;
    error = attributes == INVALID_FILE_ATTRIBUTES ? lastErrorText() : "read-only folder";
    return false;
}

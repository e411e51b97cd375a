// Regular files only, on Windows: the stream is examined before anything is
// read from it.

#include "platform/regular_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstring>

std::FILE* openRegularFile(const std::string& path, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = std::strerror(errno);
        return nullptr;
    }
    struct _stat64 st;
    if (_fstat64(_fileno(file), &st) != 0 || (st.st_mode & _S_IFMT) != _S_IFREG) {
        error = NOT_A_REGULAR_FILE;
        std::fclose(file);
        return nullptr;
    }
    return file;
}

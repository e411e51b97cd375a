/*
 * Rewrites both kinds of slash to the host's separator, either in place or into one static buffer
 * that the next convertPath call overwrites.
 */
#include "gfx/texture.h"

#include <cstring>

#include "math/exception.h"

char OSAdapter::s_szBuffer[1024];

namespace {

#ifdef _WIN32
const char HOST_SEPARATOR = '\\';
#else
const char HOST_SEPARATOR = '/';
#endif

char hostChar(char c) { return (c == '/' || c == '\\') ? HOST_SEPARATOR : c; }

}  // namespace

char* OSAdapter::convertPath(const char* path)
{
    const size_t length = std::strlen(path);
    // At most 1023 characters fit beside the terminator; a longer path throws before the buffer is
    // touched.
    if (length > sizeof(s_szBuffer) - 1)
        throw CException("OSAdapter::String too long");
    for (size_t i = 0; i < length; ++i)
        s_szBuffer[i] = hostChar(path[i]);
    s_szBuffer[length] = '\0';
    return s_szBuffer;
}

void OSAdapter::convertPathInPlace(char* path)
{
    for (; *path; ++path)
        *path = hostChar(*path);
}

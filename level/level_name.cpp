/*
 * Tests a level name one slash-separated component at a time and stops at the first breach,
 * without touching the file system.
 */
#include "level/level_name.h"

bool isValidLevelName(const std::string& name)
{
    if (name.empty() || name.size() > LEVEL_NAME_MAX || name.front() == '/')
        return false;
    size_t start = 0;
    // With <= a trailing slash gets one more pass: "sub/" leaves start at 4, its size, and the
    // empty last part is refused.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (const char c : part) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u < 0x20 || u == 0x7f || c == '\\' || c == ':')
                return false;
        }
        start = end + 1;
    }
    return true;
}

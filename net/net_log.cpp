#include "net/net_log.h"

#include <cstdio>

void netLogToConsoleV(const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
}

void netLogToFileV(const std::string& path, const char* format, va_list args)
{
    std::FILE* file = std::fopen(path.c_str(), "a");
    std::FILE* out = file ? file : stderr;
    std::fputs("[LOG] ", out);
    std::vfprintf(out, format, args);
    if (file)
        std::fclose(file);
}

// Only a log that exists is emptied: a game that never logs (no network)
// leaves no file behind.
void netClearLog(const std::string& path)
{
    std::FILE* existing = std::fopen(path.c_str(), "r");
    if (!existing)
        return;
    std::fclose(existing);
    if (std::FILE* file = std::fopen(path.c_str(), "w"))
        std::fclose(file);
}

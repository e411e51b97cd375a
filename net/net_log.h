#ifndef VORBIX_NET_NET_LOG_H
#define VORBIX_NET_NET_LOG_H

// The network layers' diagnostics: console lines on the standard error stream
// and "[LOG] " lines appended to the log file. Each file line opens, appends
// and closes, so lines from the reader threads and the main thread never
// share a stream and a crash loses nothing already written.

#include <cstdarg>
#include <string>

// The formatted text, then one newline.
void netLogToConsoleV(const char* format, va_list args);
// "[LOG] " and the formatted text; on the standard error stream when the
// file cannot be opened.
void netLogToFileV(const std::string& path, const char* format, va_list args);
// Empties the file if there is one (a new run starts a new log).
void netClearLog(const std::string& path);

#endif

#ifndef VORBIX_PLATFORM_REGULAR_FILE_H
#define VORBIX_PLATFORM_REGULAR_FILE_H

// Every file the game reads (levels, the save, images, sounds, replays) is
// opened here: only a regular file is opened, so that a FIFO, a device or a
// folder under a game file's name is refused at once instead of blocking the
// game until a writer comes, or reading forever.

#include <cstdio>
#include <string>

// The text of the refusal of anything that is not a regular file.
extern const char* const NOT_A_REGULAR_FILE;

// Opens `path` for reading in binary mode (links are followed). Returns null
// when it does not exist, cannot be opened or is not a regular file; `error`
// then holds the reason: the system's text, or NOT_A_REGULAR_FILE. The open
// itself never waits for a writer.
std::FILE* openRegularFile(const std::string& path, std::string& error);

// The whole content of a regular file. False, with the reason in `error`,
// when it cannot be opened (as above), cannot be read, or holds more than
// `maxBytes` bytes ("larger than N bytes"; nothing of it is kept).
bool readRegularFile(const std::string& path, std::string& bytes, std::string& error, size_t maxBytes);

#endif

#ifndef VORBIX_LAUNCHER_FILE_LISTS_H
#define VORBIX_LAUNCHER_FILE_LISTS_H

#include <string>
#include <vector>

#include "platform/dir_list.h"

// The folder the level list shows, relative to the working directory.
extern const char* const LAUNCHER_LEVELS_FOLDER;

// The files of the levels folder that the game would accept as a level
// name, sorted.
std::vector<std::string> levelNames(const std::vector<CDirEntry>& entries);

// The files matching "*.vorbix", sorted.
std::vector<std::string> replayNames(const std::vector<CDirEntry>& entries);

#endif

#ifndef VORBIX_LAUNCHER_FILE_LISTS_H
#define VORBIX_LAUNCHER_FILE_LISTS_H

#include <string>
#include <vector>

#include "platform/dir_list.h"

// The files of the levels folder that the game would accept as a level
// name, sorted.
std::vector<std::string> levelNames(const std::vector<CDirEntry>& entries);

// The files matching "*.vorbix", sorted.
std::vector<std::string> replayNames(const std::vector<CDirEntry>& entries);

// The levels of every folder the game looks them up in (the player's and
// the shipped ones when installed), sorted, each name once. False when none
// of the folders can be read.
bool listLevelNames(std::vector<std::string>& names);

// The replays in the player's folder.
std::vector<std::string> listReplayNames();

#endif

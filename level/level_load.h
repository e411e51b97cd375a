#ifndef VORBIX_LEVEL_LEVEL_LOAD_H
#define VORBIX_LEVEL_LEVEL_LOAD_H

// Reading one level file of the levels folder, whoever names it (command
// line, save file, replay, server, editor).

#include <memory>

#include "level/level.h"

// The level `name` (a level name: a relative path inside levels/, read from
// where levelFileToRead finds it), checked against the level limits and not
// yet prepared. Every failure is a
// CPersistException and changes nothing: a name that is not a level name, a
// file that cannot be read or is no level, a level above the limits, and
// running out of memory ("out of memory while loading level NAME"), so that
// a caller can keep what it holds.
std::unique_ptr<CLevel> loadLevelFile(const char* name);

#endif

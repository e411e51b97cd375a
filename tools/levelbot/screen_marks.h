#ifndef VORBIX_TOOLS_LEVELBOT_SCREEN_MARKS_H
#define VORBIX_TOOLS_LEVELBOT_SCREEN_MARKS_H

// Where the hero, the live balls and the monsters appear in the last drawn
// frame: one line per entity, "kind x y radius" in pixels (y from the top),
// for measuring their colours in a screenshot (tools/look_metrics.py).

#include <string>

class CGame;

// Writes the marks of the game's current view to `file`; false when it
// cannot be written.
bool writeScreenMarks(CGame& game, const std::string& file);

#endif

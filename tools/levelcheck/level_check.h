#ifndef VORBIX_TOOLS_LEVELCHECK_LEVEL_CHECK_H
#define VORBIX_TOOLS_LEVELCHECK_LEVEL_CHECK_H

// The checks that make a level file playable: it loads, every start stands on
// floor clear of the walls its entity collides with, every ball can be reached
// by the hero and met by a monster, and every gate can open.

#include <string>
#include <vector>

class CLevel;

struct CFinding {
    bool m_bError;
    std::string m_Text;  // names the element concerned
};

// Sizes of the entities (their radius) and the margin the game's wall contact
// test adds to it.
const double HERO_RADIUS = 0.15;
const double BALL_RADIUS = 0.15;
const double MONSTER_RADIUS = 0.2;
const double WALL_MARGIN = 0.02;
// Grid step of the reachability test.
const double REACH_STEP = 0.02;
// Arenas up to this half-size are checked with a grid of at most 2001 points
// a side.
const double MAX_SCENE_SIZE = 20;

// Checks a level that is already loaded and prepared for play.
std::vector<CFinding> checkLevel(const CLevel& level);

// Loads the file as the game does and checks it; a file that does not load
// gives one error with the loader's message.
std::vector<CFinding> checkLevelFile(const std::string& path);

#endif

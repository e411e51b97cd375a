#ifndef VORBIX_TOOLS_LEVELCHECK_PLAY_CHECKS_H
#define VORBIX_TOOLS_LEVELCHECK_PLAY_CHECKS_H

// Checks of how a level plays rather than whether it loads: where the
// monsters start against the hero, and pens that could shut the hero in for
// good.

#include <vector>

#include "tools/levelcheck/level_check.h"

class CLevel;

// Monsters must start at least this far from the hero: nearer, the first
// charge comes before the player can react.
const double MONSTER_START_DISTANCE = 2.5;

// An error for every monster that starts nearer than MONSTER_START_DISTANCE.
void checkStartDistances(const CLevel& level, std::vector<CFinding>& findings);

// An error for every region the hero can enter that a gate can close and
// that holds no way out: no gate of it on a timer or an inverted switch, no
// switch or toggle line of one of its gates inside it, and no monster that
// can get in to end the attempt.
void checkTraps(const CLevel& level, std::vector<CFinding>& findings);

#endif

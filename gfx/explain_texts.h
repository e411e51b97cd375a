#ifndef VORBIX_GFX_EXPLAIN_TEXTS_H
#define VORBIX_GFX_EXPLAIN_TEXTS_H

// The texts with which the game explains itself: the goal, the keys, the
// help page, the goal card's counts. Kept apart from the drawing so that the
// title, the HUD, the card and the help say the same thing.

#include <string>
#include <vector>

extern const char* const TEXT_GOAL;
extern const char* const TEXT_TITLE_KEYS;
extern const char* const TEXT_STATS_KEYS;
extern const char* const TEXT_WHY_DEATH;
extern const char* const TEXT_GAUGE;
extern const char* const TEXT_PAUSED;
extern const char* const TEXT_PAUSE_KEYS;
extern const char* const TEXT_NO_NETWORK_PAUSE;
extern const char* const TEXT_HELP_TITLE;
extern const char* const TEXT_HELP_CLOSE;

// "3 balls · 1 monster · 2 gates": what a level holds, each count with its
// noun in the singular or the plural.
std::string goalCardCounts(int balls, int monsters, int gates);

// The goal card's description: the level's own, or the general goal for a
// level without one (white space alone is none).
std::string goalCardDescription(const std::string& levelDescription);

// One entry of the help page: a heading ("" for none) and its text.
struct CHelpEntry {
    const char* heading;
    const char* text;
};
const std::vector<CHelpEntry>& helpEntries();

#endif

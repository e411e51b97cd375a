/*
 * Holds the fixed wording shown to the player and builds the variable parts of the goal card.
 * goalCardCounts() joins three counted() phrases, goalCardDescription() falls back on the general
 * goal, and helpEntries() hands out one shared list.
 */
#include "gfx/explain_texts.h"

// The header's extern declarations give these const pointers external linkage; without that
// include they would be local to this file. CFont draws only two characters beyond ASCII, the
// middle dot and the em dash, so another one would vanish on the screen.
const char* const TEXT_GOAL = "Herd the balls into the monsters \u2014 only monsters destroy balls";
const char* const TEXT_TITLE_KEYS = "Arrows: roll and turn \u00b7 Space: brake \u00b7 F1: help";
const char* const TEXT_STATS_KEYS = "Space: play on \u00b7 R: replay \u00b7 Escape: quit";
const char* const TEXT_WHY_DEATH =
    "a monster touched you: keep away from them, or gain 50 adrenaline to survive one hit";
const char* const TEXT_GAUGE = "Adrenaline";
const char* const TEXT_PAUSED = "Paused";
const char* const TEXT_PAUSE_KEYS = "P: play on \u00b7 F1: help";
const char* const TEXT_NO_NETWORK_PAUSE = "A network game cannot pause";
const char* const TEXT_HELP_TITLE = "Help";
const char* const TEXT_HELP_CLOSE = "F1 or Escape: close the help";

namespace {

// Only exactly 1 takes the singular: 0 gives "0 balls".
std::string counted(int count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string goalCardCounts(int balls, int monsters, int gates)
{
    const std::string dot = " \u00b7 ";
    return counted(balls, "ball", "balls") + dot + counted(monsters, "monster", "monsters") + dot +
           counted(gates, "gate", "gates");
}

std::string goalCardDescription(const std::string& levelDescription)
{
    // An empty string gives npos here too. Other text is returned untouched, with its outer white
    // space.
    if (levelDescription.find_first_not_of(" \t\r\n") == std::string::npos)
        return TEXT_GOAL;
    return levelDescription;
}

const std::vector<CHelpEntry>& helpEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<CHelpEntry> entries = {
        {"Goal", "Herd the balls into the monsters \u2014 only monsters destroy balls. The level is won when "
                 "no ball is left, lost when a monster touches you."},
        {"Up / Down", "roll forwards / backwards along the view"},
        {"Left / Right", "turn the view; with Ctrl: roll sideways"},
        {"Space", "brake hard; after the end of an attempt: its statistics, then play on"},
        {"o / i", "camera further / closer; left mouse button + move: look around"},
        {"P", "pause (a network game cannot pause)"},
        {"R", "after the end of an attempt: watch its replay"},
        {"Tab", "the level editor \u00b7 F12: screenshot \u00b7 Escape: save and quit"},
        {"Gauge", "adrenaline, top left: escaping a monster that came close gains 50; at 50 a monster's "
                  "touch costs 50 instead of your life"},
        {"Compass", "the ring at the top: each dot is a monster, in its direction from you (top: ahead); it "
                    "turns red as the nearest one comes close"},
    };
    return entries;
}

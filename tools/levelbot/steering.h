#ifndef VORBIX_TOOLS_LEVELBOT_STEERING_H
#define VORBIX_TOOLS_LEVELBOT_STEERING_H

// The bot's steering policy. Every frame it picks, among the key
// combinations that are safe, the one whose push brings the hero's velocity
// closest to the one it wants. A combination is safe when, held for a moment
// and then coasting, no monster (pulled towards the hero as the game pulls
// it) comes within a safety distance in the next four seconds; when none is,
// the safest is taken. The velocity it wants:
//   - to the far side of the cheapest ball to reach (seen from the monster
//     nearest that ball), then slowly into the ball, so that the ball rolls
//     towards the monster and the monster, coming for the hero, runs into it;
//   - else to the line of a switch or toggle that opens a closed gate;
//   - else towards the nearest ball as if every gate were open, which waits
//     at a gate on a timer.
// Before all that, when every monster has stood still or been held behind a
// wall for a while (out of the hero's pull, pulled into the edge of a hole,
// or shut in a pen or kept out of one), it fetches one: it rolls towards it,
// through gates when they open, until the monster comes.
// When no choice has been safe for several seconds while the hero stands
// still (pressed into a corner, a monster swinging round it without ever
// touching), it breaks out: for a moment a choice counts as safe that keeps
// a smaller distance.
// Routes avoid monsters, corners and the lines of toggles and inverted
// switches that would shut a gate again. The camera never turns: Control is
// held, and Up, Down and Control+Left/Right push along the view's axes.

#include <random>

#include "level/level.h"
#include "tools/levelbot/arena_view.h"
#include "tools/levelbot/nav_grid.h"

// The keys held for one frame.
struct CKeyChoice {
    bool m_bUp = false, m_bDown = false, m_bLeft = false, m_bRight = false;
};

class CSteering {
public:
    CSteering(const CLevel& level, unsigned int seed);

    CKeyChoice decide(const CArenaView& view, const CLevel& level);
    // What the last decision was about (for traces).
    const char* mode() const { return m_szMode; }

private:
    CVertex wantedVelocity(const CArenaView& view, const CLevel& level);
    bool herd(const CArenaView& view, CVertex& velocity);
    bool useSwitch(const CArenaView& view, const CLevel& level, CVertex& velocity);
    bool headThroughGates(const CArenaView& view, CVertex& velocity);
    bool fetchMonster(const CArenaView& view, const CLevel& level, CVertex& velocity);
    void watchMonsters(const CArenaView& view, const CLevel& level);
    CVertex towards(const CVertex& from, const CVertex& to, double speed) const;
    // The nearest a monster comes with these keys; `final`: how near the
    // nearest is at the end of the look-ahead.
    double safety(const CArenaView& view, const CVertex& force, bool brake, double& final) const;
    CKeyChoice keysFor(const CArenaView& view, const CVertex& wanted, double safeDistance);
    std::vector<CNavGrid::CDearSpot> dearSpots(const CArenaView& view, const CLevel& level) const;

    CNavGrid m_Grid;
    CNavGrid m_OpenGrid;
    std::mt19937 m_Random;
    int m_iFrame = 0;
    const char* m_szMode = "";
    // Stuck detection: the hero's position a while ago, and a nudge.
    CVertex m_LastCheck;
    int m_iNudgeFrames = 0;
    CVertex m_Nudge;
    // Where each monster was a while ago, whether it has stood still since,
    // and for how many frames in a row a wall has stood between it and the
    // hero.
    std::vector<CVertex> m_MonstersBefore;
    std::vector<bool> m_MonstersStill;
    std::vector<int> m_MonstersHeldFrames;
    // Frames in a row without a safe choice while the hero stands still, and
    // what is left of a break-out.
    int m_iCorneredFrames = 0;
    int m_iBreakOutFrames = 0;
};

#endif

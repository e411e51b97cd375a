/*
 * Finds monsters that start too near the hero, and pockets the hero can enter and then be locked
 * into. The trap test compares three floods: where the hero gets with every gate open, where
 * monsters get with every gate closed, and, for a side of a gate, the region left to the hero once
 * all gates are shut. Such a region is a trap when the hero can enter it, no monster shares it and
 * no gate on its edge offers a way out.
 */
#include "tools/levelcheck/play_checks.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "level/level.h"
#include "tools/levelcheck/reach_grid.h"

namespace {

enum { TRIGGER_TIMER = 0, TRIGGER_SWITCH = 1, TRIGGER_INVERTED = 2, TRIGGER_TOGGLE_ON = 3, TRIGGER_TOGGLE_OFF = 4 };

std::string point(const CVertex& v)
{
    char text[64];
    std::snprintf(text, sizeof text, "(%g, %g)", v.x, v.y);
    return text;
}

// Walls for an entity of the given clearance, gates closed or open.
void blockWalls(const CLevel& level, CReachGrid& grid, double clearance, bool gatesClosed)
{
    // Secret walls are left out, because they stop neither the hero nor the monsters.
    auto add = [&](const std::vector<CBlock>& list) {
        for (const CBlock& b : list)
            grid.block(CSegment(b.a, b.b), clearance);
    };
    add(level.m_BlocksPos);
    add(level.m_Borders);
    add(level.m_Bevels);
    if (gatesClosed)
        for (const CFence& f : level.m_Fences)
            grid.block(CSegment(f.a, f.b), clearance);
}

// A gate of the region opens again by itself, or from inside.
bool hasWayOut(const CLevel& level, const CReachGrid& region, double near)
{
    for (const CFence& f : level.m_Fences) {
        if (f.trigger < 0 || f.trigger >= CLevel::TRIGGER_COUNT)
            continue;
        // Points of the region keep about 0.17 from a closed gate; `near` is two steps more, which
        // catches the gates on its edge and skips those elsewhere.
        if (!region.reachedNear(CSegment(f.a, f.b), near))
            continue;
        const CTrigger& t = level.m_Triggers[f.trigger];
        // An inverted switch counts without a look at its line or onTime: where either is missing,
        // its gate stays open and shuts nobody in.
        if ((t.type == TRIGGER_TIMER && t.onTime > 0) || t.type == TRIGGER_INVERTED)
            return true;
        const bool line = !CVertex(t.a.x, t.a.y, 0).isClose(CVertex(t.b.x, t.b.y, 0));
        if ((t.type == TRIGGER_SWITCH || t.type == TRIGGER_TOGGLE_ON || t.type == TRIGGER_TOGGLE_OFF) && line &&
            region.reachedNear(CSegment(t.a, t.b), HERO_RADIUS + WALL_MARGIN + region.step()))
            return true;
    }
    return false;
}

}  // namespace

void checkStartDistances(const CLevel& level, std::vector<CFinding>& findings)
{
    const CVertex& hero = level.m_PlayerStart;
    for (size_t i = 0; i < level.m_MonstersStart.size(); ++i) {
        const CVertex& m = level.m_MonstersStart[i];
        const double d = std::hypot(m.x - hero.x, m.y - hero.y);
        // A hero at (0, 0) and a monster at (1.5, 1.9) are 2.42 apart, an error; at (1.5, 2) the
        // distance is 2.5 and passes.
        if (d < MONSTER_START_DISTANCE) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "m_MonstersStart[%zu] %s: only %.3g from m_PlayerStart %s, the hero is caught before the "
                          "player can react (at least %g)",
                          i, point(m).c_str(), d, point(hero).c_str(), MONSTER_START_DISTANCE);
            findings.push_back({true, text});
        }
    }
}

void checkTraps(const CLevel& level, std::vector<CFinding>& findings)
{
    if (level.m_Fences.empty())
        return;
    const double heroClearance = HERO_RADIUS + WALL_MARGIN;
    CReachGrid everReached(level, REACH_STEP);
    blockWalls(level, everReached, heroClearance, false);
    if (!everReached.flood(level.m_PlayerStart))
        return;
    CReachGrid monsters(level, REACH_STEP);
    blockWalls(level, monsters, MONSTER_RADIUS + WALL_MARGIN, true);
    for (const CVertex& m : level.m_MonstersStart)
        monsters.flood(m);
    const double near = heroClearance + 2 * everReached.step();

    // The regions a gate bounds lie on either side of it, just clear of it.
    for (size_t i = 0; i < level.m_Fences.size(); ++i) {
        const CFence& f = level.m_Fences[i];
        const CVertex along = f.b - f.a;
        const double length = std::hypot(along.x, along.y);
        if (length <= 0)
            continue;
        // The unit normal leads to both sides of the gate. A gate of no length has none and was
        // skipped before this division.
        const CVertex normal(-along.y / length, along.x / length, 0);
        const CVertex middle = (f.a + f.b) * 0.5;
        for (double side : {1.0, -1.0}) {
            // With a step of 0.02 this point lies 0.17 + 0.04 + 0.02 = 0.23 from the gate.
            // reached() and flood() search two steps around it, so what they find is at least 0.19
            // away, still on this side of the gate and outside the band it blocks.
            const CVertex at = middle + normal * (side * (near + everReached.step()));
            if (!everReached.reached(at))
                continue;
            CReachGrid region(level, REACH_STEP);
            blockWalls(level, region, heroClearance, true);
            if (!region.flood(at) || region.meets(monsters) || hasWayOut(level, region, near))
                continue;
            char text[256];
            std::snprintf(text, sizeof text,
                          "m_Fences[%zu]: can shut the hero in at %s for good: no gate there opens by itself or "
                          "from inside, and no monster can get in",
                          i, point(at).c_str());
            // A pen with two gates can be reported once for each.
            findings.push_back({true, text});
        }
    }
}

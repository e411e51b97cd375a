#include "tools/levelbot/steering.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "math/geometry.h"

namespace {

const double PI = 3.14159265358979;
// The game's top speed is 0.1 per 30 ms frame; the bot cruises below it so
// that it can still turn away.
const double CRUISE = 0.075;
const double HERD_SPEED = 0.03;
// How far ahead the bot looks, and how long it counts its keys as held.
const int LOOKAHEAD_FRAMES = 120;
const int HOLD_FRAMES = 10;
// The game's pull of a monster towards its hero, per frame and unit of distance.
const double MONSTER_PULL = 0.0006;
// Where the bot stands behind a ball, and how near counts as there.
const double HERD_OFFSET = 0.38;
const double HERD_REACHED = 0.22;
const double CORNER_PROBE = 0.5;
const double CRAMPED_COST = 25.0;
// Monsters and the lines that shut gates make routes dearer.
const double MONSTER_SHADOW = 1.5;
const double MONSTER_COST = 14.0;
const double LINE_SHADOW = 0.35;
const double LINE_COST = 30.0;
// The game's push of one arrow key, and its braking without keys.
const double KEY_FORCE = 0.002 * 0.7;
const double BRAKE = 0.02;
const double SPEED_LIMIT = 0.1;
// A key choice is safe when no monster comes nearer than this (contact is
// at 0.35); each frame ahead adds LATE_BONUS, time to change one's mind.
const double SAFE_DISTANCE = 0.8;
const double LATE_BONUS = 0.002;
const double FLEE_TIE_WEIGHT = 0.05;
// Stuck: moved less than this in the check period.
const int STUCK_PERIOD = 90;
const double STUCK_DISTANCE = 0.25;
const int NUDGE_FRAMES = 25;
// Monsters that moved less than this in a check period stand still; when
// every monster stands still or is held behind a wall, the bot fetches the
// nearest until it is this near.
const double MONSTER_STILL_DISTANCE = 0.15;
const int FETCH_AFTER_FRAMES = STUCK_PERIOD;  // also: held behind a wall this long
const double FETCH_NEAR = 1.2;
// Cornered: no safe choice for this many frames in a row with the hero
// slower than CORNERED_SPEED; then a break-out of BREAK_OUT_FRAMES frames,
// in which a choice is safe that keeps BREAK_OUT_DISTANCE (contact is at 0.35).
const int CORNERED_FRAMES = 200;
const double CORNERED_SPEED = 0.01;
const int BREAK_OUT_FRAMES = 40;
const double BREAK_OUT_DISTANCE = 0.45;

double planar(const CVertex& a, const CVertex& b) { return std::hypot(a.x - b.x, a.y - b.y); }

CVertex unit(const CVertex& v)
{
    const double l = std::hypot(v.x, v.y);
    return l > 1e-9 ? CVertex(v.x / l, v.y / l, 0) : CVertex();
}

enum { TRIGGER_TIMER = 0, TRIGGER_SWITCH = 1, TRIGGER_INVERTED = 2, TRIGGER_TOGGLE_ON = 3, TRIGGER_TOGGLE_OFF = 4 };

}  // namespace

CSteering::CSteering(const CLevel& level, unsigned int seed)
    : m_Grid(level, 0.1), m_OpenGrid(level, 0.1), m_Random(seed)
{
    // The open grid has no gates at all.
    CLevel open = level;
    open.m_Fences.clear();
    m_OpenGrid.rebuild(open);
}

std::vector<CNavGrid::CDearSpot> CSteering::dearSpots(const CArenaView& view, const CLevel& level) const
{
    std::vector<CNavGrid::CDearSpot> spots;
    for (const CVertex& m : view.m_Monsters)
        spots.push_back({m, MONSTER_SHADOW, MONSTER_COST});
    // Lines that flip or shut a gate when crossed are crossed on purpose only.
    for (const CFence& f : level.m_Fences) {
        if (f.trigger < 0 || f.trigger >= CLevel::TRIGGER_COUNT)
            continue;
        const CTrigger& t = level.m_Triggers[f.trigger];
        if (t.type != TRIGGER_INVERTED && t.type != TRIGGER_TOGGLE_ON && t.type != TRIGGER_TOGGLE_OFF)
            continue;
        const double length = planar(t.a, t.b);
        const int n = std::max(1, static_cast<int>(length / 0.1));
        for (int k = 0; k <= n; ++k)
            spots.push_back({t.a + (t.b - t.a) * (static_cast<double>(k) / n), LINE_SHADOW, LINE_COST});
    }
    return spots;
}

CVertex CSteering::towards(const CVertex& from, const CVertex& to, double speed) const
{
    // Slow down on arrival rather than overshoot.
    const double d = planar(from, to);
    return unit(to - from) * std::min(speed, 0.5 * d + 0.01);
}

bool CSteering::herd(const CArenaView& view, CVertex& velocity)
{
    if (view.m_Monsters.empty())
        return false;
    double bestCost = -1;
    CVertex bestSpot, bestBall;
    for (const CVertex& b : view.m_Balls) {
        const CVertex* nearest = nullptr;
        for (const CVertex& m : view.m_Monsters)
            if (!nearest || planar(b, m) < planar(b, *nearest))
                nearest = &m;
        const CVertex u = unit(b - *nearest);
        // Straight behind the ball if there is floor, else a little to the side.
        for (double turn : {0.0, 0.5, -0.5, 1.0, -1.0}) {
            const CVertex r(u.x * std::cos(turn) - u.y * std::sin(turn), u.x * std::sin(turn) + u.y * std::cos(turn), 0);
            const CVertex spot = b + r * HERD_OFFSET;
            const double c = m_Grid.cost(spot);
            if (c < 0)
                continue;
            // Corners and walls are where monsters catch heroes.
            double cramped = 0;
            for (const CVertex& probe : {CVertex(CORNER_PROBE, 0, 0), CVertex(-CORNER_PROBE, 0, 0),
                                         CVertex(0, CORNER_PROBE, 0), CVertex(0, -CORNER_PROBE, 0)})
                if (!m_Grid.isFree(spot + probe))
                    cramped += CRAMPED_COST;
            const double total = c + 8 * std::fabs(turn) + cramped;
            if (bestCost < 0 || total < bestCost) {
                bestCost = total;
                bestSpot = spot;
                bestBall = b;
            }
            break;
        }
    }
    if (bestCost < 0)
        return false;
    if (planar(view.m_Hero, bestSpot) < HERD_REACHED) {
        velocity = unit(bestBall - view.m_Hero) * HERD_SPEED;
        return true;
    }
    CVertex point;
    if (!m_Grid.waypoint(bestSpot, 4, point))
        return false;
    velocity = towards(view.m_Hero, point, CRUISE);
    return true;
}

bool CSteering::useSwitch(const CArenaView& view, const CLevel& level, CVertex& velocity)
{
    double bestCost = -1;
    CVertex bestPoint;
    for (const CFence& f : level.m_Fences) {
        if (f.angle >= 30 || f.trigger < 0 || f.trigger >= CLevel::TRIGGER_COUNT)
            continue;
        const CTrigger& t = level.m_Triggers[f.trigger];
        if (t.type != TRIGGER_SWITCH && t.type != TRIGGER_TOGGLE_ON && t.type != TRIGGER_TOGGLE_OFF)
            continue;
        for (double s : {0.5, 0.3, 0.7}) {
            const CVertex p = t.a + (t.b - t.a) * s;
            const double c = m_Grid.cost(p);
            if (c >= 0) {
                if (bestCost < 0 || c < bestCost) {
                    bestCost = c;
                    bestPoint = p;
                }
                break;
            }
        }
    }
    if (bestCost < 0)
        return false;
    CVertex point;
    if (!m_Grid.waypoint(bestPoint, 4, point))
        return false;
    // Roll over the line at speed: it counts when the hero crosses it.
    velocity = unit(point - view.m_Hero) * CRUISE;
    return true;
}

bool CSteering::headThroughGates(const CArenaView& view, CVertex& velocity)
{
    double best = -1;
    CVertex target;
    for (const CVertex& b : view.m_Balls) {
        const double c = m_OpenGrid.cost(b);
        if (c >= 0 && (best < 0 || c < best)) {
            best = c;
            target = b;
        }
    }
    CVertex point;
    if (best < 0 || !m_OpenGrid.waypoint(target, 4, point))
        return false;
    velocity = towards(view.m_Hero, point, CRUISE);
    return true;
}

void CSteering::watchMonsters(const CArenaView& view, const CLevel& level)
{
    const size_t n = view.m_Monsters.size();
    if (m_MonstersBefore.size() != n) {
        m_MonstersBefore = view.m_Monsters;
        m_MonstersStill.assign(n, false);
        m_MonstersHeldFrames.assign(n, 0);
    }
    for (size_t i = 0; i < n; ++i) {
        // The monster comes straight at the hero: a wall on that line holds it.
        CContact contact;
        const CSegment line(CVertex(view.m_Monsters[i].x, view.m_Monsters[i].y, 0),
                            CVertex(view.m_Hero.x, view.m_Hero.y, 0));
        m_MonstersHeldFrames[i] = level.findWallContact(line, 0, false, contact) ? m_MonstersHeldFrames[i] + 1 : 0;
    }
    if (m_iFrame % STUCK_PERIOD != 0)
        return;
    for (size_t i = 0; i < n; ++i)
        m_MonstersStill[i] = m_iFrame > 0 && planar(view.m_Monsters[i], m_MonstersBefore[i]) < MONSTER_STILL_DISTANCE;
    m_MonstersBefore = view.m_Monsters;
}

bool CSteering::fetchMonster(const CArenaView& view, const CLevel& level, CVertex& velocity)
{
    // A monster that cannot move towards the hero cannot run into a ball:
    // out of the hero's pull, pulled straight into the edge of a hole or
    // against a wall, it waits for the hero to come round to it.
    if (view.m_Monsters.empty())
        return false;
    const CVertex* nearest = nullptr;
    for (size_t i = 0; i < view.m_Monsters.size(); ++i) {
        const bool held = m_MonstersHeldFrames[i] >= FETCH_AFTER_FRAMES;
        if (!held && !m_MonstersStill[i])
            return false;
        const CVertex& m = view.m_Monsters[i];
        if (!nearest || planar(view.m_Hero, m) < planar(view.m_Hero, *nearest))
            nearest = &m;
    }
    if (planar(view.m_Hero, *nearest) < FETCH_NEAR)
        return false;
    // The monster itself, or the cheapest floor round it in its sight (a
    // monster shut in a pen is fetched through the gate, once it is open).
    double bestCost = m_Grid.cost(*nearest);
    CVertex best = *nearest;
    const CVertex from(nearest->x, nearest->y, 0);
    for (double r : {0.4, 0.8, 1.2})
        for (int k = 0; k < 8; ++k) {
            const CVertex p = from + CVertex(std::cos(k * PI / 4), std::sin(k * PI / 4), 0) * r;
            const double c = m_Grid.cost(p);
            CContact contact;
            if (c >= 0 && (bestCost < 0 || c < bestCost) &&
                !level.findWallContact(CSegment(from, p), 0, false, contact)) {
                bestCost = c;
                best = p;
            }
        }
    CVertex point;
    if (bestCost < 0 || !m_Grid.waypoint(best, 4, point))
        return false;
    velocity = towards(view.m_Hero, point, CRUISE);
    return true;
}

CVertex CSteering::wantedVelocity(const CArenaView& view, const CLevel& level)
{
    if (m_iNudgeFrames > 0) {
        --m_iNudgeFrames;
        return m_Nudge;
    }
    if (m_iFrame % STUCK_PERIOD == 0) {
        if (m_iFrame > 0 && planar(view.m_Hero, m_LastCheck) < STUCK_DISTANCE) {
            std::uniform_real_distribution<double> angle(0, 2 * PI);
            const double a = angle(m_Random);
            m_Nudge = CVertex(std::cos(a), std::sin(a), 0) * CRUISE;
            m_szMode = "nudge";
            m_iNudgeFrames = NUDGE_FRAMES;
        }
        m_LastCheck = view.m_Hero;
    }
    CVertex v;
    m_szMode = "fetch";
    if (fetchMonster(view, level, v))
        return v;
    m_szMode = "herd";
    if (herd(view, v))
        return v;
    m_szMode = "switch";
    if (useSwitch(view, level, v))
        return v;
    m_szMode = "gates";
    if (headThroughGates(view, v))
        return v;
    m_szMode = "idle";
    return CVertex();
}

double CSteering::safety(const CArenaView& view, const CVertex& force, bool brake, double& final) const
{
    // The next frames as the game would run them with these keys held: the
    // hero pushed and stopped by walls, each monster pulled towards the hero.
    // The nearest any monster comes is the choice's safety.
    CVertex h(view.m_Hero.x, view.m_Hero.y, 0), vh(view.m_HeroSpeed.x, view.m_HeroSpeed.y, 0);
    std::vector<CVertex> m, vm;
    for (size_t i = 0; i < view.m_Monsters.size(); ++i) {
        m.emplace_back(view.m_Monsters[i].x, view.m_Monsters[i].y, 0);
        vm.emplace_back(view.m_MonsterSpeeds[i].x, view.m_MonsterSpeeds[i].y, 0);
    }
    double nearest = 1e9;
    final = 1e9;
    for (int t = 0; t < LOOKAHEAD_FRAMES; ++t) {
        // The keys act for a moment; then the hero keeps its velocity (the
        // bot can hold it), and the monsters swing round the hero on their
        // spring-like pull: a hero that keeps moving across a monster's line
        // makes it orbit instead of hit.
        if (t < HOLD_FRAMES) {
            vh += force;
            if (brake)
                vh -= vh * BRAKE;
        }
        const double s = vh.length();
        if (s > SPEED_LIMIT)
            vh *= SPEED_LIMIT / s;
        // A hero already pressed into a wall's margin may still roll out.
        if (m_Grid.isFree(h + vh) || !m_Grid.isFree(h))
            h += vh;
        else
            vh = CVertex();
        for (size_t i = 0; i < m.size(); ++i) {
            const CVertex delta = h - m[i];
            if (delta.length2() < 16)
                vm[i] += delta * MONSTER_PULL;
            const double sm = vm[i].length();
            if (sm > SPEED_LIMIT)
                vm[i] *= SPEED_LIMIT / sm;
            // Walls stop monsters too (the hero's grid is near enough).
            if (m_Grid.isFree(m[i] + vm[i]))
                m[i] += vm[i];
            else
                vm[i] = CVertex();
            // Early frames count more: later ones leave time to react.
            nearest = std::min(nearest, delta.length() + t * LATE_BONUS);
            if (t == LOOKAHEAD_FRAMES - 1)
                final = std::min(final, delta.length());
        }
    }
    return nearest;
}

CKeyChoice CSteering::keysFor(const CArenaView& view, const CVertex& wanted, double safeDistance)
{
    // The game's own axes: Up pushes along d, Control+Left along s.
    const double yaw = view.m_dCameraYaw;
    const CVertex d(-std::sin(yaw), std::cos(yaw), 0);
    const CVertex s(-std::cos(yaw), -std::sin(yaw), 0);
    const CVertex v(view.m_HeroSpeed.x, view.m_HeroSpeed.y, 0);
    CKeyChoice best, safest;
    double bestError = std::numeric_limits<double>::infinity(), bestSafety = -1;
    for (int fwd = -1; fwd <= 1; ++fwd)
        for (int side = -1; side <= 1; ++side) {
            const CVertex push = d * (fwd * KEY_FORCE) + s * (side * KEY_FORCE);
            // Without Up, Down or Control+Left the game brakes.
            const bool brake = fwd == 0 && side != 1;
            CVertex f = push;
            if (brake)
                f -= v * BRAKE;
            CKeyChoice keys;
            keys.m_bUp = fwd == 1;
            keys.m_bDown = fwd == -1;
            keys.m_bLeft = side == 1;
            keys.m_bRight = side == -1;
            double final = 0;
            const double safe = safety(view, push, brake, final);
            // With no safe choice, the one that gets away furthest in the
            // end breaks ties (a monster pinned behind a wall stays as near
            // as it is whatever the hero does next).
            const double score = safe + FLEE_TIE_WEIGHT * final;
            if (score > bestSafety) {
                bestSafety = score;
                safest = keys;
            }
            if (safe < safeDistance)
                continue;
            const double error = (v + f - wanted).length2();
            if (error < bestError) {
                bestError = error;
                best = keys;
            }
        }
    if (bestError == std::numeric_limits<double>::infinity()) {
        m_szMode = "flee";
        return safest;
    }
    return best;
}

CKeyChoice CSteering::decide(const CArenaView& view, const CLevel& level)
{
    if (m_iFrame % 4 == 0) {
        m_Grid.rebuild(level);
        const std::vector<CNavGrid::CDearSpot> spots = dearSpots(view, level);
        m_Grid.plan(view.m_Hero, spots);
        m_OpenGrid.plan(view.m_Hero, spots);
    }
    watchMonsters(view, level);
    const CVertex wanted = wantedVelocity(view, level);
    ++m_iFrame;
    const bool breakingOut = m_iBreakOutFrames > 0;
    if (breakingOut)
        --m_iBreakOutFrames;
    const CKeyChoice keys = keysFor(view, wanted, breakingOut ? BREAK_OUT_DISTANCE : SAFE_DISTANCE);
    // Cornered: a monster can swing round a hero pressed into a corner for
    // ever without touching it, and while it does every way out looks unsafe.
    const bool cornered = std::string(m_szMode) == "flee" && view.m_HeroSpeed.length() < CORNERED_SPEED;
    m_iCorneredFrames = cornered ? m_iCorneredFrames + 1 : 0;
    if (m_iCorneredFrames >= CORNERED_FRAMES) {
        m_iCorneredFrames = 0;
        m_iBreakOutFrames = BREAK_OUT_FRAMES;
    }
    if (breakingOut && std::string(m_szMode) != "flee")
        m_szMode = "break";
    return keys;
}

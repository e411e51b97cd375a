/*
 * Tests whether a level can be played and gathers what it finds as errors and warnings. A file
 * first passes the opening, size, loading and limit tests, is turned into a level prepared for
 * play, and only then goes to the checker. There the scene size and the coordinates come first,
 * since the geometry computes with them. The start checks then fill one flag per entity, and the
 * reachability tests read these flags to skip starts already reported. The gates are judged on the
 * grid the hero has flooded, and the play checks append to the same list of findings.
 */
#include "tools/levelcheck/level_check.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <memory>

#include "level/level.h"
#include "level/level_limits.h"
#include "math/exception.h"
#include "persist/persist_factory.h"
#include "platform/regular_file.h"
#include "tools/levelcheck/play_checks.h"
#include "tools/levelcheck/reach_grid.h"

namespace {

// A wall with the name a finding gives it, such as m_Bevels[2], so that the message can point at
// the element.
struct CNamedWall {
    CSegment m_Segment;
    std::string m_Name;
};

// Which walls stop an entity: the hero and the monsters pass secret walls,
// balls bounce off them. Gates count only where they are closed.
struct CWallSet {
    bool m_bFences;
    bool m_bSecret;
};

// Builds text the way printf does. The arguments are variadic, so a std::string has to be passed
// as c_str(). vsnprintf cuts the result at 511 characters, so a long text is shortened instead of
// overrunning the buffer.
std::string format(const char* fmt, ...)
{
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

std::string at(const CVertex& v) { return format("(%g, %g)", v.x, v.y); }

// Serves one run on one level. It keeps a reference, so the level must outlive it, and run()
// appends to the findings and the flags, so a second run would add everything twice.
class CChecker {
public:
    explicit CChecker(const CLevel& level) : m_Level(level) {}

    std::vector<CFinding> run();

private:
    void error(const std::string& text) { m_Findings.push_back({true, text}); }
    void warning(const std::string& text) { m_Findings.push_back({false, text}); }

    bool coordinatesFinite();
    std::vector<CNamedWall> walls(const CWallSet& set) const;
    bool checkStart(const std::string& name, const CVertex& pos, double radius, const CWallSet& set);
    void checkReach();
    void checkGates(const CReachGrid& heroReach);
    void checkDistances();
    void blockWalls(CReachGrid& grid, const CWallSet& set, double clearance) const;

    const CLevel& m_Level;
    std::vector<CFinding> m_Findings;
    // Whether each start passed checkStart(). The two vectors run parallel to m_BallsStart and
    // m_MonstersStart.
    bool m_bPlayerOk = false;
    std::vector<bool> m_BallOk;
    std::vector<bool> m_MonsterOk;
};

// Used for the starts only: a start must keep clear of every gate, even one that begins open.
// checkReach() has sets of its own that leave the gates out.
const CWallSet HERO_WALLS = {true, false};
const CWallSet MONSTER_WALLS = {true, false};
const CWallSet BALL_WALLS = {true, true};

std::vector<CNamedWall> CChecker::walls(const CWallSet& set) const
{
    // The game's order, so that the wall named is the one the game reports.
    std::vector<CNamedWall> list;
    auto add = [&list](const std::vector<CBlock>& blocks, const char* name) {
        for (size_t i = 0; i < blocks.size(); ++i)
            list.push_back({CSegment(blocks[i].a, blocks[i].b), format("%s[%zu]", name, i)});
    };
    add(m_Level.m_BlocksPos, "m_BlocksPos");
    add(m_Level.m_Borders, "border");
    add(m_Level.m_Bevels, "m_Bevels");
    // Fences are a type of their own that add() does not accept, hence the separate loop.
    if (set.m_bFences)
        for (size_t i = 0; i < m_Level.m_Fences.size(); ++i)
            list.push_back({CSegment(m_Level.m_Fences[i].a, m_Level.m_Fences[i].b), format("m_Fences[%zu]", i)});
    if (set.m_bSecret)
        add(m_Level.m_BlocksSecretPos, "m_BlocksSecretPos");
    return list;
}

// Every ordered comparison with NaN is false, so a bad coordinate would slip through tests such as
// fabs(x) > s in checkStart() instead of failing them. run() stops when this returns false.
bool CChecker::coordinatesFinite()
{
    bool ok = true;
    // After the first bad coordinate the remaining calls report nothing, so a broken level gives
    // one error here and not one per point.
    auto test = [&](const CVertex& v, const std::string& name) {
        if (ok && !(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))) {
            error(name + ": a coordinate is not a finite number");
            ok = false;
        }
    };
    auto blocks = [&](const std::vector<CBlock>& list, const char* name) {
        for (size_t i = 0; i < list.size(); ++i) {
            test(list[i].a, format("%s[%zu]", name, i));
            test(list[i].b, format("%s[%zu]", name, i));
        }
    };
    auto points = [&](const std::vector<CVertex>& list, const char* name) {
        for (size_t i = 0; i < list.size(); ++i)
            test(list[i], format("%s[%zu]", name, i));
    };
    blocks(m_Level.m_BlocksPos, "m_BlocksPos");
    blocks(m_Level.m_BlocksSecretPos, "m_BlocksSecretPos");
    blocks(m_Level.m_Bevels, "m_Bevels");
    for (size_t i = 0; i < m_Level.m_Fences.size(); ++i) {
        test(m_Level.m_Fences[i].a, format("m_Fences[%zu]", i));
        test(m_Level.m_Fences[i].b, format("m_Fences[%zu]", i));
    }
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        test(m_Level.m_Triggers[i].a, format("m_Triggers[%d]", i));
        test(m_Level.m_Triggers[i].b, format("m_Triggers[%d]", i));
    }
    points(m_Level.m_PillarPos, "m_PillarPos");
    points(m_Level.m_Repuls, "m_Repuls");
    points(m_Level.m_BallsStart, "m_BallsStart");
    points(m_Level.m_MonstersStart, "m_MonstersStart");
    test(m_Level.m_PlayerStart, "m_PlayerStart");
    // The temporary name lives until the call ends, which is as long as points() needs the
    // pointer.
    for (size_t i = 0; i < m_Level.m_Holes.size(); ++i)
        points(m_Level.m_Holes[i], format("m_Holes[%zu]", i).c_str());
    return ok;
}

// Goes from the coarsest condition to the finest and stops at the first failure, so a start gives
// at most one error: inside the square, over floor, then clear of each wall in the set.
bool CChecker::checkStart(const std::string& name, const CVertex& pos, double radius, const CWallSet& set)
{
    const double s = m_Level.m_dSceneSize;
    const std::string where = name + " " + at(pos);
    if (std::fabs(pos.x) > s || std::fabs(pos.y) > s) {
        error(where + format(": outside the arena (scene size %g)", s));
        return false;
    }
    if (!m_Level.isOnGround(pos)) {
        size_t hole = 0;
        // Only finds the hole to name in the message; where holes overlap, the last one containing
        // the point is named.
        for (size_t i = 0; i < m_Level.m_Holes.size(); ++i)
            if (m_Level.m_Holes[i].size() >= 3 && CLevel::isInsidePolygon(m_Level.m_Holes[i], pos))
                hole = i;
        error(where + format(": over a hole (m_Holes[%zu]), no floor to stand on", hole));
        return false;
    }
    // The game's contact test adds its margin to the radius: a start closer
    // than that is already against the wall.
    const double clearance = radius + WALL_MARGIN;
    for (const CNamedWall& w : walls(set)) {
        // Compared as squares, so the root is taken only for the message. For the hero the
        // clearance is 0.15 + 0.02 = 0.17: at 0.165 from a wall, 0.0272 < 0.0289 gives an error.
        const double d2 = distancePointSegment(pos, w.m_Segment).dist2;
        if (d2 < clearance * clearance) {
            error(where + format(": inside %s (distance %.3g, needs at least %.3g)", w.m_Name.c_str(), std::sqrt(d2),
                                 clearance));
            return false;
        }
    }
    return true;
}

// Has to run before the grid is flooded: a wall added later does not take back the marks of the
// points it cuts off.
void CChecker::blockWalls(CReachGrid& grid, const CWallSet& set, double clearance) const
{
    for (const CNamedWall& w : walls(set))
        grid.block(w.m_Segment, clearance);
}

// Uses separate grids for hero, monsters and balls, because radius and wall set decide which
// passages are open: the hero needs a gap of about 2 * 0.17 = 0.34, a monster one of about 2 *
// 0.22 = 0.44. Without a usable hero start nothing here can be judged, so the method ends early
// and the gates are not checked either.
void CChecker::checkReach()
{
    // Gates are counted open: every gate opens at some moment, which the
    // checks of the gates make sure of.
    const CWallSet heroPath = {false, false};
    const CWallSet ballPath = {false, true};
    CReachGrid heroReach(m_Level, REACH_STEP);
    blockWalls(heroReach, heroPath, HERO_RADIUS + WALL_MARGIN);
    if (!m_bPlayerOk || !heroReach.flood(m_Level.m_PlayerStart)) {
        // A start that failed checkStart() already has its error, so only a failed flood is
        // reported here.
        if (m_bPlayerOk)
            error("m_PlayerStart " + at(m_Level.m_PlayerStart) + ": no room for the hero to move");
        return;
    }

    // Monsters kill the balls, so every ball must be able to meet one.
    CReachGrid monsterReach(m_Level, REACH_STEP);
    // One grid serves all monsters: each flood adds its marks, so a reached point is one that some
    // monster can get to.
    blockWalls(monsterReach, heroPath, MONSTER_RADIUS + WALL_MARGIN);
    for (size_t i = 0; i < m_Level.m_MonstersStart.size(); ++i)
        if (m_MonsterOk[i])
            monsterReach.flood(m_Level.m_MonstersStart[i]);

    for (size_t i = 0; i < m_Level.m_BallsStart.size(); ++i) {
        if (!m_BallOk[i])
            continue;
        const CVertex& ball = m_Level.m_BallsStart[i];
        const std::string where = format("m_BallsStart[%zu] ", i) + at(ball);
        if (!heroReach.reached(ball)) {
            error(where + ": the hero cannot reach it from m_PlayerStart " + at(m_Level.m_PlayerStart) +
                  ", even with every gate open");
            continue;
        }
        // A fresh grid for each ball, since the marks of an earlier ball would stay and could make
        // this one seem to meet a monster.
        CReachGrid ballReach(m_Level, REACH_STEP);
        blockWalls(ballReach, ballPath, BALL_RADIUS + WALL_MARGIN);
        if (!ballReach.flood(ball) || !ballReach.meets(monsterReach))
            error(where + ": no monster can ever get to it, so it can never be caught");
    }
    checkGates(heroReach);
}

// Reports at most one fault per gate. heroReach must have been flooded with the gates open;
// otherwise a switch that lies behind another gate would count as out of reach.
void CChecker::checkGates(const CReachGrid& heroReach)
{
    // Indexed by trigger type, so the order must follow the type numbers 0 to 4. The range test on
    // the type below guards the access.
    static const char* const LABELS[] = {"timer", "switch", "inverted switch", "toggle", "toggle"};
    bool used[CLevel::TRIGGER_COUNT] = {};
    for (size_t i = 0; i < m_Level.m_Fences.size(); ++i) {
        const CFence& f = m_Level.m_Fences[i];
        const std::string gate = format("m_Fences[%zu]", i);
        if (f.trigger < 0 || f.trigger >= CLevel::TRIGGER_COUNT) {
            error(gate + format(": bound to trigger %d, outside 0-%d", f.trigger, CLevel::TRIGGER_COUNT - 1));
            continue;
        }
        // Marked before the type is looked at, so that a trigger reported here does not also get
        // the warning at the end about having no gate.
        used[f.trigger] = true;
        const CTrigger& t = m_Level.m_Triggers[f.trigger];
        const std::string trigger = format("m_Triggers[%d]", f.trigger);
        if (t.type < 0 || t.type > 4) {
            error(gate + ": bound to " + trigger + format(" of unknown type %d, so the gate never opens", t.type));
            continue;
        }
        const char* label = LABELS[t.type];
        // Inverted switches and the toggles that start on hold their gates
        // open until touched; the others hold them closed.
        const bool startsOpen = t.type == 2 || t.type == 3;
        // A trigger that cannot work leaves its gate in the state it started in, so the wording
        // depends on that state.
        const char* stuck = startsOpen ? "never closes" : "never opens";
        // A timer needs no touch, so neither its line nor the hero's reach is looked at.
        if (t.type == 0) {
            if (t.onTime <= 0)
                error(gate + ": bound to " + trigger + format(", a timer whose onTime is %d, so the gate never opens",
                                                              t.onTime));
            continue;
        }
        // The heights are dropped: two ends that differ only in z make no line in the plane.
        if (CVertex(t.a.x, t.a.y, 0).isClose(CVertex(t.b.x, t.b.y, 0))) {
            error(gate + ": bound to " + trigger + ", a " + label + " without a line (a = b), so the gate " + stuck);
            continue;
        }
        // Only the two kinds of switch are tested for onTime; a toggle goes straight to the reach
        // test. That test allows 0.15 + 0.02 plus one step, about 0.19: next to a line that lies
        // along a wall no free point is closer than 0.17, and the extra step lets the nearest row
        // of points count.
        if ((t.type == 1 || t.type == 2) && t.onTime <= 0)
            error(gate + ": bound to " + trigger + ", a " + label +
                  format(" whose onTime is %d, so the gate %s", t.onTime, stuck));
        else if (!heroReach.reachedNear(CSegment(t.a, t.b), HERO_RADIUS + WALL_MARGIN + heroReach.step()))
            error(gate + ": bound to " + trigger + ", a " + label + " whose line " + at(t.a) + "-" + at(t.b) +
                  " the hero cannot reach, so the gate " + stuck);
    }
    for (int i = 0; i < CLevel::TRIGGER_COUNT; ++i) {
        const CTrigger& t = m_Level.m_Triggers[i];
        // A trigger whose ends coincide is taken as an empty slot and gives no warning.
        if (!used[i] && !CVertex(t.a.x, t.a.y, 0).isClose(CVertex(t.b.x, t.b.y, 0)))
            warning(format("m_Triggers[%d]: has a line but no gate uses it", i));
    }
}

// Gives only warnings, so nothing found here makes levelcheck count a file as faulty.
void CChecker::checkDistances()
{
    for (size_t i = 0; i < m_Level.m_MonstersStart.size(); ++i) {
        const CVertex& m = m_Level.m_MonstersStart[i];
        for (size_t k = 0; k < m_Level.m_BallsStart.size(); ++k) {
            const CVertex& b = m_Level.m_BallsStart[k];
            // Contact begins at the sum of the radii, 0.15 + 0.2 = 0.35. Each touching pair gives
            // its own warning.
            if (distancePointPoint(b, m).dist2 < (BALL_RADIUS + MONSTER_RADIUS) * (BALL_RADIUS + MONSTER_RADIUS))
                warning(format("m_BallsStart[%zu] ", k) + at(b) + format(": touches m_MonstersStart[%zu]", i) +
                        " and dies at once");
        }
    }
    if (m_Level.m_BallsStart.empty())
        warning("m_BallsStart: no ball, the level is won at once");
}

// The order matters. A bad scene size or coordinate ends the run with that single error, because
// the later tests compute with these numbers. The starts come before checkReach(), which indexes
// m_BallOk and m_MonsterOk without testing their length.
std::vector<CFinding> CChecker::run()
{
    const double s = m_Level.m_dSceneSize;
    if (!std::isfinite(s) || s <= 0) {
        error(format("m_dSceneSize %g: the arena needs a positive size", s));
        return m_Findings;
    }
    if (s > MAX_SCENE_SIZE) {
        // The grid of the reachability test would grow too coarse to follow
        // the passages.
        error(format("m_dSceneSize %g: larger than the checker handles (at most %g)", s, MAX_SCENE_SIZE));
        return m_Findings;
    }
    if (!coordinatesFinite())
        return m_Findings;
    m_bPlayerOk = checkStart("m_PlayerStart", m_Level.m_PlayerStart, HERO_RADIUS, HERO_WALLS);
    for (size_t i = 0; i < m_Level.m_MonstersStart.size(); ++i)
        m_MonsterOk.push_back(checkStart(format("m_MonstersStart[%zu]", i), m_Level.m_MonstersStart[i],
                                         MONSTER_RADIUS, MONSTER_WALLS));
    for (size_t i = 0; i < m_Level.m_BallsStart.size(); ++i)
        m_BallOk.push_back(
            checkStart(format("m_BallsStart[%zu]", i), m_Level.m_BallsStart[i], BALL_RADIUS, BALL_WALLS));
    checkReach();
    checkDistances();
    checkStartDistances(m_Level, m_Findings);
    // checkTraps() floods from the hero's start, which tells something only when the hero can
    // stand there.
    if (m_bPlayerOk)
        checkTraps(m_Level, m_Findings);
    return m_Findings;
}

}  // namespace

std::vector<CFinding> checkLevel(const CLevel& level) { return CChecker(level).run(); }

// Each stage before the last ends the check with a single error, so the next one can count on it:
// a regular file, an accepted size, a successful load, a CLevel inside, the limits kept. Only then
// can checkLevel() return several findings.
std::vector<CFinding> checkLevelFile(const std::string& path)
{
    // Opened as the game opens it: a FIFO is refused, never waited on.
    std::string error;
    std::FILE* probe = openRegularFile(path, error);
    if (!probe && error == NOT_A_REGULAR_FILE)
        return {{true, "not a level file: not a regular file"}};
    if (!probe)
        return {{true, "unable to open: " + error}};
    // Measured on the open file before the loader is started. An empty string means no fault, here
    // and for levelLimitFault() below. The probe is closed before the result is looked at, so both
    // outcomes release it.
    const std::string tooLarge = levelFileSizeFault(probe);
    std::fclose(probe);
    if (!tooLarge.empty())
        return {{true, tooLarge}};
    CPersistFactory* factory = CPersistFactory::get();
    IPersistObject* loaded = nullptr;
    try {
        // The game's own rule: one CLevel and nothing else.
        loaded = factory->loadInstance(path.c_str(), "CLevel");
    } catch (const CPersistException& e) {
        // rfind() from position 0 can match only at the start, so it serves as a prefix test.
        // These tests depend on the loader's wording: a message that matches neither prefix gets
        // the general "does not load".
        const std::string message = e.getMessage();
        // The file opens (checked above), so a failed parse means it is no
        // persistence document at all.
        if (message.rfind("PERSIST: unable to open", 0) == 0)
            return {{true, "not a level file: not an XML document"}};
        if (message.rfind(PERSIST_NOT_SINGLE_INSTANCE, 0) == 0)
            return {{true, "not a level file: " + message}};
        return {{true, "does not load: " + message}};
    } catch (const CException& e) {
        return {{true, std::string("does not load: ") + e.getMessage()}};
    } catch (const std::exception& e) {
        return {{true, std::string("does not load: ") + e.what()}};
    }
    // The object leaves the factory's register before owner takes it; from then on owner deletes
    // it on every return.
    factory->unregisterObject(loaded);
    std::unique_ptr<IPersistObject> owner(loaded);
    // Points to the object that owner holds and is valid only as long as owner is. An object of
    // another class gives null.
    const CLevel* file = dynamic_cast<const CLevel*>(loaded);
    if (!file)
        return {{true, "not a level file: the file holds no CLevel"}};
    // The limits the game applies before it plays a level.
    const std::string fault = levelLimitFault(*file);
    if (!fault.empty())
        return {{true, fault}};
    // Prepared as the game prepares it: repeated hole vertices dropped, the
    // old single monster start taken over, the borders built.
    CLevel level;
    level.prepareLoaded(*file);
    return checkLevel(level);
}

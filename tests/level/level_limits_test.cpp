// The one test of what a level may hold, on levels built in memory (the
// editor's and the network's levels never pass through the number reader,
// which already refuses "inf" and "nan" in files).

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "level/level.h"
#include "level/level_limits.h"

namespace {

// Holds levelLimitFault and levelCountFault to their answers: an empty string for a level within
// the limits, otherwise a text that names the member at fault. Each test starts from a reset level
// and changes one thing, first single values, then the coordinate limit at its edge, then the
// number of elements of each kind.
TEST(LevelLimits, EachElementIsChecked)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A finite number far outside any arena. It separates the two coordinate faults: nan and inf
    // give "is not", this one gives "lies".
    const CVertex far(1e308, 0, 0);
    struct Case {
        const char* expected;  // the start of the fault
        std::function<void(CLevel&)> spoil;
    } cases[] = {
        {"m_dSceneSize nan", [&](CLevel& l) { l.m_dSceneSize = nan; }},
        {"m_dSceneSize inf", [&](CLevel& l) { l.m_dSceneSize = inf; }},
        {"m_dSceneSize 0", [](CLevel& l) { l.m_dSceneSize = 0; }},
        {"m_dSceneSize -1", [](CLevel& l) { l.m_dSceneSize = -1; }},
        {"m_dSceneSize 1e+07", [](CLevel& l) { l.m_dSceneSize = 1e7; }},
        {"m_BlocksPos[1]: a coordinate is not", [&](CLevel& l) {
             // Only the second wall is spoiled, and only in one coordinate of its far end, so the
             // fault must carry index 1 and the check must look past the first wall and past a.
             l.m_BlocksPos = {CBlock(), CBlock()};
             l.m_BlocksPos[1].b.y = nan;
         }},
        {"m_BlocksSecretPos[0]: a coordinate lies", [&](CLevel& l) { l.m_BlocksSecretPos = {CBlock()}; l.m_BlocksSecretPos[0].a = far; }},
        {"m_Bevels[0]: a coordinate lies", [&](CLevel& l) { l.m_Bevels = {CBlock()}; l.m_Bevels[0].b = far; }},
        {"m_Fences[0]: a coordinate is not", [&](CLevel& l) { l.m_Fences = {CFence()}; l.m_Fences[0].a.x = inf; }},
        {"m_Triggers[15]: a coordinate lies", [&](CLevel& l) { l.m_Triggers[15].b = far; }},
        {"m_PillarPos[0]: a coordinate lies", [&](CLevel& l) { l.m_PillarPos = {far}; }},
        {"m_Repuls[0]: a coordinate is not", [&](CLevel& l) { l.m_Repuls = {CVertex(0, 0, nan)}; }},
        {"m_BallsStart[0]: a coordinate lies", [&](CLevel& l) { l.m_BallsStart = {far}; }},
        {"m_MonstersStart[0]: a coordinate lies", [&](CLevel& l) { l.m_MonstersStart = {far}; }},
        {"m_PlayerStart[0]: a coordinate is not", [&](CLevel& l) { l.m_PlayerStart.x = nan; }},
        {"m_MonsterStart[0]: a coordinate lies", [&](CLevel& l) { l.m_MonsterStart = far; }},
        {"m_Holes[1]: a vertex", [&](CLevel& l) { l.m_Holes = {{CVertex()}, {CVertex(), far}}; }},
    };
    for (const Case& c : cases) {
        CLevel level;
        level.reset();
        // Shows that the level is within the limits before it is spoiled, so the fault found
        // afterwards comes from that one change.
        ASSERT_EQ(levelLimitFault(level), "");
        c.spoil(level);
        const std::string fault = levelLimitFault(level);
        // rfind from position 0 can match only at the very start, so this asks whether the fault
        // begins with the expected text. What follows is free to change.
        EXPECT_EQ(fault.rfind(c.expected, 0), 0u) << c.expected << " / " << fault;
    }
}

TEST(LevelLimits, CoordinatesScaleWithTheArena)
{
    CLevel level;
    level.reset();
    level.m_dSceneSize = 10;
    // The limit is the scene size times one plus the reach, so it grows with the arena. A ball
    // exactly on it passes, on the negative side as well; one 0.01 percent further out is refused.
    const double reach = 10 * (1 + LEVEL_COORDINATE_REACH);
    level.m_BallsStart = {CVertex(-reach, reach, 0)};
    EXPECT_EQ(levelLimitFault(level), "");
    level.m_BallsStart = {CVertex(0, reach * 1.0001, 0)};
    EXPECT_NE(levelLimitFault(level), "");
    level.m_BallsStart.clear();
    // The largest scene size is itself allowed. The balls go first, so that nothing but the size
    // is judged.
    level.m_dSceneSize = LEVEL_MAX_SCENE_SIZE;
    EXPECT_EQ(levelLimitFault(level), "");
}

}  // namespace

namespace {

// Every kind at its cap loads; one more is refused with the count and the cap.
TEST(LevelLimits, EveryElementKindHasItsCap)
{
    const struct {
        ELevelElement kind;
        std::function<void(CLevel&, size_t)> fill;
    } cases[] = {
        {LEVEL_WALLS, [](CLevel& l, size_t n) { l.m_BlocksPos.assign(n, CBlock()); }},
        {LEVEL_SECRET_WALLS, [](CLevel& l, size_t n) { l.m_BlocksSecretPos.assign(n, CBlock()); }},
        {LEVEL_POSTS, [](CLevel& l, size_t n) { l.m_PillarPos.assign(n, CVertex()); }},
        {LEVEL_GATES, [](CLevel& l, size_t n) { l.m_Fences.assign(n, CFence()); }},
        {LEVEL_REPULSORS, [](CLevel& l, size_t n) { l.m_Repuls.assign(n, CVertex()); }},
        {LEVEL_BALLS, [](CLevel& l, size_t n) { l.m_BallsStart.assign(n, CVertex()); }},
        {LEVEL_MONSTERS, [](CLevel& l, size_t n) { l.m_MonstersStart.assign(n, CVertex()); }},
        {LEVEL_HOLES, [](CLevel& l, size_t n) { l.m_Holes.assign(n, CPolygon()); }},
        // The points of all holes count together.
        {LEVEL_HOLE_POINTS, [](CLevel& l, size_t n) {
             // Spreads the points over two holes, so a count per hole would stay under the cap.
             // The second hole takes the remainder: for n = 201 they get 100 and 101.
             l.m_Holes.assign(2, CPolygon(n / 2, CVertex()));
             l.m_Holes[1].resize(n - n / 2);
         }},
        {LEVEL_BEVELS, [](CLevel& l, size_t n) { l.m_Bevels.assign(n, CBlock()); }},
    };
    // Fails as soon as a kind is added to ELevelElement without a case here, provided the kinds'
    // count grows with it.
    ASSERT_EQ(sizeof(cases) / sizeof(cases[0]), size_t(LEVEL_ELEMENT_KINDS));
    for (const auto& c : cases) {
        const SLevelElementCap& cap = levelElementCap(c.kind);
        SCOPED_TRACE(cap.kind);
        EXPECT_GE(cap.cap, 200u) << "far above any real level";
        CLevel level;
        level.reset();
        c.fill(level, cap.cap);
        EXPECT_EQ(levelElementCount(level, c.kind), cap.cap);
        EXPECT_EQ(levelCountFault(level), "");
        EXPECT_EQ(levelLimitFault(level), "");
        // Filling assigns and does not append, so the same level now holds exactly one element
        // more than the cap and not twice as many.
        c.fill(level, cap.cap + 1);
        // With a cap of 200 the text would name 201 elements and end in "more than the 200 a level
        // may hold". levelLimitFault must pass on the very same words, so the count check is part
        // of it.
        const std::string expected = std::string(cap.member) + ": " + std::to_string(cap.cap + 1) + " " +
                                     cap.kind + ", more than the " + std::to_string(cap.cap) + " a level may hold";
        EXPECT_EQ(levelCountFault(level), expected);
        EXPECT_EQ(levelLimitFault(level), expected);
    }
}

}  // namespace

// The level model: a new level, the reset, the built-in level, the clean-up
// after a load, copying and saving.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "level/level.h"
#include "platform/ticks.h"
#include "tests/support/temp_dir.h"

namespace {

CVertex v(double x, double y, double z = 0) { return CVertex(x, y, z); }

// The file named here does not exist, so the load throws and the exception is swallowed. What
// counts is the side effect: after this first load, data mode is over, and levels made from then
// on stay out of the factory's tables. The tests that inspect those tables call it before they
// make a level.
void leaveDataMode()
{
    try {
        CPersistFactory::get()->load("no-such-save-file");
    } catch (const CPersistException&) {
    }
}

// The ends are compared in order, so a block with a and b swapped does not match. Both ends must
// also lie at z = 0, the default of v().
bool sameBlock(const CBlock& b, double ax, double ay, double bx, double by)
{
    return b.a == v(ax, ay) && b.b == v(bx, by);
}

}  // namespace

TEST(LevelModel, ResetGivesTheEmptyArena)
{
    CLevel level;
    // The lists, the starts, the size and the border flag are all moved off their reset values
    // first, so a member that reset() passes over shows up below.
    level.m_BlocksPos.push_back(CBlock(v(0, 0), v(1, 0)));
    level.m_BlocksSecretPos.push_back(CBlock(v(0, 0), v(1, 0)));
    level.m_Bevels.push_back(CBlock(v(0, 0), v(1, 0)));
    level.m_PillarPos.push_back(v(1, 1));
    level.m_Fences.push_back(CFence(v(0, 0), v(1, 0), 1));
    level.m_Repuls.push_back(v(1, 1, 0.5));
    level.m_BallsStart.push_back(v(1, 1));
    level.m_Holes.push_back({v(0, 0), v(1, 0), v(1, 1)});
    level.m_MonstersStart = {v(1, 1), v(2, 2)};
    level.m_PlayerStart = v(1, 1);
    level.m_MonsterStart = v(-1, 2);
    level.m_dSceneSize = 7;
    level.m_bAutoBorders = false;
    level.m_Triggers[3].onTime = 42;

    level.reset();
    EXPECT_EQ(level.m_dSceneSize, 2.5);
    EXPECT_TRUE(level.m_BlocksPos.empty());
    EXPECT_TRUE(level.m_BlocksSecretPos.empty());
    EXPECT_TRUE(level.m_Bevels.empty());
    EXPECT_TRUE(level.m_PillarPos.empty());
    EXPECT_TRUE(level.m_Fences.empty());
    EXPECT_TRUE(level.m_Repuls.empty());
    EXPECT_TRUE(level.m_BallsStart.empty());
    EXPECT_TRUE(level.m_Holes.empty());
    EXPECT_EQ(level.m_PlayerStart, v(0, 0));
    // The two starts set above give way to a single one at the default place; an empty list would
    // be wrong too.
    ASSERT_EQ(level.m_MonstersStart.size(), 1u);
    EXPECT_EQ(level.m_MonstersStart[0], v(-1.5, 0));
    EXPECT_TRUE(level.m_bAutoBorders);
    // The borders are rebuilt from the size after it is back at 2.5. The first runs along x = -2.5
    // from y = -2.5 to 2.5, so the size is half the arena's width; with the old size it would
    // stand at -7.
    ASSERT_EQ(level.m_Borders.size(), 8u);
    EXPECT_TRUE(sameBlock(level.m_Borders[0], -2.5, -2.5, -2.5, 2.5));
    // The single monster start of older files and the triggers are kept.
    EXPECT_EQ(level.m_MonsterStart, v(-1, 2));
    EXPECT_EQ(level.m_Triggers[3].onTime, 42);
}

TEST(LevelModel, NewLevelHasDefaultTriggers)
{
    CLevel level;
    for (const CTrigger& t : level.m_Triggers) {
        EXPECT_EQ(t.type, 0);
        EXPECT_EQ(t.onTime, 2000);
        EXPECT_EQ(t.offTime, 5000);
        EXPECT_EQ(t.delay, 0);
        EXPECT_EQ(t.index, -1);
        // The four flags share one check, so a failure does not tell which of them was set.
        EXPECT_FALSE(t.state || t.remoteState || t.touching || t.hitPending);
        EXPECT_EQ(t.hero, nullptr);
        EXPECT_EQ(t.game, nullptr);
    }
}

TEST(LevelModel, TriggerClockStartsAtConstruction)
{
    // The clock has to be set before the trigger is made, because the constructor reads it for
    // both times.
    ticks::setManual(123456);
    const CTrigger t;
    EXPECT_EQ(t.cycleStart, 123456u);
    EXPECT_EQ(t.resetTime, 123456u);
}

TEST(LevelModel, BuiltInLevel)
{
    CLevel level;
    // This stray block must be gone after buildEmpty(), which replaces the content; if it only
    // added, there would be eleven blocks.
    level.m_BlocksPos.push_back(CBlock(v(9, 9), v(8, 8)));
    level.buildEmpty();
    // The walls are compared by position in the list. The first and third rows are the same wall,
    // and the repeat belongs to the level: dropping it would leave nine blocks and shift the later
    // ones.
    const double walls[][4] = {
        {-0.5, -1, 1, -1}, {-1, -0.5, -1, 0.5}, {-0.5, -1, 1, -1},    {1, 1, -0.5, 1},      {-1, 0.5, -0.5, 1},
        {-0.5, -1, -1, -0.5}, {0.8, -0.5, 0.8, 0.5}, {0.8, -0.5, 1, -0.5}, {1, 0.5, 0.8, 0.5}, {1, 0.5, 1, -0.5},
    };
    ASSERT_EQ(level.m_BlocksPos.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_TRUE(sameBlock(level.m_BlocksPos[i], walls[i][0], walls[i][1], walls[i][2], walls[i][3])) << i;
    const CVertex pillars[] = {v(1, 1),    v(1, -1),  v(-1, -0.5), v(-0.5, -1), v(-0.5, 1),
                               v(-1, 0.5), v(0.8, -0.5), v(0.8, 0.5), v(1, -0.5), v(1, 0.5)};
    ASSERT_EQ(level.m_PillarPos.size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(level.m_PillarPos[i], pillars[i]) << i;
    // Both starts lie on the same point, so the two entries must not be merged into one.
    ASSERT_EQ(level.m_MonstersStart.size(), 2u);
    EXPECT_EQ(level.m_MonstersStart[0], v(-1.5, 0));
    EXPECT_EQ(level.m_MonstersStart[1], v(-1.5, 0));
    EXPECT_TRUE(level.m_bAutoBorders);
    EXPECT_EQ(level.m_Borders.size(), 8u);
}

TEST(LevelModel, PreparationRemovesRepeatedHoleVertices)
{
    const CVertex a = v(0, 0), b = v(1, 0), c = v(1, 1), d = v(0, 1);
    const CVertex aNear = v(0.00000005, 0);  // within the tolerance of a
    struct Case {
        const char* name;
        CPolygon in;
        CPolygon out;
    };
    // Each case gives the polygon as loaded and as it must be kept, with the survivors in their
    // first order. The tolerance works per axis, not on the straight distance: the pair across
    // zero differs by 6e-8 on each axis, about 1.04e-7 in a straight line, and still counts as
    // close, while 1.01e-7 along x alone does not.
    const Case cases[] = {
        {"no repeat", {a, b, c, d}, {a, b, c, d}},
        {"closing repeat", {a, b, c, d, a}, {a, b, c, d}},
        {"many copies of one point", {a, a, b, a, c, a, a, d, a}, {a, b, c, d}},
        {"near copy", {a, b, aNear, c}, {a, b, c}},
        {"all the same", {c, c, c, c}, {c}},
        {"empty", {}, {}},
        // Close across a boundary of the tolerance grid, on both sides of 0.
        {"across a grid line", {v(2e-7 - 1e-9, 0), v(2e-7 + 1e-9, 0), b}, {v(2e-7 - 1e-9, 0), b}},
        {"across zero", {v(-3e-8, -3e-8, -3e-8), v(3e-8, 3e-8, 3e-8), b}, {v(-3e-8, -3e-8, -3e-8), b}},
        // Only a kept point removes: the third is close to the removed second,
        // not to the first.
        {"a chain", {v(0, 0), v(0.8e-7, 0), v(1.6e-7, 0)}, {v(0, 0), v(1.6e-7, 0)}},
        {"just apart", {v(5, 5), v(5 + 1.01e-7, 5)}, {v(5, 5), v(5 + 1.01e-7, 5)}},
    };
    for (const Case& k : cases) {
        CLevel loaded;
        loaded.m_Holes.push_back(k.in);
        CLevel level;
        level.reset();
        level.prepareLoaded(loaded);
        // The hole keeps its place in the list even when its polygon is empty or shrinks to one
        // point.
        ASSERT_EQ(level.m_Holes.size(), 1u) << k.name;
        EXPECT_EQ(level.m_Holes[0], k.out) << k.name;
    }
}

// Against the plain rule (a point goes when a point kept before it is
// close), on clustered points where most have close neighbours.
TEST(LevelModel, HoleCleanUpKeepsWhatThePlainRuleKeeps)
{
    unsigned seed = 12345;
    // A small generator with a fixed start keeps a failing run repeatable. Unsigned overflow wraps
    // by definition, and the shift drops the lowest bits, which repeat after a short period. The
    // seed runs on from round to round, so the four rounds get different points.
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % 1000;
    };
    for (int round = 0; round < 4; ++round) {
        // x takes 1000 values 4e-8 apart, from -2e-5 up, while y and z take seven and three values
        // close to 0. With 3000 points, many fall within the tolerance of another, also across
        // zero.
        CPolygon points;
        for (int i = 0; i < 3000; ++i)
            points.push_back(v(next() * 4e-8 - 2e-5, next() % 7 * 5e-8, next() % 3 * 9e-8));
        // The reference compares each point with all points kept so far. That is quadratic but
        // follows the rule directly, so it can judge the quicker-to-get-wrong clean-up.
        CPolygon expected;
        for (const CVertex& p : points)
            if (std::none_of(expected.begin(), expected.end(), [&](const CVertex& k) { return k.isClose(p); }))
                expected.push_back(p);
        CPolygon cleaned = points;
        removeClosePoints(cleaned);
        // Guards the test itself: if no point were removed, the comparison below would prove
        // little.
        ASSERT_LT(expected.size(), points.size());
        EXPECT_EQ(cleaned, expected) << "round " << round;
    }
}

TEST(LevelModel, PreparationFallsBackToTheSingleMonsterStartOfOlderFiles)
{
    CLevel old;
    // The list m_MonstersStart is left unset here, as after reading a file that does not have it.
    // A list that was given wins, as with the second level below, where (-1, 2) is ignored.
    old.m_MonsterStart = v(-1, 2);
    old.m_bAutoBorders = true;
    CLevel level;
    level.reset();
    level.prepareLoaded(old);
    ASSERT_EQ(level.m_MonstersStart.size(), 1u);
    EXPECT_EQ(level.m_MonstersStart[0], v(-1, 2));
    EXPECT_EQ(level.m_Borders.size(), 8u) << "borders are rebuilt";

    CLevel recent;
    recent.m_MonsterStart = v(-1, 2);
    recent.m_MonstersStart = {v(1, 1), v(2, 1)};
    // The same target is used again on purpose: it still holds one start and eight borders from
    // the first preparation, and both must be replaced, not added to.
    level.prepareLoaded(recent);
    EXPECT_EQ(level.m_MonstersStart, (std::vector<CVertex>{v(1, 1), v(2, 1)}));
    EXPECT_TRUE(level.m_Borders.empty()) << "the loaded level had automatic borders off";
}

TEST(LevelModel, CopyTakesTheContentButNotTheIdentity)
{
    CTempDir dir;
    // Data mode has to end before the levels below are made, or they would not stay out of the
    // tables.
    leaveDataMode();
    CPersistFactory* factory = CPersistFactory::get();

    // The game's own level: out of the tables, like any default-made level.
    auto game = std::make_unique<CLevel>();
    game->reset();
    // Another instance that stays registered while the level is loaded.
    CLevel source;
    source.m_BlocksPos.push_back(CBlock(v(0, 0), v(1, 1)));
    source.m_Fences.push_back(CFence(v(0, 0), v(1, 0), 2));
    source.m_Triggers[2].onTime = 777;
    ASSERT_TRUE(source.save("copy.level"));
    EXPECT_TRUE(factory->m_Instances.empty()) << "saving leaves no level in the tables";

    CLevel other;  // default-made after data mode: kept out of the tables too
    EXPECT_TRUE(factory->m_Instances.empty());
    // Stand in for another live instance.
    factory->registerObject(&other);
    ASSERT_EQ(factory->m_Instances.size(), 1u);

    // The load registers the new object behind the one already there, so it lands at index 1. The
    // caller owns it: the test takes it out of the table and later deletes it.
    IPersistObject* object = factory->loadInstance("copy.level");
    CLevel* loaded = dynamic_cast<CLevel*>(object);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(factory->m_Instances.size(), 2u);
    EXPECT_EQ(factory->m_Instances[1], loaded);
    factory->unregisterObject(loaded);
    ASSERT_EQ(factory->m_Instances.size(), 1u);

    // The gate is tied to the loaded level's own triggers, so a plain copy of the pointer would
    // leave both copies pointing into the object deleted below. Assignment and copy construction
    // are both tried.
    loaded->m_Fences[0].triggers = loaded->m_Triggers;
    *game = *loaded;
    const CLevel copy(*loaded);
    delete loaded;

    EXPECT_EQ(factory->m_Instances, std::vector<IPersistObject*>{&other}) << "copies enter no table";
    EXPECT_EQ(other.getId(), 0);
    // A level outside the tables has no id to give, so asking for one throws.
    EXPECT_THROW(game->getId(), CPersistException);
    EXPECT_THROW(copy.getId(), CPersistException);
    for (const CLevel* level : std::vector<const CLevel*>{game.get(), &copy}) {
        ASSERT_EQ(level->m_BlocksPos.size(), 1u);
        EXPECT_EQ(level->m_BlocksPos[0].b, v(1, 1));
        EXPECT_EQ(level->m_Triggers[2].onTime, 777);
        ASSERT_EQ(level->m_Fences.size(), 1u);
        EXPECT_EQ(level->m_Fences[0].triggers, level->m_Triggers) << "a gate uses its own level's triggers";
    }
    // Destroying the copies leaves the remaining entry alone.
    game.reset();
    // The reset above is the one of unique_ptr, which destroys the level, not CLevel::reset().
    EXPECT_EQ(factory->m_Instances, std::vector<IPersistObject*>{&other});
    // The factory outlives this test, so the local object must leave its table before it goes out
    // of scope.
    factory->unregisterObject(&other);
    EXPECT_TRUE(factory->m_Instances.empty());
}

TEST(LevelModel, SaveReportsAndNeverThrows)
{
    CTempDir dir;
    leaveDataMode();
    CLevel level;
    level.reset();
    level.m_BlocksPos.push_back(CBlock(v(0, 0), v(1, 1)));

    // Reading the captured text also ends the capture, so each save needs its own.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(level.save("./saved"));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Saving level in ./saved\n"), std::string::npos) << err;
    EXPECT_NE(dir.read("saved").find("<element>(0,0,0) (1,1,0)</element>"), std::string::npos);

    testing::internal::CaptureStderr();
    // The folder is missing, so the file cannot be opened. The save announces itself all the same,
    // then turns the factory's error into a message and a false result.
    EXPECT_FALSE(level.save("./no-such-dir/saved"));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Saving level in ./no-such-dir/saved\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Error: CPersistFactory: file ./no-such-dir/saved cannot be written !"), std::string::npos)
        << err;
    EXPECT_EQ(level.m_BlocksPos.size(), 1u) << "the level in memory is unchanged";
    // A failed save must take the level out of the table as well, not only a successful one.
    EXPECT_TRUE(CPersistFactory::get()->m_Instances.empty());
}

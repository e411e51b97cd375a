// Wall contact, floor support and wall crossing of the arena.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "level/level.h"

namespace {

CVertex v(double x, double y) { return CVertex(x, y, 0); }

CPolygon square(double cx, double cy, double half, bool counterClockwise)
{
    CPolygon p = {v(cx - half, cy - half), v(cx + half, cy - half), v(cx + half, cy + half), v(cx - half, cy + half)};
    if (!counterClockwise)
        p = CPolygon(p.rbegin(), p.rend());
    return p;
}

// A level as the game holds it after a reset: S = 2.5, automatic borders.
struct LevelFixture : ::testing::Test {
    CLevel level;
    void SetUp() override { level.reset(); }
};

bool nearVertex(const CVertex& a, const CVertex& b, double tol = 1e-9)
{
    return std::fabs(a.x - b.x) < tol && std::fabs(a.y - b.y) < tol && std::fabs(a.z - b.z) < tol;
}

}  // namespace

TEST_F(LevelFixture, BordersAreTheFourSidesThenTheFourCornerCuts)
{
    level.m_dSceneSize = 3;
    level.rebuildBorders();
    const double s = 3, c = 0.7;
    const CBlock expected[8] = {
        {v(-s, -s), v(-s, s)},         {v(-s, -s), v(s, -s)},         {v(s, s), v(-s, s)},
        {v(s, s), v(s, -s)},           {v(c - s, -s), v(-s, c - s)}, {v(c - s, s), v(-s, s - c)},
        {v(s - c, s), v(s, s - c)},   {v(s - c, -s), v(s, c - s)},
    };
    ASSERT_EQ(level.m_Borders.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_TRUE(nearVertex(level.m_Borders[i].a, expected[i].a)) << "border " << i;
        EXPECT_TRUE(nearVertex(level.m_Borders[i].b, expected[i].b)) << "border " << i;
    }

    level.m_bAutoBorders = false;
    level.rebuildBorders();
    EXPECT_TRUE(level.m_Borders.empty());
}

TEST_F(LevelFixture, WallContactCases)
{
    // A wall inside the arena, a fence across x = -1, a secret wall across y = 1.
    level.m_BlocksPos.push_back(CBlock(v(1, -0.5), v(1, 0.5)));
    level.m_Fences.push_back(CFence(v(-1, -0.5), v(-1, 0.5), 0));
    level.m_BlocksSecretPos.push_back(CBlock(v(-0.5, 1), v(0.5, 1)));

    struct Case {
        const char* name;
        double fenceAngle;
        CVertex from, to;
        double radius;
        bool secret;
        bool touches;
        double dist2;    // when touching
        CVertex normal;  // when touching
    };
    const Case cases[] = {
        {"ball reaches the right side", 0, v(2.3, 0), v(2.45, 0), 0.1, false, true, 0.05 * 0.05, v(-1, 0)},
        {"free move in the middle", 0, v(0, 0), v(0.1, 0), 0.1, false, false, 0, v(0, 0)},
        {"margin of 0.02 counts", 0, v(0.5, 0), v(0.89, 0), 0.1, false, true, 0.11 * 0.11, v(-1, 0)},
        {"just outside the margin", 0, v(0.5, 0), v(0.879, 0), 0.1, false, false, 0, v(0, 0)},
        {"crossing a wall gives a zero normal", 0, v(0.8, 0), v(1.2, 0), 0.0, false, true, 0, v(0, 0)},
        {"closed fence blocks", 0, v(-0.5, 0), v(-0.95, 0), 0.05, false, true, 0.05 * 0.05, v(1, 0)},
        {"fence at 19.9 degrees blocks", 19.9, v(-0.5, 0), v(-0.95, 0), 0.05, false, true, 0.05 * 0.05, v(1, 0)},
        {"fence at 20 degrees lets pass", 20, v(-0.5, 0), v(-0.95, 0), 0.05, false, false, 0, v(0, 0)},
        {"open fence lets pass", 90, v(-0.5, 0), v(-1.5, 0), 0.05, false, false, 0, v(0, 0)},
        {"secret wall ignored when not asked", 0, v(0, 0.5), v(0, 1.5), 0.05, false, false, 0, v(0, 0)},
        {"secret wall stops who asks", 0, v(0, 0.5), v(0, 0.95), 0.05, true, true, 0.05 * 0.05, v(0, -1)},
    };
    for (const Case& c : cases) {
        level.m_Fences[0].angle = c.fenceAngle;
        CContact contact(-1, v(9, 9));
        const bool touched = level.findWallContact(CSegment(c.from, c.to), c.radius, c.secret, contact);
        EXPECT_EQ(touched, c.touches) << c.name;
        if (touched && c.touches) {
            EXPECT_NEAR(contact.dist2, c.dist2, 1e-12) << c.name;
            EXPECT_TRUE(nearVertex(contact.normal, c.normal)) << c.name;
        } else {
            EXPECT_EQ(contact.dist2, -1) << c.name << ": contact changed without a touch";
        }
    }
}

TEST_F(LevelFixture, TheNearestTouchingWallAnswersWhateverItsList)
{
    // The move ends 0.001 from a secret wall, 0.005 from a fence, 0.01 from a
    // bevel, 0.05 and 0.1 from two walls: the lists are walked walls,
    // borders, bevels, fences, secret walls, but the nearest answers.
    const CSegment path(v(0, 0), v(0.9, 0));
    level.m_Bevels.push_back(CBlock(v(0.91, -1), v(0.91, 1)));
    level.m_BlocksPos.push_back(CBlock(v(0, 0.5), v(1, 0.5)));    // far, not touched
    level.m_BlocksPos.push_back(CBlock(v(1.0, -1), v(1.0, 1)));   // touched at 0.1
    level.m_BlocksPos.push_back(CBlock(v(0.95, -1), v(0.95, 1)));  // touched at 0.05, later in the list
    level.m_Fences.push_back(CFence(v(0.905, -1), v(0.905, 1), 0));
    level.m_BlocksSecretPos.push_back(CBlock(v(0.901, -1), v(0.901, 1)));

    CContact contact;
    ASSERT_TRUE(level.findWallContact(path, 0.2, true, contact));
    EXPECT_NEAR(contact.dist2, 0.001 * 0.001, 1e-12);
    // Without the secret walls (not asked for) the fence.
    ASSERT_TRUE(level.findWallContact(path, 0.2, false, contact));
    EXPECT_NEAR(contact.dist2, 0.005 * 0.005, 1e-12);
    level.m_Fences.clear();
    ASSERT_TRUE(level.findWallContact(path, 0.2, false, contact));
    EXPECT_NEAR(contact.dist2, 0.01 * 0.01, 1e-12);
    level.m_Bevels.clear();
    ASSERT_TRUE(level.findWallContact(path, 0.2, false, contact));
    EXPECT_NEAR(contact.dist2, 0.05 * 0.05, 1e-12) << "the nearer wall, later in its list";
    // A border nearer than a bevel.
    const CSegment nearBorder(v(2.0, 0), v(2.45, 0));
    level.m_BlocksPos.clear();
    level.m_Bevels.push_back(CBlock(v(2.47, -1), v(2.47, 1)));
    ASSERT_TRUE(level.findWallContact(nearBorder, 0.1, true, contact));
    EXPECT_NEAR(contact.dist2, 0.02 * 0.02, 1e-12);
}

// A disc pressed into a wall's face just beside the end of a wall that meets
// it at a corner (a lair of four walls, the first of which ends there): the
// face it is pressed into answers with its own normal, not the other wall's
// end with a slanted one. With the slanted normal the disc kept creeping
// through the face.
TEST_F(LevelFixture, AFacePressedBesideACornerAnswersWithItsOwnNormal)
{
    level.m_BlocksSecretPos.push_back(CBlock(v(1.9, 1.1), v(2.7, 1.1)));  // bottom, ends at the corner
    level.m_BlocksSecretPos.push_back(CBlock(v(2.7, 1.1), v(2.7, 1.9)));
    level.m_BlocksSecretPos.push_back(CBlock(v(2.7, 1.9), v(1.9, 1.9)));
    level.m_BlocksSecretPos.push_back(CBlock(v(1.9, 1.9), v(1.9, 1.1)));  // left, last in the list
    const CVertex at = v(1.84, 1.2);  // 0.06 from the left wall, 0.117 from the corner
    CContact contact;
    ASSERT_TRUE(level.findWallContact(CSegment(at, at + v(0.01, 0)), 0.15, true, contact));
    EXPECT_TRUE(nearVertex(contact.normal, v(-1, 0))) << contact.normal.x << " " << contact.normal.y;
}

TEST_F(LevelFixture, FloorAtTheEdgesOfTheSquare)
{
    struct Case {
        double x, y;
        bool ground;
    };
    const Case cases[] = {
        {0, 0, true},          {2.5, 0, true},        {-2.5, 0, true},      {0, 2.5, true},
        {0, -2.5, true},       {2.5, 2.5, true},      {2.501, 0, false},    {-2.501, 0, false},
        {0, 2.501, false},     {0, -2.501, false},    {3, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(level.isOnGround(v(c.x, c.y)), c.ground) << c.x << ", " << c.y;
}

TEST_F(LevelFixture, HolesAndIslandsTheLastContainingPolygonDecides)
{
    const CPolygon hole = square(0, 0, 1, false);
    const CPolygon island = square(0, 0, 0.4, true);
    struct Case {
        const char* name;
        std::vector<CPolygon> holes;
        double x, y;
        bool ground;
    };
    const Case cases[] = {
        {"outside the hole", {hole}, 1.5, 0, true},
        {"inside the hole", {hole}, 0.7, 0, false},
        {"centre of a hole", {hole}, 0, 0, false},
        {"hole then island: ring", {hole, island}, 0.7, 0.7, false},
        {"hole then island: island", {hole, island}, 0.1, -0.2, true},
        {"hole then island: outside", {hole, island}, 1.2, 0, true},
        {"island then hole: island gone", {island, hole}, 0.1, -0.2, false},
        {"island then hole: ring", {island, hole}, 0.7, 0.7, false},
        {"too few vertices are ignored", {CPolygon{v(-1, -1), v(1, 1)}}, 0, 0, true},
    };
    for (const Case& c : cases) {
        level.m_Holes = c.holes;
        EXPECT_EQ(level.isOnGround(v(c.x, c.y)), c.ground) << c.name;
    }
}

TEST(Polygon, OrientationAndInsideTests)
{
    EXPECT_TRUE(CLevel::isCounterClockwise(square(0, 0, 1, true)));
    EXPECT_FALSE(CLevel::isCounterClockwise(square(0, 0, 1, false)));
    EXPECT_FALSE(CLevel::isCounterClockwise(CPolygon{v(0, 0), v(1, 0)}));
    EXPECT_FALSE(CLevel::isCounterClockwise(CPolygon{v(0, 0), v(1, 0), v(2, 0)}));  // zero sum

    struct Case {
        const char* name;
        CPolygon polygon;
        CVertex p;
        bool inside;
    };
    const CPolygon ccw = square(0, 0, 1, true);
    const CPolygon cw = square(0, 0, 1, false);
    CPolygon repeated = ccw;
    repeated.insert(repeated.begin() + 1, ccw[0]);
    // An L shape: the convex test counts only what lies inside every edge.
    const CPolygon concave = {v(0, 0), v(2, 0), v(2, 1), v(1, 1), v(1, 2), v(0, 2)};
    const Case cases[] = {
        {"empty", CPolygon{}, v(0, 0), false},
        {"ccw centre", ccw, v(0, 0), true},
        {"cw centre", cw, v(0, 0), true},
        {"ccw outside", ccw, v(1.5, 0), false},
        {"cw outside", cw, v(0, -1.5), false},
        {"ccw on an edge", ccw, v(1, 0), true},
        {"cw on an edge", cw, v(1, 0), true},
        // The edges at a vertex the point sits on are skipped, so the chord
        // joining its neighbours decides: a corner counts as outside.
        {"on a corner", ccw, v(1, 1), false},
        {"ccw just outside beyond tolerance", ccw, v(1.000001, 0), false},
        {"repeated vertex skipped", repeated, v(0.5, 0.5), true},
        {"concave: corner square", concave, v(0.5, 0.5), true},
        {"concave: an arm counts as outside", concave, v(1.5, 0.5), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CLevel::isInsidePolygon(c.polygon, c.p), c.inside) << c.name;
}

TEST_F(LevelFixture, FirstWallCrossingFindsTheNearestStrictCrossing)
{
    level.m_BlocksPos.push_back(CBlock(v(2, -1), v(2, 1)));
    level.m_BlocksPos.push_back(CBlock(v(1, -1), v(1, 1)));
    level.m_BlocksPos.push_back(CBlock(v(0, -1), v(0, 1)));   // the ray starts on it
    level.m_Bevels.push_back(CBlock(v(0.5, -1), v(0.5, 1)));  // bevels do not count

    struct Case {
        const char* name;
        CVertex from, to;
        bool crosses;
        CVertex point;
    };
    const Case cases[] = {
        {"nearest of two", v(0, 0), v(3, 0), true, v(1, 0)},
        {"from the other side", v(3, 0.5), v(0.5, 0.5), true, v(2, 0.5)},
        {"start on a wall", v(0, 0), v(0.9, 0), false, v(0, 0)},
        {"ends on a wall", v(0.2, 0), v(1, 0), false, v(0, 0)},
        {"parallel", v(0.2, -2), v(0.2, 2), false, v(0, 0)},
        {"misses past the ends", v(0.2, 1.5), v(3, 1.5), false, v(0, 0)},
    };
    for (const Case& c : cases) {
        CVertex point(7, 7, 7);
        const bool crossed = level.firstWallCrossing(CSegment(c.from, c.to), point);
        EXPECT_EQ(crossed, c.crosses) << c.name;
        if (crossed && c.crosses) {
            EXPECT_TRUE(nearVertex(point, c.point)) << c.name << ": " << point.x << ", " << point.y;
        }
    }
    // Borders are not crossed either: only the level's own walls stop the bolt.
    level.m_BlocksPos.clear();
    CVertex point;
    EXPECT_FALSE(level.firstWallCrossing(CSegment(v(0, 0), v(5, 0)), point));
}

// A path beside a tilted wall, parallel to it 0.2 away (directions 4:3): the
// end s1.a against the wall and the wall's end s2.b against the path are
// equally near, and their normals differ in the last bits, so the answer
// shows which candidate the tie gave: the later one, s1.a against the wall.
TEST_F(LevelFixture, EqualCandidatesOfAParallelWallGoToTheLaterOne)
{
    const CSegment path(v(0.46, 0.32), v(1.5, 1.1));
    const CSegment wall(v(0.5, 0.1), v(1.38, 0.76));
    level.m_BlocksPos.push_back(CBlock(wall.a, wall.b));

    CContact wallEnd = distancePointSegment(wall.b, path);  // from the path to the wall's end
    wallEnd.normal = -wallEnd.normal;
    const CContact pathEnd = distancePointSegment(path.a, wall);
    const CContact others[2] = {distancePointSegment(wall.a, path), distancePointSegment(path.b, wall)};
    ASSERT_EQ(wallEnd.dist2, pathEnd.dist2) << "a tie";
    ASSERT_NE(wallEnd.normal, pathEnd.normal) << "the tied candidates can be told apart";
    for (const CContact& other : others)
        ASSERT_GT(other.dist2, pathEnd.dist2);
    EXPECT_NEAR(pathEnd.dist2, 0.04, 1e-12);

    CContact contact;
    ASSERT_TRUE(level.findWallContact(path, 0.19, false, contact));
    EXPECT_EQ(contact.dist2, pathEnd.dist2);
    EXPECT_EQ(contact.normal, pathEnd.normal);
    EXPECT_NE(contact.normal, wallEnd.normal);
    EXPECT_TRUE(nearVertex(contact.normal, v(-0.6, 0.8), 1e-12)) << "from the wall towards the path";
}

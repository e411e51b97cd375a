/*
 * Checks the distance functions that work in the xy plane and ignore z. A contact carries the
 * squared distance and a unit normal that points from the second argument, the obstacle, to the
 * first, the mover. Where the two touch or cross there is no direction, and the normal is zero.
 */
#include <gtest/gtest.h>

#include "math/geometry.h"

namespace {

void expectNormal(const CContact& c, const CVertex& n)
{
    EXPECT_NEAR(c.normal.x, n.x, 1e-9);
    EXPECT_NEAR(c.normal.y, n.y, 1e-9);
    EXPECT_NEAR(c.normal.z, n.z, 1e-9);
}

TEST(Segment, DropsZAndCachesDirection)
{
    const CSegment s(CVertex(1, 1, 5), CVertex(4, 5, -3));
    EXPECT_EQ(s.a, CVertex(1, 1, 0));
    EXPECT_EQ(s.b, CVertex(4, 5, 0));
    EXPECT_DOUBLE_EQ(s.length, 5);
    EXPECT_FALSE(s.degenerate);
    // The direction is wrapped in a contact only to reuse the comparison. From (1, 1) to (4, 5) is
    // (3, 4), of length 5, hence (0.6, 0.8).
    expectNormal(CContact(0, s.dir), CVertex(0.6, 0.8, 0));

    // Ends 1e-8 apart count as one point, and the length is stored as exactly 0. The gap of 7 in z
    // does not matter.
    const CSegment d(CVertex(1, 1, 0), CVertex(1 + 1e-8, 1, 7));
    EXPECT_TRUE(d.degenerate);
    EXPECT_EQ(d.length, 0);
}

TEST(Distance, PointPointNormalFromObstacle)
{
    const CContact c = distancePointPoint(CVertex(3, 4, 9), CVertex(0, 0, 0));
    EXPECT_DOUBLE_EQ(c.dist2, 25);
    expectNormal(c, CVertex(0.6, 0.8, 0));
    const CContact same = distancePointPoint(CVertex(1, 1, 0), CVertex(1, 1, 3));
    EXPECT_EQ(same.dist2, 0);
    expectNormal(same, CVertex());
}

struct PointSegmentCase {
    CVertex p;
    double dist2;
    CVertex normal;
};

TEST(Distance, PointSegmentInsideAndBeyondEnds)
{
    const CSegment s(CVertex(0, 0, 0), CVertex(2, 0, 0));
    // For (5, 4) the nearest point is the end (2, 0): the offset (3, 4) gives 25 and the normal
    // (0.6, 0.8).
    const PointSegmentCase cases[] = {
        {CVertex(1, 3, 0), 9, CVertex(0, 1, 0)},        // projects inside: perpendicular
        {CVertex(1, -2, 0), 4, CVertex(0, -1, 0)},
        {CVertex(5, 4, 0), 25, CVertex(0.6, 0.8, 0)},   // beyond b: distance to b
        {CVertex(-3, 0, 0), 9, CVertex(-1, 0, 0)},      // beyond a
        {CVertex(2, 1, 0), 1, CVertex(0, 1, 0)},        // exactly over an end: k = 0, line distance
        {CVertex(1, 0, 0), 0, CVertex(0, 0, 0)},        // on the segment
    };
    for (const PointSegmentCase& c : cases) {
        const CContact r = distancePointSegment(c.p, s);
        EXPECT_NEAR(r.dist2, c.dist2, 1e-12) << c.p;
        expectNormal(r, c.normal);
    }
}

TEST(Distance, SegmentsThatCrossHaveZeroDistanceAndNoNormal)
{
    const CContact c = distanceSegmentSegment(CSegment(CVertex(0, 0, 0), CVertex(1, 1, 0)),
                                              CSegment(CVertex(0, 1, 0), CVertex(1, 0, 0)));
    EXPECT_EQ(c.dist2, 0);
    expectNormal(c, CVertex());
}

TEST(Distance, SegmentsMeetingAtAnEndAreFoundByTheEndTests)
{
    const CSegment s1(CVertex(0, 0, 0), CVertex(1, 0, 0));
    const CSegment s2(CVertex(1, 0, 0), CVertex(1, 1, 0));
    // A shared end is not a crossing, so the zero distance has to come from comparing the ends.
    EXPECT_FALSE(segmentsCross(s1, s2));
    EXPECT_EQ(distanceSegmentSegment(s1, s2).dist2, 0);
}

TEST(Distance, SegmentNormalPointsFromObstacleToMover)
{
    const CSegment wall(CVertex(2.5, -2.5, 0), CVertex(2.5, 2.5, 0));
    // The mover's nearer end is at x = 2.45, 0.05 short of the wall, and the normal points back
    // along -x.
    const CContact c = distanceSegmentSegment(CSegment(CVertex(2.3, 0, 0), CVertex(2.45, 0, 0)), wall);
    EXPECT_NEAR(c.dist2, 0.05 * 0.05, 1e-12);
    expectNormal(c, CVertex(-1, 0, 0));
}

TEST(Distance, NearestContactTiesGoToSecond)
{
    const CContact a(1, CVertex(1, 0, 0));
    const CContact b(1, CVertex(0, 1, 0));
    // The result refers to one of the arguments, so comparing addresses shows which was chosen
    // even when the distances are equal.
    EXPECT_EQ(&nearestContact(a, b), &b);
    const CContact c(0.5, CVertex(0, 0, 1));
    EXPECT_EQ(&nearestContact(c, b), &c);

    // Parallel segments side by side: all four end distances are equal, so the
    // last pair's second (s1.b against s2) decides, with a normal from s2 to s1.
    const CContact r = distanceSegmentSegment(CSegment(CVertex(0, 1, 0), CVertex(1, 1, 0)),
                                              CSegment(CVertex(0, 0, 0), CVertex(1, 0, 0)));
    EXPECT_NEAR(r.dist2, 1, 1e-12);
    expectNormal(r, CVertex(0, 1, 0));
}

TEST(Distance, PointLineUsesInfiniteLine)
{
    const CSegment s(CVertex(0, 0, 0), CVertex(1, 0, 0));
    // The point lies far beyond the end at x = 1. The segment itself would give 81 + 4 = 85; the
    // endless line gives 4.
    const CContact c = distancePointLine(CVertex(10, 2, 0), s);
    EXPECT_NEAR(c.dist2, 4, 1e-12);
    expectNormal(c, CVertex(0, 1, 0));
}

}  // namespace

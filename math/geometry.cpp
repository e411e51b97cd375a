#include "math/geometry.h"

CSegment::CSegment(const CVertex& pa, const CVertex& pb)
    : a(pa.x, pa.y, 0), b(pb.x, pb.y, 0), dir(b - a), length(0), degenerate(a.isClose(b))
{
    if (!degenerate)
        length = dir.normalize();
}

namespace {

// A distance found but not yet turned into a contact: the squared distance and
// the (unnormalised) direction from the obstacle towards the tested point. The
// segment test compares four of these and normalises only the winner.
struct CRawContact {
    double dist2;
    CVertex away;
};

inline CRawContact rawPointPoint(const CVertex& p, const CVertex& q)
{
    const CVertex v(q.x - p.x, q.y - p.y, 0);
    return CRawContact{v.x * v.x + v.y * v.y, -v};
}

inline CRawContact rawPointLine(const CVertex& p, const CSegment& line)
{
    const double t = (p - line.a).dot(line.dir);
    const CVertex v = line.a + line.dir * t - p;
    return CRawContact{v.length2(), -v};
}

inline CRawContact rawPointSegment(const CVertex& p, const CSegment& s)
{
    const double k = (p - s.a).dot(s.dir) * (p - s.b).dot(s.dir);
    if (k > 0)
        return nearestContact(rawPointPoint(p, s.a), rawPointPoint(p, s.b));
    return rawPointLine(p, s);
}

// Too close to tell a direction: a zero normal.
CContact finish(const CRawContact& raw)
{
    if (raw.dist2 < VERTEX_EPSILON2)
        return CContact(raw.dist2, CVertex());
    CVertex n = raw.away;
    n.normalize();
    return CContact(raw.dist2, n);
}

}  // namespace

CContact distancePointPoint(const CVertex& p, const CVertex& q) { return finish(rawPointPoint(p, q)); }

CContact distancePointLine(const CVertex& p, const CSegment& line) { return finish(rawPointLine(p, line)); }

CContact distancePointSegment(const CVertex& p, const CSegment& s) { return finish(rawPointSegment(p, s)); }

bool segmentsCross(const CSegment& s1, const CSegment& s2)
{
    return planarCross(s1.a - s2.a, s2.dir) * planarCross(s1.b - s2.a, s2.dir) < 0 &&
           planarCross(s2.a - s1.a, s1.dir) * planarCross(s2.b - s1.a, s1.dir) < 0;
}

CContact distanceSegmentSegment(const CSegment& s1, const CSegment& s2)
{
    if (segmentsCross(s1, s2))
        return CContact(0, CVertex());
    // The ends of s2 against s1 point from s1 towards s2: turned round, all
    // four point from s2 towards s1.
    CRawContact r1 = rawPointSegment(s2.a, s1);
    r1.away = -r1.away;
    CRawContact r2 = rawPointSegment(s2.b, s1);
    r2.away = -r2.away;
    const CRawContact r3 = rawPointSegment(s1.a, s2);
    const CRawContact r4 = rawPointSegment(s1.b, s2);
    return finish(nearestContact(nearestContact(r1, r2), nearestContact(r3, r4)));
}

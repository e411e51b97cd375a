#include "math/geometry.h"

CSegment::CSegment(const CVertex& pa, const CVertex& pb)
    : a(pa.x, pa.y, 0), b(pb.x, pb.y, 0), dir(b - a), length(0), degenerate(a.isClose(b))
{
    if (!degenerate)
        length = dir.normalize();
}

// Direction from the obstacle point towards p, or zero when too close to tell.
static CVertex pushOutNormal(const CVertex& v, double dist2)
{
    if (dist2 < VERTEX_EPSILON2)
        return CVertex();
    CVertex n = -v;
    n.normalize();
    return n;
}

CContact distancePointPoint(const CVertex& p, const CVertex& q)
{
    const CVertex v(q.x - p.x, q.y - p.y, 0);
    const double d2 = v.x * v.x + v.y * v.y;
    return CContact(d2, pushOutNormal(v, d2));
}

CContact distancePointLine(const CVertex& p, const CSegment& line)
{
    const double t = (p - line.a).dot(line.dir);
    const CVertex foot = line.a + line.dir * t;
    const CVertex v = foot - p;
    const double d2 = v.length2();
    return CContact(d2, pushOutNormal(v, d2));
}

CContact distancePointSegment(const CVertex& p, const CSegment& s)
{
    const double k = (p - s.a).dot(s.dir) * (p - s.b).dot(s.dir);
    if (k > 0)
        return nearestContact(distancePointPoint(p, s.a), distancePointPoint(p, s.b));
    return distancePointLine(p, s);
}

bool segmentsCross(const CSegment& s1, const CSegment& s2)
{
    return planarCross(s1.a - s2.a, s2.dir) * planarCross(s1.b - s2.a, s2.dir) < 0 &&
           planarCross(s2.a - s1.a, s1.dir) * planarCross(s2.b - s1.a, s1.dir) < 0;
}

CContact distanceSegmentSegment(const CSegment& s1, const CSegment& s2)
{
    if (segmentsCross(s1, s2))
        return CContact(0, CVertex());
    CContact r1 = distancePointSegment(s2.a, s1);
    r1.normal = -r1.normal;
    CContact r2 = distancePointSegment(s2.b, s1);
    r2.normal = -r2.normal;
    const CContact r3 = distancePointSegment(s1.a, s2);
    const CContact r4 = distancePointSegment(s1.b, s2);
    return nearestContact(nearestContact(r1, r2), nearestContact(r3, r4));
}

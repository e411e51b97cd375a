#ifndef VORBIX_MATH_GEOMETRY_H
#define VORBIX_MATH_GEOMETRY_H

// Planar distance functions on which all collision rests. Everything here is
// allocation-free: it runs for every wall and every moving object each frame.

#include "math/vertex.h"

// A segment of the XY plane with its cached unit direction.
struct CSegment {
    CVertex a;
    CVertex b;
    CVertex dir;
    double length;
    bool degenerate;

    CSegment() : length(0), degenerate(true) {}
    CSegment(const CVertex& a, const CVertex& b);
};

// Squared distance, and the unit normal pointing from the obstacle (second
// argument) towards the tested point or segment (first argument).
struct CContact {
    double dist2;
    CVertex normal;

    CContact() : dist2(0) {}
    CContact(double d2, const CVertex& n) : dist2(d2), normal(n) {}
};

CContact distancePointPoint(const CVertex& p, const CVertex& q);
CContact distancePointLine(const CVertex& p, const CSegment& line);
CContact distancePointSegment(const CVertex& p, const CSegment& s);
CContact distanceSegmentSegment(const CSegment& s1, const CSegment& s2);

// The nearer of two answers (anything with a dist2); ties go to the second
// argument. The distance functions choose among their candidates with it.
template <class TContact>
inline const TContact& nearestContact(const TContact& c1, const TContact& c2)
{
    return c1.dist2 < c2.dist2 ? c1 : c2;
}

// Planar cross product u.x*v.y - u.y*v.x.
inline double planarCross(const CVertex& u, const CVertex& v) { return u.x * v.y - u.y * v.x; }

// True when each segment's ends lie strictly on both sides of the other's line.
bool segmentsCross(const CSegment& s1, const CSegment& s2);

#endif

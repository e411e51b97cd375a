#ifndef VORBIX_ENTITIES_CONTACT_H
#define VORBIX_ENTITIES_CONTACT_H

#include "math/geometry.h"
#include "math/vertex.h"

// Contacts between spheres are decided in the floor plane. Every entity tests
// every other one each frame, so the squared distance comes first and the
// unit normal is only worked out for a touch.

inline CVertex flatten(const CVertex& v) { return CVertex(v.x, v.y, 0); }

inline double planarDistance2(const CVertex& a, const CVertex& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    return dx * dx + dy * dy;
}

// The unit normal from `other` towards `self` (zero when the centres meet).
inline CVertex contactNormal(const CVertex& self, const CVertex& other)
{
    return distancePointPoint(flatten(self), flatten(other)).normal;
}

// True when the centres are closer than `reach`; `normal` then points from
// `other` towards `self`.
inline bool spheresTouch(const CVertex& self, const CVertex& other, double reach, CVertex& normal)
{
    if (!(planarDistance2(self, other) < reach * reach))
        return false;
    normal = contactNormal(self, other);
    return true;
}

#endif

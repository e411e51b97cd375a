/*
 * Builds, combines and applies rotations held as quaternions, on the assumption that they have
 * unit length.
 */
#include "entities/quaternion.h"

#include <cmath>

CQuaternion quatFromAxisAngle(const CVertex& axis, double angle)
{
    CVertex n = axis;
    n.normalize();
    const double s = std::sin(angle / 2);
    return CQuaternion(std::cos(angle / 2), n.x * s, n.y * s, n.z * s);
}

CQuaternion quatMultiply(const CQuaternion& a, const CQuaternion& b)
{
    return CQuaternion(a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
                       a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
                       a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
                       a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w);
}

CVertex quatRotate(const CQuaternion& q, const CVertex& v)
{
    // The conjugate is the inverse only for a unit q; a q of length 2 would also stretch v four
    // times. A quarter turn about z takes (1, 0, 0) to (0, -1, 0).
    const CQuaternion conj(q.w, -q.x, -q.y, -q.z);
    const CQuaternion r = quatMultiply(quatMultiply(conj, CQuaternion(0, v.x, v.y, v.z)), q);
    return CVertex(r.x, r.y, r.z);
}

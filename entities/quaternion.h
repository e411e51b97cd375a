#ifndef VORBIX_ENTITIES_QUATERNION_H
#define VORBIX_ENTITIES_QUATERNION_H

#include "math/vertex.h"

// A rotation as a unit quaternion, w first.
struct CQuaternion {
    double w, x, y, z;

    CQuaternion() : w(1), x(0), y(0), z(0) {}
    CQuaternion(double aw, double ax, double ay, double az) : w(aw), x(ax), y(ay), z(az) {}
};

// w = cos(angle/2), (x, y, z) = normalised axis * sin(angle/2).
CQuaternion quatFromAxisAngle(const CVertex& axis, double angle);
// The Hamilton product a * b.
CQuaternion quatMultiply(const CQuaternion& a, const CQuaternion& b);
// The vector part of conj(q) * (0, v) * q: v turned by the inverse of q, so
// quatRotate(quatFromAxisAngle(z, a), v) turns v by -a about z.
CVertex quatRotate(const CQuaternion& q, const CVertex& v);

#endif

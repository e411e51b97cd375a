/*
 * Pins down the conventions that callers of the quaternion functions depend on: half angles, w
 * stored first, and a rotation that turns vectors by the inverse. The product is checked on the
 * unit quaternions, on angles about one axis and finally through the rotation itself, which ties
 * the two functions together.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "entities/quaternion.h"

namespace {

const CVertex Z(0, 0, 1);

TEST(QuaternionTest, AxisAngleNormalisesTheAxis)
{
    // An axis of length 5 would give z = 5 sin(0.5) if it were not normalised first.
    const CQuaternion q = quatFromAxisAngle(CVertex(0, 0, 5), 1.0);
    EXPECT_NEAR(q.w, std::cos(0.5), 1e-15);
    EXPECT_NEAR(q.z, std::sin(0.5), 1e-15);
    EXPECT_EQ(q.x, 0.0);
    EXPECT_EQ(q.y, 0.0);
}

TEST(QuaternionTest, RotateTurnsByTheInverseRotation)
{
    struct Case {
        double angle;
        CVertex v;
    } cases[] = {{0.3, CVertex(1, 0, 0)}, {-1.2, CVertex(0.5, 2, 0)}, {3.0, CVertex(-1, 1, 0.25)}};
    for (const Case& c : cases) {
        // For the first case, (1, 0, 0) with angle 0.3 becomes about (0.955, -0.296, 0).
        const CVertex r = quatRotate(quatFromAxisAngle(Z, c.angle), c.v);
        // Turned by -angle about z; z untouched.
        EXPECT_NEAR(r.x, std::cos(c.angle) * c.v.x + std::sin(c.angle) * c.v.y, 1e-12);
        EXPECT_NEAR(r.y, -std::sin(c.angle) * c.v.x + std::cos(c.angle) * c.v.y, 1e-12);
        EXPECT_NEAR(r.z, c.v.z, 1e-12);
    }
}

TEST(QuaternionTest, MultiplyIsTheHamiltonProduct)
{
    // i * j = k, j * i = -k
    const CQuaternion i(0, 1, 0, 0), j(0, 0, 1, 0);
    const CQuaternion ij = quatMultiply(i, j), ji = quatMultiply(j, i);
    EXPECT_EQ(ij.z, 1.0);
    EXPECT_EQ(ji.z, -1.0);
    EXPECT_EQ(ij.w, 0.0);
    // Rotations about one axis add up.
    const CQuaternion sum = quatMultiply(quatFromAxisAngle(Z, 0.4), quatFromAxisAngle(Z, 0.7));
    EXPECT_NEAR(sum.w, std::cos(0.55), 1e-12);
    EXPECT_NEAR(sum.z, std::sin(0.55), 1e-12);
    // Turning by a product turns by b's inverse, then a's.
    const CQuaternion a = quatFromAxisAngle(CVertex(1, 0, 0), 0.9), b = quatFromAxisAngle(CVertex(0, 1, 1), -0.4);
    const CVertex v(0.3, -0.2, 0.8);
    // The rotation by a is applied first and b's to its result. The axes differ, so swapping them
    // would show.
    const CVertex both = quatRotate(quatMultiply(a, b), v), inTurn = quatRotate(b, quatRotate(a, v));
    EXPECT_NEAR(both.x, inTurn.x, 1e-12);
    EXPECT_NEAR(both.y, inTurn.y, 1e-12);
    EXPECT_NEAR(both.z, inTurn.z, 1e-12);
}

}  // namespace

// What the current matrices show: a 90-degree view from (0, 0, 5) down -z
// into a 128-pixel square viewport.

#include <gtest/gtest.h>

#include <cmath>

#include "gfx/gl.h"
#include "gfx/view_volume.h"
#include "tests/support/gl_window.h"

namespace {

class ViewVolumeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        glViewport(0, 0, 128, 128);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(90, 1.0, 0.5, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        gluLookAt(0, 0, 5, 0, 0, 0, 0, 1, 0);
    }
    CTestWindow m_Window{128, 128};
};

struct CSphereCase {
    const char* name;
    CVertex centre;
    double radius;
    bool touches;
};

TEST_F(ViewVolumeTest, SpheresOutsideAnyPlaneAreLeftOut)
{
    const CViewVolume view = CViewVolume::current();
    // At the origin (5 ahead) the view reaches 5 to each side.
    const CSphereCase cases[] = {
        {"in the middle", CVertex(0, 0, 0), 0.2, true},
        {"past the right edge", CVertex(5.5, 0, 0), 0.2, false},
        {"its side over the right edge", CVertex(5.1, 0, 0), 0.2, true},
        {"below the bottom edge", CVertex(0, -5.5, 0), 0.2, false},
        {"behind the eye", CVertex(0, 0, 6), 0.2, false},
        {"between the eye and the near plane", CVertex(0, 0, 4.8), 0.2, false},
        {"across the near plane", CVertex(0, 0, 4.8), 0.5, true},
        {"beyond the far plane", CVertex(0, 0, -16), 0.2, false},
        {"just before the far plane", CVertex(0, 0, -14.9), 0.2, true},
    };
    for (const CSphereCase& c : cases)
        EXPECT_EQ(c.touches, view.touchesSphere(c.centre, c.radius)) << c.name;
}

TEST_F(ViewVolumeTest, MirroredModelViewGivesTheMirroredVolume)
{
    // Mirrored through the plane y = 2: what stands at y = 4 shows in the middle.
    glScaled(1, -1, 1);
    glTranslated(0, -4, 0);
    const CViewVolume view = CViewVolume::current();
    EXPECT_TRUE(view.touchesSphere(CVertex(0, 4, 0), 0.2));
    EXPECT_FALSE(view.touchesSphere(CVertex(0, -5, 0), 0.2));
    EXPECT_NEAR(5, view.eyeDistance(CVertex(0, 4, 0)), 1e-9);
}

TEST_F(ViewVolumeTest, DistanceAndPixelsFollowTheDepth)
{
    const CViewVolume view = CViewVolume::current();
    EXPECT_NEAR(5, view.eyeDistance(CVertex(0, 0, 0)), 1e-9);
    EXPECT_NEAR(5, view.eyeDistance(CVertex(3, 4, 5)), 1e-9);
    // 90 degrees: at depth d the 128 pixels span 2 d.
    EXPECT_NEAR(64.0 / 5, view.pixelsPerUnit(CVertex(0, 0, 0)), 1e-9);
    EXPECT_NEAR(64.0 / 2, view.pixelsPerUnit(CVertex(1, 0, 3)), 1e-9) << "the depth, not the distance";
    EXPECT_TRUE(std::isinf(view.pixelsPerUnit(CVertex(0, 0, 5)))) << "at the eye";

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -1, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The wider axis: 128 pixels over 2 units of height.
    EXPECT_NEAR(64, CViewVolume::current().pixelsPerUnit(CVertex(0, 0, 0)), 1e-9);
}

}  // namespace

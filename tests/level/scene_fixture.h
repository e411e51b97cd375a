#ifndef VORBIX_TESTS_LEVEL_SCENE_FIXTURE_H
#define VORBIX_TESTS_LEVEL_SCENE_FIXTURE_H

// A real game in a real GL window, on a chosen graphics path, for the tests of
// the arena drawing and of the scene presentation. The game directory (the
// working directory of the tests) holds the generated textures and sounds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <vector>

#include "app/game.h"
#include "gfx/bump_shader_onepass.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "tests/support/gl_window.h"

namespace scene_fixture {

struct CPathCase {
    const char* name;
    bool ati;      // the ATI bump path
    bool onePass;  // the one-pass GLSL bump path; neither: plain texturing
    // The bump paths take the lights into eye space through program matrix 0.
    bool usesProgramMatrix() const { return ati || onePass; }
};

inline std::ostream& operator<<(std::ostream& out, const CPathCase& c) { return out << c.name; }

inline const CPathCase PATHS[] = {{"ati", true, false}, {"onepass", false, true}, {"plain", false, false}};

inline std::string pathName(const ::testing::TestParamInfo<CPathCase>& info) { return info.param.name; }

struct CPixel {
    int r = 0, g = 0, b = 0;
    int sum() const { return r + g + b; }
    bool operator==(const CPixel& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const CPixel& o) const { return !(*this == o); }
};

inline std::ostream& operator<<(std::ostream& out, const CPixel& p)
{
    return out << "(" << p.r << "," << p.g << "," << p.b << ")";
}

// Capabilities are chosen before the game makes its materials: every shader
// choice reads them.
class CSceneTest : public ::testing::TestWithParam<CPathCase> {
protected:
    void SetUp() override
    {
        const CGLCaps real = glCaps();
        if (GetParam().ati) {
            if (!(real.ATI_fragment_shader && real.ARB_vertex_program && real.ARB_multitexture))
                GTEST_SKIP() << "the driver offers no ATI bump path";
            CGLCaps ati;
            ati.ATI_fragment_shader = ati.ARB_vertex_program = ati.ARB_multitexture = true;
            overrideGLCaps(ati);
        } else if (GetParam().onePass) {
            if (!CBumpShaderOnePass::isSupported())
                GTEST_SKIP() << "the driver offers no one-pass bump path";
            CGLCaps one;
            one.ARB_shader_objects = one.ARB_vertex_shader = one.ARB_fragment_shader = true;
            one.ARB_vertex_program = one.ARB_multitexture = true;
            overrideGLCaps(one);
        } else {
            overrideGLCaps(CGLCaps());
        }
        // This test's window is a new context.
        CBumpShaderOnePass::forgetPrograms();
        setenv("ALSOFT_DRIVERS", "null", 0);
        m_pGame.reset(new CGame());
        g_pGame = m_pGame.get();
        m_pGame->m_iScreenWidth = m_Window.width();
        m_pGame->m_iScreenHeight = m_Window.height();
        m_pGame->loadResources();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }

    void TearDown() override { g_pGame = nullptr; }

    CGame& game() { return *m_pGame; }

    // An arena of half-size `size` with nothing in it.
    void bareLevel(double size, bool autoBorders)
    {
        CLevel& level = game().m_Level;
        level.reset();
        level.m_dSceneSize = size;
        level.m_MonstersStart.clear();
        level.m_bAutoBorders = autoBorders;
        level.rebuildBorders();
    }

    void oneLight(const CVertex& position, const CVertex& diffuse, const CVertex& ambient)
    {
        game().m_Lights.assign(3, CSceneLight());
        game().m_Lights[0].on = true;
        game().m_Lights[0].position = position;
        game().m_Lights[0].colour1 = diffuse;
        game().m_Lights[0].colour2 = ambient;
    }

    void lookAt(const CVertex& target, double yaw, double pitch, double distance)
    {
        game().m_CameraTarget = target;
        game().m_dCameraYaw = yaw;
        game().m_dCameraPitch = pitch;
        game().m_dCameraDistance = distance;
    }

    // The arena part of a frame, as the game composes it; the matrices of the
    // view are kept for project().
    void renderArena()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        game().setProjection();
        game().applyCameraView();
        glGetDoublev(GL_MODELVIEW_MATRIX, m_View);
        glGetDoublev(GL_PROJECTION_MATRIX, m_Projection);
        game().drawScene(false);
        game().drawLevelFloor();
        if (game().m_Level.m_bAutoBorders)
            game().drawCornerTowersLit();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    }

    // Window pixel of a world point in the last rendered view.
    void project(const CVertex& p, int& x, int& y) const
    {
        const GLint viewport[4] = {0, 0, m_Window.width(), m_Window.height()};
        double wx, wy, wz;
        gluProject(p.x, p.y, p.z, m_View, m_Projection, viewport, &wx, &wy, &wz);
        x = int(wx);
        y = int(wy);
    }

    CPixel pixel(int x, int y) const
    {
        const std::vector<unsigned char> rgba = m_Window.readPixel(x, y);
        CPixel p;
        p.r = rgba[0];
        p.g = rgba[1];
        p.b = rgba[2];
        return p;
    }

    CPixel pixelAt(const CVertex& world) const
    {
        int x, y;
        project(world, x, y);
        return pixel(x, y);
    }

    // The brightest pixel within `radius` pixels of a world point (thin tubes
    // may fall between pixel centres).
    CPixel brightestNear(const CVertex& world, int radius) const
    {
        int cx, cy;
        project(world, cx, cy);
        CPixel best;
        for (int y = cy - radius; y <= cy + radius; ++y)
            for (int x = cx - radius; x <= cx + radius; ++x)
                if (x >= 0 && y >= 0 && x < m_Window.width() && y < m_Window.height()) {
                    const CPixel p = pixel(x, y);
                    if (p.sum() > best.sum())
                        best = p;
                }
        return best;
    }

    CTestWindow m_Window{256, 256};
    std::unique_ptr<CGame> m_pGame;
    double m_View[16] = {0};
    double m_Projection[16] = {0};
};

inline CPolygon square(double cx, double cy, double half, bool counterClockwise)
{
    CPolygon p = {CVertex(cx - half, cy - half, 0), CVertex(cx + half, cy - half, 0),
                  CVertex(cx + half, cy + half, 0), CVertex(cx - half, cy + half, 0)};
    if (!counterClockwise)
        p = CPolygon(p.rbegin(), p.rend());
    return p;
}

}  // namespace scene_fixture

#endif

/*
 * Checks that geometry drawn from vertex arrays is lit like the same quad drawn with glBegin, on
 * the driver's own path and on the plain one. Both ways run through level, which draws one frame
 * and returns the red byte of the middle pixel. The capabilities are global state that decides
 * which shader and which arrays are used, so the tests that override them keep the driver's set
 * and put it back at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gfx/bump_shader_ati.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/shader_choice.h"
#include "gfx/simple_shader.h"
#include "gfx/surface_frame.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

// The screen-filling quad of the scene as two triangles in vertex arrays.
struct CQuadMesh {
    // Three numbers for each of six vertices. The corners (-1, -1) and (1, 1) appear twice because
    // both triangles use them.
    std::vector<double> position{-1, -1, -1, 1, -1, -1, 1, 1, -1, -1, -1, -1, 1, 1, -1, -1, 1, -1};
    std::vector<double> texcoord{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 1, 0, 0, 1, 0};
    std::vector<double> normal, tangent, binormal;
    CQuadMesh()
    {
        // The same frame as drawQuad sets once for the whole quad, repeated here for every vertex.
        for (int v = 0; v < 6; ++v) {
            normal.insert(normal.end(), {0, 0, 1});
            tangent.insert(tangent.end(), {1, 0, 0});
            binormal.insert(binormal.end(), {0, 1, 0});
        }
    }
    void draw() const
    {
        // The arrays are passed as pointers into the vectors' own storage, so the vectors must
        // stay unchanged until the draw is done.
        bindMeshArrays(position.data(), normal.data(), tangent.data(), binormal.data(), texcoord.data());
        glDrawArrays(GL_TRIANGLES, 0, 6);
        unbindMeshArrays();
    }
};

class ShaderSurfaceFrameTest : public ::testing::Test {
protected:
    void SetUp() override { shader_scene::setView(); }
    int level(IShader& shader, const CVertex& light, bool arrays)
    {
        shader.setLightPosition(light);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.begin();
        shader.setPass(0);
        if (arrays)
            m_Mesh.draw();
        else
            shader_scene::drawQuad();
        shader.end();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return m_Window.readPixel(32, 32)[0];
    }
    CTestWindow m_Window{64, 64};
    CQuadMesh m_Mesh;
};

TEST_F(ShaderSurfaceFrameTest, MeshArraysLightLikeImmediateGeometryOnEveryPath)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    const CGLCaps driver = glCaps();
    struct {
        const char* name;
        CGLCaps caps;
    } const paths[] = {{"driver's path", driver}, {"plain path", CGLCaps()}};
    for (const auto& p : paths) {
        SCOPED_TRACE(p.name);
        // The override has to come before the shader is created, because createBumpShader gives
        // null when the capabilities offer no bump path, and the plain shader then takes its
        // place.
        overrideGLCaps(p.caps);
        std::unique_ptr<IShader> shader;
        if (IBumpShader* bump = createBumpShader(colour, normalMap)) {
            // Without a specular colour no highlight can lift the red level, so the limits below
            // hold for bump and plain shaders alike.
            bump->setSpecular(CVertex(0, 0, 0));
            shader.reset(bump);
        } else {
            shader.reset(new CSimpleShader(colour));
        }
        shader->init();
        for (const CVertex& light : {CVertex(0, 0, 9), CVertex(0, 0, -20), CVertex(30, 0, 1)}) {
            const int immediate = level(*shader, light, false);
            const int arrays = level(*shader, light, true);
            EXPECT_NEAR(immediate, arrays, 3) << light.x << "," << light.y << "," << light.z;
        }
        // Agreement alone would also be reached by two black pictures, so the lit and unlit levels
        // are checked against fixed limits as well.
        EXPECT_GT(level(*shader, CVertex(0, 0, 9), true), 150);
        EXPECT_LT(level(*shader, CVertex(0, 0, -20), true), 60);
    }
    overrideGLCaps(driver);
}

TEST_F(ShaderSurfaceFrameTest, UnbindLeavesNoArrayEnabled)
{
    const CGLCaps driver = glCaps();
    for (const CGLCaps& caps : {driver, CGLCaps()}) {
        overrideGLCaps(caps);
        m_Mesh.draw();
        for (GLenum array : {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_TEXTURE_COORD_ARRAY})
            EXPECT_FALSE(glIsEnabled(array)) << array;
        // The driver's capabilities are asked here, not the overridden ones: the query function
        // depends on the real driver, and the attributes must be off after the plain path too.
        if (driver.ARB_vertex_program)
            for (GLuint attrib : {0u, 2u, 10u, 11u}) {
                // Starts at 1 so that a query which writes nothing fails the check.
                GLint enabled = 1;
                glGetVertexAttribivARB(attrib, GL_VERTEX_ATTRIB_ARRAY_ENABLED_ARB, &enabled);
                EXPECT_EQ(0, enabled) << attrib;
            }
    }
    overrideGLCaps(driver);
}

// The game keeps one plain material even on bump hardware: the surface frame
// must give it the conventional normal too.
TEST_F(ShaderSurfaceFrameTest, APlainShaderOnABumpPathIsStillLitThroughTheSurfaceFrame)
{
    if (bumpShaderPath() == SHADER_PATH_PLAIN)
        GTEST_SKIP() << "no bump path on this driver";
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    CSimpleShader shader(colour);
    // Leaves a current normal that faces away from the light. The quad can only come out bright if
    // drawQuad's surface frame replaces it.
    glNormal3d(0, 0, -1);
    EXPECT_GT(level(shader, CVertex(0, 0, 9), false), 150);
}

}  // namespace

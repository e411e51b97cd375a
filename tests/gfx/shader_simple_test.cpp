/*
 * Checks the simple shader on the plain path in two ways: by the colour of one pixel of a drawn
 * quad, and by the OpenGL state read back around its calls. The fixture gives each test a window
 * of its own and the shared scene's view, in which the quad faces the eye at z = -1. Light
 * positions and colours are set before begin(), and drawing or reading light state comes between
 * begin() and end().
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/camera_matrix.h"
#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/simple_shader.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

class ShaderSimpleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        overrideGLCaps(CGLCaps());  // the plain path: normals only
        shader_scene::setView();
    }
    // Returns the red channel (0 to 255) near the centre of the window, which the quad fills; red
    // is enough when texture and lights are grey.
    int litLevel(CSimpleShader& shader, const CVertex& light)
    {
        shader.setLightPosition(light);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.begin();
        shader.setPass(0);
        shader_scene::drawQuad();
        shader.end();
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        return m_Window.readPixel(32, 32)[0];
    }
    CTestWindow m_Window{64, 64};
};

TEST_F(ShaderSimpleTest, FixedFunctionLightIsBrighterFacingTheLight)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    CSimpleShader shader(colour);
    shader.init();
    shader.setAmbient(CVertex(0.1, 0.1, 0.1));
    // At the quad's corners the light's direction is (±1, ±1, 10), so the cosine to the normal is
    // about 0.99: nearly full diffuse light.
    const int facing = litLevel(shader, CVertex(0, 0, 9));
    // Only 0.5 in front of the quad's plane and 30 to the side: the cosine is about 0.5 / 30, or
    // 0.017, so hardly more than ambient light is left.
    const int grazing = litLevel(shader, CVertex(30, 0, -0.5));
    const int behind = litLevel(shader, CVertex(0, 0, -20));
    EXPECT_GT(facing, 150);
    EXPECT_GT(facing, grazing + 40);
    EXPECT_GE(grazing, behind);
    // Behind the surface only the ambient term remains.
    EXPECT_LT(behind, 60);
}

TEST_F(ShaderSimpleTest, BeginTexturesAndLightsAndEndRestoresTheEnableBits)
{
    const unsigned int colour = shader_scene::solidTexture(4, 255, 0, 0, 255);
    CSimpleShader shader(colour);
    shader.setDiffuse(CVertex(1, 1, 1));
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    // An enabled cube map takes precedence over a 2D texture in fixed-function texturing, so
    // begin() has to turn it off for the colour texture to show.
    glEnable(GL_TEXTURE_CUBE_MAP);
    shader.begin();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLint(colour), bound);
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    EXPECT_FLOAT_EQ(1.0f, position[3]);  // positional
    shader.end();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP));
    glDisable(GL_TEXTURE_CUBE_MAP);
}

TEST_F(ShaderSimpleTest, TheLightStaysWhereTheCameraPutsItWhateverTheModelDrawn)
{
    // An entity begins its shader under its own translation and rotation:
    // a light placed through that model-view would move and turn with a
    // rolling ball.
    const double camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.5, -1, -6, 1};
    loadCameraMatrix(camera);
    CSimpleShader shader(shader_scene::solidTexture(4, 255, 255, 255, 255));
    shader.setLightPosition(CVertex(2, 3, 4));
    glMatrixMode(GL_MODELVIEW);
    // The camera first, then the entity's own transform, so the current model-view differs from
    // the camera when begin() runs.
    glLoadMatrixd(camera);
    glTranslated(-3, 1, 0.2);
    glRotated(70, 1, 1, 0);
    shader.begin();
    GLfloat position[4];
    glGetLightfv(GL_LIGHT0, GL_POSITION, position);
    shader.end();
    loadCameraMatrix(nullptr);
    // OpenGL reports the position in eye space. The camera only translates, by (0.5, -1, -6), so
    // (2, 3, 4) becomes (2.5, 2, -2).
    EXPECT_NEAR(position[0], 2.5, 1e-5);
    EXPECT_NEAR(position[1], 2.0, 1e-5);
    EXPECT_NEAR(position[2], -2.0, 1e-5);
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(ShaderSimpleTest, TheTextureColourIsLitByTheDiffuseColour)
{
    const unsigned int colour = shader_scene::solidTexture(4, 255, 255, 255, 255);
    CSimpleShader shader(colour);
    shader.setDiffuse(CVertex(0, 1, 0));
    shader.setLightPosition(CVertex(0, 0, 9));
    shader.begin();
    shader_scene::drawQuad();
    shader.end();
    const std::vector<unsigned char> pixel = m_Window.readPixel(32, 32);
    // Not exactly 0, which leaves room for ambient light on the white texture.
    EXPECT_LT(pixel[0], 40);
    EXPECT_GT(pixel[1], 200);
}

TEST_F(ShaderSimpleTest, SetPassResetsTheTextureMatrixAndLeavesModelView)
{
    CSimpleShader shader(0);
    glMatrixMode(GL_TEXTURE);
    // A scale left behind here would stretch the texture coordinates of whatever is drawn next.
    glScaled(4, 2, 1);
    glMatrixMode(GL_MODELVIEW);
    shader.setPass(0);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    GLdouble m[16];
    glGetDoublev(GL_TEXTURE_MATRIX, m);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(k % 5 == 0 ? 1.0 : 0.0, m[k]) << k;
    EXPECT_EQ(1, shader.passCount());
    EXPECT_TRUE(shader.supportsAdditiveLighting());
}

}  // namespace

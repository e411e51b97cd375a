// The one-pass shader's alpha cut-off: fragments an alpha test of the same
// reference would drop go before they are lit, the others come out as
// without it; a constant alpha turns it off.

#include <gtest/gtest.h>

#include <vector>

#include "gfx/bump_shader_onepass.h"
#include "gfx/gl.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

class ShaderOnePassCutoffTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CBumpShaderOnePass::isSupported())
            GTEST_SKIP() << "the driver offers no one-pass path";
        shader_scene::setView();
        m_iNormalMap = shader_scene::flatNormalMap();
    }

    // The centre pixel after drawing the quad with a texture of this alpha,
    // with the alpha test GL_GREATER alphaTest if that is not negative.
    std::vector<unsigned char> drawn(unsigned char alpha, double cutoff, double alphaTest = -1,
                                     bool constantAlpha = false)
    {
        const unsigned int colour = shader_scene::solidTexture(4, 200, 150, 100, alpha);
        CBumpShaderOnePass shader(colour, m_iNormalMap);
        shader.init();
        shader.setLightPosition(CVertex(0, 0, 9));
        shader.setAmbient(CVertex(0.2, 0.2, 0.2));
        shader.setAlphaCutoff(cutoff);
        if (constantAlpha)
            shader.setConstantAlpha(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        if (alphaTest >= 0) {
            glEnable(GL_ALPHA_TEST);
            glAlphaFunc(GL_GREATER, float(alphaTest));
        }
        shader.begin();
        shader_scene::drawQuad();
        shader.end();
        glDisable(GL_ALPHA_TEST);
        EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
        glDeleteTextures(1, &colour);
        return m_Window.readPixel(32, 32);
    }

    CTestWindow m_Window{64, 64};
    unsigned int m_iNormalMap = 0;
};

TEST_F(ShaderOnePassCutoffTest, DropsWhatTheAlphaTestWouldAndKeepsTheRest)
{
    const std::vector<unsigned char> clear = {0, 0, 0, 0};
    EXPECT_NE(clear, drawn(25, -1)) << "without a cut-off the faint texel is drawn";
    EXPECT_EQ(clear, drawn(25, 0.2)) << "alpha 0.1 is at most 0.2";
    EXPECT_NE(clear, drawn(128, 0.2));
    // Around the reference too: the cut-off drops nothing the alpha test
    // keeps (at the reference itself the test, comparing as the colour
    // buffer stores alpha, drops more), and with both, as the covers are
    // drawn, the pixel is the alpha test's own.
    for (unsigned char alpha : {25, 50, 51, 52, 53, 128, 255}) {
        SCOPED_TRACE(int(alpha));
        const std::vector<unsigned char> tested = drawn(alpha, -1, 0.2);
        if (tested != clear) {
            EXPECT_EQ(tested, drawn(alpha, 0.2));
        }
        EXPECT_EQ(tested, drawn(alpha, 0.2, 0.2));
    }
    const std::vector<unsigned char> faint = drawn(25, -1), constant = drawn(25, 0.2, -1, true);
    EXPECT_EQ(std::vector<unsigned char>(faint.begin(), faint.begin() + 3),
              std::vector<unsigned char>(constant.begin(), constant.begin() + 3))
        << "a constant alpha: nothing to cut";
}

}  // namespace

/*
 * Draws a quad through CBumpShaderAmbientATI into a 64x64 window and compares pixels read back
 * with levels worked out from the lighting formula. The fixture opens the window and skips the
 * test where the driver lacks support. The drawing tests build textures and a shader, call init(),
 * set light and colours, then run begin(), drawQuad() and end() before readPixel(). Other tests
 * look at the GL bindings begin() leaves behind and at the process exit caused by a vertex program
 * that does not compile.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "gfx/bump_shader_ati.h"
#include "gfx/gl.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

class ShaderATITest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The query comes after the window member is built, so a GL context exists by then.
        // Skipping here keeps the test body from running, which is why the tests do not check for
        // support themselves.
        if (!CBumpShaderAmbientATI::isSupported())
            GTEST_SKIP() << "the driver offers no ATI bump path";
        shader_scene::setView();
    }
    // As a member, the window outlives the locals of a test body, so shaders are destroyed while
    // their GL context still exists.
    CTestWindow m_Window{64, 64};
};

struct CLightCase {
    const char* name;
    CVertex light;      // eye-space point (camera matrix at identity)
    double nDotL;       // the signed N.L of a flat normal map at the centre
    double ambient;
    double specular;    // grey level; N.H is 1 when lit from straight above
    unsigned char colour;
    unsigned char gloss;
};

// C (ambient + diffuse N.L) + specular gloss (N.H)^8 with diffuse 1, clamped.
double expectedLevel(const CLightCase& c)
{
    const double C = c.colour / 255.0;
    // A light behind the surface gives no highlight, whatever the specular colour.
    const double highlight = c.nDotL > 0 ? c.specular * (c.gloss / 255.0) : 0.0;
    // Example: colour 100, gloss 255, ambient 0, N.L 1 and specular 0.4 give 0.392 + 0.4 = 0.792,
    // level 202. With gloss 0 the highlight drops out and level 100 remains.
    return std::clamp(C * (c.ambient + c.nDotL) + highlight, 0.0, 1.0) * 255.0;
}

TEST_F(ShaderATITest, LightsAFlatNormalMapByTheSignedDiffuseAmbientAndSpecularTerms)
{
    // The last row exercises the sign of the diffuse term: 0.784 * (0.5 - 1) is negative and
    // clamps to 0.
    const CLightCase cases[] = {
        {"from straight above", CVertex(0, 0, 9), 1.0, 0.0, 0.0, 200, 255},
        {"from above with ambient", CVertex(0, 0, 9), 1.0, 0.2, 0.0, 150, 255},
        {"from above with specular on a glossy texel", CVertex(0, 0, 9), 1.0, 0.0, 0.4, 100, 255},
        {"from above with specular on a matt texel", CVertex(0, 0, 9), 1.0, 0.0, 0.4, 100, 0},
        {"facing away, darker than the ambient term", CVertex(0, 0, -20), -1.0, 0.5, 0.0, 200, 255},
    };
    const unsigned int normalMap = shader_scene::flatNormalMap();
    for (const CLightCase& c : cases) {
        SCOPED_TRACE(c.name);
        const unsigned int colour = shader_scene::solidTexture(4, c.colour, c.colour, c.colour, c.gloss);
        CBumpShaderAmbientATI shader(colour, normalMap);
        shader.init();
        shader.setLightPosition(c.light);
        shader.setAmbient(CVertex(c.ambient, c.ambient, c.ambient));
        shader.setDiffuse(CVertex(1, 1, 1));
        shader.setSpecular(CVertex(c.specular, c.specular, c.specular));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.begin();
        shader.setPass(0);
        shader_scene::drawQuad();
        shader.end();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());

        const std::vector<unsigned char> pixel = m_Window.readPixel(32, 32);
        const double expected = expectedLevel(c);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(expected, pixel[k], 8.0) << "channel " << k;
        // A diffuse term cut off at zero would leave the ambient level, 0.5 * 200 = 100. The
        // signed term has to pull the pixel below that.
        if (c.nDotL < 0) {
            EXPECT_LT(pixel[0], c.ambient * c.colour);
        }
        glDeleteTextures(1, &colour);
    }
}

TEST_F(ShaderATITest, OneShaderFollowsItsColoursFromDrawToDraw)
{
    // The game draws one shader once per light, with that light's colours.
    const unsigned int normalMap = shader_scene::flatNormalMap();
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    CBumpShaderAmbientATI shader(colour, normalMap);
    shader.init();
    shader.setLightPosition(CVertex(0, 0, 9));
    // init() has already run once, so new colours must take effect without another init(). The
    // last row repeats the first to show that nothing from the draws between is left over. The
    // expected levels are 200, 60, 151, 0 and 200.
    const CLightCase draws[] = {
        {"bright", CVertex(0, 0, 9), 1.0, 0.0, 0.0, 200, 255},
        {"ambient only", CVertex(0, 0, 9), 0.0, 0.3, 0.0, 200, 255},
        {"half diffuse and specular", CVertex(0, 0, 9), 0.5, 0.0, 0.2, 200, 255},
        {"dark", CVertex(0, 0, 9), 0.0, 0.0, 0.0, 200, 255},
        {"bright again", CVertex(0, 0, 9), 1.0, 0.0, 0.0, 200, 255},
    };
    for (const CLightCase& c : draws) {
        SCOPED_TRACE(c.name);
        // nDotL serves as the diffuse colour here. The light stays straight above, so the real N.L
        // is 1 and the product is the same.
        shader.setDiffuse(CVertex(c.nDotL, c.nDotL, c.nDotL));
        shader.setAmbient(CVertex(c.ambient, c.ambient, c.ambient));
        shader.setSpecular(CVertex(c.specular, c.specular, c.specular));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.begin();
        shader.setPass(0);
        shader_scene::drawQuad();
        shader.end();
        const double C = c.colour / 255.0;
        // Written out because expectedLevel() ties the highlight to nDotL > 0, and in this table
        // that field is a colour, not geometry. Gloss is 255, so specular counts in full: 0.784 *
        // 0.5 + 0.2 = 0.592, level 151.
        const double expected = std::clamp(C * (c.ambient + c.nDotL) + c.specular, 0.0, 1.0) * 255.0;
        EXPECT_NEAR(expected, m_Window.readPixel(32, 32)[0], 8.0);
    }
    glDeleteTextures(1, &colour);
}

TEST_F(ShaderATITest, DiffuseColourTintsTheLitSurface)
{
    const unsigned int colour = shader_scene::solidTexture(4, 255, 255, 255, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CBumpShaderAmbientATI shader(colour, normalMap);
    shader.init();
    shader.setLightPosition(CVertex(0, 0, 9));
    shader.setSpecular(CVertex(0, 0, 0));
    // On a white texel lit from straight above, the diffuse colour comes out unchanged: 1.0, 0.5
    // and 0.0 become 255, 127 and 0. Ambient is not set, so the dark blue channel also depends on
    // the class's default ambient.
    shader.setDiffuse(CVertex(1.0, 0.5, 0.0));
    shader.begin();
    shader_scene::drawQuad();
    shader.end();
    const std::vector<unsigned char> pixel = m_Window.readPixel(32, 32);
    EXPECT_NEAR(255, pixel[0], 8);
    EXPECT_NEAR(127, pixel[1], 8);
    EXPECT_NEAR(0, pixel[2], 8);
}

TEST_F(ShaderATITest, ConstantAlphaReplacesTextureAlphaOnlyForThatShader)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 100);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CBumpShaderAmbientATI constantAfterInit(colour, normalMap);
    CBumpShaderAmbientATI constantBeforeInit(colour, normalMap);
    CBumpShaderAmbientATI textureAlpha(colour, normalMap);
    // One shader gets its constant before init() and another after it, so both orders are tried.
    // The third keeps the alpha of its texture.
    constantBeforeInit.setConstantAlpha(0.2);
    constantAfterInit.init();
    constantBeforeInit.init();
    textureAlpha.init();
    constantAfterInit.setConstantAlpha(0.2);

    // The texture-alpha shader is drawn last, after both constant ones, so a constant leaking
    // through state shared by the class would show as 51 instead of 100.
    struct {
        const char* name;
        CBumpShaderAmbientATI* shader;
        double alpha;
    } const cases[] = {
        {"set after init (fragment shader rebuilt)", &constantAfterInit, 0.2},
        {"set before init", &constantBeforeInit, 0.2},
        {"another shader of the class", &textureAlpha, 100 / 255.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        c.shader->setLightPosition(CVertex(0, 0, 9));
        c.shader->begin();
        shader_scene::drawQuad();
        c.shader->end();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
        // 0.2 gives 51 and the texture's alpha gives 100. The window must have alpha bits, since
        // GL returns 255 when alpha is read from a buffer without them.
        EXPECT_NEAR(c.alpha * 255.0, m_Window.readPixel(32, 32)[3], 1.0);
    }
    EXPECT_FALSE(constantAfterInit.usesTextureAlpha());
    EXPECT_TRUE(textureAlpha.usesTextureAlpha());
}

TEST_F(ShaderATITest, BeginLeavesItsTexturesBoundOnUnitsZeroToThreeAndUnitZeroActive)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    CBumpShaderAmbientATI shader(colour, normalMap);
    shader.init();
    shader.begin();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(GL_TEXTURE0_ARB, active);
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_SHADER_ATI));
    // The cube map is expected on two units, 0 and 2. The binding query has to match the target of
    // the texture, as 2D and cube map bindings are separate on the same unit.
    const struct {
        GLenum unit, binding;
        unsigned int texture;
    } units[] = {
        {GL_TEXTURE0_ARB, GL_TEXTURE_BINDING_CUBE_MAP, shader.getCubeMap()},
        {GL_TEXTURE1_ARB, GL_TEXTURE_BINDING_2D, normalMap},
        {GL_TEXTURE2_ARB, GL_TEXTURE_BINDING_CUBE_MAP, shader.getCubeMap()},
        {GL_TEXTURE3_ARB, GL_TEXTURE_BINDING_2D, colour},
    };
    for (const auto& u : units) {
        // Binding queries answer for the active unit, so the unit has to be selected first.
        glActiveTextureARB(u.unit);
        GLint bound = 0;
        glGetIntegerv(u.binding, &bound);
        EXPECT_EQ(GLint(u.texture), bound) << "unit " << u.unit - GL_TEXTURE0_ARB;
    }
    // Puts back the active unit that begin() left, so end() starts from the state it would find
    // after a normal draw.
    glActiveTextureARB(GL_TEXTURE0_ARB);
    shader.end();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_PROGRAM_ARB));
    EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_SHADER_ATI));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(ShaderATITest, BumpScaleBuildsANormalMapThatTiltsTheShading)
{
    // A ramp in brightness gives tilted normals: the lit level then depends on
    // which side the light stands, unlike with a flat map.
    const int n = 16;
    std::vector<unsigned char> pixels(n * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            unsigned char* p = &pixels[(y * n + x) * 4];
            // x * 12 runs from 0 to 180 over the 16 columns, so it fits a byte. It does not vary
            // with y, which puts the slope along x, the axis on which the two lights differ.
            p[0] = p[1] = p[2] = static_cast<unsigned char>(x * 12);
            p[3] = 255;
        }
    CTexture image("ramp", n, n, true, pixels.data());
    const unsigned int colour = gltexUpload(image);
    // A double as second argument is a bump scale, from which the shader builds its own normal
    // map; an unsigned one would be the id of a finished map.
    CBumpShaderAmbientATI shader(colour, 10.0);
    shader.init();
    ASSERT_TRUE(shader.ownsNormalMap());
    shader.setSpecular(CVertex(0, 0, 0));
    int level[2];
    // Mirrored in x and low over the surface, so the tilt of the normals decides how much light
    // arrives from either side.
    const CVertex lights[2] = {CVertex(-5, 0, 0.5), CVertex(5, 0, 0.5)};
    for (int side = 0; side < 2; ++side) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.setLightPosition(lights[side]);
        shader.begin();
        shader_scene::drawQuad();
        shader.end();
        level[side] = m_Window.readPixel(40, 32)[0];
    }
    // Taking the absolute value leaves open which side is brighter; the test asks only for a clear
    // difference.
    EXPECT_GT(std::abs(level[0] - level[1]), 20) << level[0] << " vs " << level[1];
}

TEST_F(ShaderATITest, AVertexProgramThatDoesNotCompileEndsTheProcessWithItsDiagnostic)
{
    // The threadsafe style runs the test again in a fresh process, so the child opens its own
    // window instead of inheriting a forked GL context.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child must end with status 255 and print the heading, followed by text that names the
    // undeclared operand.
    EXPECT_EXIT(
        {
            GLuint program = 0;
            glGenProgramsARB(1, &program);
            glBindProgramARB(GL_VERTEX_PROGRAM_ARB, program);
            CBumpShaderAmbientATI::loadVertexProgramText("!!ARBvp1.0\nMOV result.position, bogus;\nEND\n");
        },
        ::testing::ExitedWithCode(255), "Vertex program compilation error \\(.*\\): \n.*bogus");
}

}  // namespace

namespace {

// A tilted normal map lit and seen from straight above: N.H is the normal's
// z, below 1, and the highlight alone (black texels of full gloss) shows the
// power it is raised to, (N.H)^8. The untilted map is the reference: the
// cube map's bytes make its H a hair shorter than 1.
TEST_F(ShaderATITest, HighlightFallsOffAsTheEighthPowerOfNDotH)
{
    const double PI = 3.14159265358979323846;
    const unsigned int colour = shader_scene::solidTexture(4, 0, 0, 0, 255);
    double reference = 0;
    // 0 has to stay first, because that round sets the reference by which the other angles are
    // scaled.
    for (const double degrees : {0.0, 20.0, 30.0, 40.0}) {
        SCOPED_TRACE(degrees);
        const double t = degrees * PI / 180;
        const unsigned char nx = static_cast<unsigned char>(std::lround(128 + 127 * std::sin(t)));
        // Example: at 30 degrees the cosine is 0.866, so nz becomes 128 + 110 = 238, and nDotH
        // below reads it back as 2 * 238 / 255 - 1 = 0.867.
        const unsigned char nz = static_cast<unsigned char>(std::lround(128 + 127 * std::cos(t)));
        const unsigned int normalMap = shader_scene::solidTexture(4, nx, 128, nz, 255, false);
        CBumpShaderAmbientATI shader(colour, normalMap);
        shader.init();
        shader.setLightPosition(CVertex(0, 0, 9));
        shader.setAmbient(CVertex(0, 0, 0));
        shader.setDiffuse(CVertex(1, 1, 1));
        shader.setSpecular(CVertex(1, 1, 1));
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.begin();
        shader.setPass(0);
        shader_scene::drawQuad();
        shader.end();
        ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
        const std::vector<unsigned char> pixel = m_Window.readPixel(32, 32);
        if (degrees == 0) {
            reference = pixel[0];
            ASSERT_GT(reference, 225) << "a full highlight when N.H is 1";
        }
        // The normal as the texture stores it, expanded back to [-1, 1].
        const double nDotH = 2 * nz / 255.0 - 1;
        // Example: 0.867 to the eighth is about 0.318, so a reference of 250 predicts a level near
        // 80. A fourth power would give about 141, far outside the tolerance of 8.
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(reference * std::pow(nDotH, 8), pixel[k], 8.0) << "channel " << k << ", N.H " << nDotH;
        glDeleteTextures(1, &normalMap);
    }
    glDeleteTextures(1, &colour);
}

}  // namespace

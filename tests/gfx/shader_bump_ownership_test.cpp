/*
 * Checks who deletes the normal map of a bump shader, by asking glIsTexture() about texture ids
 * after setTextures() and after destruction. A shader built from a colour texture and a scale
 * generates and owns its map; one built from two texture ids borrows both. The tests are typed, so
 * the same bodies run for the ATI and the NV class. They do not call init() or begin(), which
 * keeps them independent of the shader extensions.
 */
#include <gtest/gtest.h>

#include <memory>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/gl.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

// Construction, textures and their ownership are the same for both bump
// classes and use plain OpenGL only, so the NV class runs here as well.
namespace {

// Has no support check, unlike a fixture for drawing tests, because constructing these shaders
// needs no more than a GL context.
template <typename T>
class ShaderBumpOwnershipTest : public ::testing::Test {
protected:
    CTestWindow m_Window{64, 64};
};

using BumpClasses = ::testing::Types<CBumpShaderAmbientATI, CBumpShaderAmbientNV>;
TYPED_TEST_SUITE(ShaderBumpOwnershipTest, BumpClasses);

// Leaves the texture bound to GL_TEXTURE_2D on the active unit, so callers must not count on an
// earlier binding.
GLint textureParameter(unsigned int texture, GLenum name)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint value = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

TYPED_TEST(ShaderBumpOwnershipTest, BuildsItsOwnNormalMapFromTheColourTextureWithTrilinearFilters)
{
    const unsigned int colour = shader_scene::solidTexture(8, 90, 120, 200, 255);
    TypeParam shader(colour, -20.0);
    EXPECT_TRUE(shader.ownsNormalMap());
    EXPECT_EQ(colour, shader.getColourMap());
    const unsigned int normalMap = shader.getNormalMap();
    ASSERT_TRUE(glIsTexture(normalMap));
    EXPECT_NE(colour, normalMap);
    EXPECT_EQ(GL_LINEAR, textureParameter(normalMap, GL_TEXTURE_MAG_FILTER));
    EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, textureParameter(normalMap, GL_TEXTURE_MIN_FILTER));

    // A uniform colour has no relief: every normal is (0, 0, 1).
    std::unique_ptr<CTexture> normals(gltexTextureFromId(normalMap, GL_RGB));
    ASSERT_EQ(8, normals->m_iWidth);
    // 64 is the 8 * 8 texels of the map, which has the size of the colour texture. A zero
    // component is stored near 127 and a z of 1 near 255; the margin of one level allows for
    // rounding.
    for (int p = 0; p < 64; ++p) {
        EXPECT_NEAR(127, normals->m_pData[p * 3], 1);
        EXPECT_NEAR(127, normals->m_pData[p * 3 + 1], 1);
        EXPECT_GE(normals->m_pData[p * 3 + 2], 254);
    }
    EXPECT_TRUE(shader.usesTextureAlpha());
    EXPECT_EQ(1.0, shader.getConstantAlpha());
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TYPED_TEST(ShaderBumpOwnershipTest, SetTexturesDeletesTheGeneratedNormalMapOnceAndNeverTheCallersTextures)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int otherColour = shader_scene::solidTexture(4, 20, 200, 20, 255);
    const unsigned int firstMap = shader_scene::flatNormalMap();
    const unsigned int secondMap = shader_scene::flatNormalMap();
    {
        // The inner scope makes the destructor run before the final glIsTexture() checks.
        TypeParam shader(colour, 10.0);
        const unsigned int generated = shader.getNormalMap();
        ASSERT_TRUE(glIsTexture(generated));

        // Replacing an owned map deletes it at once, not at destruction. From here on the shader
        // only borrows its map.
        shader.setTextures(otherColour, firstMap);
        EXPECT_FALSE(glIsTexture(generated));
        EXPECT_FALSE(shader.ownsNormalMap());
        EXPECT_EQ(otherColour, shader.getColourMap());
        EXPECT_EQ(firstMap, shader.getNormalMap());
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, textureParameter(firstMap, GL_TEXTURE_MIN_FILTER));

        // The second change replaces a borrowed map, so firstMap has to survive it.
        shader.setTextures(colour, secondMap);
        EXPECT_TRUE(glIsTexture(firstMap));
        EXPECT_EQ(secondMap, shader.getNormalMap());
    }
    for (unsigned int texture : {colour, otherColour, firstMap, secondMap})
        EXPECT_TRUE(glIsTexture(texture)) << texture;
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TYPED_TEST(ShaderBumpOwnershipTest, HandingTheGeneratedMapBackMakesItTheCallers)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    unsigned int generated = 0;
    {
        TypeParam shader(colour, 10.0);
        generated = shader.getNormalMap();
        // The new map is the very one the shader owns. Deleting the old map without comparing ids
        // would leave the shader holding a dead texture, so ownership passes to the caller and the
        // texture stays.
        shader.setTextures(colour, generated);
        EXPECT_FALSE(shader.ownsNormalMap());
        EXPECT_TRUE(glIsTexture(generated));
    }
    EXPECT_TRUE(glIsTexture(generated));
}

TYPED_TEST(ShaderBumpOwnershipTest, TheDestructorDeletesOnlyAnOwnedNormalMap)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int given = shader_scene::flatNormalMap();
    unsigned int generated = 0;
    {
        TypeParam owning(colour, 8.0);
        TypeParam borrowing(colour, given);
        EXPECT_FALSE(borrowing.ownsNormalMap());
        EXPECT_EQ(given, borrowing.getNormalMap());
        // The id is noted while the shader lives, since the check after the scope can no longer
        // ask for it.
        generated = owning.getNormalMap();
    }
    EXPECT_FALSE(glIsTexture(generated));
    EXPECT_TRUE(glIsTexture(given));
    EXPECT_TRUE(glIsTexture(colour));
}

TYPED_TEST(ShaderBumpOwnershipTest, ConstantAlphaSwitchesTheAlphaSource)
{
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    TypeParam shader(colour, shader_scene::flatNormalMap());
    shader.setConstantAlpha(0.2);
    EXPECT_FALSE(shader.usesTextureAlpha());
    // The exact comparison requires the value to be kept as a double; 0.2 stored as a float would
    // not compare equal.
    EXPECT_EQ(0.2, shader.getConstantAlpha());
}

}  // namespace

/*
 * Checks the cube map that turns a direction into the colour of its unit vector, by reading faces
 * back from GL and decoding the bytes. A component c is stored as 127 + 128c with the fraction cut
 * off, and the expected bytes and the decoding both rest on that. The last test counts builds to
 * show that shaders of one class share a cube map while the two classes keep separate ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "gfx/bump_shader_ati.h"
#include "gfx/bump_shader_nv.h"
#include "gfx/gl.h"
#include "gfx/normal_cube_map.h"
#include "tests/gfx/shader_scene.h"
#include "tests/support/gl_window.h"

namespace {

std::vector<unsigned char> readFace(unsigned int texture, GLenum face, int n)
{
    std::vector<unsigned char> texels(size_t(n) * n * 3);
    glBindTexture(GL_TEXTURE_CUBE_MAP, texture);
    // Packs rows without padding, to match the n * n * 3 buffer. With the default alignment of 4,
    // a face of width 5 would write 16 bytes per row instead of 15 and run past the end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(face, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

TEST(ShaderCubeMapTest, PlusXFaceHoldsTheNormalisedDirectionsOfItsTexels)
{
    CTestWindow window(64, 64);
    CNormalCubeMap cubeMap(64);
    ASSERT_EQ(64, cubeMap.getFaceSize());
    const std::vector<unsigned char> face = readFace(cubeMap.getTexture(), GL_TEXTURE_CUBE_MAP_POSITIVE_X, 64);
    ASSERT_EQ(GLenum(GL_NO_ERROR), glGetError());
    const struct {
        int i, j;
        unsigned char rgb[3];
    } texels[] = {
        {31, 31, {254, 128, 128}},  // the middle: nearly +X
        {0, 0, {201, 200, 200}},    // the first texel: +X tilted towards +Y and +Z
    };
    for (const auto& t : texels) {
        const unsigned char* got = &face[(size_t(t.j) * 64 + t.i) * 3];
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(t.rgb[c], got[c]) << "texel (" << t.i << "," << t.j << ") component " << c;
    }
}

TEST(ShaderCubeMapTest, EveryTexelPointsAlongItsFaceDirection)
{
    CTestWindow window(64, 64);
    const int n = 8;
    CNormalCubeMap cubeMap(n);
    const GLenum faces[6] = {
        GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Y,
        GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, GL_TEXTURE_CUBE_MAP_POSITIVE_Z, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
    };
    // The face's major axis: +X, -X, +Y, -Y, +Z, -Z.
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    const int sign[6] = {1, -1, 1, -1, 1, -1};
    for (int f = 0; f < 6; ++f) {
        const std::vector<unsigned char> face = readFace(cubeMap.getTexture(), faces[f], n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const unsigned char* t = &face[(size_t(j) * n + i) * 3];
                double v[3], len2 = 0;
                for (int c = 0; c < 3; ++c) {
                    // Inverts the storage formula. Cutting the fraction shifts a component by less
                    // than 1/128, which changes the squared length by about 0.027 at most, hence
                    // the tolerance of 0.03.
                    v[c] = (t[c] - 127.0) / 128.0;
                    len2 += v[c] * v[c];
                }
                EXPECT_NEAR(1.0, len2, 0.03) << "face " << f << " texel " << i << "," << j;
                // The major component is smallest at a face corner, where it cannot fall below
                // 1/sqrt(3) = 0.577. A swapped or mirrored face would therefore fail the bound of
                // 0.5.
                EXPECT_GT(sign[f] * v[axis[f]], 0.5) << "face " << f << " texel " << i << "," << j;
            }
    }
}

TEST(ShaderCubeMapTest, ComponentBytesTruncateTowardZero)
{
    // The pair 0.0078 and 0.0079 sits on either side of 1/128, where the byte steps from 127 to
    // 128. At the lower end -1.0 must give 0, not wrap round to 255.
    const struct {
        double c;
        int byte;
    } cases[] = {{-1.0, 0}, {-0.999, 0}, {0.0, 127}, {0.0078, 127}, {0.0079, 128}, {0.999, 254}, {1.0, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(c.byte, CNormalCubeMap::componentByte(c.c)) << c.c;
}

TEST(ShaderCubeMapTest, EachBumpClassBuildsOneCubeMapSharedByAllItsShaders)
{
    CTestWindow window(64, 64);
    const unsigned int colour = shader_scene::solidTexture(4, 200, 200, 200, 255);
    const unsigned int normalMap = shader_scene::flatNormalMap();
    // The counter may already include builds from elsewhere in the process, so the test compares
    // against its starting value.
    const int before = CNormalCubeMap::buildCount();

    CBumpShaderAmbientATI firstATI(colour, normalMap);
    CBumpShaderAmbientATI secondATI(colour, 10.0);
    // Construction alone builds the map, as init() has not been called. The first shader is still
    // alive when the second is made, so the map is there to be shared.
    EXPECT_EQ(before + 1, CNormalCubeMap::buildCount());
    EXPECT_EQ(firstATI.getCubeMap(), secondATI.getCubeMap());

    CBumpShaderAmbientNV firstNV(colour, normalMap);
    CBumpShaderAmbientNV secondNV(colour, 10.0);
    EXPECT_EQ(before + 2, CNormalCubeMap::buildCount());
    EXPECT_EQ(firstNV.getCubeMap(), secondNV.getCubeMap());
    EXPECT_NE(firstATI.getCubeMap(), firstNV.getCubeMap());
    EXPECT_TRUE(glIsTexture(firstATI.getCubeMap()));
    EXPECT_TRUE(glIsTexture(firstNV.getCubeMap()));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

}  // namespace

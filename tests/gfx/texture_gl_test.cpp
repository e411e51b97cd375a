/*
 * Sends pixels through GL and back: textures are uploaded and read again by id, and a drawn
 * picture is captured from the screen and saved. Each test opens its window first, because the GL
 * calls need its context. The comparisons are exact, byte by byte, so row padding, swapped
 * channels or flipped rows would show.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/gl.h"
#include "gfx/texture.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace {

// Takes width * height * bytes per pixel without any padding between rows, the same tight layout
// as the pixels that were uploaded.
Pixels pixelsOf(const CTexture& t)
{
    return Pixels(t.m_pData, t.m_pData + size_t(t.m_iWidth) * t.m_iHeight * t.bytesPerPixel());
}

struct SUpload {
    int width, height;
    bool alpha;
};

class TextureUpload : public ::testing::TestWithParam<SUpload> {};

TEST_P(TextureUpload, ReadBackGivesTheUploadedPixels)
{
    CTestWindow window;
    const SUpload c = GetParam();
    Pixels pixels = numberedPixels(c.width, c.height, c.alpha ? 4 : 3);
    CTexture source("memory", c.width, c.height, c.alpha, pixels.data());
    const unsigned int id = gltexUpload(source);
    ASSERT_NE(id, 0u);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), id);
    GLint levels = 0;
    // Despite the variable's name this is the width of mipmap level 1, which is 0 when that level
    // was not made. For a 2 x 2 texture it is 1.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &levels);
    EXPECT_GT(levels, 0) << "mipmap levels are built";

    // The format asked for decides between 3 and 4 bytes per pixel, so it has to match the source
    // for the comparison.
    std::unique_ptr<CTexture> back(gltexTextureFromId(id, c.alpha ? GL_RGBA : GL_RGB));
    EXPECT_STREQ(back->m_szName, "gltexTextureFromId");
    EXPECT_TRUE(back->m_bDataOwner);
    EXPECT_EQ(back->m_bAlpha, c.alpha);
    ASSERT_EQ(back->m_iWidth, c.width);
    ASSERT_EQ(back->m_iHeight, c.height);
    EXPECT_EQ(pixelsOf(*back), pixels);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// 2 x 2 RGB has 6-byte rows: it catches a reader or an upload that assumes
// GL's default 4-byte row alignment.
INSTANTIATE_TEST_SUITE_P(Sizes, TextureUpload,
                         ::testing::Values(SUpload{2, 2, false}, SUpload{8, 4, false}, SUpload{4, 2, true},
                                           SUpload{1, 16, true}));

TEST(TextureUpload, GltexLoadUploadsAFile)
{
    CTestWindow window;
    CTempDir dir;
    const Pixels picture = numberedPixels(4, 4, 3);
    dir.write("t.tga", tgaFile(4, 4, 24, 0x20, picture));
    const unsigned int id = gltexLoad("t.tga");
    std::unique_ptr<CTexture> back(gltexTextureFromId(id, GL_RGB));
    EXPECT_EQ(pixelsOf(*back), picture);
}

TEST(ScreenCapture, HoldsTheViewportBottomRowFirst)
{
    CTestWindow window;
    // Off the window's origin and not square, so a capture that starts at (0, 0) or swaps the
    // sides is caught. A row of 30 RGB pixels has 90 bytes, not a multiple of 4, which tests the
    // row alignment too.
    glViewport(10, 20, 30, 40);
    // Multiples of 1/255 come back as exactly these byte values.
    glClearColor(51 / 255.0f, 102 / 255.0f, 153 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Red over the upper half of the viewport.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 0, 0);
    // With identity matrices y from 0 to 1 is the upper half of the viewport, rows 20 to 39 of the
    // capture. The clear before it ignores the viewport and fills the whole window.
    glRecti(-1, 0, 1, 1);

    std::unique_ptr<CTexture> shot(gltexTextureFromScreen(GL_RGB));
    EXPECT_STREQ(shot->m_szName, "gltexTextureFromScreen");
    EXPECT_TRUE(shot->m_bDataOwner);
    EXPECT_FALSE(shot->m_bAlpha);
    ASSERT_EQ(shot->m_iWidth, 30);
    ASSERT_EQ(shot->m_iHeight, 40);
    const unsigned char* bottom = shot->m_pData;
    const unsigned char* top = shot->m_pData + 39 * 30 * 3;
    for (int x = 0; x < 30; ++x) {
        EXPECT_EQ(bottom[x * 3 + 0], 51);
        EXPECT_EQ(bottom[x * 3 + 1], 102);
        EXPECT_EQ(bottom[x * 3 + 2], 153);
        EXPECT_EQ(top[x * 3 + 0], 255);
        EXPECT_EQ(top[x * 3 + 2], 0);
    }

    std::unique_ptr<CTexture> rgba(gltexTextureFromScreen(GL_RGBA));
    EXPECT_TRUE(rgba->m_bAlpha);
    EXPECT_EQ(rgba->m_pData[3], 255);
    EXPECT_EQ(rgba->m_pData[2], 153);

    // Saved as a screenshot, the picture reads back upright: red on top.
    CTempDir dir;
    saveTexture(*shot, "scrshot000.tga");
    std::unique_ptr<CTexture> file(loadTexture("scrshot000.tga"));
    // The loaded picture starts with its top row, the capture with its bottom row, so red is now
    // at byte 0 and the clear colour in row 39.
    EXPECT_EQ(file->m_pData[0], 255);
    EXPECT_EQ(file->m_pData[39 * 30 * 3 + 2], 153);
}

}  // namespace

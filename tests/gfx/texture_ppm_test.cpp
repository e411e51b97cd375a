/*
 * Writes small PPM files into a temporary directory, loads them with loadTexture and compares the
 * pixels, the alpha flag or the exact error text. ppmFile joins a text header to raw bytes,
 * CTempDir writes the result and the loader opens it by the same bare name, so the directory
 * object has to exist before either step. The refused files form a table whose rows each run as a
 * separate parameterised test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Returns "(loaded)" when nothing was thrown, so a file accepted by mistake fails the comparison
// with a readable value.
std::string loadError(const char* name)
{
    try {
        std::unique_ptr<CTexture> t(loadTexture(name));
    } catch (const CException& e) {
        return e.getMessage();
    }
    return "(loaded)";
}

TEST(PpmReader, GreyTypeGivesRgbaWithAlphaEqualToGrey)
{
    CTempDir dir;
    const Pixels grey = {0, 40, 128, 200, 255, 7};
    dir.write("g.ppm", ppmFile("P5\n# a comment\n# another\n3 2\n255\n", grey));
    // The capture covers the load alone. The 3x2 in the log line shows that the size was found
    // behind two comment lines.
    testing::internal::CaptureStderr();
    std::unique_ptr<CTexture> t(loadTexture("g.ppm"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading PPM image type 5 g.ppm 3x2\n");
    ASSERT_TRUE(t->m_bAlpha);
    ASSERT_EQ(t->m_iWidth, 3);
    ASSERT_EQ(t->m_iHeight, 2);
    // One stored byte becomes four equal ones: the 40 at index 1 must fill bytes 4 to 7.
    for (int i = 0; i < 6; ++i)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(t->m_pData[i * 4 + c], grey[i]) << "pixel " << i << " channel " << c;
}

TEST(PpmReader, ColourTypesKeepTheStoredBytesTopRowFirst)
{
    CTempDir dir;
    for (const int type : {6, 7}) {
        const int bpp = type == 6 ? 3 : 4;
        const Pixels body = numberedPixels(2, 3, bpp);
        dir.write("c.ppm", ppmFile("P" + std::to_string(type) + "\n2 3\n255\n", body));
        std::unique_ptr<CTexture> t(loadTexture("c.ppm"));
        EXPECT_EQ(t->m_bAlpha, type == 7);
        EXPECT_EQ(Pixels(t->m_pData, t->m_pData + body.size()), body);
    }
}

struct SBadPpm {
    const char* what;
    std::string bytes;
    const char* message;
};

class PpmRefused : public ::testing::TestWithParam<SBadPpm> {};

TEST_P(PpmRefused, WithItsMessage)
{
    CTempDir dir;
    dir.write("bad.ppm", GetParam().bytes);
    EXPECT_EQ(loadError("bad.ppm"), GetParam().message);
}

const char* const BAD_FORMAT = "Unable to load ppm bad.ppm (bad file format)";

// The short files miss their size by one byte: 2x2 colour needs 12 and gets 11, 2x2 grey needs 4
// and gets 3. The row's name goes into the test name unchanged, so it may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, PpmRefused,
    ::testing::Values(SBadPpm{"not_P", "Q6\n1 1\n255\nabc", "Unable to load ppm bad.ppm (bad id)"},
                      SBadPpm{"empty", "", "Unable to load ppm bad.ppm (bad id)"},
                      SBadPpm{"plain_text_type", "P3\n1 1\n255\n1 2 3\n", "Unable to load tga bad.ppm (unknow type 3)"},
                      SBadPpm{"size_not_numbers", "P6\nwide high\n255\nabc", BAD_FORMAT},
                      SBadPpm{"one_number", "P6\n1\n255\nabc", BAD_FORMAT},
                      SBadPpm{"only_comments", "P6\n# nothing else\n", BAD_FORMAT},
                      SBadPpm{"no_maximum_line", "P6\n1 1\n", BAD_FORMAT},
                      SBadPpm{"zero_width", "P6\n0 4\n255\n", BAD_FORMAT},
                      SBadPpm{"negative_height", "P6\n4 -4\n255\n", BAD_FORMAT},
                      SBadPpm{"absurd_size", "P6\n100000 100000\n255\nabc", BAD_FORMAT},
                      SBadPpm{"pixels_cut_short", "P6\n2 2\n255\n" + std::string(11, 'x'), BAD_FORMAT},
                      SBadPpm{"grey_cut_short", "P5\n2 2\n255\nxyz", BAD_FORMAT}),
    [](const ::testing::TestParamInfo<SBadPpm>& info) { return std::string(info.param.what); });

TEST(PpmReader, MissingFileIsReported)
{
    CTempDir dir;
    EXPECT_EQ(loadError("none.ppm"), "Unable to load ppm none.ppm");
}

}  // namespace

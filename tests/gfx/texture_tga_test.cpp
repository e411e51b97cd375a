/*
 * Checks reading and writing of TGA textures through real files in a temporary directory. For
 * reading, tgaFile lays out one top-row-first picture in a chosen row and pixel order and the
 * texture must hold that same picture again, while damaged headers and short files must end in an
 * exception. For writing, a buffer is saved, its bytes are inspected and the file is loaded back.
 * The CTempDir has to be created before the bare file names are used.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Copies the whole pixel block so that two textures, or a texture and a source picture, compare
// with a single ==.
Pixels pixelsOf(const CTexture& t)
{
    return Pixels(t.m_pData, t.m_pData + size_t(t.m_iWidth) * t.m_iHeight * t.bytesPerPixel());
}

std::string loadError(const char* name)
{
    try {
        std::unique_ptr<CTexture> t(loadTexture(name));
    } catch (const CException& e) {
        return e.getMessage();
    }
    return "(loaded)";
}

struct SRowOrder {
    int depth;
    unsigned char descriptor;
};

class TgaRowOrder : public ::testing::TestWithParam<SRowOrder> {};

TEST_P(TgaRowOrder, EveryStoredOrderLoadsTopRowFirstLeftmostFirst)
{
    CTempDir dir;
    const SRowOrder c = GetParam();
    // Width and height differ, so a reader that swaps them or steps rows by the wrong length
    // cannot reproduce the picture.
    const int w = 5, h = 3, bpp = c.depth / 8;
    const Pixels picture = numberedPixels(w, h, bpp);
    dir.write("p.tga", tgaFile(w, h, c.depth, c.descriptor, picture));

    std::unique_ptr<CTexture> t(loadTexture("p.tga"));
    EXPECT_NE(dynamic_cast<CTextureTGA*>(t.get()), nullptr);
    EXPECT_TRUE(t->m_bLoaded);
    EXPECT_EQ(t->m_bAlpha, c.depth == 32);
    EXPECT_EQ(t->m_iWidth, w);
    EXPECT_EQ(t->m_iHeight, h);
    EXPECT_EQ(pixelsOf(*t), picture);
}

// In tgaFile, 0x20 stores the top row first and 0x10 stores each row from right to left. The
// 24-bit entries cover all four combinations of the two.
INSTANTIATE_TEST_SUITE_P(Orders, TgaRowOrder,
                         ::testing::Values(SRowOrder{24, 0x00}, SRowOrder{24, 0x20}, SRowOrder{24, 0x10},
                                           SRowOrder{24, 0x30}, SRowOrder{32, 0x08}, SRowOrder{32, 0x28},
                                           SRowOrder{32, 0x38}));

TEST(TgaReader, BottomUpAndTopDownFilesGiveIdenticalBuffers)
{
    CTempDir dir;
    const Pixels picture = numberedPixels(4, 4, 3);
    dir.write("up.tga", tgaFile(4, 4, 24, 0x00, picture));
    dir.write("down.tga", tgaFile(4, 4, 24, 0x20, picture));
    // Guards the comparison below: if both files held the same bytes, equal buffers would prove
    // nothing about row order.
    EXPECT_NE(dir.read("up.tga"), dir.read("down.tga"));
    std::unique_ptr<CTexture> up(loadTexture("up.tga")), down(loadTexture("down.tga"));
    EXPECT_EQ(pixelsOf(*up), pixelsOf(*down));
}

TEST(TgaReader, SkipsTheIdFieldAndLogsTheImage)
{
    CTempDir dir;
    const Pixels picture = numberedPixels(3, 2, 4);
    // The id text is 14 characters long, so the pixels start at byte 32 instead of 18. A reader
    // that ignored the id length would take text for colours.
    dir.write("id.tga", tgaFile(3, 2, 32, 0x20, picture, 2, 0, "made by a test"));
    testing::internal::CaptureStderr();
    std::unique_ptr<CTexture> t(loadTexture("id.tga"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pixelsOf(*t), picture);
    EXPECT_EQ(log, "Loading TGA image id.tga 3x2 RGBA\n");
}

TEST(TgaReader, MissingFileIsReported)
{
    CTempDir dir;
    EXPECT_EQ(loadError("absent.tga"), "Unable to load tga absent.tga");
}

struct SBadTga {
    const char* what;
    std::string bytes;
};

class TgaRefused : public ::testing::TestWithParam<SBadTga> {};

TEST_P(TgaRefused, WithTheBadFormatMessage)
{
    CTempDir dir;
    dir.write("bad.tga", GetParam().bytes);
    EXPECT_EQ(loadError("bad.tga"), "Unable to load tga bad.tga (bad file format)");
}

const Pixels s_Four = numberedPixels(2, 2, 3);

// Drops the last cut bytes. The cut must not exceed the length: the unsigned subtraction would
// wrap and substr would then return the whole string.
std::string truncated(std::string bytes, size_t cut) { return bytes.substr(0, bytes.size() - cut); }

// Where size, depth and pixel count disagree, tgaFile appends the given bytes untouched, which is
// how these headers can lie. Negative sizes keep their low 16 bits, so -2 is stored as 65534. The
// header is cut to 17 of its 18 bytes, and the last row announces a one-byte id but ends right
// after the header.
INSTANTIATE_TEST_SUITE_P(
    Files, TgaRefused,
    ::testing::Values(SBadTga{"run-length encoded", tgaFile(2, 2, 24, 0, s_Four, 10)},
                      SBadTga{"colour-mapped", tgaFile(2, 2, 24, 0, s_Four, 2, 1)},
                      SBadTga{"colour-mapped image type", tgaFile(2, 2, 24, 0, s_Four, 1)},
                      SBadTga{"16 bits", tgaFile(2, 2, 16, 0, Pixels(8, 1))},
                      SBadTga{"zero width", tgaFile(0, 2, 24, 0, {})},
                      SBadTga{"zero height", tgaFile(2, 0, 24, 0, {})},
                      SBadTga{"negative width", tgaFile(-2, 2, 24, 0, {})},
                      SBadTga{"negative height", tgaFile(2, -300, 24, 0, {})},
                      SBadTga{"absurd width", tgaFile(20000, 1, 24, 0, {})},
                      SBadTga{"pixel block cut short", truncated(tgaFile(2, 2, 24, 0, s_Four), 1)},
                      SBadTga{"header cut short", tgaFile(2, 2, 24, 0, s_Four).substr(0, 17)},
                      SBadTga{"empty file", ""},
                      SBadTga{"id field past the end", tgaFile(2, 2, 24, 0, s_Four, 2, 0, "x").substr(0, 18)}),
    [](const ::testing::TestParamInfo<SBadTga>& info) {
        // Test names allow no spaces or hyphens, so "16 bits" becomes "16_bits". Two descriptions
        // must still differ after this replacement.
        std::string n = info.param.what;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

// The writer stores the buffer's rows in their given order under descriptor 0, which means bottom
// row first. The reader therefore turns them over: with h = 4, loaded row 0 must equal source row
// 3.
TEST(TgaWriter, SavedFileLoadsWithRowsReversedAndSourceUntouched)
{
    CTempDir dir;
    for (const bool alpha : {false, true}) {
        const int w = 3, h = 4, bpp = alpha ? 4 : 3;
        Pixels source = numberedPixels(w, h, bpp);
        const Pixels original = source;
        CTexture texture("memory", w, h, alpha, source.data());
        testing::internal::CaptureStderr();
        saveTexture(texture, "saved.tga");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Saving TGA image saved.tga 3x4 ... done\n");
        EXPECT_EQ(source, original);

        const std::string file = dir.read("saved.tga");
        ASSERT_EQ(file.size(), 18u + size_t(w) * h * bpp);
        EXPECT_EQ(file[2], 2);
        EXPECT_EQ(file[16], alpha ? 32 : 24);
        EXPECT_EQ(file[17], 0);
        EXPECT_EQ(static_cast<unsigned char>(file[18]), source[2]) << "pixels are stored B, G, R";

        std::unique_ptr<CTexture> back(loadTexture("saved.tga"));
        EXPECT_EQ(back->m_bAlpha, alpha);
        const size_t row = size_t(w) * bpp;
        for (int y = 0; y < h; ++y)
            EXPECT_TRUE(std::equal(back->m_pData + y * row, back->m_pData + (y + 1) * row,
                                   source.data() + (h - 1 - y) * row))
                << "row " << y;
    }
}

TEST(TgaWriter, OtherExtensionRefusedAndUnwritablePathReported)
{
    CTempDir dir;
    Pixels source = numberedPixels(2, 2, 3);
    CTexture texture("memory", 2, 2, false, source.data());
    try {
        // The extension check on saving is case-sensitive, so capitals are refused as an unknown
        // type.
        saveTexture(texture, "shot.TGA");
        ADD_FAILURE() << "saved under a capital extension";
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "libTexture - (save) Unknown file type (shot.TGA)");
    }
    try {
        saveTexture(texture, "no/such/dir/shot.tga");
        ADD_FAILURE() << "a file that cannot be written is reported";
    } catch (const CException& e) {
        EXPECT_STREQ(e.getMessage(), "Unable to write no/such/dir/shot.tga (No such file or directory)");
    }
    EXPECT_FALSE(std::ifstream("no/such/dir/shot.tga").good());
}

}  // namespace

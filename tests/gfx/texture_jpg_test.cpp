/*
 * Writes small JPEG files, loads them through loadTexture and checks the decoded pixels or the
 * error text. Broken input is made from a valid file, by cutting it short or by patching the size
 * in its header, so the reader gets past the start before it meets the fault. Failures are
 * compared by message through loadError.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

// A texture that does load is freed at once by the unique_ptr, and the text returned then matches
// none of the error messages.
std::string loadError(const char* name)
{
    try {
        std::unique_ptr<CTexture> t(loadTexture(name));
    } catch (const CException& e) {
        return e.getMessage();
    }
    return "(loaded)";
}

// Smooth enough that a quality-95 JPEG keeps every channel close.
Pixels gradient(int w, int h, int components)
{
    Pixels p;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // At the 24 x 16 size or smaller no value leaves the byte range: x * 8 reaches 184, y
            // * 8 reaches 120 and 200 - x * 4 falls to 108. A one-component picture keeps only the
            // first value.
            const unsigned char rgb[] = {static_cast<unsigned char>(x * 8), static_cast<unsigned char>(y * 8),
                                         static_cast<unsigned char>(200 - x * 4)};
            p.insert(p.end(), rgb, rgb + components);
        }
    return p;
}

TEST(JpgReader, ColourAndGreyPicturesDecodeToRgbTopRowFirst)
{
    CTempDir dir;
    const int w = 24, h = 16;
    for (const int components : {3, 1}) {
        const Pixels picture = gradient(w, h, components);
        ASSERT_TRUE(writeJpeg("p.jpg", w, h, components, picture));
        // The capture has to start before the load, because the reader reports the name and size
        // on stderr while loading.
        testing::internal::CaptureStderr();
        std::unique_ptr<CTexture> t(loadTexture("p.jpg"));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Loading JPG image p.jpg 24x16\n");
        auto* jpg = dynamic_cast<CTextureJPG*>(t.get());
        ASSERT_NE(jpg, nullptr);
        EXPECT_FALSE(t->m_bAlpha);
        ASSERT_EQ(t->m_iWidth, w);
        ASSERT_EQ(t->m_iHeight, h);
        EXPECT_EQ(jpg->m_iRowBytes, w * 3);
        int worst = 0;
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < 3; ++c) {
                // A grey picture has one value per pixel, and the reader must repeat it in red,
                // green and blue.
                const int expected = picture[i * components + (components == 3 ? c : 0)];
                worst = std::max(worst, std::abs(t->m_pData[i * 3 + c] - expected));
            }
        // JPEG is lossy, so the worst channel may be off by a little; swapped channels or rows
        // would differ by far more.
        EXPECT_LE(worst, 12) << components << " component(s)";
    }
}

TEST(JpgReader, CorruptFilesGiveTheBadFormatError)
{
    CTempDir dir;
    ASSERT_TRUE(writeJpeg("good.jpg", 16, 16, 3, gradient(16, 16, 3)));
    const std::string good = dir.read("good.jpg");
    const std::string cases[] = {
        "this is no jpeg at all",
        good.substr(0, 2),                           // start marker only
        good.substr(0, 4) + std::string(64, '\x7f'), // garbage after the marker
        "",
    };
    for (const std::string& bytes : cases) {
        dir.write("bad.jpg", bytes);
        EXPECT_EQ(loadError("bad.jpg"), "Unable to load bad.jpg (bad file format)") << bytes.size() << " bytes";
    }
}

// A few hundred bytes can claim a picture of gigabytes: the header's size
// is refused before the decoder allocates anything for it.
TEST(JpgReader, ClaimedSizeIsCappedBeforeDecoding)
{
    CTempDir dir;
    for (const bool progressive : {false, true}) {
        ASSERT_TRUE(writeJpeg("small.jpg", 16, 16, 3, gradient(16, 16, 3), progressive));
        const std::string small = dir.read("small.jpg");
        // Finds the frame header, whose marker is FF C0 in a baseline file and FF C2 in a
        // progressive one. Both kinds are tried because each has its own decoding path.
        const size_t sof = small.find(progressive ? "\xff\xc2" : "\xff\xc0");
        ASSERT_NE(sof, std::string::npos);
        struct Case {
            int width, height;
            bool loads;
        } cases[] = {
            {16384, 16384, false},  // every side within the limit, the total far beyond
            {4096, 4097, false},
            {16385, 1, false},
            {64, 48, true},  // the same file claiming a little more decodes (grey fill)
        };
        for (const Case& c : cases) {
            std::string bytes = small;
            // After the marker come two length bytes and one precision byte, so height starts at
            // offset 5 and width at 7, each with the high byte first. A height of 4097 is written
            // as 0x10, 0x01.
            bytes[sof + 5] = char(c.height >> 8);
            bytes[sof + 6] = char(c.height & 0xff);
            bytes[sof + 7] = char(c.width >> 8);
            bytes[sof + 8] = char(c.width & 0xff);
            dir.write("claim.jpg", bytes);
            const std::string error = loadError("claim.jpg");
            if (c.loads) {
                EXPECT_EQ(error, "(loaded)") << c.width << "x" << c.height;
            } else {
                // 16385 x 1 is a tiny picture in total, so its refusal shows that a single side is
                // limited as well as the pixel count.
                EXPECT_EQ(error, "Unable to load claim.jpg (bad file format)") << c.width << "x" << c.height;
            }
        }
    }
}

TEST(JpgReader, MissingFileIsReported)
{
    CTempDir dir;
    // A file that cannot be opened gives the message without the format note, so the two failures
    // can be told apart.
    EXPECT_EQ(loadError("gone.jpg"), "Unable to load gone.jpg");
}

}  // namespace

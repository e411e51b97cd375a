/*
 * Tests the texture code that needs no GL: choosing a reader by extension, converting paths,
 * owning or wrapping pixel buffers, writing alpha and computing normal maps. Images are either
 * small files written into a temporary directory and loaded by relative name, or buffers handed
 * straight to CTexture. Expected failures go through errorOf, which turns the exception into its
 * message so that the exact text can be compared.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/temp_dir.h"

namespace {

// Catches CException only; another exception type escapes and fails the test. The fixed text for a
// call that did not throw makes the comparison fail with a readable message.
template <typename F>
std::string errorOf(F f)
{
    try {
        f();
    } catch (const CException& e) {
        return e.getMessage();
    }
    return "(no error)";
}

// An owning in-memory image, as the read-backs make them.
std::unique_ptr<CTexture> ownedImage(int w, int h, bool alpha, const Pixels& pixels)
{
    unsigned char* data = new unsigned char[pixels.size()];
    std::copy(pixels.begin(), pixels.end(), data);
    std::unique_ptr<CTexture> t(new CTexture("memory", w, h, alpha, data));
    // The constructor just wraps the buffer it is given and leaves this flag false. Setting it
    // hands the new[] block to the texture, which would otherwise leak.
    t->m_bDataOwner = true;
    return t;
}

TEST(TextureDispatch, ExtensionChoosesTheReaderCaseSensitively)
{
    CTempDir dir;
    dir.write("a.tga", tgaFile(1, 1, 24, 0, {1, 2, 3}));
    // The file exists and its content is valid, so the error expected for it below can only be
    // about the extension.
    dir.write("A.TGA", tgaFile(1, 1, 24, 0, {1, 2, 3}));
    dir.write("b.ppm", "P6\n1 1\n255\nabc");
    std::unique_ptr<CTexture> tga(loadTexture("a.tga")), ppm(loadTexture("b.ppm"));
    EXPECT_NE(dynamic_cast<CTextureTGA*>(tga.get()), nullptr);
    EXPECT_NE(dynamic_cast<CTexturePPM*>(ppm.get()), nullptr);
    EXPECT_EQ(errorOf([] { delete loadTexture("A.TGA"); }), "libTexture - (load) Unknown file type (A.TGA)");
    // The message shows the path with forward slashes, so the conversion happens before the
    // extension is judged.
    EXPECT_EQ(errorOf([] { delete loadTexture("texs\\picture.png"); }),
              "libTexture - (load) Unknown file type (texs/picture.png)");
}

TEST(TextureDispatch, PathsAreConvertedBeforeOpening)
{
    CTempDir dir;
    dir.write("sub/c.tga", tgaFile(1, 1, 24, 0, {9, 8, 7}));
    std::unique_ptr<CTexture> t(loadTexture("sub\\c.tga"));
    EXPECT_STREQ(t->m_szName, "sub/c.tga");
    EXPECT_EQ(t->m_pData[0], 9);
}

TEST(OSAdapterPaths, BothSeparatorsBecomeTheHostOneUpTo1023Characters)
{
    EXPECT_STREQ(OSAdapter::convertPath("a\\b/c\\\\d"), "a/b/c//d");
    // Keeps the pointer, not a copy, and so sees the text of the next call. A caller that needs
    // the result for longer has to copy it first.
    const char* first = OSAdapter::convertPath("one");
    OSAdapter::convertPath("two");
    EXPECT_STREQ(first, "two") << "the result lives in one shared buffer";

    // 1023 characters and the terminating zero make 1024 bytes; one more character throws instead
    // of being cut.
    const std::string longest(1023, 'x');
    EXPECT_EQ(std::string(OSAdapter::convertPath(longest.c_str())), longest);
    const std::string tooLong(1024, 'x');
    EXPECT_EQ(errorOf([&] { OSAdapter::convertPath(tooLong.c_str()); }), "OSAdapter::String too long");

    // Converting in place does not go through the shared buffer, so the length limit does not
    // apply.
    std::string inPlace = std::string(2000, '\\') + "end";
    OSAdapter::convertPathInPlace(&inPlace[0]);
    EXPECT_EQ(inPlace, std::string(2000, '/') + "end");
}

TEST(TextureNames, LongNamesAreCutToTheFieldAndLongFileNamesRefused)
{
    CTempDir dir;
    unsigned char pixel[3] = {1, 2, 3};
    const std::string name(300, 'n');
    CTexture wrapped(name.c_str(), 1, 1, false, pixel);
    EXPECT_EQ(std::string(wrapped.m_szName), name.substr(0, 255));

    // A cut name would open some other file: refuse it as unopenable.
    const std::string file = std::string(260, 'f') + ".tga";
    // The name has 264 characters. The message carries the first 255 of them, so even the
    // extension is missing from it.
    EXPECT_EQ(errorOf([&] { CTextureTGA t(file.c_str()); }), "Unable to load tga " + file.substr(0, 255));
}

TEST(ReferenceTexture, UnloadThrowsAndDestructionLeavesTheBuffer)
{
    // The vector keeps ownership throughout. The inner scope ends the texture's life before the
    // last comparison, so a destructor that wrote to the buffer would be noticed.
    Pixels buffer = numberedPixels(2, 2, 4);
    const Pixels original = buffer;
    {
        CTexture reference("ref", 2, 2, true, buffer.data());
        EXPECT_TRUE(reference.m_bLoaded);
        EXPECT_FALSE(reference.m_bDataOwner);
        EXPECT_EQ(errorOf([&] { reference.unload(); }),
                  "Cannot unload a reference texture: it is not the texture object that has loaded data !");
        EXPECT_EQ(reference.m_pData, buffer.data());
    }
    EXPECT_EQ(buffer, original);
}

TEST(TextureAlpha, FunctorsGiveTheirValues)
{
    EXPECT_EQ(CTexture::alpha_zero()(10, 20, 30), 0);
    EXPECT_EQ(CTexture::alpha_one()(10, 20, 30), 255);
    EXPECT_EQ(CTexture::alpha_const(77)(10, 20, 30), 77);
    // The tolerance comes first, then the key colour. Each channel is compared on its own and the
    // limit is inclusive: 105 against 100 is within 5 and gives 0, while 106 gives 255 although
    // green and blue match exactly.
    const CTexture::alpha_color key(5, 100, 50, 200);
    EXPECT_EQ(key(100, 50, 200), 0);
    EXPECT_EQ(key(105, 45, 195), 0);
    EXPECT_EQ(key(106, 50, 200), 255);
    EXPECT_EQ(key(100, 44, 200), 255);
    EXPECT_EQ(key(100, 50, 206), 255);
}

TEST(TextureAlpha, ApplyAlphaReplacesAnyAlphaAndKeepsColours)
{
    const Pixels rgba = numberedPixels(3, 2, 4);
    auto t = ownedImage(3, 2, true, rgba);
    t->applyAlpha(CTexture::alpha_const(42));
    ASSERT_TRUE(t->m_bAlpha);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->m_pData[i * 4 + 0], rgba[i * 4 + 0]);
        EXPECT_EQ(t->m_pData[i * 4 + 2], rgba[i * 4 + 2]);
        EXPECT_EQ(t->m_pData[i * 4 + 3], 42);
    }
}

TEST(TextureAlpha, ColorKeyWithToleranceMakesDarkPixelsTransparent)
{
    const Pixels rgb = {0, 0, 0, 10, 10, 10, 11, 0, 0, 0, 10, 11, 200, 5, 5, 3, 9, 1};
    // With tolerance 10 every channel must be at most 10: (10, 10, 10) still turns transparent,
    // but (0, 10, 11) stays opaque because of its blue alone.
    const unsigned char expected[] = {0, 0, 255, 255, 255, 0};
    auto t = ownedImage(6, 1, false, rgb);
    t->setAlphaFromColor(0, 0, 0, 10);
    ASSERT_TRUE(t->m_bAlpha);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(t->m_pData[i * 4 + 3], expected[i]) << "pixel " << i;
        EXPECT_EQ(t->m_pData[i * 4 + 0], rgb[i * 3 + 0]);
    }
}

TEST(TextureAlpha, ReferenceTextureGetsItsOwnBufferAndLeavesTheWrappedOne)
{
    Pixels buffer = {0, 0, 0, 9, 9, 9};
    const Pixels original = buffer;
    CTexture t("ref", 2, 1, false, buffer.data());
    // Two RGB pixels take 6 bytes and two RGBA pixels 8, so the result cannot fit into the wrapped
    // buffer. With tolerance 0 only the exactly black pixel becomes transparent.
    t.setAlphaFromColor(0, 0, 0, 0);
    EXPECT_TRUE(t.m_bDataOwner);
    EXPECT_NE(t.m_pData, buffer.data());
    EXPECT_EQ(t.m_pData[3], 0);
    EXPECT_EQ(t.m_pData[7], 255);
    EXPECT_EQ(buffer, original);
}

TEST(TextureAlpha, AlphaMapTakesTheMapsRedAndBlackTurnsTransparentFirst)
{
    CTempDir dir;
    // The map as a file with 4 bytes per pixel; an RGB map works the same.
    const Pixels map = {10, 99, 99, 1, 20, 99, 99, 2, 30, 99, 99, 3, 40, 99, 99, 4};
    dir.write("map.tga", tgaFile(2, 2, 32, 0x20, map));
    auto t = ownedImage(2, 2, false, {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    t->loadAlphaMap("map.tga");
    ASSERT_TRUE(t->m_bAlpha);
    for (int i = 0; i < 4; ++i) {
        // Green, blue and the map's own alpha hold other values than red, so reading the wrong
        // channel would show.
        EXPECT_EQ(t->m_pData[i * 4 + 3], map[i * 4]);
        EXPECT_EQ(t->m_pData[i * 4 + 0], i);
    }

    auto rgbMap = ownedImage(2, 2, false, {5, 0, 0, 6, 0, 0, 7, 0, 0, 8, 0, 0});
    // A second map replaces the alpha of the first: bytes 3 and 15, the first and last pixel's
    // alpha, go from 10 and 40 to 5 and 8.
    t->setAlphaMap(*rgbMap);
    EXPECT_EQ(t->m_pData[3], 5);
    EXPECT_EQ(t->m_pData[15], 8);

    // 4 x 1 has as many pixels as 2 x 2, so comparing pixel counts would not be enough to refuse
    // it.
    auto wide = ownedImage(4, 1, false, Pixels(12, 1));
    EXPECT_EQ(errorOf([&] { t->setAlphaMap(*wide); }), "Alpha map and texture should have same size !");
}

TEST(NormalMap, UniformImageIsFlatAndKeepsAlpha)
{
    for (const bool alpha : {false, true}) {
        const int bpp = alpha ? 4 : 3;
        Pixels flat;
        for (int i = 0; i < 12; ++i) {
            const unsigned char px[] = {90, 60, 30, static_cast<unsigned char>(i * 20)};
            flat.insert(flat.end(), px, px + bpp);
        }
        auto t = ownedImage(4, 3, alpha, flat);
        // Without any brightness difference the normal is (0, 0, 1) at any scale, and 127 * c +
        // 128 gives the bytes 128, 128, 255. The alpha differs from pixel to pixel, so a shifted
        // or overwritten one is caught.
        t->computeNormalMap(20);
        EXPECT_EQ(t->m_bAlpha, alpha);
        for (int i = 0; i < 12; ++i) {
            EXPECT_EQ(t->m_pData[i * bpp + 0], 128);
            EXPECT_EQ(t->m_pData[i * bpp + 1], 128);
            EXPECT_EQ(t->m_pData[i * bpp + 2], 255);
            if (alpha) {
                EXPECT_EQ(t->m_pData[i * bpp + 3], i * 20);
            }
        }
    }
}

unsigned char expectedByte(double c)
{
    // The clamp comes before the cast, which then drops the fraction rather than rounding.
    const double v = std::fmin(255.0, std::fmax(0.0, 127.0 * c + 128.0));
    return static_cast<unsigned char>(v);
}

TEST(NormalMap, NeighboursWrapToTheNextRowAndFromLastRowToFirst)
{
    // Brightness ramps along the buffer: p -> 10 p, on a 3 x 2 image.
    const int w = 3, h = 2, n = w * h;
    Pixels ramp;
    for (int p = 0; p < n; ++p)
        ramp.insert(ramp.end(), 3, static_cast<unsigned char>(10 * p));
    const double scale = -12.5;
    auto t = ownedImage(w, h, false, ramp);
    t->computeNormalMap(scale);
    for (int p = 0; p < n; ++p) {
        // Neighbours are counted along the buffer, not within the row: pixel 2 ends the first row
        // and its right neighbour is pixel 3, the start of the second. Below pixel 3 comes pixel
        // (3 + 3) % 6 = 0.
        const double right = 10.0 * ((p + 1) % n), lower = 10.0 * ((p + w) % n), here = 10.0 * p;
        // For the last pixel x = (0 - 50) * -12.5 / 255 = 2.45 and y = (20 - 50) * -12.5 / 255 =
        // 1.47. The length is 3.03, so X becomes 127 * 0.81 + 128, cut to 230.
        double x = (right - here) * scale / 255, y = (lower - here) * scale / 255, z = 1;
        const double l = std::sqrt(x * x + y * y + z * z);
        EXPECT_EQ(t->m_pData[p * 3 + 0], expectedByte(x / l)) << "pixel " << p;
        EXPECT_EQ(t->m_pData[p * 3 + 1], expectedByte(y / l)) << "pixel " << p;
        EXPECT_EQ(t->m_pData[p * 3 + 2], expectedByte(z / l)) << "pixel " << p;
    }
    // The last pixel's right neighbour is the first (brightness 0): a steep
    // drop, which the negative scale turns into a strongly positive X.
    EXPECT_GT(t->m_pData[(n - 1) * 3], 200);
}

TEST(NormalMap, ByteIsTruncatedFrom127TimesComponentPlus128)
{
    // Slopes of +1 and -1: normals (+-0.7071, 0, 0.7071); 127 * 0.7071 + 128 = 217.8.
    auto t = ownedImage(2, 1, false, {0, 0, 0, 255, 255, 255});
    // With a single row the pixel below is the pixel itself, so Y stays at 128. The second pixel's
    // right neighbour wraps to the first, which gives the slope -1 and 128 - 89.8 = 38.2, cut to
    // 38.
    t->computeNormalMap(1.0);
    const unsigned char expected[] = {217, 128, 217, 38, 128, 217};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(t->m_pData[i], expected[i]) << "byte " << i;
}

}  // namespace

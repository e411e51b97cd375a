// texgen is run as a program, the way the build runs it. The tests run with
// the game directory (build/game) as working directory, so the tool is found
// at ../tools/texgen/texgen beside it in the build tree.

#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct CExpected {
    const char* m_szName;
    int m_iWidth, m_iHeight;
};

// Every file the game reads from texs/ with the size it is drawn at.
const CExpected FILES[] = {
    {"sol.tga", 256, 256}, {"sol_alpha.tga", 256, 256},
    {"pillar_big.tga", 256, 256}, {"pillar.tga", 256, 256}, {"fence.tga", 256, 256},
    {"mireloft_relief.tga", 512, 256}, {"mireloft_relief_alpha.tga", 512, 256},
    {"hero.tga", 256, 128}, {"hero_alpha.tga", 256, 128},
    {"ball.tga", 256, 128}, {"ball_alpha.tga", 256, 128},
    {"monster.tga", 256, 128}, {"monster_alpha.tga", 256, 128},
    {"monster_cover.tga", 256, 128}, {"monster_cover_alpha.tga", 256, 128},
    {"cV.tga", 128, 128}, {"cO.tga", 128, 128}, {"cR.tga", 128, 128},
    {"cB.tga", 128, 128}, {"cI.tga", 128, 128}, {"cX.tga", 128, 128},
    {"V.tga", 128, 128}, {"O.tga", 128, 128}, {"R.tga", 128, 128},
    {"B.tga", 128, 128}, {"I.tga", 128, 128}, {"X.tga", 128, 128},
    {"font.tga", 0, 0},  // a strip whose width follows from the glyphs
};

fs::path texgenPath()
{
    return fs::absolute(fs::current_path() / ".." / "tools" / "texgen" / "texgen");
}

int runTexgen(const fs::path& tool, const std::string& args)
{
    const std::string cmd = "\"" + tool.string() + "\" " + args + " 2>texgen_stderr.txt";
    return std::system(cmd.c_str());
}

// Runs the tool into ./out of the current (temporary) directory.
fs::path generate(const fs::path& tool, const std::string& dir = "out")
{
    fs::create_directory(dir);
    EXPECT_EQ(0, runTexgen(tool, dir));
    return fs::absolute(dir);
}

std::string readBytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::unique_ptr<CTexture> load(const fs::path& p)
{
    return std::unique_ptr<CTexture>(loadTexture(p.string().c_str()));
}

bool isPowerOfTwo(int v)
{
    return v > 0 && (v & (v - 1)) == 0;
}

const unsigned char* pixel(const CTexture& t, int x, int y)
{
    return t.m_pData + (static_cast<size_t>(y) * t.m_iWidth + x) * t.bytesPerPixel();
}

bool inked(const unsigned char* p)
{
    return p[0] || p[1] || p[2];
}

class TexgenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Tool = texgenPath();
        ASSERT_TRUE(fs::exists(m_Tool)) << m_Tool << " not built";
        m_pDir = std::make_unique<CTempDir>();
    }
    fs::path m_Tool;
    std::unique_ptr<CTempDir> m_pDir;
};

}

TEST_F(TexgenTest, TwoRunsWriteTheSameBytes)
{
    const fs::path a = generate(m_Tool, "a"), b = generate(m_Tool, "b");
    for (const CExpected& f : FILES) {
        const std::string first = readBytes(a / f.m_szName);
        ASSERT_FALSE(first.empty()) << f.m_szName;
        EXPECT_TRUE(first == readBytes(b / f.m_szName)) << f.m_szName << " differs between runs";
    }
}

TEST_F(TexgenTest, EveryFileIsAnUncompressedPowerOfTwoTga)
{
    const fs::path out = generate(m_Tool);
    for (const CExpected& f : FILES) {
        SCOPED_TRACE(f.m_szName);
        const std::string bytes = readBytes(out / f.m_szName);
        ASSERT_GE(bytes.size(), 18u);
        const auto u8 = [&](int i) { return static_cast<unsigned char>(bytes[i]); };
        EXPECT_EQ(0, u8(0));   // no ID field
        EXPECT_EQ(0, u8(1));   // no colour map
        EXPECT_EQ(2, u8(2));   // uncompressed true colour
        EXPECT_EQ(24, u8(16)); // every map is RGB; alpha comes from the *_alpha maps
        const int w = u8(12) | (u8(13) << 8), h = u8(14) | (u8(15) << 8);
        EXPECT_EQ(18u + static_cast<size_t>(w) * h * 3, bytes.size());

        std::unique_ptr<CTexture> t;
        ASSERT_NO_THROW(t = load(out / f.m_szName));
        EXPECT_FALSE(t->m_bAlpha);
        EXPECT_TRUE(isPowerOfTwo(t->m_iWidth)) << t->m_iWidth;
        EXPECT_TRUE(isPowerOfTwo(t->m_iHeight)) << t->m_iHeight;
        if (f.m_iWidth) {
            EXPECT_EQ(f.m_iWidth, t->m_iWidth);
            EXPECT_EQ(f.m_iHeight, t->m_iHeight);
        }
    }
}

// Reads the strip the way the game's font does: runs of inked columns, the
// double quote's two strokes counted as one glyph, rows used up to (not
// including) the last inked row.
TEST_F(TexgenTest, FontStripHoldsTheNinetyFourGlyphsAndTheTwoMarks)
{
    const std::unique_ptr<CTexture> t = load(generate(m_Tool) / "font.tga");
    ASSERT_FALSE(t->m_bAlpha);

    int bottom = -1;
    for (int y = 0; y < t->m_iHeight; ++y)
        for (int x = 0; x < t->m_iWidth; ++x)
            if (inked(pixel(*t, x, y)))
                bottom = y;
    ASSERT_GT(bottom, 20);

    struct CRun {
        int m_iLeft, m_iRight;
    };
    std::vector<CRun> runs;
    bool bPrev = false;
    for (int x = 0; x <= t->m_iWidth; ++x) {
        bool bInk = false;
        for (int y = 0; x < t->m_iWidth && y < t->m_iHeight && !bInk; ++y)
            bInk = inked(pixel(*t, x, y));
        if (bInk && !bPrev)
            runs.push_back({x, x});
        if (!bInk && bPrev)
            runs.back().m_iRight = x;
        bPrev = bInk;
    }
    ASSERT_EQ(97u, runs.size()) << "94 glyphs, the double quote in two strokes, the middle dot, the em dash";
    // After '~': the middle dot, narrower than the hyphen, then the em dash,
    // wider than it (run 13 is '-': the quote's second stroke is run 2).
    const auto width = [&](size_t i) { return runs[i].m_iRight - runs[i].m_iLeft; };
    EXPECT_LT(width(95), width(13));
    EXPECT_GT(width(96), width(13));

    // Every glyph shows ink in the rows the game draws, and the two strokes
    // of the quote lie close together (they are one glyph).
    for (size_t i = 0; i < runs.size(); ++i) {
        bool bVisible = false;
        for (int x = runs[i].m_iLeft; x < runs[i].m_iRight && !bVisible; ++x)
            for (int y = 0; y < bottom && !bVisible; ++y)
                bVisible = pixel(*t, x, y)[0] > 128;
        EXPECT_TRUE(bVisible) << "run " << i;
    }
    EXPECT_LT(runs[2].m_iLeft - runs[1].m_iRight, 12);

    // The glyph cells keep the font's proportions when the widest glyph
    // (its run plus the separating column) is as wide as the used rows.
    int widest = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
        const int width = (i == 1 ? runs[2].m_iRight : runs[i].m_iRight) - runs[i].m_iLeft + 1;
        widest = std::max(widest, width);
        if (i == 1)
            ++i;
    }
    EXPECT_EQ(bottom, widest);
}

TEST_F(TexgenTest, TitleLettersStandOnPureBlackWithoutNearBlackPixels)
{
    const fs::path out = generate(m_Tool);
    for (const char* letter : {"V", "O", "R", "B", "I", "X"}) {
        SCOPED_TRACE(letter);
        const std::unique_ptr<CTexture> colour = load(out / (std::string("c") + letter + ".tga"));
        const std::unique_ptr<CTexture> relief = load(out / (std::string(letter) + ".tga"));
        ASSERT_EQ(colour->m_iWidth, relief->m_iWidth);
        ASSERT_EQ(colour->m_iHeight, relief->m_iHeight);

        int letterPixels = 0, agreeing = 0, nearBlack = 0, borderInk = 0;
        const int w = colour->m_iWidth, h = colour->m_iHeight;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const unsigned char* c = pixel(*colour, x, y);
                const int brightest = std::max(c[0], std::max(c[1], c[2]));
                const bool bLetter = brightest > 0;
                // The title keys out pixels within 1 of black; a letter
                // pixel anywhere near that would punch a hole.
                if (bLetter && brightest < 40)
                    ++nearBlack;
                if (bLetter && (x == 0 || y == 0 || x == w - 1 || y == h - 1))
                    ++borderInk;
                letterPixels += bLetter;
                agreeing += bLetter == (pixel(*relief, x, y)[0] > 64);
            }
        }
        EXPECT_EQ(0, nearBlack);
        EXPECT_EQ(0, borderInk);
        EXPECT_GT(letterPixels, w * h / 10);
        EXPECT_LT(letterPixels, w * h * 2 / 3);
        // The relief is the same shape as the colour letter.
        EXPECT_GT(agreeing, w * h * 97 / 100);
    }
}

TEST_F(TexgenTest, AlphaMapsCutWhereTheGameExpectsIt)
{
    const fs::path out = generate(m_Tool);
    const auto share = [](const CTexture& t, int lo, int hi) {
        int n = 0;
        for (int y = 0; y < t.m_iHeight; ++y)
            for (int x = 0; x < t.m_iWidth; ++x)
                n += pixel(t, x, y)[0] >= lo && pixel(t, x, y)[0] <= hi;
        return static_cast<double>(n) / (t.m_iWidth * t.m_iHeight);
    };
    // The monster's cage: open holes (alpha at most 0.2 fails the alpha
    // test) between solid bars.
    const std::unique_ptr<CTexture> cover = load(out / "monster_cover_alpha.tga");
    EXPECT_GT(share(*cover, 0, 51), 0.3);
    EXPECT_GT(share(*cover, 200, 255), 0.2);
    // The floor reflects over most of its surface (the reflection is
    // multiplied by this map), darker in the grout.
    const std::unique_ptr<CTexture> floor = load(out / "sol_alpha.tga");
    EXPECT_GT(share(*floor, 110, 255), 0.7);
    EXPECT_GT(share(*floor, 0, 80), 0.03);
    // The intro's relief keeps its background out of the highlights.
    const std::unique_ptr<CTexture> logo = load(out / "mireloft_relief_alpha.tga");
    EXPECT_GT(share(*logo, 0, 0), 0.4);
    EXPECT_GT(share(*logo, 250, 255), 0.05);
}

TEST_F(TexgenTest, BadArgumentsFailWithAMessage)
{
    struct CCase {
        const char* m_szArgs;
    };
    const CCase cases[] = {
        {""},                            // no output directory
        {"out extra"},                   // two of them
        {"--bogus out"},                 // unknown option
        {"missing/dir"},                 // the directory does not exist
        {"out --font no_such_font.ttf"}, // the font cannot be read
    };
    fs::create_directory("out");
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.m_szArgs);
        EXPECT_NE(0, runTexgen(m_Tool, c.m_szArgs));
        EXPECT_FALSE(readBytes("texgen_stderr.txt").empty());
    }
}

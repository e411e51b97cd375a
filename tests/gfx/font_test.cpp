/*
 * Checks how CFont turns a TGA strip of glyphs into a grid image, character widths and display
 * lists, and how it then measures and draws text with them. SStrip paints a strip whose glyph
 * columns are known, and a font built from that file is compared with the same SStrip, so the
 * expected numbers come from the painted columns. Strips that must be refused go through
 * fontError, which hands back the exception's text. The drawing tests read the frame back and look
 * it up through SFrame. A window has to exist before a font is built, because building one creates
 * GL objects.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "gfx/gl.h"
#include "gfx/texture.h"
#include "math/exception.h"
#include "tests/gfx/texture_test_files.h"
#include "tests/support/gl_window.h"
#include "tests/support/temp_dir.h"

namespace {

// Rows 10 and 11 stay black under the inked rows 0 to 9.
const int STRIP_HEIGHT = 12;
const int INKED_ROWS = 10;

struct SGlyph {
    int left, right;  // inked columns [left, right)
};

// A strip of `count` white glyphs 2 to 4 columns wide, each over rows 0 to 9,
// one black column apart; the second glyph (the double quote) is drawn as two
// 2-column strokes with 2 black columns between them.
struct SStrip {
    std::vector<SGlyph> glyphs;
    // Starts at 1 so that column 0 is black and the first glyph has an edge on its left. With no
    // glyphs the strip is that single black column.
    int width = 1;
    Pixels pixels;

    // Places all glyphs first and paints them second, because the row length of the pixel buffer
    // is the final width. The first three glyphs take columns 1 to 2, 4 to 9 and 11 to 14.
    SStrip(int count, int depth = 24)
    {
        for (int i = 0; i < count; ++i) {
            const int w = i == 1 ? 6 : 2 + i % 3;
            glyphs.push_back({width, width + w});
            width += w + 1;
        }
        // At 32 bits a pixel has four bytes, of which only the first three are painted; the fourth
        // stays 0.
        const int bpp = depth / 8;
        pixels.assign(size_t(width) * STRIP_HEIGHT * bpp, 0);
        for (int i = 0; i < count; ++i)
            for (int x = glyphs[i].left; x < glyphs[i].right; ++x) {
                // The quote spans columns 4 to 9, so 6 and 7 stay black. This gap is wider than
                // the single column between glyphs, yet the font has to take both strokes as one
                // character.
                if (i == 1 && (x == glyphs[i].left + 2 || x == glyphs[i].left + 3))
                    continue;
                for (int y = 0; y < INKED_ROWS; ++y)
                    for (int c = 0; c < 3; ++c)
                        pixels[(size_t(y) * width + x) * bpp + c] = 255;
            }
    }

    // The depth must be the one given to the constructor, which sized the pixel buffer for it.
    std::string file(int depth = 24) const { return tgaFile(width, STRIP_HEIGHT, depth, 0x20, pixels); }
};

// Returns a marker instead of failing when the font builds, so a strip that is wrongly accepted
// shows up as a readable difference between two strings.
std::string fontError(const char* file)
{
    try {
        CFont font(file, true);
    } catch (const CException& e) {
        return e.getMessage();
    }
    return "(built)";
}

TEST(FontBuild, ScansTheStripIntoGlyphsWithATwoStrokeQuote)
{
    CTestWindow window;
    CTempDir dir;
    const SStrip strip(94);
    dir.write("font.tga", strip.file());
    CFont font("font.tga", true);

    EXPECT_EQ(font.m_iTop, 0);
    EXPECT_EQ(font.m_iBottom, INKED_ROWS - 1) << "the last inked row is the strip's spacing line, not drawn";
    EXPECT_EQ(font.m_iMaxWidth, 7) << "the quote: 6 columns and one spacing column";
    const int side = 10 * INKED_ROWS;  // glyph rows 0 to INKED_ROWS - 2, plus one
    ASSERT_NE(font.m_pImage, nullptr);
    EXPECT_STREQ(font.m_pImage->m_szName, "font_internal");
    EXPECT_EQ(font.m_pImage->m_iWidth, side);
    EXPECT_EQ(font.m_pImage->m_iHeight, side);
    EXPECT_TRUE(font.m_pImage->m_bDataOwner);
    EXPECT_TRUE(font.m_pImage->m_bAlpha) << "colour key";
    // Codes are handed out from 33 in strip order, so 'A' (65) is glyph 32 and 2 + 32 % 3 = 4
    // columns wide. Its stored width includes one spacing column: (4 + 1) / 100 = 0.05 of the
    // image.
    for (int c = 33; c <= 126; ++c) {
        const SGlyph& g = strip.glyphs[c - 33];
        EXPECT_EQ(font.m_dLeft[c], g.left) << char(c);
        EXPECT_EQ(font.m_dRight[c], g.right) << char(c);
        EXPECT_DOUBLE_EQ(font.m_dWidth[c], (g.right - g.left + 1) / double(side)) << char(c);
    }
    EXPECT_DOUBLE_EQ(font.m_dMaxWidth, 7.0 / side);
    // A space has no ink to scan; it gets half the width of the widest glyph.
    EXPECT_DOUBLE_EQ(font.m_dWidth[' '], 3.5 / side);
    EXPECT_DOUBLE_EQ(font.m_dBottom, double(INKED_ROWS - 1) / side);
    EXPECT_EQ(font.m_dWidth[127], 0);
    EXPECT_EQ(font.m_dWidth['\n'], 0);
    // A code's list is the base plus the code less 32, so offset 0 is the space and 94 the tilde.
    EXPECT_TRUE(glIsList(font.m_iListBase));
    EXPECT_TRUE(glIsList(font.m_iListBase + 94));
    EXPECT_TRUE(glIsTexture(font.m_iTexture));
}

TEST(FontBuild, GlyphsAreCopiedIntoTheirGridCells)
{
    CTestWindow window;
    CTempDir dir;
    dir.write("font.tga", SStrip(94).file());
    const CFont font("font.tga", false);
    EXPECT_FALSE(font.m_pImage->m_bAlpha);
    // The grid has ten cells a side, so glyph n of the strip lands in column n % 10 and row n /
    // 10. For 'A', glyph 32, that is column 2 and row 3.
    const int side = font.m_pImage->m_iWidth, cell = side / 10;
    // Reads the red byte only, which is enough for a strip that is black and white.
    const auto at = [&](int x, int y) { return font.m_pImage->m_pData[(size_t(y) * side + x) * 3]; };
    // 'A' (65) sits in cell column 2, row 3, 4 columns wide, rows 0 to 8 (the
    // last inked row of the strip is not copied).
    const int x0 = 2 * cell, y0 = 3 * cell;
    EXPECT_EQ(at(x0, y0), 255);
    EXPECT_EQ(at(x0 + 3, y0 + INKED_ROWS - 2), 255);
    EXPECT_EQ(at(x0 + 4, y0), 0);
    EXPECT_EQ(at(x0, y0 + INKED_ROWS - 1), 0);
    // The quote (34) keeps its gap: cell column 1, row 0.
    EXPECT_EQ(at(cell + 1, 0), 255);
    // The strokes fill cell columns 0 to 1 and 4 to 5, with the gap at 2 and 3.
    EXPECT_EQ(at(cell + 2, 0), 0);
    EXPECT_EQ(at(cell + 4, 0), 255);
}

struct SBadFont {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must differ from row to row.
    const char* what;
    int glyphs;
    int depth;
    const char* message;
};

class FontRefused : public ::testing::TestWithParam<SBadFont> {};

TEST_P(FontRefused, WithItsMessage)
{
    CTestWindow window;
    CTempDir dir;
    const SBadFont c = GetParam();
    // The counting messages quote this file name, so the two must change together.
    dir.write("strip.tga", SStrip(c.glyphs, c.depth).file(c.depth));
    EXPECT_EQ(fontError("strip.tga"), c.message);
}

// A strip is accepted with 94 glyphs, or with 96 when both marks follow. At 95 the count is held
// against 96, so one mark alone is refused as too few. Codes start at 33, so 240 glyphs would run
// up to code 272, which no longer fits a byte.
INSTANTIATE_TEST_SUITE_P(
    Strips, FontRefused,
    ::testing::Values(SBadFont{"too_few", 93, 24, "Pas assez de caracteres dans la font strip.tga (93/94) !"},
                      SBadFont{"none", 0, 24, "Pas assez de caracteres dans la font strip.tga (0/94) !"},
                      SBadFont{"one_mark_short", 95, 24, "Pas assez de caracteres dans la font strip.tga (95/96) !"},
                      SBadFont{"one_past_the_marks", 97, 24, "Trop de caracteres dans la font strip.tga (97/96) !"},
                      SBadFont{"past_code_255", 240, 24, "Trop de caracteres dans la font strip.tga !"},
                      SBadFont{"alpha_layer", 94, 32, "Font with alpha layer not yet supported. Sorry."}),
    [](const ::testing::TestParamInfo<SBadFont>& info) { return std::string(info.param.what); });

// The two marks after '~' take the codes after the ASCII glyphs; texts name
// them in UTF-8, and a font without them measures and draws nothing for them.
TEST(FontBuild, TheMiddleDotAndTheEmDashFollowTheTilde)
{
    CTestWindow window;
    CTempDir dir;
    const SStrip strip(96);
    dir.write("marks.tga", strip.file());
    dir.write("ascii.tga", SStrip(94).file());
    const CFont marks("marks.tga", true);
    const CFont ascii("ascii.tga", true);
    EXPECT_EQ(marks.m_iLastGlyph, CFont::GLYPH_EM_DASH);
    EXPECT_EQ(ascii.m_iLastGlyph, 126);
    const int side = marks.m_pImage->m_iWidth;
    for (const int c : {int(CFont::GLYPH_MIDDLE_DOT), int(CFont::GLYPH_EM_DASH)}) {
        const SGlyph& g = strip.glyphs[c - 33];
        EXPECT_EQ(marks.m_dLeft[c], g.left) << c;
        EXPECT_DOUBLE_EQ(marks.m_dWidth[c], (g.right - g.left + 1) / double(side)) << c;
        EXPECT_TRUE(glIsList(marks.m_iListBase + (c - 32))) << c;
    }
    // DEL is dropped from the input because its code, 127, is the one the middle dot takes. The
    // expected literal is split because a hex escape swallows every hex digit after it: "\x7fb"
    // would not end at 7f.
    EXPECT_EQ(CFont::glyphCodes("a\u00b7b\u2014c\u00e9\x7f"), std::string("a\x7f" "b\x80" "c"))
        << "the marks become their codes; other characters and DEL are dropped";
    double dot = 0, dash = 0, none = 0, h = 0;
    marks.measureText(1.0, "\u00b7", dot, h);
    marks.measureText(1.0, "\u2014", dash, h);
    // The dot is strip glyph 94, 3 columns wide, and the dash glyph 95, 4 columns wide. With the
    // spacing column they measure 4/7 and 5/7 at size 1.
    EXPECT_DOUBLE_EQ(dot, marks.m_dWidth[CFont::GLYPH_MIDDLE_DOT] / marks.m_dMaxWidth);
    EXPECT_DOUBLE_EQ(dash, marks.m_dWidth[CFont::GLYPH_EM_DASH] / marks.m_dMaxWidth);
    EXPECT_GT(dot, 0);
    ascii.measureText(1.0, "\u00b7\u2014", none, h);
    EXPECT_EQ(none, 0.0);
}

TEST(FontBuild, ImageErrorsPassThrough)
{
    CTestWindow window;
    CTempDir dir;
    // The image loader's exception has to leave the constructor as it is, with no message about
    // glyph counts in its place.
    EXPECT_EQ(fontError("missing.tga"), "Unable to load tga missing.tga");
}

class FontMeasure : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Dir.write("font.tga", SStrip(94).file());
        m_Font.reset(new CFont("font.tga", true));
    }
    void measure(const char* text, double size = 2.0)
    {
        m_Font->measureText(size, text, m_dW, m_dH);
    }
    // Members are destroyed in reverse order, so the font goes while the window is still there.
    CTestWindow m_Window;
    CTempDir m_Dir;
    std::unique_ptr<CFont> m_Font;
    // No measurement here expects -1, so a call that wrote nothing would be noticed.
    double m_dW = -1, m_dH = -1;
};

TEST_F(FontMeasure, LinesAndWidths)
{
    // '!' is 2 columns + 1, '"' 7 (the widest), 'A' 4 + 1: in glyph units 3/7, 1, 5/7.
    measure("!\"A");
    EXPECT_DOUBLE_EQ(m_dW, 2.0 * (3.0 + 7.0 + 5.0) / 7.0);
    EXPECT_DOUBLE_EQ(m_dH, 2.0);

    measure("A\nAAA\nA");
    // The longest line gives the width, three times 5/7, and the three lines give the height.
    EXPECT_DOUBLE_EQ(m_dW, 2.0 * 15.0 / 7.0);
    EXPECT_DOUBLE_EQ(m_dH, 6.0);

    double w = 0, h = 0;
    // A line break at the end of the text opens no new line, so the height stays that of one.
    measure("AAA");
    m_Font->measureText(2.0, "AAA\n", w, h);
    EXPECT_DOUBLE_EQ(w, m_dW);
    EXPECT_DOUBLE_EQ(h, m_dH);

    measure("A\n\nA");
    EXPECT_DOUBLE_EQ(m_dH, 4.0) << "two line breaks in a row separate two lines";

    for (const int n : {1, 4, 9}) {
        measure(std::string(n, ' ').c_str(), 3.0);
        EXPECT_DOUBLE_EQ(m_dW, n * 0.5 * 3.0);
    }

    measure("\x7f\x01\xe9", 3.0);
    EXPECT_EQ(m_dW, 0.0) << "codes without a glyph measure nothing";
    measure("");
    EXPECT_EQ(m_dH, 0.0);
}

// Frame read back bottom row first; (u, v) in the 0..1 orthographic view with v down.
struct SFrame {
    std::unique_ptr<CTexture> shot;
    int size;
    // Rows are counted from the bottom in the shot, so v is flipped: at size 256, v = 0.1 reads
    // row 255 - 25 = 230. Both u and v must be at least 0 and below 1, or the index leaves the
    // image.
    const unsigned char* at(double u, double v) const
    {
        const int x = int(u * size), y = size - 1 - int(v * size);
        return shot->m_pData + (size_t(y) * size + x) * 3;
    }
    bool white(double u, double v) const
    {
        const unsigned char* p = at(u, v);
        return p[0] > 200 && p[1] > 200 && p[2] > 200;
    }
    bool background(double u, double v) const
    {
        const unsigned char* p = at(u, v);
        return p[0] == 0 && p[1] == 0 && p[2] == 255;
    }
};

TEST(FontDraw, DrawsWhiteGlyphsWhereTheTextIsAndNothingElsewhere)
{
    const int size = 256;
    CTestWindow window(size, size);
    CTempDir dir;
    dir.write("font.tga", SStrip(94).file());
    const CFont font("font.tga", true);

    // On blue, the white glyphs, a dark filtered fringe and the untouched background can be told
    // apart.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    const double x0 = 0.1, y0 = 0.1, h = 0.2;
    // The double line break counts as one and code 1 has no glyph, so this draws two glyphs with
    // one below.
    font.drawText(x0, y0, h, "AA\n\nA\x01");
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D)) << "enable bits are restored";

    SFrame frame{std::unique_ptr<CTexture>(gltexTextureFromScreen(GL_RGB)), size};
    // An 'A' is 4 inked columns out of 5, about 29 pixels of ink here. The margin of 8 on both
    // sides leaves some 13 pixels to sample.
    const double advance = h * 5.0 / 7.0, ink = advance * 4.0 / 5.0, px = 1.0 / size, margin = 8 * px;
    // Inside each inked glyph, away from the filtered edges.
    for (const auto& g : {std::pair<double, double>{x0, y0}, {x0 + advance, y0}, {x0, y0 + h}})
        for (const double fu : {0.0, 0.5, 1.0})
            for (const double fv : {0.0, 0.5, 1.0}) {
                const double u = g.first + margin + fu * (ink - 2 * margin);
                const double v = g.second + margin + fv * (h - 2 * margin);
                EXPECT_TRUE(frame.white(u, v)) << "glyph at " << g.first << "," << g.second << " (" << u << "," << v << ")";
            }
    // The spacing column of the first glyph is keyed out (filtering may
    // leave a dark fringe, never the glyph's white).
    const unsigned char* gap = frame.at(x0 + (ink + advance) / 2, y0 + h / 2);
    // Red is 0 in the background and 255 in a glyph, so it alone shows whether the spacing column
    // was painted.
    EXPECT_LT(gap[0], 64);
    // Nothing right of the one glyph of the second line, nothing outside the text.
    const double right = x0 + 2 * advance, bottom = y0 + 2 * h;
    int stray = 0;
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y) {
            // Pixel centres map back to exactly the pixel (x, y counted from the top) in
            // SFrame::at.
            const double u = (x + 0.5) * px, v = (y + 0.5) * px;
            const bool inText = u > x0 - px && u < right + px && v > y0 - px && v < bottom + px;
            const bool secondLineTail = u > x0 + advance + px && v > y0 + h + px;
            if ((!inText || secondLineTail) && !frame.background(u, v))
                ++stray;
        }
    EXPECT_EQ(stray, 0);
}

TEST(FontDraw, CharacterLimitStopsTheText)
{
    const int size = 128;
    CTestWindow window(size, size);
    CTempDir dir;
    dir.write("font.tga", SStrip(94).file());
    const CFont font("font.tga", true);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 1, 0, -1, 1);
    glColor3f(1, 1, 1);
    font.drawText(0, 0, 0.5, "AA", 1);
    SFrame frame{std::unique_ptr<CTexture>(gltexTextureFromScreen(GL_RGB)), size};
    // The second sample, at 1.4 advances, is x = 0.5, inside the ink a second 'A' would have.
    const double advance = 0.5 * 5.0 / 7.0;
    EXPECT_TRUE(frame.white(advance * 0.4, 0.25));
    EXPECT_TRUE(frame.background(advance * 1.4, 0.25));
}

TEST(FontGameData, GeneratedFontBuilds)
{
    struct stat info;
    if (stat("texs/font.tga", &info) != 0)
        GTEST_SKIP() << "texs/font.tga not generated in this directory";
    CTestWindow window;
    const CFont font("texs/font.tga", true);
    int glyphs = 0;
    for (int c = 33; c <= 126; ++c)
        glyphs += font.m_dWidth[c] > 0;
    EXPECT_EQ(glyphs, 94);
    EXPECT_GT(font.m_iBottom, 0);
}

}  // namespace

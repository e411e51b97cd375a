#include "tools/texgen/generators.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <memory>
#include <stdexcept>
#include <vector>

// The game's font reader finds glyphs as runs of inked columns and uses the
// rows above the last inked row. So each glyph is laid out as one run as wide
// as its advance (minus the one black column that separates it from the
// next), and that run is tied together by a faint line in a row of its own
// below every descender: that row is the last inked row, which the reader
// never copies, so the line keeps glyph spacing and joins strokes (as in '%')
// without ever being drawn. The double quote is the one glyph of two runs:
// its line leaves the gap between the strokes black.

namespace {

const int PIXEL_SIZE = 34;
const int STRIP_HEIGHT = 64;
const int FIRST_CODE = 33, LAST_CODE = 126;
// After '~' the strip holds the two punctuation marks the game's texts use
// beyond ASCII, in the order the game's font reader expects them.
const FT_ULong EXTRA_CODES[] = {0x00B7 /* middle dot */, 0x2014 /* em dash */};
// Antialiasing below this is dropped: it would only add a dark halo once the
// game keys black out and draws every other pixel opaque.
const int INK_FLOOR = 24;
const float TIE_LEVEL = 1.0f / 255.0f;
// Every glyph gets a one-pixel outline this dark: not black, so the game's
// colour key keeps it opaque, and text stays legible on a bright floor.
const int OUTLINE_RADIUS = 1;
const unsigned char OUTLINE_GREY = 3;

struct CGlyph {
    int m_iWidth = 0, m_iRows = 0;
    int m_iLeft = 0, m_iTop = 0;  // bitmap offset from the pen position / baseline
    int m_iAdvance = 0;
    std::vector<unsigned char> m_Grey;
};

std::string hexCode(FT_ULong code)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%04lX", static_cast<unsigned long>(code));
    return text;
}

struct CFtLibrary {
    FT_Library m_pLib = nullptr;
    FT_Face m_pFace = nullptr;
    ~CFtLibrary()
    {
        if (m_pFace)
            FT_Done_Face(m_pFace);
        if (m_pLib)
            FT_Done_FreeType(m_pLib);
    }
};

// The glyph grown by the outline on every side.
CGlyph outlined(const CGlyph& g)
{
    const int r = OUTLINE_RADIUS;
    CGlyph o;
    o.m_iWidth = g.m_iWidth + 2 * r;
    o.m_iRows = g.m_iRows + 2 * r;
    o.m_iLeft = g.m_iLeft - r;
    o.m_iTop = g.m_iTop + r;
    o.m_iAdvance = g.m_iAdvance + 2 * r;
    o.m_Grey.assign(static_cast<size_t>(o.m_iWidth) * o.m_iRows, 0);
    for (int y = 0; y < g.m_iRows; ++y)
        for (int x = 0; x < g.m_iWidth; ++x) {
            if (!g.m_Grey[static_cast<size_t>(y) * g.m_iWidth + x])
                continue;
            for (int dy = -r; dy <= r; ++dy)
                for (int dx = -r; dx <= r; ++dx) {
                    unsigned char& p = o.m_Grey[static_cast<size_t>(y + r + dy) * o.m_iWidth + (x + r + dx)];
                    p = std::max(p, OUTLINE_GREY);
                }
        }
    for (int y = 0; y < g.m_iRows; ++y)
        for (int x = 0; x < g.m_iWidth; ++x) {
            const unsigned char v = g.m_Grey[static_cast<size_t>(y) * g.m_iWidth + x];
            if (v)
                o.m_Grey[static_cast<size_t>(y + r) * o.m_iWidth + (x + r)] = v;
        }
    return o;
}

std::vector<CGlyph> renderGlyphs(const std::string& fontFile)
{
    CFtLibrary ft;
    if (FT_Init_FreeType(&ft.m_pLib) != 0)
        throw std::runtime_error("cannot start FreeType");
    if (FT_New_Face(ft.m_pLib, fontFile.c_str(), 0, &ft.m_pFace) != 0)
        throw std::runtime_error("cannot read the font " + fontFile);
    if (FT_Set_Pixel_Sizes(ft.m_pFace, 0, PIXEL_SIZE) != 0)
        throw std::runtime_error("the font " + fontFile + " has no scalable size");

    std::vector<FT_ULong> codes;
    for (int code = FIRST_CODE; code <= LAST_CODE; ++code)
        codes.push_back(static_cast<FT_ULong>(code));
    codes.insert(codes.end(), std::begin(EXTRA_CODES), std::end(EXTRA_CODES));

    std::vector<CGlyph> glyphs;
    for (const FT_ULong code : codes) {
        // A font without the glyph would give its "missing" box: refused
        // rather than drawn in its place.
        if (FT_Get_Char_Index(ft.m_pFace, code) == 0 || FT_Load_Char(ft.m_pFace, code, FT_LOAD_RENDER) != 0)
            throw std::runtime_error("the font " + fontFile + " cannot render the character U+" + hexCode(code));
        const FT_GlyphSlot slot = ft.m_pFace->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY)
            throw std::runtime_error("the font " + fontFile + " gave no greyscale bitmap");
        CGlyph g;
        g.m_iWidth = static_cast<int>(bm.width);
        g.m_iRows = static_cast<int>(bm.rows);
        g.m_iLeft = slot->bitmap_left;
        g.m_iTop = slot->bitmap_top;
        g.m_iAdvance = static_cast<int>((slot->advance.x + 32) >> 6);
        g.m_Grey.resize(static_cast<size_t>(g.m_iWidth) * g.m_iRows);
        for (int y = 0; y < g.m_iRows; ++y) {
            for (int x = 0; x < g.m_iWidth; ++x) {
                const unsigned char v = bm.buffer[y * bm.pitch + x];
                g.m_Grey[static_cast<size_t>(y) * g.m_iWidth + x] = v < INK_FLOOR ? 0 : v;
            }
        }
        // The double quote keeps its two strokes apart: the strip's reader
        // finds it by the gap, which an outline would close.
        glyphs.push_back(code == '"' ? g : outlined(g));
    }
    return glyphs;
}

bool columnInked(const CGlyph& g, int x)
{
    for (int y = 0; y < g.m_iRows; ++y)
        if (g.m_Grey[static_cast<size_t>(y) * g.m_iWidth + x])
            return true;
    return false;
}

int nextPowerOfTwo(int v)
{
    int p = 1;
    while (p < v)
        p *= 2;
    return p;
}

void verticalExtent(const std::vector<CGlyph>& glyphs, int& ascent, int& descent)
{
    ascent = 0;
    descent = 0;
    for (const CGlyph& g : glyphs) {
        ascent = std::max(ascent, g.m_iTop);
        descent = std::max(descent, g.m_iRows - g.m_iTop);
    }
}

}

// The reader draws every glyph one unit high and (its width / the widest
// width) units wide, which keeps the font's proportions only when the widest
// glyph is as wide as the used rows are high.
CImage makeFont(const std::string& fontFile)
{
    const std::vector<CGlyph> glyphs = renderGlyphs(fontFile);
    int ascent = 0, descent = 0;
    verticalExtent(glyphs, ascent, descent);
    // Each glyph's box: its advance, widened when ink sticks out of it.
    struct CPlace {
        int m_iBoxLeft, m_iBoxWidth, m_iInkLeft;
    };
    std::vector<CPlace> places;
    for (const CGlyph& g : glyphs) {
        const int inkLeft = std::max(0, g.m_iLeft);
        const int boxWidth = std::max(g.m_iAdvance - 1, inkLeft + g.m_iWidth);
        places.push_back({0, boxWidth, inkLeft});
    }
    int widestBox = 0;
    for (const CPlace& p : places)
        widestBox = std::max(widestBox, p.m_iBoxWidth);

    // One black row on top, the ink, then the tie row; the reader counts the
    // separating column into a glyph's width and ends the used rows before
    // the tie row. Whichever of the two is short is padded: black rows below
    // the descenders, or a wider last glyph.
    const int baseline = 1 + ascent;
    const int tieRow = std::max(baseline + descent, widestBox + 1);
    if (tieRow >= STRIP_HEIGHT)
        throw std::runtime_error("the glyphs are too tall for the strip");
    places.back().m_iBoxWidth = std::max(places.back().m_iBoxWidth, tieRow - 1);
    int pen = 0;
    for (CPlace& p : places) {
        p.m_iBoxLeft = pen;
        pen += p.m_iBoxWidth + 1;
    }

    CImage img(nextPowerOfTwo(pen), STRIP_HEIGHT);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const CGlyph& g = glyphs[i];
        const CPlace& p = places[i];
        for (int y = 0; y < g.m_iRows; ++y) {
            for (int x = 0; x < g.m_iWidth; ++x) {
                const float v = g.m_Grey[static_cast<size_t>(y) * g.m_iWidth + x] / 255.0f;
                if (v > 0.0f)
                    img.at(p.m_iBoxLeft + p.m_iInkLeft + x, baseline - g.m_iTop + y) = CRgb(v, v, v);
            }
        }

        const bool bQuote = FIRST_CODE + static_cast<int>(i) == '"';
        int gapFrom = 0, gapTo = 0;  // box columns the quote's tie leaves out
        if (bQuote) {
            int x = 0;
            while (x < g.m_iWidth && !columnInked(g, x))
                ++x;
            while (x < g.m_iWidth && columnInked(g, x))
                ++x;
            gapFrom = x;
            while (x < g.m_iWidth && !columnInked(g, x))
                ++x;
            gapTo = x;
            if (gapTo <= gapFrom || gapTo >= g.m_iWidth)
                throw std::runtime_error("the double quote of " + fontFile + " is not two strokes");
            gapFrom += p.m_iInkLeft;
            gapTo += p.m_iInkLeft;
        }
        for (int x = 0; x < p.m_iBoxWidth; ++x)
            if (!bQuote || x < gapFrom || x >= gapTo)
                img.at(p.m_iBoxLeft + x, tieRow) = CRgb(TIE_LEVEL, TIE_LEVEL, TIE_LEVEL);
    }
    return img;
}

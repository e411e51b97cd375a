#ifndef VORBIX_GFX_FONT_H
#define VORBIX_GFX_FONT_H

// The bitmap font: one image holding a horizontal strip of the 94 glyphs '!'
// to '~', separated by black columns, rebuilt into a square 10 x 10 grid
// texture with one display list per printable code (32 to 126).
// Glyph units: a glyph cell is 1 unit high, a space advances 0.5 unit.
//
// A strip may hold two more glyphs after '~': the middle dot and the em
// dash, which texts name in UTF-8 ("\u00b7", "\u2014"); they take the codes
// GLYPH_MIDDLE_DOT and GLYPH_EM_DASH. Any other byte beyond ASCII draws and
// measures nothing, as do these two with a font of 94 glyphs.

#include <string>
#include <vector>

class CTexture;

class CFont {
public:
    enum { FIRST_GLYPH = 33, LAST_GLYPH = 126, GLYPH_COUNT = LAST_GLYPH - FIRST_GLYPH + 1 };
    enum { GLYPH_MIDDLE_DOT = 127, GLYPH_EM_DASH = 128, LAST_EXTRA_GLYPH = GLYPH_EM_DASH };
    enum { EXTRA_GLYPH_COUNT = LAST_EXTRA_GLYPH - LAST_GLYPH, LIST_COUNT = LAST_EXTRA_GLYPH - 32 + 1 };

    // The glyph codes of a UTF-8 text: ASCII as it is, the two marks above
    // as their codes, every other character dropped.
    static std::string glyphCodes(const std::string& text);

    // colorKey: black pixels of the glyph image become transparent.
    CFont(const char* file, bool colorKey);
    ~CFont();
    CFont(const CFont&) = delete;
    CFont& operator=(const CFont&) = delete;

    // Top-left corner of the first line at (x, y); each line `size` high and
    // the next one `size` lower (+y). limit: at most that many characters
    // of the text (-1: all).
    void drawText(double x, double y, double size, const char* text) const;
    void drawText(double x, double y, double size, const char* text, int limit) const;
    void measureText(double size, const char* text, double& width, double& height) const;

    // When set, every text drawn is appended to it, as given (the screenshot
    // key can write the texts of its frame beside the picture).
    static std::vector<std::string>* s_pDrawnTexts;

    double m_dWidth[256];
    double m_dLeft[256];
    double m_dRight[256];
    int m_iTop;
    int m_iBottom;
    double m_dTop;
    double m_dBottom;
    int m_iMaxWidth;
    // The last code with a glyph: LAST_GLYPH, or LAST_EXTRA_GLYPH.
    int m_iLastGlyph;
    double m_dMaxWidth;
    unsigned int m_iListBase;
    CTexture* m_pImage;
    unsigned int m_iTexture;

private:
    void scanGlyphs(const CTexture& source, const char* file);
    unsigned char* rebuildImage(const CTexture& source, int side) const;
    void buildLists();
};

#endif

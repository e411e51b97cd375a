#ifndef VORBIX_GFX_FONT_H
#define VORBIX_GFX_FONT_H

// The bitmap font: one image holding a horizontal strip of the 94 glyphs '!'
// to '~', separated by black columns, rebuilt into a square 10 x 10 grid
// texture with one display list per printable code (32 to 126).
// Glyph units: a glyph cell is 1 unit high, a space advances 0.5 unit.

class CTexture;

class CFont {
public:
    enum { FIRST_GLYPH = 33, LAST_GLYPH = 126, GLYPH_COUNT = LAST_GLYPH - FIRST_GLYPH + 1, LIST_COUNT = 95 };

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

    double m_dWidth[256];
    double m_dLeft[256];
    double m_dRight[256];
    int m_iTop;
    int m_iBottom;
    double m_dTop;
    double m_dBottom;
    int m_iMaxWidth;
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

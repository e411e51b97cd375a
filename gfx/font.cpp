/*
 * Turns a strip image of glyphs into a grid texture, then draws and measures text with it. The
 * constructor fixes the order: scanGlyphs() finds each glyph's columns, rebuildImage() copies them
 * into square cells, the widths become fractions of the texture, and buildLists() bakes those into
 * display lists. drawText() and measureText() both go through splitLines() and glyphCodes() and
 * rest on the same widths, which keeps them in agreement. Construction, drawing and destruction
 * make GL calls and so need a current context.
 */
#include "gfx/font.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gl.h"
#include "gfx/texture.h"
#include "math/exception.h"

namespace {

const int CELLS = 10;
const int QUOTE = '"';

bool inked(const CTexture& image, int x, int y)
{
    const unsigned char* p = image.m_pData + (size_t(y) * image.m_iWidth + x) * image.bytesPerPixel();
    return p[0] > 0 || p[1] > 0 || p[2] > 0;
}

bool columnInked(const CTexture& image, int x)
{
    for (int y = 0; y < image.m_iHeight; ++y)
        if (inked(image, x, y))
            return true;
    return false;
}

bool rowInked(const CTexture& image, int y)
{
    for (int x = 0; x < image.m_iWidth; ++x)
        if (inked(image, x, y))
            return true;
    return false;
}


// The lines of a text: consecutive line breaks count as one and empty lines
// are skipped, so drawing and measuring agree.
std::vector<std::string> splitLines(const char* text)
{
    std::vector<std::string> lines;
    std::string line;
    for (const char* p = text; *p; ++p) {
        if (*p == '\n') {
            if (!line.empty())
                lines.push_back(line);
            line.clear();
        } else {
            line += *p;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

}  // namespace

std::string CFont::glyphCodes(const std::string& text)
{
    std::string codes;
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // A raw 0x7f byte is dropped, since 127 is the code of the middle dot here. compare()
        // stops at the end of the text, so a sequence cut short matches nothing and its bytes are
        // dropped one by one.
        if (c < 0x7f) {
            codes += static_cast<char>(c);
        } else if (text.compare(i, 2, "\xc2\xb7") == 0) {
            codes += static_cast<char>(GLYPH_MIDDLE_DOT);
            i += 1;
        } else if (text.compare(i, 3, "\xe2\x80\x94") == 0) {
            codes += static_cast<char>(GLYPH_EM_DASH);
            i += 2;
        }
    }
    return codes;
}

CFont::CFont(const char* file, bool colorKey)
    : m_iTop(0), m_iBottom(0), m_dTop(0), m_dBottom(0), m_iMaxWidth(0), m_iLastGlyph(LAST_GLYPH), m_dMaxWidth(0),
      m_iListBase(0), m_pImage(nullptr), m_iTexture(0)
{
    // Codes that never get a glyph keep width 0, so measureText() counts them as nothing.
    std::fill(m_dWidth, m_dWidth + 256, 0.0);
    std::fill(m_dLeft, m_dLeft + 256, 0.0);
    std::fill(m_dRight, m_dRight + 256, 0.0);

    std::unique_ptr<CTexture> source(loadTexture(file));
    if (source->m_bAlpha)
        throw CException("Font with alpha layer not yet supported. Sorry.");
    scanGlyphs(*source, file);

    // A cell is square and holds the widest glyph; the + 1 leaves at least one black row below
    // each glyph. With m_iMaxWidth 20 and m_iBottom 24 the side is 10 * 25 = 250.
    const int side = CELLS * std::max(m_iMaxWidth, m_iBottom - m_iTop + 1);
    unsigned char* pixels = rebuildImage(*source, side);
    source.reset();
    m_pImage = new CTexture("font_internal", side, side, false, pixels);
    m_pImage->m_bDataOwner = true;

    // From here on the widths are fractions of the texture side, as buildLists() needs them;
    // m_dLeft and m_dRight stay in strip pixels.
    for (int c = FIRST_GLYPH; c <= m_iLastGlyph; ++c)
        m_dWidth[c] /= side;
    m_dTop = double(m_iTop) / side;
    m_dBottom = double(m_iBottom) / side;
    m_dMaxWidth = double(m_iMaxWidth) / side;
    // The space has no glyph to scan; half the widest width matches the 0.5 that its display list
    // advances.
    m_dWidth[int(' ')] = m_dMaxWidth * 0.5;

    buildLists();
    // Must come before the upload, or the texture would lack the transparency.
    if (colorKey)
        m_pImage->setAlphaFromColor(0, 0, 0, 0);
    m_iTexture = gltexUpload(*m_pImage);
    // One glyph cell sits beside the next: no mipmap level may blend them.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

CFont::~CFont()
{
    delete m_pImage;
    if (m_iListBase)
        glDeleteLists(m_iListBase, LIST_COUNT);
    if (m_iTexture) {
        const GLuint texture = m_iTexture;
        glDeleteTextures(1, &texture);
    }
}

void CFont::scanGlyphs(const CTexture& source, const char* file)
{
    m_iTop = 0;
    // The glyph rows end (exclusively) at the last inked row: font strips use
    // that row as a spacing line joining the strokes of each glyph, and it is
    // never drawn.
    m_iBottom = 0;
    for (int y = source.m_iHeight - 1; y >= 0; --y) {
        if (rowInked(source, y)) {
            m_iBottom = y;
            break;
        }
    }

    int c = FIRST_GLYPH;
    bool inRun = false;
    bool quoteFirstStroke = false;
    // Past the right edge counts as a black column, closing a glyph that
    // touches the edge.
    for (int x = 0; x <= source.m_iWidth; ++x) {
        const bool ink = x < source.m_iWidth && columnInked(source, x);
        if (ink && !inRun) {
            inRun = true;
            if (!(c == QUOTE && quoteFirstStroke))
                m_dLeft[c] = x;
        } else if (!ink && inRun) {
            inRun = false;
            // The double quote is two separate runs: the first only sets the left edge, the second
            // closes the glyph. Strokes at columns 5-6 and 9-10 give left 5, right 11 and width 7.
            if (c == QUOTE && !quoteFirstStroke) {
                quoteFirstStroke = true;
                continue;
            }
            m_dRight[c] = x;
            // x is the first black column after the glyph. The + 1 counts that column too, which
            // leaves a gap before the next glyph.
            const int width = x - int(m_dLeft[c]) + 1;
            m_dWidth[c] = width;
            m_iMaxWidth = std::max(m_iMaxWidth, width);
            if (++c > 255)
                throw CException("Trop de caracteres dans la font %s !", file);
        }
    }
    // Two counts are whole: the ASCII glyphs, or those and the extra marks.
    const int found = c - FIRST_GLYPH;
    const int withExtras = GLYPH_COUNT + EXTRA_GLYPH_COUNT;
    if (found < GLYPH_COUNT)
        throw CException("Pas assez de caracteres dans la font %s (%d/%d) !", file, found, int(GLYPH_COUNT));
    if (found > GLYPH_COUNT && found < withExtras)
        throw CException("Pas assez de caracteres dans la font %s (%d/%d) !", file, found, withExtras);
    if (found > withExtras)
        throw CException("Trop de caracteres dans la font %s (%d/%d) !", file, found, withExtras);
    // 94 glyphs leave c at 127 and so the last code at 126; 96 glyphs give 128.
    m_iLastGlyph = c - 1;
}

// The caller owns the returned new[] buffer. Glyphs fill the grid row by row: 'A' (65) is number
// 32, so it goes to column 2 of row 3, both counted from 0.
unsigned char* CFont::rebuildImage(const CTexture& source, int side) const
{
    const size_t size = size_t(side) * side * 3;
    unsigned char* pixels = new unsigned char[size];
    std::memset(pixels, 0, size);
    const int cell = side / CELLS;
    const int bpp = source.bytesPerPixel();
    for (int c = FIRST_GLYPH; c <= m_iLastGlyph; ++c) {
        const int cellX = ((c - FIRST_GLYPH) % CELLS) * cell;
        const int cellY = ((c - FIRST_GLYPH) / CELLS) * cell;
        const int left = int(m_dLeft[c]);
        for (int y = m_iTop; y < m_iBottom; ++y) {
            for (int x = left; x < int(m_dRight[c]); ++x) {
                const unsigned char* from = source.m_pData + (size_t(y) * source.m_iWidth + x) * bpp;
                const size_t to = ((size_t(cellY + y - m_iTop) * side) + cellX + x - left) * 3 % size;
                std::memcpy(pixels + to, from, 3);
            }
        }
    }
    return pixels;
}

void CFont::buildLists()
{
    m_iListBase = glGenLists(LIST_COUNT);
    glNewList(m_iListBase, GL_COMPILE);
    glTranslated(0.5, 0, 0);
    glEndList();
    for (int c = FIRST_GLYPH; c <= m_iLastGlyph; ++c) {
        // Must match the layout of rebuildImage(): a cell is 0.1 of the side, so 'A' starts at u
        // 0.2 and row 0.3.
        const double u0 = ((c - FIRST_GLYPH) % CELLS) * 0.1;
        const double row = ((c - FIRST_GLYPH) / CELLS) * 0.1;
        const double u1 = u0 + m_dWidth[c];
        // The widest glyph becomes 1 unit wide, the others in proportion.
        const double w = m_dWidth[c] / m_dMaxWidth;
        glNewList(m_iListBase + (c - 32), GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2d(u0, row + m_dTop);
        glVertex2d(0, 0);
        glTexCoord2d(u0, row + m_dBottom);
        glVertex2d(0, 1);
        glTexCoord2d(u1, row + m_dBottom);
        glVertex2d(w, 1);
        glTexCoord2d(u1, row + m_dTop);
        glVertex2d(w, 0);
        glEnd();
        // Moves the origin to the glyph's right edge, so that consecutive lists line up into a
        // text.
        glTranslated(w, 0, 0);
        glEndList();
    }
}

void CFont::drawText(double x, double y, double size, const char* text) const { drawText(x, y, size, text, -1); }

std::vector<std::string>* CFont::s_pDrawnTexts = nullptr;

void CFont::drawText(double x, double y, double size, const char* text, int limit) const
{
    std::string shown(text);
    // limit counts bytes, line breaks included; what is left of a UTF-8 mark cut in the middle is
    // dropped by glyphCodes().
    if (limit >= 0 && size_t(limit) < shown.size())
        shown.resize(size_t(limit));
    if (s_pDrawnTexts)
        s_pDrawnTexts->push_back(shown);

    // These bits cover the enables and the alpha function changed below. The list base is not
    // among them, hence the glListBase(0) at the end.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_iTexture);
    if (m_pImage->m_bAlpha) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0);
    } else {
        glDisable(GL_ALPHA_TEST);
    }
    // Character codes serve as offsets: 'A' (65) calls list m_iListBase + 33, the one buildLists()
    // made for it.
    glListBase(m_iListBase - 32);
    glPushMatrix();
    glTranslated(x, y, 0);
    for (const std::string& line : splitLines(shown.c_str())) {
        // Only codes with a list of ours: any other list name might be
        // someone else's display list.
        std::string glyphs;
        for (const char ch : glyphCodes(line))
            if (static_cast<unsigned char>(ch) >= 32 && static_cast<unsigned char>(ch) <= m_iLastGlyph)
                glyphs += ch;
        glPushMatrix();
        glScaled(size, size, 1);
        glCallLists(GLsizei(glyphs.size()), GL_UNSIGNED_BYTE, glyphs.data());
        // Undoes the scaling and the glyphs' advances, so the next line starts at x again.
        glPopMatrix();
        glTranslated(0, size, 0);
    }
    glListBase(0);
    glPopMatrix();
    glPopAttrib();
}

void CFont::measureText(double size, const char* text, double& width, double& height) const
{
    const std::vector<std::string> lines = splitLines(text);
    width = 0;
    for (const std::string& line : lines) {
        double lineWidth = 0;
        for (const char ch : glyphCodes(line))
            lineWidth += m_dWidth[static_cast<unsigned char>(ch)] / m_dMaxWidth * size;
        width = std::max(width, lineWidth);
    }
    // Lines skipped by splitLines() add no height: "a", two line breaks and "b" at size 0.05
    // measure 0.1.
    height = size * double(lines.size());
}

/*
 * Switches GL to a unit-square 2D space for overlays and back, and draws quads, panels and text in
 * it. The drawing helpers set up no projection themselves, so they belong between beginOverlay and
 * endOverlay. Text placement rests on measureText: the text is measured at the wanted size, then
 * positioned, shrunk or wrapped from the result.
 */
#include "gfx/overlay.h"

#include "gfx/font.h"
#include "gfx/gl.h"

void beginOverlay()
{
    // Matrices are not covered by the attribute stack, so each of the three is pushed on its own
    // stack and endOverlay must pop all of them.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom is 1 and top is 0, which makes y grow downwards.
    glOrtho(0, 1, 1, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Whatever the scene left bound, overlays are plain fixed-function drawing.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_CUBE_MAP);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_STENCIL_TEST);
    glColor4d(1, 1, 1, 1);
}

void endOverlay()
{
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    // Model-view comes last so that it is the matrix mode left selected for the code that follows.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

// Drawn in the current colour and blend state, which the caller sets beforehand.
void drawOverlayQuad(double x, double y, double width, double height)
{
    glBegin(GL_QUADS);
    glVertex2d(x, y);
    glVertex2d(x, y + height);
    glVertex2d(x + width, y + height);
    glVertex2d(x + width, y);
    glEnd();
}

double overlayTextWidth(const CFont& font, double size, const char* text)
{
    double width = 0, height = 0;
    font.measureText(size, text, width, height);
    return width;
}

double overlayTextHeight(const CFont& font, double size, const char* text)
{
    double width = 0, height = 0;
    font.measureText(size, text, width, height);
    return height;
}

void drawCentredText(const CFont& font, double y, double size, const char* text)
{
    font.drawText((1 - overlayTextWidth(font, size, text)) / 2, y, size, text);
}

void drawMiddleText(const CFont& font, double size, const char* text)
{
    double width = 0, height = 0;
    font.measureText(size, text, width, height);
    font.drawText((1 - width) / 2, (1 - height) / 2, size, text);
}

double drawFittedText(const CFont& font, double y, double size, const char* text, double maxWidth)
{
    // Scaling takes width as proportional to size: size 0.1 measuring 1.2 against a maxWidth of
    // 0.9 becomes 0.075. The width > 0 test keeps empty text out of the division.
    const double width = overlayTextWidth(font, size, text);
    if (width > maxWidth && width > 0)
        size *= maxWidth / width;
    drawCentredText(font, y, size, text);
    return size;
}

std::vector<std::string> wrapText(const CFont& font, double size, const std::string& text, double maxWidth)
{
    std::vector<std::string> lines;
    std::string line;
    size_t start = 0;
    // At start == text.size() the word is empty and start moves past the end, which stops the
    // loop. Leading, trailing and repeated spaces also give empty words and are dropped, so an
    // empty text returns no lines.
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty())
            continue;
        const std::string longer = line.empty() ? word : line + " " + word;
        // A dash between two words ends a line, it never begins one.
        const bool dash = word == "\u2014";
        // The candidate line is measured whole, including its joining space. A dash is joined
        // without regard to the width, so its line may exceed maxWidth.
        if (!line.empty() && !dash && overlayTextWidth(font, size, longer.c_str()) > maxWidth) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

void drawOverlayPanel(double x, double y, double width, double height, double opacity)
{
    // The saved state lets a panel be drawn in the middle of other overlay drawing without
    // changing its colour, blending or texturing.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4d(0.02, 0.03, 0.08, opacity);
    drawOverlayQuad(x, y, width, height);
    // The frame keeps its own alpha of 0.9 whatever opacity the fill has.
    glColor4d(0.75, 0.8, 1.0, 0.9);
    glBegin(GL_LINE_LOOP);
    glVertex2d(x, y);
    glVertex2d(x, y + height);
    glVertex2d(x + width, y + height);
    glVertex2d(x + width, y);
    glEnd();
    glPopAttrib();
}

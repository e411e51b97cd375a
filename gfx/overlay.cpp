#include "gfx/overlay.h"

#include "gfx/font.h"
#include "gfx/gl.h"

void beginOverlay()
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_CURRENT_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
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
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
}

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

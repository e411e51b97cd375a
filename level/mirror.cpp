/*
 * Draws a planar mirror through the stencil buffer. begin() opens the mask stage, in which the
 * caller's drawing marks the mirror's visible pixels; reflect() then confines drawing to those
 * pixels and mirrors the modelview matrix; end() lays the texture over the result, and finish()
 * restores the state. m_bReflectDone records whether the matrix pushed by begin() has been popped.
 */
#include "level/mirror.h"

#include "gfx/gl.h"

CMirror::CMirror(const CVertex& point, const CVertex& normal)
    : m_Point(point), m_Normal(normal), m_iTexture(0), m_bReflectDone(true)
{
    // reflectionMatrix() needs a unit normal; one too short to normalise becomes +z.
    if (m_Normal.length2() >= VERTEX_EPSILON2)
        m_Normal.normalize();
    else
        m_Normal = CVertex(0, 0, 1);
}

// Column-major, as glMultMatrixd expects. With p = (0,0,1) and n = (0,0,1), d is 1, m[10] is -1
// and m[14] is 2, so z = 3 maps to -1.
void CMirror::reflectionMatrix(double m[16]) const
{
    // x' = x - 2 (n.(x - p)) n
    const CVertex& n = m_Normal;
    const double d = n.dot(m_Point);
    const double nv[3] = {n.x, n.y, n.z};
    for (int col = 0; col < 3; ++col)
        for (int row = 0; row < 3; ++row)
            m[col * 4 + row] = (row == col ? 1.0 : 0.0) - 2 * nv[row] * nv[col];
    for (int row = 0; row < 3; ++row) {
        m[row * 4 + 3] = 0;
        m[12 + row] = 2 * d * nv[row];
    }
    m[15] = 1;
}

void CMirror::begin()
{
    m_bReflectDone = false;
    glPushMatrix();
    glPushAttrib(GL_ENABLE_BIT);
    glClearStencil(0);
    glStencilMask(0xff);
    glClear(GL_STENCIL_BUFFER_BIT);
    glEnable(GL_STENCIL_TEST);
    // Fragments failing the depth test leave no mark, so hidden parts of the mirror get no
    // reflection.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glStencilFunc(GL_ALWAYS, 255, 255);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
}

void CMirror::reflect()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 255, 255);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    double m[16];
    reflectionMatrix(m);
    glMultMatrixd(m);
    glDepthMask(GL_TRUE);
    // A reflection reverses the winding of polygons.
    glFrontFace(GL_CW);
    // Nothing in the reflection writes the stencil. Saying so lets the
    // rasteriser test the depth of alpha-tested fragments (the monsters'
    // covers) before it shades them, as it does outside the mirror.
    glStencilMask(0);
}

void CMirror::end(double size, bool exceptReflecting)
{
    glStencilMask(0xff);
    if (exceptReflecting)
        glStencilFunc(GL_NOTEQUAL, 255, 255);
    else
        glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_FALSE);
    glFrontFace(GL_CCW);
    glPopMatrix();
    glEnable(GL_BLEND);
    // Multiplies what is already drawn by the texture's alpha.
    glBlendFunc(GL_ZERO, GL_SRC_ALPHA);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_iTexture);
    glColor4d(1, 1, 1, 1);
    const double h = size / 2;
    glBegin(GL_QUADS);
    glTexCoord2d(-h, -h);
    glVertex3d(-size, -size, 0);
    glTexCoord2d(h, -h);
    glVertex3d(size, -size, 0);
    glTexCoord2d(h, h);
    glVertex3d(size, size, 0);
    glTexCoord2d(-h, h);
    glVertex3d(-size, size, 0);
    glEnd();
    glDisable(GL_STENCIL_TEST);
    m_bReflectDone = true;
}

void CMirror::finish()
{
    glStencilMask(0xff);
    glDisable(GL_STENCIL_TEST);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Pops the matrix only if end() was skipped.
    if (!m_bReflectDone) {
        glPopMatrix();
        m_bReflectDone = true;
    }
    glFrontFace(GL_CCW);
    // Restores just the enable flags; masks and winding are reset by hand above.
    glPopAttrib();
}

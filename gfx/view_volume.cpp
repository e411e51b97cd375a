#include "gfx/view_volume.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "gfx/gl.h"

CViewVolume CViewVolume::current()
{
    CViewVolume v;
    double* projection = v.m_Projection;
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetDoublev(GL_MODELVIEW_MATRIX, v.m_ModelView);
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    // Normalised device coordinates span 2 across the viewport.
    v.m_dViewportScale = std::max(std::fabs(projection[0]) * viewport[2], std::fabs(projection[5]) * viewport[3]) / 2;
    // Clip coordinates c = P M x; row r of P M dotted with (x, 1) is c[r]. A
    // point is inside when -w <= x, y, z <= w: the planes are w + c[r], w - c[r].
    double rows[4][4];
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) {
            double sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += projection[k * 4 + r] * v.m_ModelView[col * 4 + k];
            rows[r][col] = sum;
        }
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 4; ++c) {
            v.m_Planes[2 * axis][c] = rows[3][c] + rows[axis][c];
            v.m_Planes[2 * axis + 1][c] = rows[3][c] - rows[axis][c];
        }
    for (double* plane : v.m_Planes) {
        const double length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        if (length > 0)
            for (int c = 0; c < 4; ++c)
                plane[c] /= length;
    }
    return v;
}

bool CViewVolume::touchesSphere(const CVertex& centre, double radius) const
{
    for (const double* plane : m_Planes) {
        // A degenerate plane (all zero) keeps everything.
        if (plane[0] * centre.x + plane[1] * centre.y + plane[2] * centre.z + plane[3] < -radius)
            return false;
    }
    return true;
}

namespace {

CVertex toEye(const double* m, const CVertex& p)
{
    return CVertex(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
}

}  // namespace

double CViewVolume::eyeDistance(const CVertex& p) const { return toEye(m_ModelView, p).length(); }

double CViewVolume::pixelsPerUnit(const CVertex& p) const
{
    // The clip w of the point: its depth under a perspective, 1 under an
    // orthographic projection.
    const double w = m_Projection[11] * toEye(m_ModelView, p).z + m_Projection[15];
    // At or behind the eye's plane: as large as can be.
    return w > 1e-9 ? m_dViewportScale / w : std::numeric_limits<double>::infinity();
}

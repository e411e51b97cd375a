/*
 * Builds a closed unit tube once as vertex and index arrays, then draws it scaled, turned and
 * moved to lie between two points. The constructor appends top cap, bottom cap and side vertices
 * in that order, and both its indices and the offsets in draw() depend on it. drawTube() stores
 * the light, hands it to OpenGL and only then changes the matrix and draws.
 */
#include "level/tube_mesh.h"

#include <cmath>

#include "gfx/gl.h"
#include "gfx/surface_frame.h"

namespace {
const double PI = 3.14159265358979323846;
}

CTubeMesh::CTubeMesh(int sides, int segments)
    : m_iSides(sides < 3 ? 3 : sides), m_iSegments(segments < 1 ? 1 : segments), m_LightPos{0, 0, 0, 1}
{
    const int n = m_iSides;
    const int m = m_iSegments;
    // A ring has n + 1 points: the last repeats the first position so that, on the sides, the
    // texture can end at 1 where it began at 0.
    for (int k = 0; k <= n; ++k) {
        const double t = 2 * PI * k / n;
        const CVertex p(std::cos(t), std::sin(t), 1);
        addVertex(p, CVertex(0, 0, 1), CVertex(1, 0, 0), CVertex(0, 1, 0), p);
    }
    for (int k = 0; k <= n; ++k) {
        // Walked the other way round, so that the fan faces down.
        const double f = 2 * PI * (1.0 - double(k) / n);
        const CVertex p(std::cos(f), std::sin(f), 0);
        addVertex(p, CVertex(0, 0, -1), CVertex(1, 0, 0), CVertex(0, -1, 0), p);
    }
    for (int j = 0; j <= m; ++j) {
        for (int k = 0; k <= n; ++k) {
            const double t = 2 * PI * k / n;
            const CVertex normal(std::cos(t), std::sin(t), 0);
            const CVertex tangent(-std::sin(t), std::cos(t), 0);
            addVertex(CVertex(normal.x, normal.y, double(j) / m), normal, tangent, tangent.cross(normal),
                      CVertex(double(j) / m, double(k) / n, 0));
        }
    }

    for (int i = 0; i < 2 * (n + 1); ++i)
        m_Indices.push_back(std::uint32_t(i));
    for (int j = 0; j < m; ++j) {
        for (int k = 0; k < n; ++k) {
            // The sides start after the 2n + 2 cap vertices, and b lies one ring above a. With n =
            // 3 the first quad has a = 8 and b = 12, giving triangles 8, 13, 12 and 8, 9, 13,
            // counterclockwise seen from outside.
            const std::uint32_t a = std::uint32_t(2 * n + 2 + j * (n + 1) + k);
            const std::uint32_t b = a + std::uint32_t(n + 1);
            m_Indices.insert(m_Indices.end(), {a, b + 1, b, a, a + 1, b + 1});
        }
    }
}

void CTubeMesh::addVertex(const CVertex& p, const CVertex& n, const CVertex& t, const CVertex& b, const CVertex& uv)
{
    m_Positions.insert(m_Positions.end(), {p.x, p.y, p.z});
    m_Normals.insert(m_Normals.end(), {n.x, n.y, n.z});
    m_Tangents.insert(m_Tangents.end(), {t.x, t.y, t.z});
    m_Binormals.insert(m_Binormals.end(), {b.x, b.y, b.z});
    m_TexCoords.insert(m_TexCoords.end(), {uv.x, uv.y, uv.z});
}

void CTubeMesh::setLightPosition(const CVertex& position)
{
    m_LightPos[0] = float(position.x);
    m_LightPos[1] = float(position.y);
    m_LightPos[2] = float(position.z);
    m_LightPos[3] = 1;
}

void CTubeMesh::applyLight() const { glLightfv(GL_LIGHT0, GL_POSITION, m_LightPos); }

void CTubeMesh::draw() const
{
    const int n = m_iSides;
    bindMeshArrays(m_Positions.data(), m_Normals.data(), m_Tangents.data(), m_Binormals.data(), m_TexCoords.data());
    const std::uint32_t* idx = m_Indices.data();
    glDrawElements(GL_TRIANGLE_FAN, n + 1, GL_UNSIGNED_INT, idx);
    glDrawElements(GL_TRIANGLE_FAN, n + 1, GL_UNSIGNED_INT, idx + n + 1);
    glDrawElements(GL_TRIANGLES, 6 * n * m_iSegments, GL_UNSIGNED_INT, idx + 2 * (n + 1));
    unbindMeshArrays();
}

void drawTube(CTubeMesh& mesh, const CVertex& lightPosition, const CVertex& a, const CVertex& b, double radius)
{
    CVertex d = b - a;
    // normalize() throws below this same length, so coinciding ends must leave first.
    if (d.length2() < VERTEX_EPSILON2)
        return;
    const double length = d.normalize();
    const CVertex k = d.cross(CVertex(0, 0, 1));
    const bool turn = k.length2() >= VERTEX_EPSILON2;
    // Turns z onto d about k. For d = (1, 0, 0), k is (0, -1, 0) and the angle -90, which takes z
    // to x.
    const double angle = -std::atan2(k.length(), d.z) * 180.0 / PI;
    // The light is given under the matrix of the caller (the view, or the
    // mirrored view), as the plain shader's begin() gave it.
    mesh.setLightPosition(lightPosition);
    // OpenGL transforms the position by the model-view matrix current at this call, so it must
    // come before the tube's own transforms.
    mesh.applyLight();
    glPushMatrix();
    glTranslated(a.x, a.y, a.z);
    if (turn)
        glRotated(angle, k.x, k.y, k.z);
    glScaled(radius, radius, length);
    mesh.draw();
    glPopMatrix();
}

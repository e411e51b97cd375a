#include "entities/sphere_mesh.h"

#include <cmath>

#include "gfx/gl.h"
#include "gfx/surface_frame.h"
#include "math/vertex.h"

namespace {
const double PI = 3.14159265358979323846;

void append(std::vector<double>& array, const CVertex& v)
{
    array.push_back(v.x);
    array.push_back(v.y);
    array.push_back(v.z);
}
}  // namespace

CSphereMesh::CSphereMesh(int subdivisions) : m_iSubdivisions(subdivisions)
{
    const int n = subdivisions;
    const size_t vertices = static_cast<size_t>(n + 1) * (n + 1);
    for (std::vector<double>* array : {&m_Positions, &m_Normals, &m_Tangents, &m_Binormals, &m_TexCoords})
        array->reserve(vertices * 3);
    for (int i = 0; i <= n; ++i) {
        const double phi = (i - n / 2.0) * PI / n;
        for (int j = 0; j <= n; ++j) {
            const double theta = 2 * PI * j / n;
            const CVertex normal(std::cos(phi) * std::cos(theta), std::cos(phi) * std::sin(theta), std::sin(phi));
            const CVertex tangent(-std::sin(theta), std::cos(theta), 0);
            append(m_Positions, normal);
            append(m_Normals, normal);
            append(m_Tangents, tangent);
            append(m_Binormals, tangent.cross(normal));
            append(m_TexCoords, CVertex(static_cast<double>(j) / n, static_cast<double>(i) / n, 0));
        }
    }
    m_Indices.reserve(static_cast<size_t>(6) * n * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const unsigned int k = i * (n + 1) + j;
            const unsigned int row = n + 1;
            m_Indices.insert(m_Indices.end(), {k, k + row + 1, k + row, k, k + 1, k + row + 1});
        }
    }
}

void CSphereMesh::draw(double scale) const
{
    // Fixed-function lighting sees the normals through the scale as well.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    glPushMatrix();
    glScaled(scale, scale, scale);
    bindMeshArrays(m_Positions.data(), m_Normals.data(), m_Tangents.data(), m_Binormals.data(), m_TexCoords.data());
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(m_Indices.size()), GL_UNSIGNED_INT, m_Indices.data());
    unbindMeshArrays();
    glPopMatrix();
    glPopAttrib();
}

const CSphereMesh& ballSphereMesh()
{
    static const CSphereMesh mesh(10);
    return mesh;
}

const CSphereMesh& heroSphereMesh()
{
    static const CSphereMesh mesh(12);
    return mesh;
}

const CSphereMesh& monsterSphereMesh()
{
    static const CSphereMesh mesh(14);
    return mesh;
}

const CSphereMesh& ghostHeroSphereMesh()
{
    static const CSphereMesh mesh(12);
    return mesh;
}

const CSphereMesh& ghostMonsterSphereMesh()
{
    static const CSphereMesh mesh(14);
    return mesh;
}

/*
 * Builds unit spheres as latitude-longitude grids and draws them scaled, from buffer objects where
 * available and from the client arrays otherwise. A draw is bind(), drawBound(), unbind(), in that
 * order; CSphereBatch spreads one bind over many draws of the same mesh. sphereMeshForSize picks a
 * coarser shared mesh for a small sphere. Building a mesh needs no OpenGL context, since buffers
 * are made at the first bind.
 */
#include "entities/sphere_mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "gfx/gl.h"
#include "gfx/gl_caps.h"
#include "gfx/surface_frame.h"
#include "math/vertex.h"

namespace {
const double PI = 3.14159265358979323846;

// One vertex in the buffer: position, normal, tangent, binormal, texture coordinates.
const int FLOATS_PER_VERTEX = 15;
const int STRIDE = FLOATS_PER_VERTEX * int(sizeof(float));

void append(std::vector<double>& array, const CVertex& v)
{
    array.push_back(v.x);
    array.push_back(v.y);
    array.push_back(v.z);
}
}  // namespace

// Rows run from the pole at z = -1 (i = 0) to the one at z = +1 (i = n). On a unit sphere the
// position is also the normal, so one vector serves for both.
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
            // Depends on the longitude alone, so it keeps unit length even at the poles, where the
            // sphere's own derivative vanishes.
            const CVertex tangent(-std::sin(theta), std::cos(theta), 0);
            append(m_Positions, normal);
            append(m_Normals, normal);
            append(m_Tangents, tangent);
            append(m_Binormals, tangent.cross(normal));
            // The unused third component keeps the five arrays in one layout of three doubles per
            // vertex, which makeBuffers relies on.
            append(m_TexCoords, CVertex(static_cast<double>(j) / n, static_cast<double>(i) / n, 0));
        }
    }
    m_Indices.reserve(static_cast<size_t>(6) * n * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const unsigned int k = i * (n + 1) + j;
            const unsigned int row = n + 1;
            // Both triangles run counter-clockwise seen from outside, which face culling depends
            // on. With n = 14 a row has 15 vertices, and the first cell gives 0, 16, 15 and 0, 1,
            // 16.
            m_Indices.insert(m_Indices.end(), {k, k + row + 1, k + row, k, k + 1, k + row + 1});
        }
    }
}

// A name alone proves little, as a new context may have given it to another mesh. The byte size
// tells meshes of different subdivision apart: 225 * 60 = 13500 for n = 14, 169 * 60 = 10140 for n
// = 12. Leaves the vertex buffer bound.
bool CSphereMesh::haveBuffers() const
{
    if (!m_iVertexBuffer || !glIsBufferARB(m_iVertexBuffer) || !glIsBufferARB(m_iIndexBuffer))
        return false;
    GLint bytes = 0;
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_iVertexBuffer);
    glGetBufferParameterivARB(GL_ARRAY_BUFFER_ARB, GL_BUFFER_SIZE_ARB, &bytes);
    return bytes == GLint(vertexCount() * STRIDE);
}

// Interleaves the arrays as floats: component c of array a for vertex v lands at 15v + 3a + c, so
// the binormal's y of vertex 1 is at 25. Old names are overwritten, not deleted, because in this
// context they may belong to another mesh.
void CSphereMesh::makeBuffers() const
{
    const int vertices = vertexCount();
    std::vector<float> data(size_t(vertices) * FLOATS_PER_VERTEX);
    const std::vector<double>* arrays[5] = {&m_Positions, &m_Normals, &m_Tangents, &m_Binormals, &m_TexCoords};
    for (int v = 0; v < vertices; ++v)
        for (int a = 0; a < 5; ++a)
            for (int c = 0; c < 3; ++c)
                data[size_t(v) * FLOATS_PER_VERTEX + 3 * a + c] = float((*arrays[a])[3 * size_t(v) + c]);
    glGenBuffersARB(1, &m_iVertexBuffer);
    glGenBuffersARB(1, &m_iIndexBuffer);
    glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_iVertexBuffer);
    glBufferDataARB(GL_ARRAY_BUFFER_ARB, GLsizeiptrARB(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW_ARB);
    glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_iIndexBuffer);
    glBufferDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, GLsizeiptrARB(m_Indices.size() * sizeof(unsigned int)),
                    m_Indices.data(), GL_STATIC_DRAW_ARB);
}

void CSphereMesh::bind() const
{
    // Fixed-function lighting sees the normals through the scale as well.
    glPushAttrib(GL_ENABLE_BIT);
    glEnable(GL_NORMALIZE);
    if (glCaps().ARB_vertex_buffer_object) {
        if (!haveBuffers())
            makeBuffers();
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, m_iVertexBuffer);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, m_iIndexBuffer);
        const size_t f = sizeof(float);
        // With a buffer bound these are byte offsets into a vertex, not addresses.
        bindMeshBuffer(STRIDE, 0, 3 * f, 6 * f, 9 * f, 12 * f);
    } else {
        bindMeshArrays(m_Positions.data(), m_Normals.data(), m_Tangents.data(), m_Binormals.data(),
                       m_TexCoords.data());
    }
}

void CSphereMesh::unbind() const
{
    unbindMeshArrays();
    if (glCaps().ARB_vertex_buffer_object) {
        // While a buffer stays bound, later client array pointers would be taken as offsets into
        // it.
        glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
        glBindBufferARB(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
    }
    glPopAttrib();
}

void CSphereMesh::drawBound(double scale) const
{
    glPushMatrix();
    glScaled(scale, scale, scale);
    const GLsizei count = static_cast<GLsizei>(m_Indices.size());
    // Null is offset 0 in the bound index buffer; without buffers the indices come from memory.
    glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                   glCaps().ARB_vertex_buffer_object ? nullptr : m_Indices.data());
    glPopMatrix();
}

void CSphereMesh::draw(double scale) const
{
    bind();
    drawBound(scale);
    unbind();
}

// Pops the attributes bind() pushed. drawBodies closes the batch's scope before shader.end() so
// that the attribute stack unwinds in reverse order.
CSphereBatch::~CSphereBatch()
{
    if (m_pBound)
        m_pBound->unbind();
}

void CSphereBatch::draw(const CSphereMesh& mesh, double scale)
{
    // Meshes are told apart by address, so a mesh must outlive the batch that has it bound.
    if (m_pBound != &mesh) {
        if (m_pBound)
            m_pBound->unbind();
        mesh.bind();
        m_pBound = &mesh;
    }
    mesh.drawBound(scale);
}

const CSphereMesh& sphereMeshForSize(double pixels, const CSphereMesh& finest)
{
    // The outline is a polygon inscribed in the circle, one corner per
    // longitude step of 2 pi / n: it strays by pixels * (1 - cos(pi / n)).
    const double tolerance = 0.5;
    // Unknown, or at the eye: the finest.
    if (!std::isfinite(pixels))
        return finest;
    int n = 6;
    // At half a pixel or less 6 is enough, and the guard keeps zero out of the division. A radius
    // of 12 gives 10.8, rounded up to 11 and then to the even 12.
    if (pixels > tolerance) {
        n = static_cast<int>(std::ceil(PI / std::acos(1 - tolerance / pixels)));
        n = std::max(6, n + (n & 1));
    }
    if (n >= finest.m_iSubdivisions)
        return finest;
    // One mesh per n serves every kind of sphere. The references handed out stay valid as the map
    // grows, since a stored mesh is not moved or replaced.
    static std::map<int, std::unique_ptr<CSphereMesh>> meshes;
    std::unique_ptr<CSphereMesh>& mesh = meshes[n];
    if (!mesh)
        mesh.reset(new CSphereMesh(n));
    return *mesh;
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

// A separate object from monsterSphereMesh, with its own buffers. As the replicas' finest mesh it
// limits sphereMeshForSize to 6, 8, 10, 12 or this one.
const CSphereMesh& ghostMonsterSphereMesh()
{
    static const CSphereMesh mesh(14);
    return mesh;
}

#ifndef VORBIX_ENTITIES_SPHERE_MESH_H
#define VORBIX_ENTITIES_SPHERE_MESH_H

#include <vector>

// A unit sphere of n subdivisions in latitude and longitude with the tangent
// frame the bump shaders read: (n+1)^2 vertices (row i = latitude, column j =
// longitude; the seam column is doubled so the texture wraps), 6n^2 indices.
class CSphereMesh {
public:
    explicit CSphereMesh(int subdivisions);

    // Draws the mesh scaled by `scale`, one indexed call, inside its own
    // matrix push and pop: from a vertex buffer of floats where the driver
    // offers buffers (every sphere of a kind shares it, so an extra replica
    // costs one draw call and no upload), else from the arrays below.
    void draw(double scale) const;

    int vertexCount() const { return static_cast<int>(m_Positions.size() / 3); }

    int m_iSubdivisions;
    std::vector<double> m_Positions;
    std::vector<double> m_Normals;
    std::vector<double> m_Tangents;
    std::vector<double> m_Binormals;
    std::vector<double> m_TexCoords;
    std::vector<unsigned int> m_Indices;

private:
    friend class CSphereBatch;
    // The arrays or buffers bound for drawing, and undone.
    void bind() const;
    void unbind() const;
    void drawBound(double scale) const;
    // True when the buffers hold this mesh in the current context (made on
    // first use; a context made after them does not know their names).
    bool haveBuffers() const;
    void makeBuffers() const;
    mutable unsigned int m_iVertexBuffer = 0;
    mutable unsigned int m_iIndexBuffer = 0;
};

// Meshes drawn many times over (replicas of one kind): each draw() as the
// mesh's own draw() would be, with the arrays bound only when the mesh
// changes and undone at the end. Nothing else may change the vertex arrays
// meanwhile.
class CSphereBatch {
public:
    CSphereBatch() {}
    ~CSphereBatch();
    void draw(const CSphereMesh& mesh, double scale);

    CSphereBatch(const CSphereBatch&) = delete;
    CSphereBatch& operator=(const CSphereBatch&) = delete;

private:
    const CSphereMesh* m_pBound = nullptr;
};

// The mesh for a sphere `pixels` in radius on the screen: the coarsest (of
// an even number of subdivisions, at least 6) whose outline strays from the
// true circle by at most half a pixel, but never finer than `finest`, the
// kind's own mesh. A far sphere is drawn with fewer, larger triangles and
// looks the same.
const CSphereMesh& sphereMeshForSize(double pixels, const CSphereMesh& finest);

// The shared meshes, each built on first use and kept for the program's life.
const CSphereMesh& ballSphereMesh();          // 10 subdivisions, also the entity default
const CSphereMesh& heroSphereMesh();          // 12
const CSphereMesh& monsterSphereMesh();       // 14
const CSphereMesh& ghostHeroSphereMesh();     // 12
const CSphereMesh& ghostMonsterSphereMesh();  // 14

#endif

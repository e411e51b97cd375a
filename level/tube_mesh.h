#ifndef VORBIX_LEVEL_TUBE_MESH_H
#define VORBIX_LEVEL_TUBE_MESH_H

#include <cstdint>
#include <vector>

#include "math/vertex.h"

// A unit cylinder (radius 1, z from 0 to 1) with n sides and m rings of side
// quads, closed by flat caps: the shape of every wall, post, gate and tower.
// It carries a tangent frame per vertex so that the bump shaders can light it.
class CTubeMesh {
public:
    CTubeMesh(int sides, int segments);

    int sides() const { return m_iSides; }
    int segments() const { return m_iSegments; }
    int vertexCount() const { return static_cast<int>(m_Positions.size() / 3); }

    // Per vertex, three doubles each.
    const std::vector<double>& positions() const { return m_Positions; }
    const std::vector<double>& normals() const { return m_Normals; }
    const std::vector<double>& tangents() const { return m_Tangents; }
    const std::vector<double>& binormals() const { return m_Binormals; }
    const std::vector<double>& texCoords() const { return m_TexCoords; }
    // Top cap fan (n + 1), bottom cap fan (n + 1), then the side triangles (6 n m).
    const std::vector<std::uint32_t>& indices() const { return m_Indices; }

    // The light that the fixed-function path sees (GL light 0) while this mesh
    // is drawn; the plain shader's light is otherwise only set at begin().
    void setLightPosition(const CVertex& position);
    // Gives that light to GL light 0 under the current model-view.
    void applyLight() const;

    // Draws the unit mesh from vertex arrays in the current matrices.
    void draw() const;

private:
    void addVertex(const CVertex& p, const CVertex& n, const CVertex& t, const CVertex& b, const CVertex& uv);

    int m_iSides;
    int m_iSegments;
    std::vector<double> m_Positions;
    std::vector<double> m_Normals;
    std::vector<double> m_Tangents;
    std::vector<double> m_Binormals;
    std::vector<double> m_TexCoords;
    std::vector<std::uint32_t> m_Indices;
    float m_LightPos[4];
};

// The tube of `radius` from a to b (the mesh's z axis turned onto b - a);
// nothing when the ends coincide.
void drawTube(CTubeMesh& mesh, const CVertex& lightPosition, const CVertex& a, const CVertex& b, double radius);

#endif

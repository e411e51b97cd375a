/*
 * Checks the sphere meshes that entities are drawn with, in two parts. The parameterised test
 * builds a mesh at several subdivisions and verifies its array sizes, the frame at each vertex and
 * the winding of its triangles. The second test asks for a mesh by size in pixels and measures the
 * result against the outline error, so it relies on the geometry the first one establishes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "entities/sphere_mesh.h"
#include "math/vertex.h"

namespace {

CVertex at(const std::vector<double>& a, unsigned int i) { return CVertex(a[3 * i], a[3 * i + 1], a[3 * i + 2]); }

class SphereMeshTest : public ::testing::TestWithParam<int> {};

TEST_P(SphereMeshTest, CountsFrameAndOutwardWinding)
{
    const int n = GetParam();
    const CSphereMesh mesh(n);
    const size_t vertices = static_cast<size_t>(n + 1) * (n + 1);
    ASSERT_EQ(mesh.m_Positions.size(), 3 * vertices);
    ASSERT_EQ(mesh.m_Normals.size(), 3 * vertices);
    ASSERT_EQ(mesh.m_Tangents.size(), 3 * vertices);
    ASSERT_EQ(mesh.m_Binormals.size(), 3 * vertices);
    ASSERT_EQ(mesh.m_TexCoords.size(), 3 * vertices);
    ASSERT_EQ(mesh.m_Indices.size(), static_cast<size_t>(6 * n * n));

    for (unsigned int v = 0; v < vertices; ++v) {
        const CVertex p = at(mesh.m_Positions, v), t = at(mesh.m_Tangents, v), b = at(mesh.m_Binormals, v);
        EXPECT_NEAR(p.length(), 1.0, 1e-12);
        EXPECT_EQ(p, at(mesh.m_Normals, v));
        EXPECT_NEAR(t.dot(p), 0.0, 1e-12);
        EXPECT_NEAR(b.dot(t), 0.0, 1e-12);
        EXPECT_NEAR(t.z, 0.0, 1e-15);
    }
    // Row i runs from the south pole (i = 0) up; texture v = i/n, u = j/n.
    EXPECT_NEAR(at(mesh.m_Positions, 0).z, -1.0, 1e-12);
    EXPECT_NEAR(at(mesh.m_Positions, vertices - 1).z, 1.0, 1e-12);
    // A row holds n + 1 vertices, so index n + 2 is row 1, column 1, where both coordinates are
    // one step of 1/n.
    EXPECT_NEAR(at(mesh.m_TexCoords, n + 2).x, 1.0 / n, 1e-12);
    EXPECT_NEAR(at(mesh.m_TexCoords, n + 2).y, 1.0 / n, 1e-12);

    int outward = 0;
    for (size_t k = 0; k < mesh.m_Indices.size(); k += 3) {
        // Checked before the corners are fetched, because at() reads the arrays without a bounds
        // check.
        for (int c = 0; c < 3; ++c)
            ASSERT_LT(mesh.m_Indices[k + c], vertices);
        const CVertex a = at(mesh.m_Positions, mesh.m_Indices[k]);
        const CVertex b = at(mesh.m_Positions, mesh.m_Indices[k + 1]);
        const CVertex c = at(mesh.m_Positions, mesh.m_Indices[k + 2]);
        const CVertex face = (b - a).cross(c - a);
        if (face.length() < 1e-12)
            continue;  // the pole rows collapse to a point
        // The corner sum points from the sphere's centre towards the triangle, so a positive
        // product means counter-clockwise seen from outside.
        EXPECT_GT(face.dot(a + b + c), 0.0) << "triangle " << k / 3 << " faces inwards";
        ++outward;
    }
    // For n = 10, 200 triangles less 10 at each pole leave 180.
    EXPECT_EQ(outward, 2 * n * n - 2 * n) << "all but one triangle per column at each pole";
}

INSTANTIATE_TEST_SUITE_P(Subdivisions, SphereMeshTest, ::testing::Values(10, 12, 14));

}  // namespace

namespace {

// The silhouette of a sphere drawn with n subdivisions: a polygon of a corner
// per 2 pi / n around, inscribed in the circle.
double outlineError(double pixels, int n) { return pixels * (1 - std::cos(3.14159265358979323846 / n)); }

TEST(SphereMeshForSizeTest, CoarsestMeshWithinHalfAPixelNeverFinerThanTheKinds)
{
    const CSphereMesh& finest = ghostMonsterSphereMesh();
    // 19.9 and 20.0 straddle the limit of 14 subdivisions: errors of about 0.499 and 0.501 pixels.
    for (double pixels : {0.0, 0.3, 1.0, 3.0, 6.0, 9.5, 14.0, 19.9, 20.0, 40.0, 300.0}) {
        SCOPED_TRACE(pixels);
        const CSphereMesh& mesh = sphereMeshForSize(pixels, finest);
        const int n = mesh.m_iSubdivisions;
        EXPECT_LE(n, finest.m_iSubdivisions);
        EXPECT_GE(n, 6);
        EXPECT_EQ(0, n % 2);
        // The finest mesh is the cap, so its error may exceed half a pixel at large sizes.
        if (&mesh == &finest)
            continue;
        EXPECT_LE(outlineError(pixels, n), 0.5);
        if (n > 6) {
            EXPECT_GT(outlineError(pixels, n - 2), 0.5) << "no coarser mesh would do";
        }
        EXPECT_EQ(&mesh, &sphereMeshForSize(pixels, finest)) << "made once";
    }
    EXPECT_EQ(&finest, &sphereMeshForSize(1e9, finest));
    EXPECT_EQ(&finest, &sphereMeshForSize(std::numeric_limits<double>::infinity(), finest));
    // NaN fails every ordered comparison, yet must still yield a usable mesh.
    EXPECT_EQ(&finest, &sphereMeshForSize(std::nan(""), finest));
    EXPECT_EQ(6, sphereMeshForSize(2, ghostHeroSphereMesh()).m_iSubdivisions);
}

}  // namespace

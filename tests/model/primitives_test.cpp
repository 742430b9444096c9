/*
 * Checks the mesh builders for box, disc, sphere, prism and cone, and the calls that resize, scale
 * or rebuild such a mesh. A mesh is built, changed and then read back through its vertex
 * positions, counts and normals. The resizers work from the current vertices, so the tests depend
 * on the fixed vertex order that each builder produces. Calls that cannot be carried out have to
 * return false and leave the mesh as it was.
 */
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kEps = 1e-5;  // positions are stored as floats

// Returns copies, so a snapshot taken before a call can be compared with the mesh after it.
std::vector<qv_Vector> positionsOf(const qv_IndexFaceSet& mesh) {
    std::vector<qv_Vector> out;
    for (int i = 0; i < mesh.getVertexCount(); ++i) out.push_back(mesh.getVertexPosition(i));
    return out;
}

// Dividing by a zero radius would leave infinities or NaNs in the positions, which this detects.
void expectAllFinite(const qv_IndexFaceSet& mesh) {
    for (const qv_Vector& p : positionsOf(mesh)) {
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    }
}

// Averages the corners, which for a flat face gives a point in its plane. The corner count belongs
// to the mesh, not to a single face, and the sum starts from a default-constructed vector.
qv_Vector faceCentroid(const qv_IndexFaceSet& mesh, int f) {
    const int corners = mesh.getCornerCount();
    qv_Vector c;
    for (int k = 0; k < corners; ++k) c += mesh.getVertexPosition(mesh.getFaceVertex(f, k));
    return c / corners;
}

}  // namespace

// Counts, layout and winding of every primitive: each closed solid's faces point away from
// an interior point, the disc faces +z.
TEST(Primitives, BuildersMakeTheDocumentedLayout) {
    struct Case {
        const char* name;
        std::function<bool(qv_IndexFaceSet&)> build;
        // The face type is 2 for the box's quads and 1 for the triangles of the other shapes.
        int vertices, faces, faceType;
        std::vector<std::pair<int, qv_Vector>> points;  // 0-based id, position
        bool closed;
        // Used for closed shapes alone. Prisms and cones extend from z = 0 towards -z, so their
        // interior points have a negative z.
        qv_Vector inside;
    };
    const double c45 = std::sqrt(0.5);
    // Counts follow from the division number n. A disc has 4n + 1 vertices and 4n faces; a sphere
    // has 2n - 1 rings of 4n vertices plus two poles, so n = 2 gives 3 * 8 + 2 = 26. A prism has
    // 2n + 2 vertices and 4n faces, a cone n + 2 and 2n.
    const std::vector<Case> cases = {
        {"box 2 4 6", [](qv_IndexFaceSet& m) { return m.buildBox(2, 4, 6); }, 8, 6, 2,
         {{0, {1, 2, 3}}, {3, {-1, -2, 3}}, {7, {-1, -2, -3}}}, true, {0, 0, 0}},
        {"disc 1", [](qv_IndexFaceSet& m) { return m.buildDisc(1, 2.0); }, 5, 4, 1,
         {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {2, {0, 2, 0}}, {4, {0, -2, 0}}}, false, {}},
        {"disc 3", [](qv_IndexFaceSet& m) { return m.buildDisc(3, 1.0); }, 13, 12, 1,
         {{2, {std::cos(3.141592653589793 / 6), 0.5, 0}}}, false, {}},
        {"sphere 1", [](qv_IndexFaceSet& m) { return m.buildSphere(1, 2.0); }, 6, 8, 1,
         {{0, {0, 2, 0}}, {1, {2, 0, 0}}, {2, {0, 0, 2}}, {5, {0, -2, 0}}}, true, {0, 0, 0}},
        // 8 per ring, 3 rings: ring 0 at polar angle 45 degrees.
        {"sphere 2", [](qv_IndexFaceSet& m) { return m.buildSphere(2, 1.0); }, 26, 48, 1,
         {{1, {c45, c45, 0}}, {3, {0, c45, c45}}, {9, {1, 0, 0}}, {25, {0, -1, 0}}}, true,
         {0, 0, 0}},
        {"prism 3", [](qv_IndexFaceSet& m) { return m.buildPrism(3, 1.0, 2.0, 5.0); }, 8, 12, 1,
         {{0, {0, 0, 0}}, {1, {2, 0, 0}}, {4, {0, 0, -5}}, {5, {1, 0, -5}}}, true,
         {0, 0, -2.5}},
        {"prism 4 frustum", [](qv_IndexFaceSet& m) { return m.buildPrism(4, 0.5, 1.0, 2.0); },
         10, 16, 1, {{2, {0, 1, 0}}, {7, {0, 0.5, -2}}}, true, {0, 0, -1}},
        {"cone 4", [](qv_IndexFaceSet& m) { return m.buildCone(4, 1.0, 3.0); }, 6, 8, 1,
         {{0, {0, 0, 0}}, {1, {0, 0, -3}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}}, true,
         {0, 0, -0.5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(c.build(mesh));
        EXPECT_EQ(mesh.getVertexCount(), c.vertices);
        EXPECT_EQ(mesh.getFaceCount(), c.faces);
        EXPECT_EQ(mesh.getFaceType(), c.faceType);
        for (const auto& p : c.points) EXPECT_VECTOR_NEAR(mesh.getVertexPosition(p.first), p.second, kEps);
        mesh.updateVertexNormals();
        for (int f = 0; f < mesh.getFaceCount(); ++f) {
            const qv_Vector n = mesh.getFaceNormal(f);
            if (c.closed) {
                // The vector from the interior point to the face has to agree with the normal. For
                // the first box, face 0 has normal (0, 0, 1) and centroid (0, 0, 3), giving 3;
                // reversed winding would give -3.
                EXPECT_GT(n * (faceCentroid(mesh, f) - c.inside), 0.0) << "face " << f;
            } else {
                EXPECT_VECTOR_NEAR(n, qv_Vector(0, 0, 1), kEps);
            }
        }
    }
}

TEST(Primitives, SphereVerticesLieOnTheSphere) {
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildSphere(3, 1.5));
    for (const qv_Vector& p : positionsOf(mesh)) EXPECT_NEAR(p.length(), 1.5, kEps);
}

TEST(Primitives, BuildWithoutDivisionsKeepsTheMesh) {
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildBox(1, 1, 1));
    // Each refused build must leave the box untouched, which the counts of 8 and 6 at the end
    // confirm.
    EXPECT_FALSE(mesh.buildDisc(0, 1.0));
    EXPECT_FALSE(mesh.buildSphere(-1, 1.0));
    EXPECT_FALSE(mesh.buildPrism(0, 1.0, 1.0, 1.0));
    EXPECT_FALSE(mesh.buildCone(0, 1.0, 1.0));
    // A count whose vertices would not fit the mesh's 32-bit ids is refused too.
    EXPECT_FALSE(mesh.buildSphere(1 << 20, 1.0));
    EXPECT_EQ(mesh.getVertexCount(), 8);
    EXPECT_EQ(mesh.getFaceCount(), 6);
}

TEST(Primitives, BoxResizersWorkOnTheCurrentSize) {
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildBox(2, 4, 6));
    // The factor comes first, the axis second. Corner 0 starts at (1, 2, 3), half of each edge
    // length, and halving axis 1 moves it to (1, 1, 3).
    EXPECT_TRUE(mesh.scaleBoxAxis(0.5, 1));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(1, 1, 3), kEps);
    // The resizers take full edge lengths, so 10 on axis 2 puts the corners at z = 5 and z = -5.
    EXPECT_TRUE(mesh.resizeBoxAxis(10, 2));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(7), qv_Vector(-1, -1, -5), kEps);
    EXPECT_TRUE(mesh.scaleBox(2));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(2, 2, 10), kEps);
    EXPECT_TRUE(mesh.scaleBox(1, 0.5, 0.1));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(2, 1, 1), kEps);
    EXPECT_TRUE(mesh.resizeBox(1, 1, 1));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(6), qv_Vector(0.5, -0.5, -0.5), kEps);
    // Valid axes are 0, 1 and 2; the values on either side are refused.
    EXPECT_FALSE(mesh.resizeBoxAxis(3, 3));
    EXPECT_FALSE(mesh.scaleBoxAxis(3, -1));
    EXPECT_TRUE(mesh.isModified());
    // Normals follow the moves.
    mesh.updateVertexNormals();
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(0, 0, 1), kEps);
}

TEST(Primitives, BoxResizersIgnoreOtherMeshes) {
    qv_IndexFaceSet mesh;
    // The vertex count matches a box, so a check on that number alone would wrongly accept this
    // cone.
    ASSERT_TRUE(mesh.buildCone(6, 1.0, 1.0));  // 8 vertices, but 12 faces
    const std::vector<qv_Vector> before = positionsOf(mesh);
    EXPECT_FALSE(mesh.resizeBox(5, 5, 5));
    EXPECT_FALSE(mesh.scaleBox(2));
    EXPECT_FALSE(mesh.resizeBoxAxis(2, 0));
    EXPECT_EQ(positionsOf(mesh), before);
    EXPECT_TRUE(mesh.getMovedVertexList().empty());
}

TEST(Primitives, DiscAndSphereResizeFromTheirCurrentRadius) {
    qv_IndexFaceSet disc;
    ASSERT_TRUE(disc.buildDisc(2, 1.0));
    EXPECT_TRUE(disc.resizeDisc(3.0));
    // With two divisions the rim has 8 vertices 45 degrees apart, so vertex 1 lies on the x axis
    // and vertex 3 on the y axis.
    EXPECT_VECTOR_NEAR(disc.getVertexPosition(1), qv_Vector(3, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(disc.getVertexPosition(3), qv_Vector(0, 3, 0), kEps);
    EXPECT_TRUE(disc.scaleDisc(0.5));
    EXPECT_VECTOR_NEAR(disc.getVertexPosition(3), qv_Vector(0, 1.5, 0), kEps);
    // The rebuild takes its radius from the present mesh: 1 resized to 3 and halved is 1.5, kept
    // while the vertices grow from 9 to 13.
    EXPECT_TRUE(disc.rebuildDisc(3));
    EXPECT_EQ(disc.getVertexCount(), 13);
    EXPECT_VECTOR_NEAR(disc.getVertexPosition(1), qv_Vector(1.5, 0, 0), kEps);

    qv_IndexFaceSet sphere;
    ASSERT_TRUE(sphere.buildSphere(2, 1.0));
    EXPECT_TRUE(sphere.resizeSphere(2.0));
    for (const qv_Vector& p : positionsOf(sphere)) EXPECT_NEAR(p.length(), 2.0, kEps);
    EXPECT_TRUE(sphere.scaleSphere(0.25));
    EXPECT_VECTOR_NEAR(sphere.getVertexPosition(0), qv_Vector(0, 0.5, 0), kEps);
    // The radius has gone from 1 to 2 to 0.5. With one division, vertex 5 is the bottom pole, so
    // it lies at y = -0.5.
    EXPECT_TRUE(sphere.rebuildSphere(1));
    EXPECT_EQ(sphere.getVertexCount(), 6);
    EXPECT_VECTOR_NEAR(sphere.getVertexPosition(5), qv_Vector(0, -0.5, 0), kEps);

    // After a resize the incremental normals are those of a sphere built at that size.
    ASSERT_TRUE(sphere.buildSphere(3, 1.0));
    sphere.resizeSphere(4.0);
    sphere.updateVertexNormals();
    qv_IndexFaceSet reference;
    ASSERT_TRUE(reference.buildSphere(3, 4.0));
    for (int i = 0; i < sphere.getVertexCount(); ++i) {
        EXPECT_VECTOR_NEAR(sphere.getVertexNormal(i), reference.getVertexNormal(i), kEps);
    }
}

// A zero radius can be neither divided by nor read back, so it is refused.
TEST(Primitives, ZeroRadiusResizesAreRefused) {
    struct Case {
        const char* name;
        // Pointers to members let the same checks run for disc and sphere, whose build and resize
        // signatures match.
        bool (qv_IndexFaceSet::*build)(int, double);
        bool (qv_IndexFaceSet::*resize)(double);
    };
    const Case cases[] = {{"disc", &qv_IndexFaceSet::buildDisc, &qv_IndexFaceSet::resizeDisc},
                          {"sphere", &qv_IndexFaceSet::buildSphere, &qv_IndexFaceSet::resizeSphere}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        // Built with radius 0, it cannot be resized from there.
        ASSERT_TRUE((mesh.*c.build)(1, 0.0));
        EXPECT_FALSE((mesh.*c.resize)(2.0));
        expectAllFinite(mesh);
        // Built with radius 1, it cannot be resized to 0; nothing moves.
        ASSERT_TRUE((mesh.*c.build)(1, 1.0));
        // Vertex 1 lies at the full radius in both shapes, whereas vertex 0 of a disc is its
        // centre and would not show a resize.
        const qv_Vector rim = mesh.getVertexPosition(1);
        EXPECT_FALSE((mesh.*c.resize)(0.0));
        EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), rim, kEps);
        EXPECT_TRUE(mesh.getMovedVertexList().empty());
    }
    qv_IndexFaceSet disc;
    ASSERT_TRUE(disc.buildDisc(1, 1.0));
    EXPECT_VECTOR_NEAR(disc.getVertexPosition(1), qv_Vector(1, 0, 0), kEps);

    // An empty mesh has no vertices to read a radius from, so these calls are refused as well.
    qv_IndexFaceSet empty;
    EXPECT_FALSE(empty.resizeDisc(1.0));
    EXPECT_FALSE(empty.resizeSphere(1.0));
    EXPECT_FALSE(empty.scaleSphere(2.0));
}

TEST(Primitives, PrismResizersAndRebuildReadTheLayout) {
    qv_IndexFaceSet prism;
    // The radii are given top first, then bottom. With four sides, vertex 0 is the bottom centre,
    // 1 to 4 the bottom rim, 5 the top centre at z = -5 and 6 to 9 the top rim.
    ASSERT_TRUE(prism.buildPrism(4, 1.0, 2.0, 5.0));
    EXPECT_TRUE(prism.resizePrismTop(3.0));
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(6), qv_Vector(3, 0, -5), kEps);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(7), qv_Vector(0, 3, -5), kEps);
    EXPECT_TRUE(prism.resizePrismBottom(0.5));
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(2), qv_Vector(0, 0.5, 0), kEps);
    // A height change moves the top centre and top rim along z and keeps both radii: vertex 9
    // stays at radius 3, vertex 1 at 0.5.
    EXPECT_TRUE(prism.resizePrismHeight(7.0));
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(5), qv_Vector(0, 0, -7), kEps);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(9), qv_Vector(0, -3, -7), kEps);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(1), qv_Vector(0.5, 0, 0), kEps);

    // The rebuild keeps top radius, bottom radius and height.
    EXPECT_TRUE(prism.rebuildPrism(3));
    EXPECT_EQ(prism.getVertexCount(), 8);
    EXPECT_EQ(prism.getFaceCount(), 12);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(1), qv_Vector(0.5, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(4), qv_Vector(0, 0, -7), kEps);
    EXPECT_VECTOR_NEAR(prism.getVertexPosition(5), qv_Vector(3, 0, -7), kEps);

    qv_IndexFaceSet small;
    ASSERT_TRUE(small.buildPrism(2, 1.0, 1.0, 1.0));  // 6 vertices
    // A two-sided prism has 2 * 2 + 2 = 6 vertices and is refused as a source for a rebuild,
    // leaving the mesh unchanged.
    EXPECT_FALSE(small.rebuildPrism(5));
    EXPECT_EQ(small.getVertexCount(), 6);
}

TEST(Primitives, ConeResizersAndRebuild) {
    qv_IndexFaceSet cone;
    // Vertex 0 is the base centre, vertex 1 the apex at z = -height, and the base rim starts at 2.
    // Vertex 3 is therefore a quarter turn along the rim.
    ASSERT_TRUE(cone.buildCone(4, 1.0, 2.0));
    EXPECT_TRUE(cone.resizeConeRadius(3.0));
    EXPECT_VECTOR_NEAR(cone.getVertexPosition(3), qv_Vector(0, 3, 0), kEps);
    EXPECT_TRUE(cone.resizeConeHeight(6.0));
    EXPECT_VECTOR_NEAR(cone.getVertexPosition(1), qv_Vector(0, 0, -6), kEps);
    // Radius 3 and height 6 are carried over to eight sides, giving 8 + 2 = 10 vertices and 2 * 8
    // = 16 faces.
    EXPECT_TRUE(cone.rebuildCone(8));
    EXPECT_EQ(cone.getVertexCount(), 10);
    EXPECT_EQ(cone.getFaceCount(), 16);
    EXPECT_VECTOR_NEAR(cone.getVertexPosition(2), qv_Vector(3, 0, 0), kEps);
    EXPECT_VECTOR_NEAR(cone.getVertexPosition(1), qv_Vector(0, 0, -6), kEps);
}

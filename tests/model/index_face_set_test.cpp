/*
 * Covers a mesh built from points and faces, with its normals, edge list, vertex-to-face table,
 * moved vertices and animation. A build from a polygon list takes 1-based indices and computes
 * normals at once; a build from flat arrays subtracts a given order and leaves the normals to a
 * later update. Moving a vertex records it and marks the mesh modified, and an update then
 * recomputes the faces around it. The broadest test compares that incremental result with a mesh
 * built afresh on the same positions. A small square and a generated grid supply most of the
 * geometry.
 */
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/compare.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kTol = 1e-6;  // positions and normals are stored as floats

using Polygons = qv_ParserData::PolygonList;

// Comparison is exact on purpose, since the incremental path must give the same values as a fresh
// build. A NaN is unequal even to itself, so a NaN normal fails as well.
bool sameFloats(const qv_FloatVector& a, const qv_FloatVector& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// A bumpy (w x h)-cell grid in the x-y plane, as triangles (two per cell) or quadrilaterals.
struct Grid {
    std::vector<qv_Vector> points;
    Polygons polygons;
};

// Points are numbered row by row from 1, with w + 1 points in a row. For w = 2 the point at (1, 1)
// gets 1 + 1 * 3 + 1 = 5.
Grid makeGrid(int w, int h, bool quads) {
    Grid g;
    for (int j = 0; j <= h; ++j) {
        for (int i = 0; i <= w; ++i) {
            // One step in i or j changes the value before the remainder by 7 or 3, neither a
            // multiple of 5, so neighbouring points always differ in height. On a flat grid the
            // normals would all agree and a stale one could go unseen.
            g.points.emplace_back(i, j, 0.1 * ((i * 7 + j * 3) % 5));
        }
    }
    auto id = [w](int i, int j) { return 1 + j * (w + 1) + i; };
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            // The corners run counter-clockwise seen from positive z. Both triangles keep that
            // direction and share the diagonal from a to c, so their normals face the same side.
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            if (quads) {
                g.polygons.push_back({a, b, c, d});
            } else {
                g.polygons.push_back({a, b, c});
                g.polygons.push_back({a, c, d});
            }
        }
    }
    return g;
}

// Normals of a mesh rebuilt from scratch on the current positions of `mesh`.
void expectNormalsMatchFreshBuild(const qv_IndexFaceSet& mesh, const Polygons& polygons) {
    std::vector<qv_Vector> points;
    for (int i = 0; i < mesh.getVertexCount(); ++i) {
        // The positions read back are already narrowed to float, so the fresh mesh starts from
        // identical values. Rebuilding from the original doubles could differ in the last bits.
        points.push_back(mesh.getVertexPosition(i));
    }
    qv_IndexFaceSet fresh;
    ASSERT_TRUE(fresh.buildMesh(points, polygons, nullptr, 0));
    ASSERT_EQ(mesh.getFaceNormalArray().size(), fresh.getFaceNormalArray().size());
    ASSERT_EQ(mesh.getVertexNormalArray().size(), fresh.getVertexNormalArray().size());
    for (std::size_t f = 0; f < fresh.getFaceNormalArray().size(); ++f) {
        ASSERT_TRUE(sameFloats(mesh.getFaceNormalArray()[f], fresh.getFaceNormalArray()[f]))
            << "face " << f;
    }
    for (std::size_t v = 0; v < fresh.getVertexNormalArray().size(); ++v) {
        ASSERT_TRUE(sameFloats(mesh.getVertexNormalArray()[v], fresh.getVertexNormalArray()[v]))
            << "vertex " << v;
    }
}

// The corners run counter-clockwise in the plane z = 0, so faces that keep this order have the
// normal (0, 0, 1).
const std::vector<qv_Vector> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

}  // namespace

TEST(IndexFaceSet, NewMeshIsEmptyAndIgnoresUpdates) {
    qv_IndexFaceSet mesh;
    EXPECT_EQ(mesh.getObjectType(), 19);
    EXPECT_EQ(mesh.getPalette() != nullptr, true);
    EXPECT_EQ(mesh.getVertexCount(), 0);
    EXPECT_EQ(mesh.getFaceCount(), 0);
    EXPECT_EQ(mesh.getFaceType(), 0);
    EXPECT_TRUE(mesh.isModified());
    EXPECT_FALSE(mesh.hasFaceMaterial());
    EXPECT_NE(mesh.getAnimationData(), nullptr);
    // With no faces to work on, updates must return without creating arrays.
    mesh.updateNormals();
    mesh.updateVertexNormals();
    EXPECT_TRUE(mesh.getFaceNormalArray().empty());
    EXPECT_TRUE(mesh.getVertexNormalArray().empty());
    EXPECT_FALSE(mesh.moveVertex(0, 1.0, 2.0, 3.0));
    EXPECT_EQ(mesh.getFaceVertex(0, 0), -1);
}

TEST(IndexFaceSet, ListBuildStoresZeroBasedMeshWithNormals) {
    qv_IndexFaceSet mesh;
    const Polygons quad = {{1, 2, 3, 4}};
    ASSERT_TRUE(mesh.buildMesh(kSquare, quad, nullptr, 0));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getFaceCount(), 1);
    // The face type is 2 for a quadrilateral mesh, 1 for triangles and 0 before anything is built.
    EXPECT_EQ(mesh.getFaceType(), 2);
    // The fourth corner was given as 4 and is stored as 3. Asking for a corner or face that does
    // not exist gives -1.
    EXPECT_EQ(mesh.getFaceVertex(0, 3), 3);
    EXPECT_EQ(mesh.getFaceVertex(0, 4), -1);
    EXPECT_EQ(mesh.getFaceVertex(1, 0), -1);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(1, 1, 0), kTol);
    // An unknown vertex gives the zero vector. Vertex 0 also lies at the origin, so the result
    // alone does not reveal a bad index.
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(-1), qv_Vector(0, 0, 0), kTol);
    ASSERT_EQ(mesh.getFaceNormalArray().size(), 1u);
    ASSERT_EQ(mesh.getVertexNormalArray().size(), 4u);
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(0, 0, 1), kTol);
    // The second argument is the order subtracted from the index, so face 1 with order 1 is face
    // 0. Without it the same number lies past the only face and gives a zero vector.
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(1, 1), qv_Vector(0, 0, 1), kTol);
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(1), qv_Vector(0, 0, 0), kTol);
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(3), qv_Vector(0, 0, 1), kTol);
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(4, 1), qv_Vector(0, 0, 1), kTol);
    EXPECT_FALSE(mesh.isModified());
    EXPECT_EQ(mesh.getFaceMaterial(0), -1);
    EXPECT_EQ(mesh.getFaceMaterial(1), -1);
    EXPECT_FALSE(mesh.hasFaceMaterial());
}

TEST(IndexFaceSet, TriangleMeshHasNoFourthCorner) {
    qv_IndexFaceSet mesh;
    const Polygons tris = {{1, 2, 3}, {1, 3, 4}};
    ASSERT_TRUE(mesh.buildMesh(kSquare, tris, nullptr, 0));
    EXPECT_EQ(mesh.getFaceType(), 1);
    EXPECT_EQ(mesh.getFaceVertex(1, 2), 3);
    EXPECT_EQ(mesh.getFaceVertex(1, 3), -1);
    EXPECT_EQ(mesh.getFaceVertex(1, -1), -1);
}

// Every bad input leaves the mesh that was there before. (Mixed corner counts and polygons
// of five corners are built: mesh_polygon_mix_test.cpp.)
TEST(IndexFaceSet, ListBuildRejectsBadInput) {
    struct Case {
        const char* name;
        std::vector<qv_Vector> points;
        Polygons polygons;
    };
    // Each row breaks one rule. In a four-point mesh, index 5 becomes 4, one past the end, and
    // index 0 becomes -1. The row with two points uses valid indices; a triangle naming a vertex
    // twice is accepted elsewhere, so it is refused for its number of points.
    const std::vector<Case> cases = {
        {"two corners", kSquare, {{1, 2}}},
        {"five corners, two different", kSquare, {{1, 2, 1, 2, 1}}},
        {"out of range in a mix of 3 and 4 corners", kSquare, {{1, 2, 3}, {1, 2, 3, 5}}},
        {"index 0 in a 1-based list", kSquare, {{0, 1, 2}}},
        {"index past the last vertex", kSquare, {{1, 2, 5}}},
        {"negative index", kSquare, {{1, -2, 3}}},
        {"out of range in a later polygon", kSquare, {{1, 2, 3}, {1, 3, 40}}},
        {"fewer than three vertices", {{0, 0, 0}, {1, 0, 0}}, {{1, 2, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        const Polygons tri = {{1, 2, 3}};
        // A valid triangle is built first, so the checks after the failed call can tell a kept
        // mesh from one that was partly replaced or emptied.
        ASSERT_TRUE(mesh.buildMesh(kSquare, tri, nullptr, 0));
        EXPECT_FALSE(mesh.buildMesh(c.points, c.polygons, nullptr, 0));
        EXPECT_EQ(mesh.getVertexCount(), 4);
        EXPECT_EQ(mesh.getFaceCount(), 1);
        EXPECT_EQ(mesh.getFaceType(), 1);
        EXPECT_EQ(mesh.getFaceVertex(0, 2), 2);
        EXPECT_EQ(mesh.getFaceNormalArray().size(), 1u);
    }
}

TEST(IndexFaceSet, ListBuildWithEmptyPolygonListChangesNothing) {
    qv_IndexFaceSet mesh;
    const Polygons tri = {{1, 2, 3}};
    const Polygons none;
    // An empty list counts as success, so a true result does not mean that the mesh has faces. The
    // second call below shows that an existing triangle survives it.
    EXPECT_TRUE(mesh.buildMesh(kSquare, none, nullptr, 0));
    EXPECT_EQ(mesh.getFaceCount(), 0);
    ASSERT_TRUE(mesh.buildMesh(kSquare, tri, nullptr, 0));
    EXPECT_TRUE(mesh.buildMesh(kSquare, none, nullptr, 0));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

TEST(IndexFaceSet, MaterialListIsUsedOnlyWithOneIdPerPolygon) {
    const Polygons tris = {{1, 2, 3}, {1, 3, 4}};
    qv_IndexFaceSet mesh;
    const std::vector<int> tooShort = {5};
    // One id for two polygons makes the list unusable, but the build itself still succeeds,
    // without materials.
    ASSERT_TRUE(mesh.buildMesh(kSquare, tris, &tooShort, 0));
    EXPECT_FALSE(mesh.hasFaceMaterial());
    EXPECT_EQ(mesh.getFaceMaterial(0), -1);
    EXPECT_EQ(mesh.getFaceMaterial(1), -1);

    const std::vector<int> ids = {5, 7};
    ASSERT_TRUE(mesh.buildMesh(kSquare, tris, &ids, 0));
    EXPECT_TRUE(mesh.hasFaceMaterial());
    // Material ids are kept as given; unlike vertex indices, they are not reduced by one.
    EXPECT_EQ(mesh.getFaceMaterial(0), 5);
    EXPECT_EQ(mesh.getFaceMaterial(1), 7);

    // A rebuild forgets them.
    ASSERT_TRUE(mesh.buildMesh(kSquare, tris, nullptr, 0));
    EXPECT_FALSE(mesh.hasFaceMaterial());
    EXPECT_EQ(mesh.getFaceMaterial(1), -1);

    // With two faces the valid indices are 0 and 1. A refused call must not create the material
    // list as a side effect, which the next check confirms.
    EXPECT_FALSE(mesh.setFaceMaterial(2, 1));
    EXPECT_FALSE(mesh.setFaceMaterial(-1, 1));
    EXPECT_FALSE(mesh.hasFaceMaterial());
    EXPECT_TRUE(mesh.setFaceMaterial(1, 3));
    EXPECT_TRUE(mesh.hasFaceMaterial());
    EXPECT_EQ(mesh.getFaceMaterial(1), 3);
}

TEST(IndexFaceSet, ArrayBuildSubtractsOrderAndLeavesNormalsForLater) {
    const qv_Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int oneBased[6] = {1, 2, 3, 1, 3, 4};
    qv_IndexFaceSet mesh;
    // The arguments are face count, corners per face, indices, vertex count, positions and the
    // order to subtract. With order 1 the last index 4 is stored as 3.
    ASSERT_TRUE(mesh.buildMesh(2, 3, oneBased, 4, points, 1));
    EXPECT_EQ(mesh.getFaceType(), 1);
    EXPECT_EQ(mesh.getFaceVertex(1, 2), 3);
    EXPECT_TRUE(mesh.getFaceNormalArray().empty());
    EXPECT_TRUE(mesh.getVertexNormalArray().empty());
    // Edges are ready although normals are not. Two triangles have six sides, one of them shared,
    // which leaves five edges of two indices each.
    EXPECT_EQ(mesh.getEdgeList().size(), 10u);
    // No face normals exist yet, so this call has to compute them before it can combine them at
    // the vertices.
    mesh.updateVertexNormals();
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(0), qv_Vector(0, 0, 1), kTol);
}

TEST(IndexFaceSet, ArrayBuildRejectsBadInput) {
    const qv_Vector points[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const int zeroBased[4] = {0, 1, 2, 3};
    const int pastEnd[3] = {0, 1, 4};
    const int belowOrder[3] = {1, 2, 0};
    struct Case {
        const char* name;
        int faces, corners;
        const int* indices;
        int vertices;
        const qv_Vector* points;
        int order;
    };
    // The five-corner row must be refused before its indices are read, because the array holds
    // just four. With order 1 the index 0 becomes -1.
    const Case cases[] = {
        {"no faces", 0, 3, zeroBased, 4, points, 0},
        {"five corners", 1, 5, zeroBased, 4, points, 0},
        {"two vertices", 1, 3, zeroBased, 2, points, 0},
        {"index past the last vertex", 1, 3, pastEnd, 4, points, 0},
        {"index below the order", 1, 3, belowOrder, 4, points, 1},
        {"no index array", 1, 3, nullptr, 4, points, 0},
        {"no position array", 1, 3, zeroBased, 4, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        // The mesh built first is a quadrilateral, while most rows ask for triangles, so an
        // overwritten face type would show.
        ASSERT_TRUE(mesh.buildMesh(1, 4, zeroBased, 4, points, 0));
        EXPECT_FALSE(mesh.buildMesh(c.faces, c.corners, c.indices, c.vertices, c.points, c.order));
        EXPECT_EQ(mesh.getFaceType(), 2);
        EXPECT_EQ(mesh.getFaceCount(), 1);
        EXPECT_EQ(mesh.getVertexCount(), 4);
    }
}

TEST(IndexFaceSet, MoveVertexChecksTheIdAndListsEachVertexOnce) {
    qv_IndexFaceSet mesh;
    const Polygons tri = {{1, 2, 3}};
    ASSERT_TRUE(mesh.buildMesh(kSquare, tri, nullptr, 0));
    EXPECT_FALSE(mesh.isModified());
    EXPECT_FALSE(mesh.moveVertex(4, qv_Vector(9, 9, 9)));
    EXPECT_FALSE(mesh.moveVertex(-1, qv_Vector(9, 9, 9)));
    // Index 0 with order 1 means vertex -1 and is refused, while index 1 with order 1 below moves
    // vertex 0.
    EXPECT_FALSE(mesh.moveVertex(0, qv_Vector(9, 9, 9), 1));
    EXPECT_FALSE(mesh.isModified());

    EXPECT_TRUE(mesh.moveVertex(1, qv_Vector(5, 6, 7), 1));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(5, 6, 7), kTol);
    EXPECT_TRUE(mesh.isModified());
    EXPECT_TRUE(mesh.moveVertex(2, 1.5, 0.5, 0.0));
    const double xyz[3] = {4, 5, 6};
    EXPECT_TRUE(mesh.moveVertex(0, xyz));
    // The cast selects the array form of the call. The null pointer is refused, and the position
    // set just before it stays.
    EXPECT_FALSE(mesh.moveVertex(0, static_cast<const double*>(nullptr)));
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(4, 5, 6), kTol);
    // Vertex 0 was moved twice but is listed once.
    EXPECT_EQ(mesh.getMovedVertexList(), (std::vector<std::int32_t>{0, 2}));

    // Updating the face normals alone already empties the list and clears the flag. Vertex normals
    // that depend on the moves are still brought up to date by a later updateVertexNormals, as the
    // random-move test checks.
    mesh.updateFaceNormals();
    EXPECT_TRUE(mesh.getMovedVertexList().empty());
    EXPECT_FALSE(mesh.isModified());
}

TEST(IndexFaceSet, SettingNormalsUsesTheOrderAndChangesNoFlags) {
    qv_IndexFaceSet mesh;
    const Polygons tri = {{1, 2, 3}};
    ASSERT_TRUE(mesh.buildMesh(kSquare, tri, nullptr, 0));
    EXPECT_TRUE(mesh.setFaceNormal(1, qv_Vector(1, 0, 0), 1));
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(1, 0, 0), kTol);
    // Without an order, index 1 lies past the only face. The same number was accepted above
    // because order 1 was subtracted.
    EXPECT_FALSE(mesh.setFaceNormal(1, qv_Vector(1, 0, 0)));
    EXPECT_TRUE(mesh.setVertexNormal(3, qv_Vector(0, 1, 0)));
    EXPECT_FALSE(mesh.setVertexNormal(4, qv_Vector(0, 1, 0)));
    EXPECT_FALSE(mesh.setVertexNormal(0, qv_Vector(0, 1, 0), 1));
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(3), qv_Vector(0, 1, 0), kTol);
    EXPECT_FALSE(mesh.isModified());
    // Nothing moved, so an update keeps what was set.
    mesh.updateVertexNormals();
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(1, 0, 0), kTol);

    qv_IndexFaceSet lazy;
    const qv_Vector points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int idx[3] = {0, 1, 2};
    ASSERT_TRUE(lazy.buildMesh(1, 3, idx, 3, points, 0));
    // Face 0 exists, but after an array build there are no stored normals to replace, so the call
    // fails until an update has computed them.
    EXPECT_FALSE(lazy.setFaceNormal(0, qv_Vector(1, 0, 0)));
}

TEST(IndexFaceSet, DegenerateTriangleHasZeroNormalAndDoesNotBendItsVertices) {
    // Face 1 is a sliver along the x axis (0, 1 and the collinear point 4).
    const std::vector<qv_Vector> points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}};
    const Polygons tris = {{1, 2, 3}, {1, 4, 2}};
    qv_IndexFaceSet mesh;
    // The sliver's edges are parallel, so their cross product is zero. Plain normalising would
    // divide by a zero length and spread NaN to vertices 0 and 1, which also belong to the good
    // face.
    ASSERT_TRUE(mesh.buildMesh(points, tris, nullptr, 0));
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(1), qv_Vector(0, 0, 0), 0.0);
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(0), qv_Vector(0, 0, 1), kTol);
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(1), qv_Vector(0, 0, 1), kTol);
    // Vertex 3 only touches the sliver.
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(3), qv_Vector(0, 0, 0), 0.0);
}

TEST(IndexFaceSet, FoldedQuadrilateralSumsItsAlignedCornerNormals) {
    // Corner 2 lifted: the two halves of the quad are not coplanar.
    const std::vector<qv_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}};
    const Polygons quad = {{1, 2, 3, 4}};
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(points, quad, nullptr, 0));
    // Corner normals: (0,-1,1), (-1,0,1), (0,-1,1), (-1,0,1), all on the same side;
    // their sum (-2,-2,4) normalised.
    const double s = 1.0 / std::sqrt(24.0);
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(-2 * s, -2 * s, 4 * s), kTol);

    // Twisted: corner normals (-2,0,-4), (0,0,-4), (1,2,2), (-1,2,2) sum to s = (-2,4,-4);
    // the third points against s and is flipped, giving (-4,0,-8), not the direction of s.
    const std::vector<qv_Vector> twisted = {{0, 0, 0}, {2, 2, -1}, {2, 0, -1}, {0, 1, -1}};
    ASSERT_TRUE(mesh.buildMesh(twisted, quad, nullptr, 0));
    // The dot products of the four corner normals with s are 20, 16, -2 and 2, so only the third
    // is flipped. The length of (-4, 0, -8) is 4 times the square root of 5, which gives (-1, 0,
    // -2) over that root.
    const double r = 1.0 / std::sqrt(5.0);
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(-r, 0, -2 * r), kTol);
}

TEST(IndexFaceSet, EdgeListKeepsFirstMetOrderWithinEachLowerVertex) {
    struct Case {
        const char* name;
        Polygons polygons;
        std::vector<std::uint32_t> edges;
    };
    // The list holds index pairs, lower vertex first, grouped by that vertex; within a group the
    // order is that of the first meeting. For {1, 4, 2} the sides are 0-3, 3-1 and 1-0, so group 0
    // holds 3 before 1 and group 1 holds 3. Sorting the pairs completely would break this row.
    const std::vector<Case> cases = {
        {"two triangles sharing a diagonal", {{1, 2, 3}, {1, 3, 4}},
         {0, 1, 0, 2, 0, 3, 1, 2, 2, 3}},
        {"larger vertex met first", {{1, 4, 2}}, {0, 3, 0, 1, 1, 3}},
        // Sides met: (1,2), (0,1), (0,2), (2,3), (0,2) again, (0,3).
        {"reversed faces give the same edges", {{3, 2, 1}, {4, 3, 1}},
         {0, 1, 0, 2, 0, 3, 1, 2, 2, 3}},
        {"a face naming one vertex twice keeps its self side", {{1, 1, 2}},
         {0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.buildMesh(kSquare, c.polygons, nullptr, 0));
        EXPECT_EQ(mesh.getEdgeList(), c.edges);
    }

    qv_IndexFaceSet quads;
    // The eight sides include 1-4 twice. It is met in the first face, before 1-2, and therefore
    // comes first in the group of vertex 1.
    const Grid grid = makeGrid(2, 1, true);
    ASSERT_TRUE(quads.buildMesh(grid.points, grid.polygons, nullptr, 0));
    // Vertices 0 1 2 / 3 4 5; faces (0,1,4,3), (1,2,5,4): seven unique edges.
    EXPECT_EQ(quads.getEdgeList(),
              (std::vector<std::uint32_t>{0, 1, 0, 3, 1, 4, 1, 2, 2, 5, 3, 4, 4, 5}));
}

TEST(IndexFaceSet, VertexToFaceTableListsEveryOccurrence) {
    const std::vector<qv_Vector> points = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}};
    // Face 2 names vertex 0 twice; vertex 4 is used by no face.
    const Polygons tris = {{1, 2, 3}, {1, 3, 4}, {1, 2, 1}};
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(points, tris, nullptr, 0));
    const auto& table = mesh.getVertexFaceTable();
    ASSERT_EQ(table.size(), 5u);
    // There is one entry per corner, not per face, so face 2 appears twice here. The nine corners
    // of the three triangles give nine entries in the whole table.
    EXPECT_EQ(table[0], (std::vector<std::int32_t>{0, 1, 2, 2}));
    EXPECT_EQ(table[1], (std::vector<std::int32_t>{0, 2}));
    EXPECT_EQ(table[2], (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(table[3], (std::vector<std::int32_t>{1}));
    EXPECT_TRUE(table[4].empty());
    // A vertex without faces has nothing to sum, and its normal must be exactly zero, not the
    // result of dividing by zero.
    EXPECT_VECTOR_NEAR(mesh.getVertexNormal(4), qv_Vector(0, 0, 0), 0.0);
}

// The incremental update must agree exactly with a full computation on the moved mesh,
// in every order the renderer may call the updates.
TEST(IndexFaceSet, IncrementalNormalsEqualFullRecomputeAfterRandomMoves) {
    // SMOOTH asks for vertex normals directly. FLAT_THEN_SMOOTH updates face normals first, which
    // empties the moved list, so the vertex step must still know which vertices are affected.
    // LAZY_ARRAY_BUILD starts with face normals only, so its first vertex update has no earlier
    // values to build on.
    enum Road { SMOOTH, FLAT_THEN_SMOOTH, LAZY_ARRAY_BUILD };
    for (bool quads : {false, true}) {
        for (Road road : {SMOOTH, FLAT_THEN_SMOOTH, LAZY_ARRAY_BUILD}) {
            SCOPED_TRACE(std::string(quads ? "quads" : "triangles") + " road " +
                         std::to_string(road));
            const Grid grid = makeGrid(9, 7, quads);
            qv_IndexFaceSet mesh;
            if (road == LAZY_ARRAY_BUILD) {
                std::vector<int> flat;
                for (const auto& p : grid.polygons) flat.insert(flat.end(), p.begin(), p.end());
                // The order is 1 because the flattened grid polygons keep their 1-based indices.
                ASSERT_TRUE(mesh.buildMesh(static_cast<int>(grid.polygons.size()),
                                           quads ? 4 : 3, flat.data(),
                                           static_cast<int>(grid.points.size()),
                                           grid.points.data(), 1));
                mesh.updateFaceNormals();
            } else {
                ASSERT_TRUE(mesh.buildMesh(grid.points, grid.polygons, nullptr, 0));
            }
            // The fixed seed repeats the engine's sequence on every run, though the distributions
            // may turn it into different moves in another standard library.
            std::mt19937 rng(1234);
            std::uniform_int_distribution<int> pick(0, mesh.getVertexCount() - 1);
            std::uniform_real_distribution<double> jitter(-0.4, 0.4);
            for (int round = 0; round < 6; ++round) {
                // The rounds make 1, 4, 7, 10, 13 and 16 moves. The same vertex may be picked
                // twice in a round, which also covers repeated moves.
                const int moves = 1 + round * 3;
                for (int m = 0; m < moves; ++m) {
                    const int v = pick(rng);
                    mesh.moveVertex(v, mesh.getVertexPosition(v) +
                                           qv_Vector(jitter(rng), jitter(rng), jitter(rng)));
                }
                if (road == FLAT_THEN_SMOOTH) {
                    mesh.updateFaceNormals();
                }
                mesh.updateVertexNormals();
                EXPECT_FALSE(mesh.isModified());
                // The moved list is not required to be empty on the array-built road; on the other
                // two it is.
                EXPECT_TRUE(mesh.getMovedVertexList().empty() || road == LAZY_ARRAY_BUILD);
                // Comparing after each round matters because the next update builds on these
                // normals, and a wrong one would otherwise be found far from its cause.
                expectNormalsMatchFreshBuild(mesh, grid.polygons);
            }
        }
    }
}

TEST(IndexFaceSet, UpdateRecomputesOnlyTheFacesAroundMovedVertices) {
    const Grid grid = makeGrid(6, 6, false);
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(grid.points, grid.polygons, nullptr, 0));
    // A marker on a face far from the moved vertex survives the update.
    const int far = mesh.getFaceCount() - 1;
    // The marker is not of unit length, so a recomputed normal could never equal it. Its face is
    // number 71 of 72, in the corner of the grid opposite vertex 0.
    ASSERT_TRUE(mesh.setFaceNormal(far, qv_Vector(7, 7, 7)));
    mesh.moveVertex(0, qv_Vector(0, 0, 3));
    mesh.updateFaceNormals();
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(far), qv_Vector(7, 7, 7), kTol);
    // The faces at the moved vertex are as a mesh built with it there has them.
    Grid moved = grid;
    moved.points[0] = qv_Vector(0, 0, 3);
    qv_IndexFaceSet fresh;
    ASSERT_TRUE(fresh.buildMesh(moved.points, moved.polygons, nullptr, 0));
    fresh.updateFaceNormals();
    // Vertex 0 is a corner of just the first cell, whose two triangles are faces 0 and 1.
    for (int f : {0, 1}) EXPECT_VECTOR_NEAR(mesh.getFaceNormal(f), fresh.getFaceNormal(f), kTol);
}

TEST(IndexFaceSet, UpdateNormalsComputesFaceNormalsFirst) {
    const qv_Vector points[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const int idx[3] = {0, 1, 2};
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(1, 3, idx, 3, points, 0));
    // Each call does one stage: the first finds no face normals and computes those alone, and the
    // second goes on to the vertex normals. A caller that needs both after an array build cannot
    // stop at one call.
    mesh.updateNormals();
    EXPECT_EQ(mesh.getFaceNormalArray().size(), 1u);
    EXPECT_TRUE(mesh.getVertexNormalArray().empty());
    mesh.updateNormals();
    EXPECT_EQ(mesh.getVertexNormalArray().size(), 3u);
}

TEST(IndexFaceSet, AnimationWithoutSkeletonKeepsEveryVertexWhereItIs) {
    const Polygons tris = {{1, 2, 3}, {1, 3, 4}};
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildMesh(kSquare, tris, nullptr, 0));
    // The first call records the current positions as rest positions. A negative time is accepted
    // as well.
    mesh.applyAnimationTime(-1.0);
    ASSERT_EQ(mesh.getRestPositionArray().size(), 4u);
    EXPECT_VECTOR_NEAR(qv_Vector(mesh.getRestPositionArray()[2]), qv_Vector(1, 1, 0), kTol);
    // No bone moves any vertex: each is mapped to its rest position and counts as moved.
    for (int i = 0; i < 4; ++i) {
        EXPECT_VECTOR_NEAR(mesh.getVertexPosition(i), qv_Vector(mesh.getRestPositionArray()[i]), 0.0);
    }
    // All vertices are listed although none changed place, so the next update recomputes every
    // face.
    EXPECT_EQ(mesh.getMovedVertexList(), (std::vector<std::int32_t>{0, 1, 2, 3}));
    EXPECT_TRUE(mesh.isModified());
    mesh.updateVertexNormals();
    EXPECT_VECTOR_NEAR(mesh.getFaceNormal(0), qv_Vector(0, 0, 1), kTol);

    // A rebuild with the same vertex count takes its own vertices as rest positions.
    const std::vector<qv_Vector> other = {{0, 0, 2}, {1, 0, 2}, {1, 1, 2}, {0, 1, 2}};
    ASSERT_TRUE(mesh.buildMesh(other, tris, nullptr, 0));
    // This move comes before the first animation call after the rebuild, so (5, 5, 5) becomes the
    // rest position, not the built (1, 1, 2). The vertex count is still four, so comparing sizes
    // alone would not reveal outdated rest positions.
    ASSERT_TRUE(mesh.moveVertex(2, 5.0, 5.0, 5.0));
    mesh.applyAnimationTime(0.0);
    EXPECT_VECTOR_NEAR(qv_Vector(mesh.getRestPositionArray()[2]), qv_Vector(5, 5, 5), kTol);

    // Rest positions stay once taken: a moved vertex goes back to its rest position.
    ASSERT_TRUE(mesh.moveVertex(2, 7.0, 7.0, 7.0));
    mesh.setBVHMotion(nullptr);  // no motion to take: the animation stays as it was
    mesh.applyAnimationTime(0.0);
    // The tolerance is zero because the rest position must come back unchanged, replacing the move
    // to (7, 7, 7).
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(5, 5, 5), 0.0);
}

TEST(IndexFaceSet, FormatsWithoutReaderFailAndLeaveTheMesh) {
    const ScratchDir scratch;
    qv_IndexFaceSet mesh;
    const Polygons tri = {{1, 2, 3}};
    ASSERT_TRUE(mesh.buildMesh(kSquare, tri, nullptr, 0));
    EXPECT_FALSE(mesh.loadSMF(scratch.file("a.smf")));
    EXPECT_FALSE(mesh.loadSTL(scratch.file("a.stl"), 0, 1.0));
    EXPECT_FALSE(mesh.loadDirectX(scratch.file("a.x"), "", 1));
    // This call reports success but loads nothing, as the counts below show, so its result must
    // not be read as a sign of new geometry.
    EXPECT_TRUE(mesh.loadReserved(scratch.file("a.any"), 0, 0));
    EXPECT_EQ(mesh.getFaceCount(), 1);
    EXPECT_EQ(mesh.getVertexCount(), 4);
}

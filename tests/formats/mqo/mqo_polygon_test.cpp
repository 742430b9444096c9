// Faces of 2 corners (lines) and of more than 4 corners, and the long lines that large
// faces need.
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include "tests/formats/mqo/mqo_checks.h"
#include "tests/support/compare.h"
#include "tests/support/polygon_cover.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const std::string FIXTURE = "lines-and-ngons.mqo";

std::vector<std::array<qv_Vector, 3>> meshTriangles(const qv_IndexFaceSet& mesh)
{
    std::vector<std::array<qv_Vector, 3>> out;
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        out.push_back({mesh.getVertexPosition(mesh.getFaceVertex(f, 0)),
                       mesh.getVertexPosition(mesh.getFaceVertex(f, 1)),
                       mesh.getVertexPosition(mesh.getFaceVertex(f, 2))});
    }
    return out;
}

std::vector<std::array<qv_Vector, 3>> listTriangles(const qv_MeshTexture& triangles)
{
    std::vector<std::array<qv_Vector, 3>> out;
    for (int t = 0; t < triangles.getTriNum(); ++t) {
        out.push_back({triangles.getVertexPos(t, 0), triangles.getVertexPos(t, 1), triangles.getVertexPos(t, 2)});
    }
    return out;
}

// An outline in the plane z = 0, turning as the mesh does (counter-clockwise seen from +z:
// the reverse of the file's order).
std::vector<qv_Vector> outline(std::initializer_list<std::array<double, 2>> points)
{
    std::vector<qv_Vector> out;
    for (const auto& p : points) out.emplace_back(p[0], p[1], 0.0);
    return out;
}

TEST(MQOPolygons, LShapeIsCutIntoTheTrianglesWorkedOutByHand)
{
    // The face lists the L clockwise: (0,0) (0,2) (1,2) (1,1) (2,1) (2,0). With the winding
    // reversed the corners are 2, 1, 0, 5, 4, 3, and ear clipping cuts corner 1, then 5,
    // then 4, leaving 0, 3, 2.
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture(FIXTURE), "L", 1, 1, 0));
    ASSERT_EQ(mesh.getFaceCount(), 4);
    ASSERT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{0, 5, 4}));
    EXPECT_EQ(faceVertices(mesh, 2), (std::vector<int>{0, 4, 3}));
    EXPECT_EQ(faceVertices(mesh, 3), (std::vector<int>{0, 3, 2}));
    for (int f = 0; f < 4; ++f) {
        EXPECT_EQ(mesh.getFaceMaterial(f), 1) << f;
        EXPECT_VECTOR_DOUBLE_EQ(mesh.getFaceNormal(f), qv_Vector(0, 0, 1));
    }
    const auto l = outline({{2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}});
    EXPECT_TRUE(coversPolygon(l, meshTriangles(mesh)));
}

TEST(MQOPolygons, ConcaveArrowIsCoveredAndKeepsItsTextureCoordinates)
{
    // Each corner's coordinate in the file is (x / 4, y / 3); stored rows are flipped.
    const auto arrow = outline({{0, 1}, {2, 1}, {2, 0}, {4, 1.5}, {2, 3}, {2, 2}, {0, 2}});
    auto expectCoordOf = [](const qv_Vector& p, const qv_UVCoord& c) {
        EXPECT_NEAR(c.x, p.x / 4, 1e-5) << p.x << "," << p.y;
        EXPECT_NEAR(c.y, 1 - p.y / 3, 1e-5) << p.x << "," << p.y;
    };

    qv_MeshTexture triangles;
    ASSERT_TRUE(triangles.loadMetasequoia(mqoFixture(FIXTURE), "arrow", true));
    ASSERT_EQ(triangles.getTriNum(), 5);
    EXPECT_TRUE(coversPolygon(arrow, listTriangles(triangles)));
    for (int t = 0; t < 5; ++t)
        for (int k = 0; k < 3; ++k) expectCoordOf(triangles.getVertexPos(t, k), triangles.getTextureCoord(t, k));

    qv_Image image(64, 64);  // storage equals the picture: coordinates are stored unscaled
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture(FIXTURE), "arrow", -1, true));
    const qv_IndexFaceSet& mesh = *shape.getMesh();
    ASSERT_EQ(mesh.getFaceCount(), 5);
    EXPECT_EQ(mesh.getVertexCount(), 7);  // one coordinate per corner: no seam copies
    EXPECT_TRUE(coversPolygon(arrow, meshTriangles(mesh)));
    for (int f = 0; f < 5; ++f) {
        EXPECT_EQ(mesh.getFaceMaterial(f), 1);
        for (int k = 0; k < 3; ++k) {
            expectCoordOf(mesh.getVertexPosition(mesh.getFaceVertex(f, k)), shape.getTextureCoord(f, k));
        }
    }
}

TEST(MQOPolygons, LinesAreLeftOutAndTheOtherFacesKeepTheirOrder)
{
    // Faces: a triangle, a line, a quadrilateral, a convex pentagon, a line. The pentagon
    // V(2 6 5 4 1) turns into 5, 6, 2, 1, 4 and, being convex, into the fan around vertex 5.
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture(FIXTURE), "mixed", 1, 1, 0));
    ASSERT_EQ(mesh.getFaceCount(), 6);
    const std::vector<std::vector<int>> expected = {{2, 1, 0}, {2, 1, 0}, {2, 0, 3},
                                                    {5, 6, 2}, {5, 2, 1}, {5, 1, 4}};
    const int materials[] = {0, 0, 0, 1, 1, 1};
    for (int f = 0; f < 6; ++f) {
        EXPECT_EQ(faceVertices(mesh, f), expected[f]) << f;
        EXPECT_EQ(mesh.getFaceMaterial(f), materials[f]) << f;
    }

    // The pentagon's corners keep their own coordinates: file (u, v) per corner, stored as
    // (u, 1 - v): vertex 1 (0.25, 0), 2 (0.25, 0.5), 4 (0.5, 0), 5 (0.75, 0.25), 6 (0.75, 0.75).
    qv_MeshTexture triangles;
    ASSERT_TRUE(triangles.loadMetasequoia(mqoFixture(FIXTURE), "mixed", false));
    ASSERT_EQ(triangles.getTriNum(), 6);
    const float coords[3][3][2] = {{{0.75f, 0.75f}, {0.75f, 0.25f}, {0.25f, 0.5f}},
                                   {{0.75f, 0.75f}, {0.25f, 0.5f}, {0.25f, 1.0f}},
                                   {{0.75f, 0.75f}, {0.25f, 1.0f}, {0.5f, 1.0f}}};
    for (int t = 0; t < 3; ++t)
        for (int k = 0; k < 3; ++k) expectCoord(triangles.getTextureCoord(3 + t, k), coords[t][k][0], coords[t][k][1]);
    // The triangle and the quadrilateral have no coordinates.
    expectCoord(triangles.getTextureCoord(0, 0), 0, 0);
}

TEST(MQOPolygons, ObjectOfLinesOnlyHasNoSurface)
{
    // Lines are left out unchecked: "2 V(0 99)" names no vertex and still does no harm.
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture(FIXTURE), "guides", 1, 1, 0));
    EXPECT_EQ(mesh.getFaceCount(), 0);
    EXPECT_EQ(mesh.getVertexCount(), 0);
    EXPECT_EQ(mesh.getMaterialCount(), 2);
}

TEST(MQOPolygons, MaterialFilterKeepsOrDropsWholePolygons)
{
    struct Case {
        int filter;
        int faces;
    };
    for (const Case& c : {Case{-1, 6}, Case{0, 3}, Case{1, 3}, Case{2, 0}}) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture(FIXTURE), "mixed", c.filter, 1, 0, 0)) << c.filter;
        EXPECT_EQ(mesh.getFaceCount(), c.faces) << c.filter;
        if (c.filter < 0) continue;
        for (int f = 0; f < mesh.getFaceCount(); ++f) EXPECT_EQ(mesh.getFaceMaterial(f), c.filter);
    }
}

// A regular polygon of n corners (clockwise, as the file lists front faces) with texture
// coordinates, as a model text: its face line is far longer than 510 characters.
std::string regularPolygon(int n)
{
    std::string vertices, corners, coords;
    char number[64];
    for (int k = 0; k < n; ++k) {
        const double angle = -2 * 3.141592653589793 * k / n;
        std::snprintf(number, sizeof number, "%.6f %.6f 0\n", std::cos(angle), std::sin(angle));
        vertices += number;
        corners += std::to_string(k) + " ";
        std::snprintf(number, sizeof number, "%.5f %.5f ", 0.5 + 0.5 * std::cos(angle), 0.5 + 0.5 * std::sin(angle));
        coords += number;
    }
    return model("vertex " + std::to_string(n) + " {\n" + vertices + "}\nface 1 {\n" + std::to_string(n) +
                 " V(" + corners + ") M(0) UV(" + coords + ")\n}\n");
}

TEST(MQOPolygons, LargePolygonsUpToTheCornerLimit)
{
    for (int n : {5, 40, qv_MQOParser::MAX_FACE_CORNERS}) {
        const std::string text = regularPolygon(n);
        qv_IndexFaceSet fromFile, fromBuffer;
        qv_MQOParser parser;
        parser.setMeshTarget(&fromFile);
        ASSERT_TRUE(parser.readFileData(text, "obj", -1, 1)) << n;
        ASSERT_TRUE(readMesh(fromBuffer, text)) << n;
        ASSERT_EQ(fromFile.getFaceCount(), n - 2) << n;
        ASSERT_EQ(fromBuffer.getFaceCount(), n - 2) << n;
        for (int f = 0; f < n - 2; ++f) EXPECT_EQ(faceVertices(fromFile, f), faceVertices(fromBuffer, f));
        // Convex: the fan around the first corner after the winding is reversed (file corner 2).
        EXPECT_EQ(faceVertices(fromFile, 0), (std::vector<int>{2, 1, 0})) << n;
        EXPECT_EQ(faceVertices(fromFile, n - 3), (std::vector<int>{2, 4, 3})) << n;
    }
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(readMesh(mesh, regularPolygon(qv_MQOParser::MAX_FACE_CORNERS + 1)));
    EXPECT_EQ(mesh.getFaceCount(), 0);
}

TEST(MQOPolygons, FileLinesAreReadWhole)
{
    // A material line longer than 510 characters is one material, not two pieces.
    const std::string longName(600, 'x');
    const std::string text =
        model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) M(0)\n}\n",
              "Material 1 {\n\"m\" col(1 1 1 1) dif(0.5) tex(\"" + longName + ".png\") power(7)\n}\n");
    qv_IndexFaceSet mesh;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    ASSERT_TRUE(parser.readFileData(text, "obj", -1, 1));
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_DOUBLE_EQ(mesh.getMaterialAt(0).getShininess(), 7.0);
}

}  // namespace

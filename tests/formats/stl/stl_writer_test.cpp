#include "qvtoolkit/formats/stl/stl_writer.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The mesh with each quadrilateral (a, b, c, d) cut into (a, b, c) and (a, c, d).
void buildAsTriangles(const qv_IndexFaceSet& mesh, qv_IndexFaceSet& triangles)
{
    std::vector<qv_Vector> positions;
    for (int v = 0; v < mesh.getVertexCount(); ++v) positions.push_back(mesh.getVertexPosition(v));
    std::vector<int> corners;
    for (int face = 0; face < mesh.getFaceCount(); ++face) {
        const auto corner = [&](int k) { return mesh.getFaceVertex(face, k); };
        corners.insert(corners.end(), {corner(0), corner(1), corner(2)});
        if (mesh.getCornerCount() == 4) corners.insert(corners.end(), {corner(0), corner(2), corner(3)});
    }
    ASSERT_TRUE(triangles.buildMesh(static_cast<int>(corners.size() / 3), 3, corners.data(),
                                    static_cast<int>(positions.size()), positions.data(), 0));
}

TEST(STLWriter, WritesOneFacetPerTriangle)
{
    // STL facets are triangles: a quadrilateral gives two facets, each with its own normal.
    struct Case {
        const char* fixture;
        void (*build)(qv_IndexFaceSet&);
    };
    const Case cases[] = {{"stl/two-triangles.stl", buildTwoTriangles},
                          {"stl/two-quads-written.stl", buildTwoQuads}};
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        c.build(mesh);
        EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveSTL(path); }),
                  fileText(writerFixture(c.fixture)))
            << c.fixture;
    }
}

// The facet normal line of a mesh of one triangle.
std::string normalLine(qv_Vector p0, qv_Vector p1, qv_Vector p2)
{
    const qv_Vector positions[] = {p0, p1, p2};
    const int face[] = {0, 1, 2};
    qv_IndexFaceSet mesh;
    EXPECT_TRUE(mesh.buildMesh(1, 3, face, 3, positions, 0));
    const std::string text = savedText([&](const std::string& path) { return qv_STLWriter(&mesh).write(path); });
    const std::size_t start = text.find(" facet normal ");
    return text.substr(start, text.find('\n', start) - start);
}

TEST(STLWriter, NormalsHaveUnitLengthHoweverSmallTheFace)
{
    // Zero components keep the sign the cross product gives them.
    EXPECT_EQ(normalLine({0, 0, 0}, {1, 0, 0}, {0, 1, 0}), " facet normal 0.000000e+00 -0.000000e+00 1.000000e+00");
    // Edges of 0.1 mm in a model in metres: the turn is far below the vector tolerance.
    EXPECT_EQ(normalLine({0, 0, 0}, {0, 1e-4, 0}, {0, 0, 1e-4}), " facet normal 1.000000e+00 0.000000e+00 -0.000000e+00");
    EXPECT_EQ(normalLine({5, 5, 5}, {5, 5, 5 + 1e-5}, {5 - 1e-5, 5, 5 + 1e-5}),
              " facet normal 0.000000e+00 -1.000000e+00 0.000000e+00");
    // A face without area keeps the zero vector.
    EXPECT_EQ(normalLine({0, 0, 0}, {1, 0, 0}, {2, 0, 0}), " facet normal 0.000000e+00 0.000000e+00 0.000000e+00");
}

TEST(STLWriter, EmptyMeshWritesAnEmptySolid)
{
    qv_IndexFaceSet mesh;
    EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveSTL(path); }),
              "solid design\nendsolid design\n");
}

// Until the STL reader is part of the build, loadSTL fails by default and these skip.
bool readBack(qv_IndexFaceSet& mesh, const std::string& path, int mergeFlag)
{
    return mesh.loadSTL(path, mergeFlag, 0.0);
}

TEST(STLWriter, RoundTripGivesTheSameFaces)
{
    struct Case {
        const char* name;
        void (*build)(qv_IndexFaceSet&);
        int distinctPositions;
    };
    const Case cases[] = {{"triangles", buildTwoTriangles, 4},
                          {"quadrilaterals", buildTwoQuads, 6},
                          {"box", [](qv_IndexFaceSet& m) { ASSERT_TRUE(m.buildBox(1.5, 2.0, 0.25)); }, 8}};
    for (const Case& c : cases) {
        qv_IndexFaceSet written;
        c.build(written);
        ScratchDir folder;
        ASSERT_TRUE(written.saveSTL(folder.file("out.stl")));
        qv_IndexFaceSet triangles;
        buildAsTriangles(written, triangles);
        for (const int merge : {0, 1}) {
            qv_IndexFaceSet read;
            ASSERT_TRUE(readBack(read, folder.file("out.stl"), merge)) << c.name << " merge " << merge;
            // Seven significant digits, then stored in single precision.
            expectSameFaceCorners(triangles, read, 1e-30, 1e-6);
            // Every facet lists its own corners; merging joins the equal ones again.
            const int corners = triangles.getFaceCount() * 3;
            EXPECT_EQ(read.getVertexCount(), merge == 1 ? c.distinctPositions : corners) << c.name;
        }
    }
}

}  // namespace

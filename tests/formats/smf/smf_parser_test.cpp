#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Polygons = qv_ParserData::PolygonList;

const std::string SQUARE_VERTICES = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

std::string smf(int vertices, int faces, const std::string& body)
{
    return "#$SMF 1.0\n#$vertices " + std::to_string(vertices) + "\n#$faces " + std::to_string(faces) + "\n" +
           body;
}

// What the reader hands to the mesh.
Polygons polygonsOf(const std::string& text, bool* read = nullptr)
{
    RecordingMesh mesh;
    const bool ok = qv_SMFParser(&mesh).readData(text);
    if (read != nullptr) *read = ok;
    return mesh.builtPolygons;
}

TEST(SMFParser, FaceLinesAreReversed)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_SMFParser(&mesh).readData(smf(4, 2, SQUARE_VERTICES + "f 1 2 3\nf 1 3 4\n")));
    ASSERT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(mesh.getVertexPosition(2), qv_Vector(1, 1, 0));
}

TEST(SMFParser, ZeroBasedNumbersAreRaised)
{
    EXPECT_EQ(polygonsOf(smf(4, 2, SQUARE_VERTICES + "f 0 1 2\nf 0 2 3\n")),
              (Polygons{{3, 2, 1}, {4, 3, 1}}));
    // One 0 anywhere raises every face of the file.
    EXPECT_EQ(polygonsOf(smf(4, 2, SQUARE_VERTICES + "f 2 3 4\nf 0 1 2\n")),
              (Polygons{{5, 4, 3}, {3, 2, 1}}));
}

TEST(SMFParser, FaceNumbers)
{
    struct Case {
        const char* line;
        std::vector<std::int32_t> polygon;
    };
    const Case cases[] = {
        {"f 1, 2, 3", {1}},                // numbers end at the last digit before the first comma
        {"f 1 2 3,", {3, 2, 1}},           //
        {"f 12 3,4 5", {3, 12}},           // a number runs to its comma
        {"f 1/4/7 2/5/8 3/6/9", {3, 2, 1}},  // and to its space
        {"f -1 -2 -3", {3, 2, 1}},         // a minus sign is not part of a number
        {"\t  f 1 2 3", {3, 2, 1}},        // blanks before the f
        {"fx 1 2 3", {3, 2, 1}},           // the first character decides
        {"f 1\t2 3", {3, 1}},              // a tab does not end a number
        {"f", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Polygons polygons = polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + std::string(c.line) + "\n"));
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0], c.polygon);
    }
}

TEST(SMFParser, CommaFaceLineIsRefusedByTheMesh)
{
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(qv_SMFParser(&mesh).readData(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1, 2, 3\n")));
    EXPECT_EQ(mesh.getFaceCount(), 0);
}

TEST(SMFParser, CountsAndMarkers)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const Case cases[] = {
        {"both markers", smf(3, 1, triangle), true},
        {"no faces marker", "#$vertices 3\n" + triangle, false},
        {"markers only inside other lines", "# #$vertices 3 #$faces 1\n" + triangle, false},
        {"zero vertices", smf(0, 1, triangle), false},
        {"negative faces", smf(3, -1, triangle), false},
        {"last count line wins", smf(3, 5, triangle) + "#$faces 1\n", true},
        {"fewer vertex lines than declared", smf(4, 1, triangle), false},
        {"more vertex lines than declared", smf(2, 1, triangle), true},
        {"fewer face lines than declared", smf(3, 2, triangle), false},
        {"huge declared counts", smf(2000000000, 2000000000, triangle), false},
        {"faces before vertices", smf(3, 1, "f 1 2 3\nv 0 0 0\nv 1 0 0\nv 0 1 0\n"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        EXPECT_EQ(qv_SMFParser(&mesh).readData(c.text), c.read);
        EXPECT_EQ(mesh.getFaceCount(), c.read ? 1 : 0);
    }
}

TEST(SMFParser, FacesStopAtTheDeclaredCount)
{
    // Lines after the last face counted are not faces of the mesh, not even broken ones.
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2\nf 1 2 3 4 5\n")),
              (Polygons{{3, 2, 1}}));
}

TEST(SMFParser, LineLimitsAndTheUnterminatedLastLine)
{
    // A face line is read in pieces of 254 characters: numbers beyond the first piece are
    // lost (the next piece does not begin with "f").
    const std::string padded = "f" + std::string(260, ' ') + "1 2 3\n";
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + padded)), (Polygons{{}}));
    // A vertex line is read in pieces of 510: a coordinate beyond reads as 0.
    const std::string longVertex = "v 5 5" + std::string(520, ' ') + "5\nv 1 0 0\nv 0 1 0\n";
    RecordingMesh mesh;
    EXPECT_TRUE(qv_SMFParser(&mesh).readData(smf(3, 1, longVertex + "f 1 2 3\n")));
    ASSERT_EQ(mesh.builtPositions.size(), 3u);
    EXPECT_EQ(mesh.builtPositions[0], qv_Vector(5, 5, 0));
    // The last line counts only with its line break.
    bool read = true;
    polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3"), &read);
    EXPECT_FALSE(read);
}

TEST(SMFParser, RaisingKeepsTheLargestNumber)
{
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 99999999999 1\n")),
              (Polygons{{2, 2147483647, 1}}));
}

TEST(SMFParser, HookBeforeReadingAndBuildArgumentOne)
{
    RecordingMesh mesh;
    EXPECT_FALSE(qv_SMFParser(&mesh).read(missingTestFile()));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook"}));
    mesh.calls.clear();
    const std::string path = writeTestFile("square.smf", smf(4, 2, SQUARE_VERTICES + "f 1 2 3\nf 1 3 4\n"));
    EXPECT_TRUE(qv_SMFParser(&mesh).read(path));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook", "build"}));
    EXPECT_EQ(mesh.argument, 1);
    EXPECT_FALSE(mesh.hadMaterialIds);
    EXPECT_FALSE(qv_SMFParser().read(path));  // no target
}

TEST(SMFParser, MeshEntryPoint)
{
    const std::string path = writeTestFile("square-entry.smf", smf(4, 2, SQUARE_VERTICES + "f 1 2 3\nf 1 3 4\n"));
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadSMF(path));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_FALSE(mesh.loadSMF(missingTestFile()));
    EXPECT_EQ(mesh.getFaceCount(), 2);  // a failed read keeps the mesh
}

}  // namespace

#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;
using Positions = std::vector<qv_Vector>;

// A 3DFACE entity from group code / value pairs.
std::string face(const std::vector<std::pair<std::string, std::string>>& groups)
{
    std::string text = "  0\n3DFACE\n  8\nlayer\n";
    for (const auto& [code, value] : groups) text += code + "\n" + value + "\n";
    return text;
}

std::string corners(const std::string& c1, const std::string& c2, const std::string& c3)
{
    return " 10\n" + c1.substr(0, 1) + "\n 20\n" + c1.substr(1, 1) + "\n 30\n" + c1.substr(2, 1) + "\n 11\n" +
           c2.substr(0, 1) + "\n 21\n" + c2.substr(1, 1) + "\n 31\n" + c2.substr(2, 1) + "\n 12\n" + c3.substr(0, 1) +
           "\n 22\n" + c3.substr(1, 1) + "\n 32\n" + c3.substr(2, 1) + "\n";
}

std::string entities(const std::string& faces)
{
    return "  0\nSECTION\n  2\nENTITIES\n" + faces + "  0\nENDSEC\n  0\nEOF\n";
}

// Three corners (digits x y z each) and a fourth given by the 13 group.
std::string triangleFace(const std::string& a, const std::string& b, const std::string& c)
{
    return "  0\n3DFACE\n  8\nlayer\n" + corners(a, b, c);
}
std::string quadFace(const std::string& a, const std::string& b, const std::string& c, const std::string& d)
{
    return triangleFace(a, b, c) + " 13\n" + d.substr(0, 1) + "\n 23\n" + d.substr(1, 1) + "\n 33\n" + d.substr(2, 1) + "\n";
}

RecordingMesh readRecording(const std::string& text, int merge = 0, bool* read = nullptr)
{
    RecordingMesh mesh;
    const bool ok = qv_DXFParser(&mesh).readData(text, merge);
    if (read != nullptr) *read = ok;
    return mesh;
}

TEST(DXFParser, FourthCornerEqualToTheThirdMakesATriangle)
{
    const RecordingMesh mesh = readRecording(entities(quadFace("000", "100", "110", "110") +
                                                      quadFace("000", "110", "010", "010")));
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(mesh.builtPositions[2], qv_Vector(1, 1, 0));
    qv_IndexFaceSet quads;
    ASSERT_TRUE(qv_DXFParser(&quads).readData(entities(quadFace("000", "100", "110", "010")), 1));
    EXPECT_EQ(quads.getFaceType(), 2);
    EXPECT_EQ(quads.getVertexPosition(3), qv_Vector(0, 1, 0));
}

TEST(DXFParser, TrianglesAndQuadrilateralsMixedBecomeTriangles)
{
    qv_IndexFaceSet mesh;
    EXPECT_TRUE(qv_DXFParser(&mesh).readData(entities(quadFace("000", "100", "110", "010") +
                                                      quadFace("000", "110", "010", "010")), 1));
    EXPECT_EQ(mesh.getFaceType(), 1);
    EXPECT_EQ(mesh.getFaceCount(), 3);
}

TEST(DXFParser, CodesAreWholeWords)
{
    // 210 is no 10, 8 and 62 are no corner codes, and "0" as a value does not end the face.
    const std::string text = entities("  0\n3DFACE\n  8\n0\n 62\n7\n" + corners("000", "100", "010") +
                                      "210\n9\n 10 \n5\n");
    const RecordingMesh mesh = readRecording(text);
    ASSERT_EQ(mesh.builtPositions.size(), 3u);
    EXPECT_EQ(mesh.builtPositions[0], qv_Vector(5, 0, 0));
}

TEST(DXFParser, CodeLines)
{
    // Each face gives corner 1 as (1, 2, 3), then the code line under test with the value 7.
    struct Case {
        const char* code;
        qv_Vector first;  // corner 1 afterwards
    };
    const Case cases[] = {
        {"10", {7, 2, 3}},       {" 20 ", {1, 7, 3}},    {"\t30\r", {1, 2, 7}},
        {"010", {1, 2, 3}},      {"x 20 10", {7, 2, 3}},  // the codes are tried in their order
        {"{30},20", {1, 7, 3}},  {"10x", {1, 2, 3}},     {"31", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::string text = entities("  0\n3DFACE\n 10\n1\n 20\n2\n 30\n3\n" + std::string(c.code) + "\n7\n");
        const RecordingMesh mesh = readRecording(text);
        ASSERT_EQ(mesh.builtPositions.size(), 3u);
        EXPECT_EQ(mesh.builtPositions[0], c.first);
    }
    // A code line holding the word 0 ends the face, whatever else it holds.
    const RecordingMesh ended = readRecording(entities("  0\n3DFACE\n 10\n1\n 20\n2\n 30\n3\n10 0\n7\n"));
    ASSERT_EQ(ended.builtPositions.size(), 3u);
    EXPECT_EQ(ended.builtPositions[0], qv_Vector(1, 2, 3));
}

TEST(DXFParser, CornersAreKeptFromFaceToFace)
{
    // The second face gives no 30 and no 12 group: corner 1's z and all of corner 3 stay.
    const std::string second = face({{" 10", "5"}, {" 20", "6"}, {" 11", "7"}, {" 21", "8"}, {" 31", "9"}});
    const RecordingMesh mesh = readRecording(entities(triangleFace("123", "456", "789") + second));
    EXPECT_EQ(mesh.builtPositions,
              (Positions{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {5, 6, 3}, {7, 8, 9}, {7, 8, 9}}));
}

TEST(DXFParser, FourthCornerFlagIsPerFace)
{
    // A 13 group makes a quadrilateral of its face only; the next face's corner 4 is still
    // there but unused.
    const RecordingMesh mesh =
        readRecording(entities(quadFace("000", "100", "110", "010") + triangleFace("000", "100", "110")));
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3, 4}, {5, 6, 7}}));
}

TEST(DXFParser, CaseAndStructure)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
        std::size_t polygons;
    };
    const std::string one = triangleFace("000", "100", "010");
    std::string lower = one;
    lower.replace(lower.find("3DFACE"), 6, "3dFace");
    const Case cases[] = {
        {"lower case entity name", entities(lower), true, 1},
        {"face open at the end", one, true, 0},
        {"no 3DFACE", "  0\nSECTION\n  0\nLINE\n 10\n0\n 20\n0\n 30\n0\n  0\nEOF\n", false, 0},
        {"3DFACE not a word", entities("  0\n3DFACES\n" + corners("000", "100", "010")), false, 0},
        {"10 20 30 out of order", entities("  0\n3DFACE\n 10\n0\n 30\n0\n 20\n0\n  0\n"), false, 0},
        {"30 missing after 20", entities("  0\n3DFACE\n 10\n0\n 20\n0\n 31\n0\n  0\n"), false, 0},
        // The last line counts without a line break: the header is whole, the face still open.
        {"unterminated 30 line", "  0\n3DFACE\n 10\n0\n 20\n0\n 30", true, 0},
        {"the code ending the face on a last line without a line break", one + "  0", true, 1},
        {"a value line 10 taken for the code", entities("  0\n3DFACE\n 62\n10\n" + corners("000", "100", "010")),
         false, 0},
        {"10 on a later line", entities("  0\n3DFACE\n  8\nx\n 62\n1\n" + corners("000", "100", "010")), true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool read = false;
        const RecordingMesh mesh = readRecording(c.text, 0, &read);
        EXPECT_EQ(read, c.read && c.polygons > 0);
        EXPECT_EQ(mesh.builtPolygons.size(), c.polygons);
        EXPECT_EQ(mesh.calls.empty(), !c.read);
    }
}

TEST(DXFParser, MergeFlag)
{
    const std::string text =
        entities(triangleFace("000", "100", "110") + triangleFace("000", "110", "010"));
    qv_IndexFaceSet merged;
    ASSERT_TRUE(qv_DXFParser(&merged).readData(text, 1));
    EXPECT_EQ(merged.getVertexCount(), 4);
    EXPECT_EQ(faceVertices(merged, 1), (std::vector<int>{0, 2, 3}));
    qv_IndexFaceSet plain;
    ASSERT_TRUE(qv_DXFParser(&plain).readData(text, 0));
    EXPECT_EQ(plain.getVertexCount(), 6);
}

TEST(DXFParser, HookAfterReadingAndEntryPoint)
{
    RecordingMesh recording;
    EXPECT_FALSE(qv_DXFParser(&recording).read(missingTestFile(), 1));
    EXPECT_TRUE(recording.calls.empty());
    const std::string path = writeTestFile("square.dxf", entities(triangleFace("000", "100", "110") +
                                                                  triangleFace("000", "110", "010")));
    EXPECT_TRUE(qv_DXFParser(&recording).read(path, 1));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"hook", "build"}));
    EXPECT_EQ(recording.argument, 1);
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDXF(path, 1));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_FALSE(mesh.loadDXF(missingTestFile(), 1));
    EXPECT_EQ(mesh.getVertexCount(), 4);
}

// ---- files written by other programs ----

// What a file holds, counted without the reader: its 3DFACE entities and the face records of
// its polyface meshes, and how many of them have a fourth corner apart from the third.
struct FaceCensus {
    int faces = 0;
    int quadrilaterals = 0;
};

FaceCensus census(const std::string& text)
{
    FaceCensus out;
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string line = text.substr(start, end - start);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        while (!line.empty() && line.front() == ' ') line.erase(0, 1);
        lines.push_back(line);
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == "VERTEX") {
            int flags = 0, corners = 0;
            for (std::size_t k = i + 1; k + 1 < lines.size() && lines[k] != "0"; k += 2) {
                const int code = std::stoi(lines[k]);
                if (code == 70) flags = std::stoi(lines[k + 1]);
                if (code >= 71 && code <= 74 && std::stoi(lines[k + 1]) != 0) ++corners;
            }
            if (flags == 128 && corners >= 3) {
                ++out.faces;
                out.quadrilaterals += corners == 4;
            }
        }
        if (lines[i] != "3DFACE") continue;
        ++out.faces;
        double c3[3] = {0, 0, 0}, c4[3] = {0, 0, 0};
        bool fourth = false;
        for (std::size_t k = i + 1; k + 1 < lines.size() && lines[k] != "0"; k += 2) {
            const int code = std::stoi(lines[k]);
            if (code >= 12 && code <= 32 && code % 10 == 2) c3[code / 10 - 1] = std::stod(lines[k + 1]);
            if (code >= 13 && code <= 33 && code % 10 == 3) {
                c4[code / 10 - 1] = std::stod(lines[k + 1]);
                fourth = true;
            }
        }
        if (fourth && (c3[0] != c4[0] || c3[1] != c4[1] || c3[2] != c4[2])) ++out.quadrilaterals;
    }
    return out;
}

TEST(DXFParser, FilesOfOtherPrograms)
{
    struct Case {
        const char* file;
        bool read;
    };
    // The LightWave egg is all quadrilaterals; the line test mixes a triangle and a
    // quadrilateral (built as triangles); the two others hold their meshes as POLYLINE polyface
    // meshes, wuson's in a block placed by an INSERT, all triangles, issue_2229's mixed.
    const Case cases[] = {
        {"DXF/PinkEggFromLW.dxf", true},
        {"DXF/lineTest.dxf", true},
        {"DXF/wuson.dxf", true},
        {"DXF/issue_2229.dxf", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = otherProgramsModel(c.file);
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        const FaceCensus expected = census(readTestFile(path));
        RecordingMesh mesh;
        const bool read = qv_DXFParser(&mesh).read(path, 0);
        EXPECT_EQ(mesh.builtPolygons.size(), static_cast<std::size_t>(expected.faces));
        std::size_t quadrilaterals = 0;
        for (const auto& polygon : mesh.builtPolygons) quadrilaterals += polygon.size() == 4;
        EXPECT_EQ(quadrilaterals, static_cast<std::size_t>(expected.quadrilaterals));
        qv_IndexFaceSet real;
        EXPECT_EQ(real.loadDXF(path, 1), c.read);
        // A mix is cut into triangles: two for each quadrilateral.
        if (c.read && quadrilaterals != mesh.builtPolygons.size()) {
            EXPECT_EQ(real.getFaceCount(), expected.faces + expected.quadrilaterals);
        }
        EXPECT_EQ(read, expected.faces > 0);
    }
}

}  // namespace

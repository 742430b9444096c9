/*
 * Tests the STL reader on text and binary input. facet() and binaryStl() build the inputs, and
 * SQUARE is the common text sample of two triangles sharing an edge. The flag passed to the reader
 * decides whether equal corners become one vertex, so many tests read the same data with 1 and
 * with 0 and compare vertex counts. A RecordingMesh shows the raw result, numbered from 1, and the
 * calls made on the mesh, while a qv_IndexFaceSet shows the finished mesh numbered from 0. The
 * last tests read model files that may not be installed, and skip if so.
 */
#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;

std::string facet(const std::string& a, const std::string& b, const std::string& c)
{
    return " facet normal 0 0 1\n  outer loop\n   vertex " + a + "\n   vertex " + b + "\n   vertex " + c +
           "\n  endloop\n endfacet\n";
}

// Two triangles sharing the edge (0 0 0)-(1 1 0).
const std::string SQUARE =
    "solid square\n" + facet("0 0 0", "1 0 0", "1 1 0") + facet("0 0 0", "1 1 0", "0 1 0") + "endsolid square\n";

// A binary file of the triangles (each three corners), with the given 80-byte header text.
std::string binaryStl(const std::string& header, const std::vector<std::vector<float>>& triangles)
{
    std::string bytes = header;
    // Pads a short header with blanks and cuts a long one, since the triangle count must start at
    // byte 80.
    bytes.resize(80, ' ');
    auto put32 = [&bytes](std::uint32_t v) {
        // Writes the lowest byte first, the order of binary STL, whatever the byte order of the
        // machine.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    put32(static_cast<std::uint32_t>(triangles.size()));
    for (const std::vector<float>& t : triangles) {
        for (int i = 0; i < 3; ++i) put32(0);  // normal
        for (float f : t) {
            std::uint32_t bits = 0;
            // Copying the bytes gives the float's bit pattern without converting its value, as a
            // cast would.
            std::memcpy(&bits, &f, sizeof bits);
            put32(bits);
        }
        // These two bytes complete the 50 of a triangle: 12 for the normal, 36 for the corners, 2
        // here. Two triangles thus make a file of 84 + 2 * 50 = 184 bytes.
        bytes.append(2, '\0');  // attribute
    }
    return bytes;
}

TEST(STLParser, MergeFlagJoinsSharedCorners)
{
    qv_IndexFaceSet merged;
    ASSERT_TRUE(qv_STLParser(&merged).readData(SQUARE, 1));
    EXPECT_EQ(merged.getVertexCount(), 4);
    EXPECT_EQ(faceVertices(merged, 0), (std::vector<int>{0, 1, 2}));
    // The second facet starts at 0 0 0 and 1 1 0, already met as vertices 0 and 2; only 0 1 0 is
    // new and becomes 3.
    EXPECT_EQ(faceVertices(merged, 1), (std::vector<int>{0, 2, 3}));
    EXPECT_EQ(merged.getVertexPosition(3), qv_Vector(0, 1, 0));
    qv_IndexFaceSet plain;
    ASSERT_TRUE(qv_STLParser(&plain).readData(SQUARE, 0));
    EXPECT_EQ(plain.getVertexCount(), 6);
    EXPECT_EQ(faceVertices(plain, 1), (std::vector<int>{3, 4, 5}));
}

TEST(STLParser, MergingIsWithinTheTolerance)
{
    // Corners 5e-13 apart are one vertex (the first one met), 2e-12 apart two.
    const std::string text = "solid\n" + facet("0 0 0", "1 0 0", "0 1 0") +
                             facet("0.0000000000005 0 0", "1 0.000000000002 0", "0 1 0");
    RecordingMesh mesh;
    ASSERT_TRUE(qv_STLParser(&mesh).readData(text, 1));
    // In the second facet the first corner is 5e-13 from vertex 1 and joins it, the second is
    // 2e-12 from vertex 2 and becomes vertex 4, and the third equals vertex 3.
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3}, {1, 4, 3}}));
    ASSERT_EQ(mesh.builtPositions.size(), 4u);
    // The joined vertex keeps the position of the first corner exactly; it is not averaged with
    // the later one.
    EXPECT_EQ(mesh.builtPositions[0].x, 0.0);
    EXPECT_EQ(mesh.builtPositions[3].y, 2e-12);
}

TEST(STLParser, LoopStructure)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
        std::size_t polygons;
    };
    // One complete triangle, so a case can add a single flaw before or after it. When the loops
    // are badly nested, not even this good triangle may reach the mesh.
    const std::string loop = "outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop\n";
    const Case cases[] = {
        {"second outer before endloop", "solid\nouter loop\nvertex 0 0 0\n" + loop, false, 0},
        {"endloop without outer", "solid\n" + loop + "endloop\n", false, 0},
        {"loop open at the end", "solid\n" + loop + "outer loop\nvertex 0 0 0\n", false, 0},
        {"upper case", "SOLID X\nOUTER LOOP\nVERTEX 0 0 0\nVERTEX 1 0 0\nVERTEX 0 1 0\nENDLOOP\n", true, 1},
        {"solid anywhere in the first line", "my_SoLiD_part\n" + loop, true, 1},
        {"no solid in the first line", "sold\n" + loop, false, 0},
        {"solid on the second line only", "\nsolid\n" + loop, false, 0},
        {"keywords anywhere in a line", "solid\nfoo OUTER bar\n vertexes 0 0 0\nxvertex 1 0 0\n"
                                        "vertex 0 1 0\n;endloop;\n", true, 1},
        {"vertex lines outside loops", "solid\nvertex 5 5 5\n" + loop, true, 1},
        {"an empty solid", "solid empty\nendsolid empty\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        // An empty solid is handed to the mesh, yet reading it into this recording mesh answers
        // false. Reading an empty solid into a qv_IndexFaceSet answers true, as a later test
        // expects.
        EXPECT_EQ(qv_STLParser(&mesh).readData(c.text, 0), c.read && c.polygons > 0);
        EXPECT_EQ(mesh.builtPolygons.size(), c.polygons);
        EXPECT_EQ(mesh.calls.size(), c.read ? 2u : 1u);  // the hook, and the build of what was read
    }
}

TEST(STLParser, VertexLines)
{
    // Three reals from the tokens after "vertex" and one more character.
    RecordingMesh mesh;
    ASSERT_TRUE(qv_STLParser(&mesh).readData("solid\nouter loop\nvertex 1.5E+00 -2 3e-1\nVERTEX\t4,5,6\n"
                                             "  vertex 7 8\nvertex8 9 10 11\nendloop\n",
                                             0));
    // The character right after "vertex" is dropped, be it a blank, a tab or the 8 of "vertex8",
    // which leaves 9 10 11. The missing third number of "7 8" reads as 0.
    EXPECT_EQ(mesh.builtPositions, (std::vector<qv_Vector>{{1.5, -2, 0.3}, {4, 5, 6}, {7, 8, 0}, {9, 10, 11}}));
    // The loop holds four vertex lines and stays one polygon of four corners here; no splitting
    // happens before the mesh gets it.
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3, 4}}));
}

TEST(STLParser, UnterminatedLastLineIsRead)
{
    RecordingMesh mesh;
    EXPECT_TRUE(qv_STLParser(&mesh).readData("solid\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\nendloop", 0));
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3}}));
    // A first line alone still counts as the header (of an empty solid).
    qv_IndexFaceSet empty;
    EXPECT_TRUE(qv_STLParser(&empty).readData(std::string("solid"), 0));
    EXPECT_FALSE(qv_STLParser(&empty).readData(std::string("sol"), 0));
}

TEST(STLParser, SolidNamesWithSpacesOrNone)
{
    const std::string body = facet("0 0 0", "1 0 0", "1 1 0");
    // Pairs of first and last line. Whatever surrounds the keyword, the body between them must
    // give the same single triangle.
    const char* const solids[][2] = {
        {"solid", "endsolid"},
        {"solid ", "endsolid "},
        {"solid my part", "endsolid my part"},
        {"solid\tname  with   spaces", "endsolid\tname  with   spaces"},
        {"  solid part 2 (copy)", "  endsolid"},
        {"SOLID Part", "ENDSOLID Part"},
        {"solid part\r", "endsolid part\r"},
        {"solidname", "endsolidname"},
    };
    for (const auto& solid : solids) {
        SCOPED_TRACE(solid[0]);
        RecordingMesh mesh;
        ASSERT_TRUE(qv_STLParser(&mesh).readData(std::string(solid[0]) + "\n" + body + solid[1] + "\n", 1));
        EXPECT_EQ(mesh.builtPositions, (std::vector<qv_Vector>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
        EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3}}));
    }
}

TEST(STLParser, MixedLoopSizesBecomeTriangles)
{
    qv_IndexFaceSet mesh;
    const std::string text = "solid\n" + facet("0 0 0", "1 0 0", "1 1 0") +
                             "outer loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\nvertex 0 1 0\nendloop\n";
    EXPECT_TRUE(qv_STLParser(&mesh).readData(text, 1));
    EXPECT_EQ(mesh.getFaceType(), 1);
    // The triangle stays one face and the loop of four corners is split in two, making three.
    EXPECT_EQ(mesh.getFaceCount(), 3);
    // Face 2, the second half of the split loop, still leads back to the loop it came from, number
    // 1 counted from 0.
    EXPECT_EQ(mesh.getSourcePolygon(2), 1);
}

TEST(STLParser, BinaryFilesAreFoundByTheirSize)
{
    const std::vector<std::vector<float>> square = {{0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 0, 1, 1, 0, 0, 1, 0}};
    // The header that begins with "solid" looks like a text file, so only the size can tell that
    // it is binary.
    for (const std::string header : {"solid binary", "exported"}) {
        SCOPED_TRACE(header);
        const std::string bytes = binaryStl(header, square);
        EXPECT_TRUE(qv_STLParser::isBinary(bytes));
        qv_IndexFaceSet merged;
        ASSERT_TRUE(qv_STLParser(&merged).readData(bytes, 1));
        EXPECT_EQ(merged.getVertexCount(), 4);
        EXPECT_EQ(merged.getFaceCount(), 2);
        EXPECT_EQ(merged.getVertexPosition(2), qv_Vector(1, 1, 0));
        qv_IndexFaceSet plain;
        ASSERT_TRUE(qv_STLParser(&plain).readData(bytes, 0));
        EXPECT_EQ(plain.getVertexCount(), 6);
        EXPECT_EQ(faceVertices(plain, 1), (std::vector<int>{3, 4, 5}));
    }
    // One byte more or less and the file is text.
    std::string longer = binaryStl("solid", square) + "\n";
    // The size must fit the count exactly: 185 bytes are not the 184 that two triangles need.
    EXPECT_FALSE(qv_STLParser::isBinary(longer));
    RecordingMesh mesh;
    EXPECT_FALSE(qv_STLParser(&mesh).readData(longer, 0));  // no facet in the text
    EXPECT_TRUE(mesh.builtPolygons.empty());
    // At 83 bytes the header and the four bytes of the count, 84 in all, are not complete.
    EXPECT_FALSE(qv_STLParser::isBinary(binaryStl("solid", square).substr(0, 83)));
    // A count the size does not bear is text as well, and never read as triangles.
    std::string claimsMore = binaryStl("solid", square);
    // The count's lowest and highest bytes change, so it reads 0x7f0000ff, over two thousand
    // million triangles. Fifty bytes for each is more than 32 bits can hold, so a size computed in
    // 32 bits would wrap around.
    claimsMore[80] = static_cast<char>(0xff);
    claimsMore[83] = static_cast<char>(0x7f);
    EXPECT_FALSE(qv_STLParser::isBinary(claimsMore));
    // No triangles at all.
    EXPECT_TRUE(qv_STLParser::isBinary(binaryStl("solid", {})));
    qv_IndexFaceSet empty;
    // A count of zero with exactly 84 bytes is a valid binary file: the read succeeds and the mesh
    // has no faces.
    EXPECT_TRUE(qv_STLParser(&empty).readData(binaryStl("solid", {}), 1));
    EXPECT_EQ(empty.getFaceCount(), 0);
}

TEST(STLParser, HookBeforeReadingAndMergeFlagAsBuildArgument)
{
    RecordingMesh mesh;
    EXPECT_FALSE(qv_STLParser(&mesh).read(missingTestFile(), 1));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook"}));
    mesh.calls.clear();
    const std::string path = writeTestFile("square.stl", SQUARE);
    EXPECT_TRUE(qv_STLParser(&mesh).read(path, 1));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook", "build"}));
    // The merge flag is passed on as the build argument, so it is 1 here and 0 after the next
    // read.
    EXPECT_EQ(mesh.argument, 1);
    EXPECT_EQ(mesh.builtPositions.size(), 4u);
    EXPECT_TRUE(qv_STLParser(&mesh).read(path, 0));
    EXPECT_EQ(mesh.argument, 0);
    EXPECT_FALSE(mesh.hadMaterialIds);
    EXPECT_FALSE(qv_STLParser().readData(SQUARE, 1));  // no target
}

TEST(STLParser, MeshEntryPoint)
{
    const std::string path = writeTestFile("square-entry.stl", SQUARE);
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadSTL(path, 1, 0.0));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    ASSERT_TRUE(mesh.loadSTL(path, 0, 123.0));
    // Without merging, the two triangles keep six vertices, with 123.0 as the third argument too.
    EXPECT_EQ(mesh.getVertexCount(), 6);
    EXPECT_FALSE(mesh.loadSTL(missingTestFile(), 1, 0.0));
    // A failed read leaves the mesh of the previous one in place.
    EXPECT_EQ(mesh.getVertexCount(), 6);
}

// ---- files written by other programs ----

// Triangles counted independently of the reader: "outer" lines of a text file, the count
// field of a binary one.
std::size_t triangleCount(const std::string& bytes)
{
    if (qv_STLParser::isBinary(bytes)) {
        std::uint32_t count = 0;
        // Goes from byte 83 down to 80, since the lowest byte comes first in the file. The cast to
        // unsigned char keeps bytes from 0x80 up from turning negative and spoiling the higher
        // bits.
        for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(bytes[80 + i]);
        return count;
    }
    std::size_t count = 0;
    for (std::size_t at = bytes.find("outer"); at != std::string::npos; at = bytes.find("outer", at + 1)) ++count;
    return count;
}

TEST(STLParser, FilesOfOtherPrograms)
{
    struct Case {
        const char* file;
        bool binary;
        int mergedVertices;  // -1: not checked
    };
    const Case cases[] = {
        {"STL/triangle.stl", false, 3},
        {"STL/triangle_with_empty_solid.stl", false, 3},
        {"STL/triangle_with_two_solids.stl", false, 6},
        {"STL/sphereWithHole.stl", false, -1},
        {"STL/Spider_ascii.stl", false, -1},
        {"STL/Spider_binary.stl", true, -1},
        {"STL/Wuson.stl", true, -1},
        {"STL/3DSMaxExport.STL", true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = otherProgramsModel(c.file);
        // The skip returns from the whole test, so the first model not found also ends the cases
        // after it.
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        const std::string bytes = readTestFile(path);
        EXPECT_EQ(qv_STLParser::isBinary(bytes), c.binary);
        qv_IndexFaceSet plain;
        ASSERT_TRUE(plain.loadSTL(path, 0, 0.0));
        EXPECT_EQ(static_cast<std::size_t>(plain.getFaceCount()), triangleCount(bytes));
        // Without merging each triangle brings its own three vertices.
        EXPECT_EQ(plain.getVertexCount(), 3 * plain.getFaceCount());
        qv_IndexFaceSet merged;
        ASSERT_TRUE(merged.loadSTL(path, 1, 0.0));
        EXPECT_EQ(merged.getFaceCount(), plain.getFaceCount());
        if (c.mergedVertices >= 0) {
            EXPECT_EQ(merged.getVertexCount(), c.mergedVertices);
        }
        EXPECT_LE(merged.getVertexCount(), plain.getVertexCount());
        // Each merged corner sits where the unmerged corner does.
        for (int f = 0; f < plain.getFaceCount(); ++f) {
            // Comparing corner by corner relies on both reads keeping the same order of faces and
            // of corners; merging may change only the vertex numbers.
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(merged.getVertexPosition(merged.getFaceVertex(f, k)),
                          plain.getVertexPosition(plain.getFaceVertex(f, k)));
            }
        }
    }
}

TEST(STLParser, TextAndBinarySpiderAreTheSameMesh)
{
    const std::string text = otherProgramsModel("STL/Spider_ascii.stl");
    const std::string binary = otherProgramsModel("STL/Spider_binary.stl");
    if (text.empty() || binary.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
    qv_IndexFaceSet a;
    qv_IndexFaceSet b;
    ASSERT_TRUE(a.loadSTL(text, 1, 0.0));
    ASSERT_TRUE(b.loadSTL(binary, 1, 0.0));
    ASSERT_EQ(a.getFaceCount(), b.getFaceCount());
    ASSERT_EQ(a.getVertexCount(), b.getVertexCount());
    // Vertices are compared by number, which works only if both files list their triangles in the
    // same order, because merging numbers vertices as they are first met.
    for (int v = 0; v < a.getVertexCount(); ++v) {
        const qv_Vector d = a.getVertexPosition(v) - b.getVertexPosition(v);
        // Decimal text and 32-bit floats round differently, so positions are compared within a
        // tolerance instead of for equality.
        ASSERT_LT(d.length(), 1e-4) << "vertex " << v;
    }
}

}  // namespace

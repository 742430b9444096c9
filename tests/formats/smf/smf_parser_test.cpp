/*
 * Exercises the SMF reader on small texts built in memory, plus a few files. smf() puts the count
 * lines before a body, and polygonsOf() reads a text into a RecordingMesh and returns the polygons
 * as the reader hands them over: numbered from 1, with the corners of each face line in reverse.
 * Tests that read into a qv_IndexFaceSet see the same faces numbered from 0. The later tests drop
 * the count lines, nest blocks, check the notes on skipped lines, and compare reads under
 * different split limits with an unsplit one.
 */
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "qvtoolkit/formats/load_report.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"
#include "tests/support/split_reads.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;

const std::string SQUARE_VERTICES = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n";

// The counts are written as given, whether or not they agree with the body, so that a test can
// declare too many, too few or negative numbers.
std::string smf(int vertices, int faces, const std::string& body)
{
    return "#$SMF 1.0\n#$vertices " + std::to_string(vertices) + "\n#$faces " + std::to_string(faces) + "\n" +
           body;
}

// What the reader hands to the mesh.
Polygons polygonsOf(const std::string& text, bool* read = nullptr)
{
    // The recording mesh keeps what the reader passes to it, so numbers can be checked even where
    // the file has no such vertex.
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
    // Corners 1 2 3 are reversed to 3 2 1 and then counted from 0, giving 2 1 0.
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
        {"f 1, 2, 3", {3, 2, 1}},          // commas stand between numbers
        {"f 1 2 3,", {3, 2, 1}},           //
        {"f 12 3,4 5", {5, 4, 3, 12}},     // a number runs to its comma
        {"f 1/4/7 2/5/8 3/6/9", {3, 2, 1}},  // and to its space
        {"f -1 -2 -3", {3, 2, 1}},         // a minus sign is not part of a number
        {"\t  f 1 2 3", {3, 2, 1}},        // blanks before the f
        {"fx 1 2 3", {3, 2, 1}},           // the first character decides
        {"f 1\t2 3", {3, 2, 1}},           // a tab ends a number
        {"f 1 2 3\r", {3, 2, 1}},          // so does a carriage return
        {"t 1 2 3", {3, 2, 1}},            // a triangle line
        {"  t\t1,2,3", {3, 2, 1}},         //
        {"f", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Three vertices serve each case, even the one naming vertex 12, since just the parsed
        // numbers are compared. The case "f" yields one polygon without corners: a face line
        // without numbers still counts towards the declared face.
        const Polygons polygons = polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + std::string(c.line) + "\n"));
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0], c.polygon);
    }
}

TEST(SMFParser, CommaFaceLineMakesATriangle)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_SMFParser(&mesh).readData(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1, 2, 3\n")));
    ASSERT_EQ(mesh.getFaceCount(), 1);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
}

TEST(SMFParser, CountsAndMarkers)
{
    struct Case {
        const char* name;
        std::string text;
        bool read;
    };
    // The face names vertex 3, so the case declaring only two vertices also shows that a vertex
    // line beyond the count does not spoil the read.
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const Case cases[] = {
        {"both markers", smf(3, 1, triangle), true},
        {"no faces marker: the lines count", "#$vertices 3\n" + triangle, true},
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
        // A refused text must leave the fresh mesh empty, including when the failure shows up only
        // after some lines were read.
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
    // The first piece is the "f" with 253 blanks, and the numbers follow in the second piece. The
    // face therefore stays in the list as a polygon without corners, and the read goes on.
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\n" + padded)), (Polygons{{}}));
    // A vertex line is read in pieces of 510: a coordinate beyond reads as 0.
    const std::string longVertex = "v 5 5" + std::string(520, ' ') + "5\nv 1 0 0\nv 0 1 0\n";
    RecordingMesh mesh;
    EXPECT_TRUE(qv_SMFParser(&mesh).readData(smf(3, 1, longVertex + "f 1 2 3\n")));
    // The leftover piece with the last 5 starts with no "v", so it must not become a fourth
    // vertex.
    ASSERT_EQ(mesh.builtPositions.size(), 3u);
    // "v 5 5" and 505 blanks fill the first piece, so the third coordinate is cut off and reads as
    // 0.
    EXPECT_EQ(mesh.builtPositions[0], qv_Vector(5, 5, 0));
    // The last line counts without its line break too.
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3")), (Polygons{{3, 2, 1}}));
}

TEST(SMFParser, RaisingKeepsTheLargestNumber)
{
    // The 0 asks for raising: 0 becomes 1 and 1 becomes 2. The middle number is already held at
    // 2147483647, the largest 32-bit value, and adding one would overflow, so it stays.
    EXPECT_EQ(polygonsOf(smf(3, 1, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 99999999999 1\n")),
              (Polygons{{2, 2147483647, 1}}));
}

TEST(SMFParser, HookBeforeReadingAndBuildArgumentOne)
{
    RecordingMesh mesh;
    EXPECT_FALSE(qv_SMFParser(&mesh).read(missingTestFile()));
    // The hook runs before the file is opened, so a missing file still triggers it, but nothing is
    // built.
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

// ---- files without count lines, triangle lines, blocks ----

TEST(SMFParser, WithoutCountLinesEveryVertexAndFaceLineCounts)
{
    const std::string body = SQUARE_VERTICES + "f 1 2 3\nf 1 3 4\n";
    RecordingMesh counted;
    ASSERT_TRUE(qv_SMFParser(&counted).readData(smf(4, 2, body)));
    RecordingMesh uncounted;
    ASSERT_TRUE(qv_SMFParser(&uncounted).readData(body));
    // The same body with and without count lines must give identical data; the counts add checks
    // but do not change the result.
    EXPECT_EQ(uncounted.builtPositions, counted.builtPositions);
    EXPECT_EQ(uncounted.builtPolygons, counted.builtPolygons);
    // Only both count lines make the counts: with one of them the lines count as well.
    EXPECT_EQ(polygonsOf("#$faces 1\n" + body), (Polygons{{3, 2, 1}, {4, 3, 1}}));
    // Faces before, between and after the vertices.
    EXPECT_EQ(polygonsOf("f 1 2 3\nv 0 0 0\nv 1 0 0\nt 3 2 1\nv 0 1 0\nf 1 3 2\n"),
              (Polygons{{3, 2, 1}, {1, 2, 3}, {2, 3, 1}}));
}

TEST(SMFParser, WithoutCountLinesAFileNeedsVerticesAndFaces)
{
    // The flag starts as the opposite of the expected answer, so the check fails if polygonsOf()
    // does not set it.
    bool read = true;
    polygonsOf("f 1 2 3\n", &read);
    EXPECT_FALSE(read);
    read = true;
    polygonsOf(SQUARE_VERTICES + "# no faces\n", &read);
    EXPECT_FALSE(read);
    read = false;
    polygonsOf(SQUARE_VERTICES + "t 1 2 3\n", &read);
    EXPECT_TRUE(read);
}

// Face numbers inside a block count from the block's own first vertex. In the first case three
// vertices precede the block, so "f 1 2 3" means 4 5 6 and is handed over as 6 5 4; after "end"
// numbering returns to the enclosing level, and "f 3 2 1" gives 1 2 3. Numbers counted from 0 are
// raised before the block's start is added: 0 1 2 becomes 1 2 3, then 4 5 6.
TEST(SMFParser, BlocksNumberTheirOwnVertices)
{
    struct Case {
        const char* name;
        std::string text;
        Polygons polygons;
    };
    const std::string triangle = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
    const Case cases[] = {
        {"one block", triangle + "f 1 2 3\nbegin\n" + triangle + "f 1 2 3\nend\nf 3 2 1\n",
         {{3, 2, 1}, {6, 5, 4}, {1, 2, 3}}},
        {"nested blocks", triangle + "begin\n" + triangle + "begin\n" + triangle + "f 1 2 3\nend\nf 1 2 3\nend\nf 1 2 3\n",
         {{9, 8, 7}, {6, 5, 4}, {3, 2, 1}}},
        {"an empty block", triangle + "begin\nend\nf 1 2 3\n", {{3, 2, 1}}},
        {"an end without a block is skipped", triangle + "end\nf 1 2 3\n", {{3, 2, 1}}},
        {"a block still open at the end", triangle + "begin\n" + triangle + "f 1 2 3\n", {{6, 5, 4}}},
        {"0-based numbers in a block", triangle + "f 0 1 2\nbegin\n" + triangle + "f 0 1 2\nend\n",
         {{3, 2, 1}, {6, 5, 4}}},
        {"a count line inside a block", "#$vertices 6\n#$faces 1\n" + triangle + "begin\n" + triangle + "f 1 2 3\nend\n",
         {{6, 5, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool read = false;
        EXPECT_EQ(polygonsOf(c.text, &read), c.polygons);
        EXPECT_TRUE(read);
    }
}

TEST(SMFParser, FixtureWithBlocksTrianglesAndCommas)
{
    RecordingMesh mesh;
    ASSERT_TRUE(qv_SMFParser(&mesh).read(std::string(QV_FIXTURE_DIR) + "/smf/blocks-without-counts.smf"));
    ASSERT_EQ(mesh.builtPositions.size(), 8u);
    EXPECT_EQ(mesh.builtPositions[4], qv_Vector(0, 0, 1));
    // The third and fourth polygons use vertices 5 to 8, the others 1 to 4. The last one shows the
    // numbering back at the outer level after the block.
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{3, 2, 1}, {4, 3, 1}, {7, 6, 5}, {8, 7, 5}, {2, 3, 4}}));
}

// Notes come in the order in which the words first appear, one per word with its count. At most
// eight words get a note of their own: in the last case a, b, c, d, e, g, h and i do, and j, k and
// j together make "3 lines of other kinds". That collective note comes last, even when such a line
// came first. "trans" shows that a triangle line needs "t" as a whole word, whereas a leading "f"
// is enough for a face.
TEST(SMFParser, SkippedLinesAreNoted)
{
    struct Case {
        const char* name;
        std::string lines;
        std::vector<std::string> notes;
    };
    const Case cases[] = {
        {"comments and blank lines are no loss", "# a comment\n\n   \n#$SMF 2.0\n", {}},
        {"normals, colours and a transform",
         "n 0 0 1\nc 1 0 0\nn 0 1 0\nbind c vertex\ntrans 1 2 3\n",
         {"2 \"n\" lines skipped", "1 \"c\" lines skipped", "1 \"bind\" lines skipped", "1 \"trans\" lines skipped"}},
        {"an end without a block", "end\n", {"1 \"end\" lines skipped"}},
        {"words of other characters count as other kinds", "\x01\x02 1\nn\"x 0\nmload 1\n",
         {"1 \"mload\" lines skipped", "2 lines of other kinds skipped"}},
        {"many kinds",
         "a\nb\nc\nd\ne\ng\nh\ni\nj\nk\nj\n",
         {"1 \"a\" lines skipped", "1 \"b\" lines skipped", "1 \"c\" lines skipped", "1 \"d\" lines skipped",
          "1 \"e\" lines skipped", "1 \"g\" lines skipped", "1 \"h\" lines skipped", "1 \"i\" lines skipped",
          "3 lines of other kinds skipped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        qv_SMFParser parser(&mesh);
        parser.setReport(&report);
        // The face stands after the skipped lines, so the single polygon also shows that reading
        // went on past them.
        ASSERT_TRUE(parser.readData(SQUARE_VERTICES + c.lines + "f 1 2 3\n"));
        EXPECT_EQ(report.notes, c.notes);
        EXPECT_EQ(mesh.builtPolygons, (Polygons{{3, 2, 1}}));
    }
}

// A large file without count lines, with blocks, triangle lines, commas and skipped lines,
// read in two parts on two threads and on one: the same to the bit, notes included.
TEST(SMFParser, BlocksAndUncountedFilesReadOnTwoThreadsAsOnOne)
{
    // Each of the 400 blocks has 30 vertices and 28 faces, for k from 1 to 28. With the face after
    // the last block that makes 12000 vertices and 11201 faces, the numbers declared in the second
    // input.
    std::string text;
    for (int block = 0; block < 400; ++block) {
        text += "begin\nn 0 0 1\n";
        for (int k = 0; k < 30; ++k) text += "v " + std::to_string(block) + " " + std::to_string(k) + " 0.5\n";
        // Alternating "t" and "f" and mixing comma and space brings both face words and both
        // separators into each block.
        for (int k = 1; k + 2 <= 30; ++k)
            text += (k % 2 ? "t " : "f ") + std::to_string(k) + "," + std::to_string(k + 1) + " " + std::to_string(k + 2) + "\n";
        text += "end\n";
    }
    text += "end\nt 1 2 3";  // an end without a block, a last line without a line break
    for (const std::string& input : {text, "#$vertices 12000\n#$faces 11201\n" + text}) {
        SplitLimitsGuard guard;
        std::vector<RecordingMesh> meshes(3);
        std::vector<qv_LoadReport> reports(3);
        // Entry 0 sets both limits to NEVER_SPLIT and gives the reference result. Entry 1 lowers
        // the first limit to 0, entry 2 takes the defaults, and both must match the reference.
        const qv_SplitLimits limits[] = {{NEVER_SPLIT, NEVER_SPLIT}, {0, NEVER_SPLIT}, qv_SplitLimits()};
        for (int i = 0; i < 3; ++i) {
            qv_setSplitLimits(limits[i]);
            qv_SMFParser parser(&meshes[i]);
            parser.setReport(&reports[i]);
            ASSERT_TRUE(parser.readData(input)) << reports[i].reason;
        }
        ASSERT_EQ(meshes[0].builtPolygons.size(), 400u * 28 + 1);
        // Polygon 28 is the first face of the second block. Its corners 1 2 3 move up by the 30
        // vertices of the first block, to 31 32 33, so this fails if a block's start is lost.
        EXPECT_EQ(meshes[0].builtPolygons[28], (Polygons::value_type{33, 32, 31}));
        // The 400 "end" lines that close a block are not noted; only the surplus one is. Each
        // block's "n" line is counted once, however the text is divided.
        EXPECT_EQ(reports[0].notes, (std::vector<std::string>{"400 \"n\" lines skipped", "1 \"end\" lines skipped"}));
        for (int i = 1; i < 3; ++i) {
            EXPECT_EQ(meshes[i].builtPositions, meshes[0].builtPositions);
            EXPECT_EQ(meshes[i].builtPolygons, meshes[0].builtPolygons);
            EXPECT_EQ(reports[i].notes, reports[0].notes);
        }
    }
}

}  // namespace

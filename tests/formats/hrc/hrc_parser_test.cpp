/*
 * Checks the Softimage HRC reader on texts put together from small section builders, mostly
 * through readData, and once on a written file through loadHRC. A text is HEADER, then a vertex
 * section, then a polygon section, in that order, since the first section opens the model and mesh
 * braces that the second closes. The builders take each declared count apart from the lines it
 * counts, so a test can make the two disagree. A real mesh shows the resulting faces, a
 * RecordingMesh the lists and calls the reader hands over.
 */
#include "qvtoolkit/formats/hrc/hrc_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Polygons = qv_ParserData::PolygonList;

const std::string HEADER = "HRCH: Softimage 4D Creative Environment v3.00\n";

// Leaves the model and mesh braces open for polygonSection to close. The lines must end in a line
// break, or the closing brace would join the last of them.
std::string vertexSection(int declared, const std::string& lines)
{
    return "model\n{\n  mesh\n  {\n    vertices   " + std::to_string(declared) + "\n    {\n" + lines + "    }\n";
}

// The index in front of "nodes" is 0 for every polygon, so texts with several polygons repeat it.
std::string polygon(int nodes, const std::string& vertexLines)
{
    return "      [0] nodes  " + std::to_string(nodes) + "\n      {\n" + vertexLines + "      }\n";
}

// The unit square, entries 0 to 3 counterclockwise in the z = 0 plane; the declared 4 agrees with
// its lines.
const std::string SQUARE_VERTICES = vertexSection(4,
                                                  "      [0] position   0.0  0.0  0.0\n"
                                                  "      [1] position   1.0  0.0  0.0\n"
                                                  "      [2] position   1.0  1.0  0.0\n"
                                                  "      [3] position   0.0  1.0  0.0\n");
const std::string QUAD = polygon(4, "        [0] vertex  0\n        [1] vertex  1\n"
                                    "        [2] vertex  2\n        [3] vertex  3\n");

std::string polygonSection(int declared, const std::string& polygons)
{
    return "    polygons   " + std::to_string(declared) + "\n    {\n" + polygons + "    }\n  }\n}\n";
}

TEST(HRCParser, ReadsVerticesAndPolygons)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_HRCParser(&mesh).readData(HEADER + SQUARE_VERTICES + polygonSection(1, QUAD)));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getFaceType(), 2);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(mesh.getVertexPosition(2), qv_Vector(1, 1, 0));
}

TEST(HRCParser, EntriesAreOneBased)
{
    RecordingMesh mesh;
    // File indices count from 0 and the built lists from 1: 3, 0, 2 becomes 4, 1, 3. The text
    // after an index and the uvTexture line add no corner, and the second polygon shows that the
    // bracketed number may be left out.
    const std::string triangles =
        polygon(3, "[0] vertex  3\n[1] vertex 0 normal 1\n  uvTexture 0 0\n[2] vertex  2\n") +
        polygon(3, "vertex  1\nvertex  2\nvertex  0\n");
    ASSERT_TRUE(qv_HRCParser(&mesh).readData(HEADER + SQUARE_VERTICES + polygonSection(2, triangles)));
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{4, 1, 3}, {2, 3, 1}}));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook", "build"}));
    // HRC's readData takes no merge flag, yet the mesh records the argument 1.
    EXPECT_EQ(mesh.argument, 1);
}

TEST(HRCParser, RefusedFiles)
{
    struct Case {
        const char* name;
        std::string text;
    };
    // One line more than the 3 nodes declared in the first case.
    const std::string fourVertexLines = "vertex 0\nvertex 1\nvertex 2\nvertex 3\n";
    const Case cases[] = {
        {"nodes 3 with four vertex lines", HEADER + SQUARE_VERTICES + polygonSection(1, polygon(3, fourVertexLines))},
        {"file ends inside a polygon", HEADER + SQUARE_VERTICES + "    polygons 1\n    {\n      nodes 3\n      {\n"
                                                                "        vertex 0\n        vertex 1\n"},
        {"fewer positions than declared",
         HEADER + vertexSection(5, "position 0 0 0\nposition 1 0 0\nposition 0 1 0\n") + polygonSection(1, QUAD)},
        {"more polygons than declared", HEADER + SQUARE_VERTICES + polygonSection(1, QUAD + QUAD)},
        {"no polygons section", HEADER + SQUARE_VERTICES},
        {"no vertices section", HEADER + polygonSection(1, QUAD)},
        {"header not at the start", " " + HEADER + SQUARE_VERTICES + polygonSection(1, QUAD)},
        {"another header", "HRCH: Softimage 4D Creative\n" + SQUARE_VERTICES + polygonSection(1, QUAD)},
        {"a vertex beyond the positions", HEADER + SQUARE_VERTICES +
                                              polygonSection(1, polygon(3, "vertex 0\nvertex 1\nvertex 4\n"))},
    };
    // Each case starts with a new mesh, so a face count of 0 shows that the refused text built
    // nothing. In the last case vertex 4 is the first index past the four positions, 0 to 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_IndexFaceSet mesh;
        EXPECT_FALSE(qv_HRCParser(&mesh).readData(c.text));
        EXPECT_EQ(mesh.getFaceCount(), 0);
    }
}

TEST(HRCParser, LinesWithoutPositionAddNone)
{
    RecordingMesh mesh;
    // The declared 3 counts positions, not lines: the blank line and the flag line are passed
    // over, and a tab parts the word from its numbers as well as a space does.
    const std::string vertices =
        vertexSection(3, "position 0 0 0\n\n   flag ( VISIBLE )\nposition 1 0 0\nposition\t0 1 2\n");
    ASSERT_TRUE(qv_HRCParser(&mesh).readData(HEADER + vertices +
                                             polygonSection(1, polygon(3, "vertex 0\nvertex 1\nvertex 2\n"))));
    EXPECT_EQ(mesh.builtPositions, (std::vector<qv_Vector>{{0, 0, 0}, {1, 0, 0}, {0, 1, 2}}));
}

TEST(HRCParser, HookAfterReadingAndEntryPoint)
{
    RecordingMesh recording;
    EXPECT_FALSE(qv_HRCParser(&recording).read(missingTestFile()));
    // No call at all, not even the hook, when the file cannot be read.
    EXPECT_TRUE(recording.calls.empty());
    const std::string path = writeTestFile("quad.hrc", HEADER + SQUARE_VERTICES + polygonSection(1, QUAD));
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadHRC(path));
    EXPECT_EQ(mesh.getFaceCount(), 1);
    // A failed load leaves the mesh as it was, so the one face loaded before is still there.
    EXPECT_FALSE(mesh.loadHRC(missingTestFile()));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

}  // namespace

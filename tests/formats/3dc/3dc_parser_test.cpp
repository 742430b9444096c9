/*
 * Feeds the 3DC reader whole files as strings and compares what arrives at a recording mesh:
 * positions, polygons and the second argument of the read. Entries in a "Pgon" line count from 0
 * and the polygons handed to the mesh from 1, so expected numbers are one higher than in the text
 * even where nothing merges. The last test also goes through file paths, with the parser's own
 * read and the mesh's load3DC.
 */
#include "qvtoolkit/formats/3dc/3dc_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Polygons = qv_ParserData::PolygonList;
using Positions = std::vector<qv_Vector>;

// Two vertex groups: within a group equal positions merge, across a "vmda" line they do not.
const std::string TWO_GROUPS = "3DC test\n"
                               "Vrts {\n VerS {\n  Posn 0 0 0\n  Posn 1 0 0\n  Posn 0 1 0\n  Posn 1 0 0\n }\n}\n"
                               "vmda\n"
                               "Vrts {\n VerS {\n  Posn 0 0 0\n  Posn 0 0 1\n }\n}\n"
                               "Pgns {\n PgSz 3\n Pgon 0,1,2\n Pgon 4,5,3\n}\n";

// Entry 3 repeats entry 1 within the first group, so both become position 2; entry 4 repeats entry
// 0 across the "vmda" line and stays a position of its own. The polygon 4,5,3 therefore arrives as
// 4, 5, 2 with merging and as 5, 6, 4 without.
TEST(ThreeDCParser, GroupsMergeOnlyWithinThemselves)
{
    RecordingMesh merged;
    ASSERT_TRUE(qv_3DCParser(&merged).readData(TWO_GROUPS, 1));
    EXPECT_EQ(merged.builtPositions, (Positions{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(merged.builtPolygons, (Polygons{{1, 2, 3}, {4, 5, 2}}));
    EXPECT_EQ(merged.argument, 1);
    RecordingMesh plain;
    ASSERT_TRUE(qv_3DCParser(&plain).readData(TWO_GROUPS, 0));
    EXPECT_EQ(plain.builtPositions.size(), 6u);
    EXPECT_EQ(plain.builtPolygons, (Polygons{{1, 2, 3}, {5, 6, 4}}));
    EXPECT_EQ(plain.argument, 0);
}

TEST(ThreeDCParser, VertexListStructure)
{
    struct Case {
        const char* name;
        std::string vertices;
        Positions positions;
    };
    // In the nested case the depth reaches 2 and the first brace brings it to 1, so Posn 2 0 0
    // still counts; the second brace ends the list before Posn 3 0 0. A word between numbers holds
    // its place as 0: "x=-1.5 y 2" gives -1.5, 0, 2.
    const Case cases[] = {
        // Only Posn lines of a Vrts block's VerS block count; the list ends when the depth
        // of VerS blocks is back to 0.
        {"outside Vrts", "Posn 9 9 9\nVrts\nVerS\nPosn 1 2 3\n}\nPosn 7 7 7\n", {{1, 2, 3}}},
        {"numbers from the first number character", "Vrts\nVerS\nPosn:x=-1.5 y 2\n}\n", {{-1.5, 0, 2}}},
        {"a Posn line without numbers", "Vrts\nVerS\nPosn\n}\n", {{0, 0, 0}}},
        {"nested VerS blocks", "Vrts\nVerS\nVerS\nPosn 1 0 0\n}\nPosn 2 0 0\n}\nPosn 3 0 0\n", {{1, 0, 0}, {2, 0, 0}}},
        {"Vrts inside a VerS block does nothing", "Vrts\nVerS\nVrts\nPosn 1 0 0\n}\n", {{1, 0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_3DCParser(&mesh).readData("3DC\n" + c.vertices + "Pgns\nPgSz 1\nPgon 0\n", 0);
        EXPECT_EQ(mesh.builtPositions, c.positions);
    }
}

TEST(ThreeDCParser, PolygonLines)
{
    const std::string vertices = "3DC\nVrts\nVerS\nPosn 0 0 0\nPosn 1 0 0\nPosn 0 1 0\nPosn 1 1 0\n}\n";
    struct Case {
        const char* name;
        std::string polygons;
        bool read;
        Polygons built;
    };
    // With four vertex entries, 4 is the first number past the end. One character after "Pgon" is
    // skipped whatever it is: "Pgon12,1,0" reads as 2,1,0 and arrives as 3, 2, 1.
    const Case cases[] = {
        {"fewer numbers than PgSz", "Pgns\nPgSz 3\nPgon 0,1\n", false, {}},
        {"more numbers than PgSz", "Pgns\nPgSz 3\nPgon 0,1,2,3\n", false, {}},
        {"no PgSz", "Pgns\nPgon 0,1,2\n", false, {}},
        {"an entry beyond the vertex entries", "Pgns\nPgSz 3\nPgon 0,1,4\n", false, {}},
        {"a negative entry", "Pgns\nPgSz 3\nPgon 0,-1,2\n", false, {}},
        {"the last PgSz counts", "Pgns\nPgSz 4\nPgon 0,1,2,3\nPgSz 3\nPgon 3,2,1\n", true, {{1, 2, 3, 4}, {4, 3, 2}}},
        {"numbers from the fifth character after Pgon", "Pgns\nPgSz 3\nPgon:2,1,0\nPgon12,1,0\n", true,
         {{3, 2, 1}, {3, 2, 1}}},
        {"outside Pgns", "Pgon 0,1\nPgns\nPgSz 3\nPgon 0,1,2\n}\nPgon 0,1\n", true, {{1, 2, 3}}},
        {"polygons before the vertices", "", true, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        std::string text = vertices + c.polygons;
        // The empty string marks the case with the polygons first; there the entries can be
        // checked against the vertices only once the later block has been read.
        if (c.polygons.empty()) text = "3DC\nPgns\nPgSz 3\nPgon 0,1,2\n}\nVrts\nVerS\nPosn 0 0 0\nPosn 1 0 0\nPosn 0 1 0\n}\n";
        EXPECT_EQ(qv_3DCParser(&mesh).readData(text, 0), c.read);
        EXPECT_EQ(mesh.builtPolygons, c.built);
    }
}

TEST(ThreeDCParser, HeaderAndEntryPoint)
{
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(qv_3DCParser(&mesh).readData(" " + TWO_GROUPS, 1));
    EXPECT_FALSE(qv_3DCParser(&mesh).readData("3dc" + TWO_GROUPS.substr(3), 1));
    RecordingMesh recording;
    EXPECT_FALSE(qv_3DCParser(&recording).read(missingTestFile(), 1));
    EXPECT_TRUE(recording.calls.empty());
    const std::string path = writeTestFile("two-groups.3dc", TWO_GROUPS);
    ASSERT_TRUE(mesh.load3DC(path, 1));
    EXPECT_EQ(mesh.getVertexCount(), 5);
    // faceVertices counts from 0, so the merged polygon 4, 5, 2 shows as 3, 4, 1.
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{3, 4, 1}));
    ASSERT_TRUE(mesh.load3DC(path, 0));
    EXPECT_EQ(mesh.getVertexCount(), 6);
    // The failed load keeps the six vertices of the load before it.
    EXPECT_FALSE(mesh.load3DC(missingTestFile(), 1));
    EXPECT_EQ(mesh.getVertexCount(), 6);
}

}  // namespace

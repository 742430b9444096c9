// The DXF files read group by group: newer versions with subclass markers and handles, blocks
// placed by INSERT, POLYLINE polyface and polygon meshes, and the notes of what a read left out.
#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;
using Positions = std::vector<qv_Vector>;
using Notes = std::vector<std::string>;

std::string fixture(const std::string& name) { return readTestFile(std::string(QV_FIXTURE_DIR) + "/dxf/" + name); }

// What one read leaves behind, kept together so that a test can look at the answer, the calls the
// mesh got and the report after the parser is gone.
struct Read {
    bool ok = false;
    RecordingMesh mesh;
    qv_LoadReport report;
};

// With merge at 0, the default, each 3DFACE keeps its own corners, so tests can compare positions
// in file order. The parser gets pointers to the mesh and the report inside the result, which both
// outlive it.
Read readText(const std::string& text, int merge = 0)
{
    Read out;
    qv_DXFParser parser(&out.mesh);
    parser.setReport(&out.report);
    out.ok = parser.readData(text, merge);
    return out;
}

// Groups as text: code lines right-aligned in three places, as most programs write them.
std::string groups(const std::vector<std::pair<int, std::string>>& pairs)
{
    std::string text;
    for (const auto& [code, value] : pairs) {
        const std::string number = std::to_string(code);
        // Code 8 becomes "  8", 10 becomes " 10" and 100 stays as it is. The size is unsigned, so
        // the test before the subtraction keeps a longer code from wrapping round to a huge count.
        // Tests below search for "  8\n" and "  0\n3DFACE", so the padding must stay.
        text += std::string(number.size() < 3 ? 3 - number.size() : 0, ' ') + number + "\n" + value + "\n";
    }
    return text;
}

std::string section(const std::string& name, const std::string& body)
{
    // For ENTITIES the text before the body is 25 characters long (4 + 8 + 4 + 9, line breaks
    // included). A case in WhatIsLeftOutIsNoted cuts the text by that number.
    return groups({{0, "SECTION"}, {2, name}}) + body + groups({{0, "ENDSEC"}});
}

std::string triangle(const qv_Vector& a, const qv_Vector& b, const qv_Vector& c)
{
    std::vector<std::pair<int, std::string>> pairs{{0, "3DFACE"}, {8, "0"}};
    const qv_Vector corners[3] = {a, b, c};
    for (int k = 0; k < 3; ++k) {
        // Corner k has its x, y and z under the codes 10 + k, 20 + k and 30 + k: the second corner
        // uses 11, 21 and 31. No fourth corner is written, and the tests expect polygons of three
        // corners.
        pairs.push_back({10 + k, std::to_string(corners[k].x)});
        pairs.push_back({20 + k, std::to_string(corners[k].y)});
        pairs.push_back({30 + k, std::to_string(corners[k].z)});
    }
    return groups(pairs);
}

std::string block(const std::string& name, const std::string& entities)
{
    // The base point is the origin, so an INSERT of the block moves its entities by just the
    // insertion point.
    return groups({{0, "BLOCK"}, {8, "0"}, {2, name}, {10, "0"}, {20, "0"}, {30, "0"}}) + entities +
           groups({{0, "ENDBLK"}});
}

std::string insert(const std::string& name, double x, double y = 0, double z = 0)
{
    return groups({{0, "INSERT"}, {8, "0"}, {2, name}, {10, std::to_string(x)}, {20, std::to_string(y)},
                   {30, std::to_string(z)}});
}

std::string drawing(const std::string& blocks, const std::string& entities)
{
    return section("BLOCKS", blocks) + section("ENTITIES", entities) + groups({{0, "EOF"}});
}

// A polygon mesh of rows × columns vertices (x the row, y the column) with the POLYLINE flags.
std::string grid(int rows, int columns, int flags, int vertices)
{
    // The number of vertices is passed apart from rows and columns, so that a case can announce 3
    // x 3 and write only 8.
    std::string text = groups({{0, "POLYLINE"}, {8, "0"}, {66, "1"}, {70, std::to_string(flags)},
                               {71, std::to_string(rows)}, {72, std::to_string(columns)}});
    for (int v = 0; v < vertices; ++v) {
        // Vertices run along a row first: with 3 columns, vertex 5 (counted from 0) gets x = 5 / 3
        // = 1 and y = 5 % 3 = 2. The integer division is what gives the row.
        text += groups({{0, "VERTEX"}, {8, "0"}, {10, std::to_string(v / columns)}, {20, std::to_string(v % columns)},
                        {30, "0"}, {70, "64"}});
    }
    return text + groups({{0, "SEQEND"}});
}

TEST(DXFDrawing, NewerVersionWithSubclassMarkersAndHandles)
{
    // A handle "10" right after the first 3DFACE and its codes in another order: the groups
    // are read as pairs, so neither matters. The LINE is counted, the OBJECTS section passed.
    const Read read = readText(fixture("r2000-subclass-markers-and-handles.dxf"));
    ASSERT_TRUE(read.ok) << read.report.reason << " at line " << read.report.line;
    EXPECT_EQ(read.mesh.builtPolygons, (Polygons{{1, 2, 3}, {4, 5, 6}}));
    EXPECT_EQ(read.mesh.builtPositions, (Positions{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 1, 0}, {0, 1, 0}}));
    EXPECT_EQ(read.report.notes, (Notes{"1 LINE entity skipped"}));

    qv_IndexFaceSet merged;
    // The same file with merging on: the two triangles share (0 0 0) and (1 1 0), so their six
    // corners become four vertices.
    ASSERT_TRUE(merged.loadDXF(std::string(QV_FIXTURE_DIR) + "/dxf/r2000-subclass-markers-and-handles.dxf", 1));
    EXPECT_EQ(merged.getVertexCount(), 4);
    EXPECT_EQ(merged.getFaceCount(), 2);
}

TEST(DXFDrawing, InsertPlacesItsBlockScaledRotatedAndMoved)
{
    // The block's triangle (1 0 0) (2 0 0) (1 1 0) about its base point (1 0 0): scaled by 2,
    // turned 90 degrees about z and moved to (10 0 0); then moved alone to (0 5 1). Block
    // names are case-blind.
    const Read read = readText(fixture("insert-scale-rotation.dxf"));
    ASSERT_TRUE(read.ok) << read.report.reason;
    EXPECT_EQ(read.mesh.builtPolygons, (Polygons{{1, 2, 3}, {4, 5, 6}}));
    // The third corner traced: (1 1 0) less the base point is (0 1 0), scaled (0 2 0), turned (-2
    // 0 0), moved (8 0 0). Subtracting the base point has to come first, or the scale and the turn
    // would act about the wrong point.
    EXPECT_EQ(read.mesh.builtPositions, (Positions{{10, 0, 0}, {10, 2, 0}, {8, 0, 0}, {0, 5, 1}, {1, 5, 1}, {0, 6, 1}}));
    EXPECT_EQ(read.report.notes, (Notes{"2 INSERT entities placed", "1 CIRCLE entity skipped"}));
}

TEST(DXFDrawing, PolyfaceMeshGivesItsFaceRecords)
{
    // A square pyramid: the base a quadrilateral, the sides triangles; a negative number
    // (an invisible edge) names its vertex all the same.
    const Read read = readText(fixture("polyface-pyramid.dxf"));
    ASSERT_TRUE(read.ok) << read.report.reason;
    // Five positions for sixteen corners: the face records add no positions of their own, and the
    // faces share the vertices even without merging.
    EXPECT_EQ(read.mesh.builtPositions, (Positions{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 1}}));
    EXPECT_EQ(read.mesh.builtPolygons, (Polygons{{1, 4, 3, 2}, {1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}}));
    EXPECT_TRUE(read.report.notes.empty());
}

TEST(DXFDrawing, PolygonMeshGivesQuadrilateralsOfItsGrid)
{
    const Read read = readText(fixture("polygon-mesh-3x4.dxf"));
    ASSERT_TRUE(read.ok) << read.report.reason;
    ASSERT_EQ(read.mesh.builtPositions.size(), 12u);
    // Index 6 counted from 0 is row 6 / 4 = 1, column 6 % 4 = 2, which shows that the vertices are
    // kept row by row.
    EXPECT_EQ(read.mesh.builtPositions[6], qv_Vector(1, 2, 2));
    // An open grid gives (3 - 1) x (4 - 1) = 6 quadrilaterals. From vertex v, counted from 1, the
    // corners are v, v + 4, v + 5, v + 1: down a row, across a column and back up, so {1, 5, 6, 2}
    // comes first.
    EXPECT_EQ(read.mesh.builtPolygons, (Polygons{{1, 5, 6, 2},
                                                 {2, 6, 7, 3},
                                                 {3, 7, 8, 4},
                                                 {5, 9, 10, 6},
                                                 {6, 10, 11, 7},
                                                 {7, 11, 12, 8}}));
}

TEST(DXFDrawing, PolygonMeshClosedInEitherDirection)
{
    struct Case {
        const char* name;
        int flags;
        Polygons polygons;
    };
    // Row 0 holds vertices 1 to 3, row 1 holds 4 to 6. Closing the rows joins row 1 back to row 0,
    // giving 2 x 2 faces, such as {4, 1, 2, 5}. Closing the columns joins column 2 back to column
    // 0, giving 1 x 3 faces, the last {3, 6, 4, 1}.
    const Case cases[] = {
        {"closed in rows", 16 | 1, {{1, 4, 5, 2}, {2, 5, 6, 3}, {4, 1, 2, 5}, {5, 2, 3, 6}}},
        {"closed in columns", 16 | 32, {{1, 4, 5, 2}, {2, 5, 6, 3}, {3, 6, 4, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readText(section("ENTITIES", grid(2, 3, c.flags, 6)) + groups({{0, "EOF"}}));
        ASSERT_TRUE(read.ok) << read.report.reason;
        EXPECT_EQ(read.mesh.builtPolygons, c.polygons);
    }
}

TEST(DXFDrawing, WhatIsLeftOutIsNoted)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t polygons;
        Notes notes;
    };
    const std::string face = triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    // Three vertices with positions, then three face records: 1 2 3 is good, 1 2 9 names a vertex
    // that does not exist, and 1 2 2 has only two different corners. One face is left and two are
    // dropped.
    const std::string polyface =
        groups({{0, "POLYLINE"}, {70, "64"}, {0, "VERTEX"}, {10, "0"}, {20, "0"}, {30, "0"}, {70, "192"},
                {0, "VERTEX"}, {10, "1"}, {20, "0"}, {30, "0"}, {70, "192"}, {0, "VERTEX"}, {10, "0"}, {20, "1"},
                {30, "0"}, {70, "192"}, {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"}, {73, "3"}, {0, "VERTEX"},
                {70, "128"}, {71, "1"}, {72, "2"}, {73, "9"}, {0, "VERTEX"}, {70, "128"}, {71, "1"}, {72, "2"},
                {73, "2"}, {0, "SEQEND"}});
    // Notes count INSERT entities placed from ENTITIES, not the nested ones: outer placed twice
    // with two inner each gives four faces but "2 INSERT entities placed". The TEXT whose value is
    // "insert" must not pass for an INSERT. The cut at 180 characters falls inside the third
    // VERTEX of the polyface, before its face records, so no polygon is left.
    const Case cases[] = {
        {"a 2D polyline and text", drawing("", face + groups({{0, "POLYLINE"}, {70, "1"}, {0, "VERTEX"}, {10, "5"},
                                                             {0, "SEQEND"}, {0, "TEXT"}, {1, "insert"}})),
         1, {"1 POLYLINE entity skipped", "1 TEXT entity skipped"}},
        {"an INSERT of no block", drawing("", face + insert("nothing", 1)), 1, {"1 INSERT entity skipped"}},
        {"a block placing itself", drawing(block("loop", face + insert("loop", 1)), insert("loop", 0)), 1,
         {"1 INSERT entity placed", "1 INSERT entity skipped"}},
        {"nested blocks", drawing(block("inner", face) + block("outer", insert("inner", 1) + insert("inner", 2)),
                                  insert("outer", 10) + insert("outer", 20)),
         4, {"2 INSERT entities placed"}},
        {"skipped entities of a block counted once", drawing(block("b", face + groups({{0, "ARC"}})),
                                                              insert("b", 1) + insert("b", 2)),
         2, {"2 INSERT entities placed", "1 ARC entity skipped"}},
        {"a block never placed", drawing(block("b", face + groups({{0, "ARC"}})), face + insert("none", 0)), 1,
         {"1 INSERT entity skipped"}},
        {"polyface faces naming no vertex or too few", drawing("", polyface), 1,
         {"2 polyface faces dropped (a corner that is no vertex, or fewer than 3 corners)"}},
        {"a polygon mesh of too few vertices", drawing("", face + grid(3, 3, 16, 8)), 1,
         {"1 polygon mesh dropped (vertices not rows x columns)"}},
        {"an INSERT array", drawing(block("b", face), groups({{0, "INSERT"}, {2, "b"}, {70, "3"}, {71, "2"}})), 1,
         {"1 INSERT entity placed", "1 INSERT entity with rows and columns placed once"}},
        {"cut in ENTITIES", section("ENTITIES", face + face).substr(0, 25 + face.size() + face.size() / 2),
         1, {"file ends before the end of ENTITIES", "the 3DFACE entity the file ends in dropped"}},
        {"cut in a polyline", drawing("", polyface).substr(0, 180), 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readText(c.text);
        EXPECT_EQ(read.mesh.builtPolygons.size(), c.polygons);
        // A read succeeds exactly when at least one polygon comes out; entities left out do not
        // make it fail by themselves.
        EXPECT_EQ(read.ok, c.polygons > 0) << read.report.reason;
        // The notes are compared for good reads only, so the empty list in the row with 0 polygons
        // claims nothing.
        if (read.ok) {
            EXPECT_EQ(read.report.notes, c.notes);
        }
    }
}

TEST(DXFDrawing, NestedPlacementsCompose)
{
    // outer places inner at (1 0 0) turned 90 degrees; the INSERT of outer scales by 2 and
    // moves to (0 0 5): inner's (1 0 0) goes to (1 1 0) in outer, then to (2 2 5).
    const std::string inner = block("inner", triangle({1, 0, 0}, {0, 0, 0}, {0, 1, 0}));
    // The groups left out take their defaults: y and z of the insertion point are 0 and the scales
    // are 1, as the expected positions show.
    const std::string outer = block("outer", groups({{0, "INSERT"}, {2, "inner"}, {10, "1"}, {50, "90"}}));
    const Read read = readText(
        drawing(inner + outer, groups({{0, "INSERT"}, {2, "outer"}, {30, "5"}, {41, "2"}, {42, "2"}, {43, "2"}})));
    ASSERT_TRUE(read.ok) << read.report.reason;
    // The last corner traced: (0 1 0) turns to (-1 0 0), moves to (0 0 0) in outer, then scales
    // and moves to (0 0 5). The order shows in z: moving before scaling would give 10 instead of
    // 5.
    EXPECT_EQ(read.mesh.builtPositions, (Positions{{2, 2, 5}, {2, 0, 5}, {0, 0, 5}}));
}

TEST(DXFDrawing, LastLineWithoutLineBreakIsRead)
{
    std::string text = fixture("polyface-pyramid.dxf");
    // Makes sure that pop_back below takes away just the line break after EOF and no character of
    // the marker itself.
    ASSERT_EQ(text.substr(text.size() - 4), "EOF\n");
    const Read whole = readText(text);
    text.pop_back();
    const Read cut = readText(text);
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.mesh.builtPolygons, whole.mesh.builtPolygons);
    EXPECT_EQ(cut.report.notes, whole.report.notes);
}

TEST(DXFDrawing, Failures)
{
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
        int line;
    };
    // Each level places the level below ten times, so b8 would give 10^8 triangles, or 3 x 10^8
    // corners, from only 80 INSERT entities in the blocks. The limit has to stop the read while it
    // places them; a check after expanding would come too late.
    std::string bomb = block("b0", triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    for (int level = 1; level <= 8; ++level) {
        std::string copies;
        for (int k = 0; k < 10; ++k) copies += insert("b" + std::to_string(level - 1), k);
        bomb += block("b" + std::to_string(level), copies);
    }
    const std::string badCode = drawing("", insert("x", 0) + groups({{0, "LINE"}}) + " x1\n0\n");
    // The expected line is counted from the text: the line breaks before " x1", plus one. It stays
    // right when the helpers write more or fewer lines.
    const int badLine = static_cast<int>(std::count(badCode.begin(), badCode.begin() + badCode.find(" x1"), '\n')) + 1;
    const Case cases[] = {
        {"a code that is no number", badCode, "a group code is not a number", badLine},
        {"no face", drawing(block("b", ""), insert("b", 0)), "no face: no 3DFACE, POLYLINE mesh or placed block", 0},
        {"blocks placed without end", drawing(bomb, insert("b8", 0)), "the INSERT entities place more than 262144 corners",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readText(c.text);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(read.report.reason, c.reason);
        // A line of 0 in a row means that the failure belongs to no single line, and the reported
        // line is then not compared.
        if (c.line > 0) {
            EXPECT_EQ(read.report.line, c.line);
        }
        // A failed read must not have called the mesh at all, so the caller's mesh is not left
        // half built.
        EXPECT_TRUE(read.mesh.calls.empty());
    }
}

TEST(DXFDrawing, WhichFilesAreReadGroupByGroup)
{
    // A block no INSERT places holds a face: read group by group it is left out, read line by
    // line (as 3DFACE files always were) it is read where it stands.
    const std::string unplaced = block("*Paper_Space", triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    const std::string face = triangle({0, 0, 5}, {1, 0, 5}, {0, 1, 5});
    // The text of the face from its code 8 on, behind a new 3DFACE record with the marker: the
    // marker thus stands inside the entity. Looking for "  8\n" relies on the padding that
    // groups() writes.
    const std::string markedFace = groups({{0, "3DFACE"}, {100, "AcDbEntity"}}) + face.substr(face.find("  8\n"));
    const std::string marker = groups({{100, "AcDbEntity"}});
    struct Case {
        const char* name;
        std::string text;
        std::size_t polygons;
    };
    // The number of polygons tells the two ways apart: 1 means group by group, with the unplaced
    // block left out, and 2 means line by line. Markers inside the faces alone do not switch the
    // way; one in the block record before the faces does. In the last row the handle "10" switches
    // it, as the row with markers in the faces only still gives 2.
    const Case cases[] = {
        {"a marker in a block record, before the faces",
         drawing(unplaced.substr(0, unplaced.find("  0\n3DFACE")) + marker +
                     unplaced.substr(unplaced.find("  0\n3DFACE")),
                 face),
         1},
        {"markers inside the faces only", drawing(unplaced, markedFace), 2},
        {"no marker", drawing(unplaced, face), 2},
        {"the line-by-line header check refused (a handle 10 before the first face's codes)",
         drawing(block("*Paper_Space", groups({{0, "3DFACE"}, {5, "10"}}) + face.substr(face.find("  8\n"))), markedFace),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Read read = readText(c.text);
        EXPECT_TRUE(read.ok) << read.report.reason;
        EXPECT_EQ(read.mesh.builtPolygons.size(), c.polygons);
    }
}

TEST(DXFDrawing, LineByLineFilesGetNotesToo)
{
    // No POLYLINE, INSERT or subclass marker: read line by line as ever, with the entities it
    // skips counted.
    const std::string text = section("ENTITIES", triangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}) +
                                                     groups({{0, "LINE"}, {10, "0"}, {0, "LINE"}, {10, "1"}}));
    const Read read = readText(text);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.report.notes, (Notes{"2 LINE entities skipped"}));
    // The cut leaves the code line "  0" without its value, so the section has no end. The read
    // still succeeds with its one face, and the note on the end of the file comes after the counts
    // of skipped entities.
    const Read cut = readText(text.substr(0, text.rfind("ENDSEC")));
    ASSERT_TRUE(cut.ok);
    EXPECT_EQ(cut.report.notes, (Notes{"2 LINE entities skipped", "file ends before the end of ENTITIES"}));
}

}  // namespace

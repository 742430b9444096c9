// The VRML reader on scenes: Transforms and groups placing the Shapes, DEF / USE, the
// IndexedFaceSet's ccw and n-gons, the primitives, what is skipped with a note, and the
// files that go on being read as their Shapes are written.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/formats/vrml/detail/vrml_primitives.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;
using Positions = std::vector<qv_Vector>;

const std::string HEADER = "#VRML V2.0 utf8\n";
const std::string TRIANGLE = "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 1 0 0, 0 1 0, 0 0 1 ] }\n"
                             " coordIndex [ 0, 1, 2, -1 ] } }\n";

std::string fixture(const std::string& name) { return readTestFile(std::string(QV_FIXTURE_DIR) + "/vrml/" + name); }

// Reads the text into a recording mesh, with a load report.
bool read(const std::string& text, RecordingMesh& mesh, qv_LoadReport& report, int merge = 0)
{
    qv_VRMLParser parser(&mesh);
    parser.setReport(&report);
    return parser.readData(text, 1, merge);
}

void expectPositions(const Positions& got, const Positions& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-9);
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-9);
        EXPECT_NEAR(got[i].z, expected[i].z, 1e-9);
    }
}

TEST(VRMLScene, TransformsPlaceThePoints)
{
    // The Shape's points (1 0 0, 0 1 0, 0 0 1) through the Transform(s) around it.
    struct Case {
        const char* name;
        std::string before;  // opens the Transforms; each is closed by "] }"
        int depth;
        Positions positions;
    };
    const Case cases[] = {
        {"translation", "Transform { translation 1 2 3 children [", 1, {{2, 2, 3}, {1, 3, 3}, {1, 2, 4}}},
        {"rotation about z", "Transform { rotation 0 0 2 1.5707963267948966 children [", 1,
         {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
        {"scale", "Transform { scale 2 3 4 children [", 1, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {"rotation about a center", "Transform { center 1 1 0 rotation 0 0 1 3.141592653589793 children [", 1,
         {{1, 2, 0}, {2, 1, 0}, {2, 2, 1}}},
        {"scale along a turned axis", "Transform { scale 2 1 1 scaleOrientation 0 0 1 0.7853981633974483 children [",
         1, {{1.5, 0.5, 0}, {0.5, 1.5, 0}, {0, 0, 1}}},
        {"all fields in order T C R SR S -SR -C",
         "Transform { translation 0 0 5 center 1 0 0 rotation 0 1 0 1.5707963267948966 scale 1 1 2 "
         "scaleOrientation 1 0 0 1.5707963267948966 children [",
         1, {{1, 0, 5}, {1, 2, 6}, {2, 0, 6}}},
        {"nested: the inner Transform first",
         "Transform { translation 1 0 0 children [ Group { children [ Transform { scale 2 2 2 children [", 3,
         {{3, 0, 0}, {1, 2, 0}, {1, 0, 2}}},
        {"a half turn about a slanted axis", "Transform { rotation 1 1 0 3.141592653589793 children [", 1,
         {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}},
        {"an axis of no length turns nothing", "Transform { rotation 0 0 0 1 children [", 1,
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string text = HEADER + c.before + TRIANGLE;
        for (int k = 0; k < c.depth; ++k) text += "] }\n";
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(text, mesh, report)) << report.reason;
        expectPositions(mesh.builtPositions, c.positions);
        EXPECT_TRUE(report.notes.empty());
    }
}

TEST(VRMLScene, MirroringTransformsAndCcwFalseReverseTheFaces)
{
    struct Case {
        const char* name;
        std::string text;
        Polygons polygons;
    };
    const std::string square = "coord Coordinate { point [ 0 0 0, 1 0 0, 1 1 0, 0 1 0 ] }\n coordIndex [ 0 1 2 3 -1 ]";
    const std::string plain = "Shape { geometry IndexedFaceSet { " + square + " } }\n";
    const std::string ccwFalse = "Shape { geometry IndexedFaceSet { ccw FALSE " + square + " } }\n";
    const Case cases[] = {
        {"as written", HEADER + "Group { children [ " + plain + " ] }", {{1, 2, 3, 4}}},
        {"ccw FALSE", HEADER + "Group { children [ " + ccwFalse + " ] }", {{4, 3, 2, 1}}},
        {"ccw TRUE", HEADER + "Group { children [ Shape { geometry IndexedFaceSet { ccw TRUE " + square + " } } ] }",
         {{1, 2, 3, 4}}},
        {"a mirror", HEADER + "Transform { scale -1 1 1 children [ " + plain + " ] }", {{4, 3, 2, 1}}},
        {"a mirror and ccw FALSE", HEADER + "Transform { scale -1 1 1 children [ " + ccwFalse + " ] }",
         {{1, 2, 3, 4}}},
        {"two mirrors", HEADER + "Transform { scale -1 1 1 children [ Transform { scale 1 -1 1 children [ " + plain +
                            " ] } ] }",
         {{1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(c.text, mesh, report)) << report.reason;
        EXPECT_EQ(mesh.builtPolygons, c.polygons);
    }
}

TEST(VRMLScene, OnlyWhatMovesOrReusesMakesItAScene)
{
    // The second polygon lacks its -1: read as the Shapes are written, as always, it is
    // dropped; in a scene it is kept. Wrappers that change nothing keep the old reading.
    const std::string shape = "Shape { geometry IndexedFaceSet { coord Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                              " coordIndex [ 0 1 2 -1 0 2 1 ] } }\n";
    struct Case {
        const char* name;
        std::string text;
        std::size_t polygons;
    };
    const Case cases[] = {
        {"plain", HEADER + shape, 1},
        {"in a Group", HEADER + "Group { children [ " + shape + " ] }", 1},
        {"a Transform that moves nothing",
         HEADER + "DEF T Transform { translation 0 0 0 rotation 0 1 0 0 scale 1 1 1 center 0 0 0\n"
                  " scaleOrientation 1 0 0 0 children [ DEF S " + shape + " ] }",
         1},
        {"USE in a comment and a string", HEADER + "# USE S\nWorldInfo { info \"USE Box\" }\n" + shape, 1},
        {"translation", HEADER + "Transform { translation 0 0 1 children [ " + shape + " ] }", 2},
        {"rotation", HEADER + "Transform { rotation 0 1 0 0.5 children [ " + shape + " ] }", 2},
        {"scale", HEADER + "Transform { scale 1 2 1 children [ " + shape + " ] }", 2},
        {"a Switch", HEADER + "Switch { whichChoice 0 choice [ " + shape + " ] }", 2},
        {"ccw", HEADER + "Group { children [ " + shape.substr(0, 34) + "ccw TRUE " + shape.substr(34) + " ] }", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(c.text, mesh, report)) << report.reason;
        EXPECT_EQ(mesh.builtPolygons.size(), c.polygons);
    }
}

TEST(VRMLScene, FaceSetsHandPolygonsOfAnySize)
{
    // A pentagon, a triangle and a quadrilateral as written (the mesh's build triangulates);
    // solid and convex change nothing in what is read; in a scene, the last -1 may be left out.
    const std::string text = HEADER +
                             "Transform { translation 0 0 1 children [\n"
                             " Shape { geometry IndexedFaceSet { solid FALSE convex FALSE\n"
                             " coord Coordinate { point [ 0 0 0, 2 0 0, 2 2 0, 1 1 0, 0 2 0 ] }\n"
                             " coordIndex [ 0 1 2 3 4 -1, 0 1 2 -1 -1, 1 2 3 4 ] } } ] }\n";
    RecordingMesh mesh;
    qv_LoadReport report;
    ASSERT_TRUE(read(text, mesh, report)) << report.reason;
    EXPECT_EQ(mesh.builtPolygons, (Polygons{{1, 2, 3, 4, 5}, {1, 2, 3}, {2, 3, 4, 5}}));
    EXPECT_EQ(mesh.builtMaterialIds, (std::vector<std::int32_t>{-1, -1, -1}));
}

TEST(VRMLScene, DefAndUseOfAnyNode)
{
    const std::string material = "appearance Appearance { material DEF M Material { diffuseColor 0 0 1 } }";
    struct Case {
        const char* name;
        std::string text;
        std::size_t positions;
        Polygons polygons;
        std::vector<std::int32_t> materialIds;
        int materials;
    };
    const Case cases[] = {
        {"a Coordinate",
         HEADER + "Shape { geometry IndexedFaceSet { coord DEF C Coordinate { point [ 0 0 0, 1 0 0, 0 1 0 ] }\n"
                  " coordIndex [ 0 1 2 -1 ] } }\n"
                  "Shape { geometry IndexedFaceSet { coord USE C coordIndex [ 2 1 0 -1 ] } }\n",
         6, {{1, 2, 3}, {6, 5, 4}}, {-1, -1}, 0},
        {"a Material: one palette entry",
         HEADER + "Shape { " + material + " geometry Box { } }\n" +
             "Shape { appearance Appearance { material USE M } geometry Sphere { } }\n",
         24 + 266, {}, {}, 1},
        {"an Appearance",
         HEADER + "Shape { appearance DEF A Appearance { material Material { } } geometry Box { } }\n" +
             "Shape { appearance USE A geometry Cone { } }\n",
         24 + 50, {}, {}, 1},
        {"a Shape", HEADER + "DEF S " + TRIANGLE + "Transform { translation 0 0 1 children [ USE S ] }\n", 6,
         {{1, 2, 3}, {4, 5, 6}}, {-1, -1}, 0},
        {"a geometry", HEADER + "Shape { " + material + " geometry DEF G Box { } }\n" +
             "Shape { appearance Appearance { material USE M } geometry USE G }\n",
         48,
         {}, {}, 1},
        {"a group of groups",
         HEADER + "DEF A Group { children [ " + TRIANGLE + " ] }\nDEF B Group { children [ USE A USE A ] }\n" +
             "Group { children [ USE B USE B ] }\n",
         3 * 7, {}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(c.text, mesh, report)) << report.reason;
        EXPECT_EQ(mesh.builtPositions.size(), c.positions);
        if (!c.polygons.empty()) {
            EXPECT_EQ(mesh.builtPolygons, c.polygons);
        }
        if (!c.materialIds.empty()) {
            EXPECT_EQ(mesh.builtMaterialIds, c.materialIds);
        }
        EXPECT_EQ(mesh.getMaterialCount(), c.materials);
        EXPECT_EQ(mesh.builtMaterialIds.size(), mesh.builtPolygons.size());
        if (c.materials == 1) {
            EXPECT_EQ(mesh.builtMaterialIds, std::vector<std::int32_t>(mesh.builtPolygons.size(), 0));
        }
    }
}

TEST(VRMLScene, AReusedGroupInTwoTransforms)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_VRMLParser parser(&mesh);
    parser.setReport(&report);
    ASSERT_TRUE(parser.readData(fixture("reused-group-in-two-transforms.wrl"), 1, 0)) << report.reason;
    ASSERT_EQ(mesh.getFaceCount(), 2);
    ASSERT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_EQ(mesh.getMaterialMode(), 2);
    EXPECT_EQ(mesh.getFaceMaterialArray(), (std::vector<std::int32_t>{0, 0}));
    const qv_Vector moved[3] = {{10, 0, 0}, {10, 1, 0}, {9, 0, 0}};
    for (int k = 0; k < 3; ++k) {
        const qv_Vector p = mesh.getVertexPosition(mesh.getFaceVertex(1, k));
        EXPECT_NEAR(p.x, moved[k].x, 1e-6);
        EXPECT_NEAR(p.y, moved[k].y, 1e-6);
        EXPECT_NEAR(p.z, moved[k].z, 1e-6);
    }
}

// Every triangle faces away from the origin, which lies inside each primitive.
void expectFacingOut(const RecordingMesh& mesh)
{
    for (const auto& polygon : mesh.builtPolygons) {
        ASSERT_EQ(polygon.size(), 3u);
        const qv_Vector& a = mesh.builtPositions[static_cast<std::size_t>(polygon[0] - 1)];
        const qv_Vector& b = mesh.builtPositions[static_cast<std::size_t>(polygon[1] - 1)];
        const qv_Vector& c = mesh.builtPositions[static_cast<std::size_t>(polygon[2] - 1)];
        const qv_Vector normal = (b - a) ^ (c - a);
        EXPECT_GT(normal * (a + b + c), 0.0);
    }
}

struct Extent {
    qv_Vector low, high;
};

Extent extentOf(const Positions& positions)
{
    Extent e{positions.front(), positions.front()};
    for (const qv_Vector& p : positions) {
        e.low.set(std::min(e.low.x, p.x), std::min(e.low.y, p.y), std::min(e.low.z, p.z));
        e.high.set(std::max(e.high.x, p.x), std::max(e.high.y, p.y), std::max(e.high.z, p.z));
    }
    return e;
}

TEST(VRMLScene, Primitives)
{
    struct Case {
        const char* name;
        std::string geometry;
        std::size_t points;
        std::size_t triangles;
        qv_Vector high;  // the extent is symmetric about the origin
    };
    const int n = qv_VrmlPrimitive::SEGMENTS;
    const int stacks = qv_VrmlPrimitive::SPHERE_STACKS;
    const std::size_t ring = static_cast<std::size_t>(n);
    const Case cases[] = {
        {"default Box", "Box { }", 24, 12, {1, 1, 1}},
        {"Box", "Box { size 1 2 3 }", 24, 12, {0.5, 1, 1.5}},
        {"default Sphere", "Sphere { }", 2 + ring * (stacks - 1), 2 * ring * (stacks - 1), {1, 1, 1}},
        {"Sphere", "Sphere { radius 2.5 }", 2 + ring * (stacks - 1), 2 * ring * (stacks - 1), {2.5, 2.5, 2.5}},
        {"default Cylinder", "Cylinder { }", 4 * ring + 2, 4 * ring, {1, 1, 1}},
        {"Cylinder without top", "Cylinder { radius 2 height 6 top FALSE }", 3 * ring + 1, 3 * ring, {2, 3, 2}},
        {"Cylinder, caps only", "Cylinder { side FALSE }", 2 * ring + 2, 2 * ring, {1, 1, 1}},
        {"default Cone", "Cone { }", 2 * ring + 2, 2 * ring, {1, 1, 1}},
        {"Cone without bottom", "Cone { bottomRadius 3 height 1 bottom FALSE }", ring + 1, ring, {3, 0.5, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(HEADER + "Shape { geometry " + c.geometry + " }\n", mesh, report)) << report.reason;
        EXPECT_EQ(mesh.builtPositions.size(), c.points);
        EXPECT_EQ(mesh.builtPolygons.size(), c.triangles);
        const Extent e = extentOf(mesh.builtPositions);
        EXPECT_NEAR(e.high.x, c.high.x, 1e-9);
        EXPECT_NEAR(e.high.y, c.high.y, 1e-9);
        EXPECT_NEAR(e.high.z, c.high.z, 1e-9);
        EXPECT_NEAR(e.low.x, -c.high.x, 1e-9);
        EXPECT_NEAR(e.low.y, -c.high.y, 1e-9);
        EXPECT_NEAR(e.low.z, -c.high.z, 1e-9);
        expectFacingOut(mesh);
    }
    // On a sphere every point lies at the radius; a mirrored one still faces out.
    RecordingMesh sphere;
    qv_LoadReport report;
    ASSERT_TRUE(read(HEADER + "Transform { scale 1 1 -1 children Shape { geometry Sphere { } } }\n", sphere, report));
    for (const qv_Vector& p : sphere.builtPositions) EXPECT_NEAR(p.length(), 1.0, 1e-12);
    expectFacingOut(sphere);
}

TEST(VRMLScene, SwitchAndLodShowOneChild)
{
    const std::string moved = "Transform { translation 5 0 0 children [ " + TRIANGLE + " ] }";
    struct Case {
        const char* name;
        std::string node;
        double firstX;  // of the first point read; 0 for no point
    };
    const Case cases[] = {
        {"Switch without a choice", "Switch { choice [ " + TRIANGLE + " ] }", 0},
        {"Switch choosing the second", "Switch { whichChoice 1 choice [ " + TRIANGLE + moved + " ] }", 6},
        {"Switch choosing none there is", "Switch { whichChoice 2 choice [ " + TRIANGLE + " ] }", 0},
        {"LOD: the first level", "LOD { range [ 10 ] level [ " + moved + TRIANGLE + " ] }", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        const bool ok = read(HEADER + c.node + "\n", mesh, report);
        if (c.firstX == 0) {
            EXPECT_TRUE(mesh.builtPositions.empty());
            continue;
        }
        ASSERT_TRUE(ok) << report.reason;
        ASSERT_EQ(mesh.builtPositions.size(), 3u);
        EXPECT_DOUBLE_EQ(mesh.builtPositions[0].x, c.firstX);
    }
}

TEST(VRMLScene, SkippedNodesAreNoted)
{
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> notes;
    };
    const std::string proto = "PROTO Leg [ field SFFloat length 1 ] { Shape { geometry Box { } } }\n";
    const Case cases[] = {
        {"PROTO instances", HEADER + proto + TRIANGLE + "Leg { length 2 }\nGroup { children [ Leg { } ] }\n",
         {"2 PROTO instances skipped"}},
        {"a PROTO instance as geometry and EXTERNPROTO",
         HEADER + "EXTERNPROTO Arm [ ] \"arm.wrl\"\n" + TRIANGLE + "Shape { geometry Arm { } }\n",
         {"1 PROTO instance skipped"}},
        {"Inline and other geometry",
         HEADER + TRIANGLE + "Inline { url \"other.wrl\" }\n" +
             "Shape { geometry IndexedLineSet { coord Coordinate { point [ 0 0 0, 1 0 0 ] } coordIndex [ 0 1 -1 ] } }\n"
             "Shape { geometry PointSet { } }\nShape { geometry IndexedLineSet { } }\n",
         {"2 IndexedLineSet nodes skipped", "1 Inline node skipped", "1 PointSet node skipped"}},
        {"ROUTE, Script and interpolators are no geometry",
         HEADER + "DEF T TimeSensor { loop TRUE }\nDEF S Script { eventIn SFTime touched field SFNode n USE T "
                  "url \"javascript: function touched() { }\" }\nDEF P PositionInterpolator { key [ 0 1 ] "
                  "keyValue [ 0 0 0, 1 1 1 ] }\nDEF X Transform { children [ " +
             TRIANGLE + " ] }\nROUTE T.fraction_changed TO P.set_fraction\nROUTE P.value_changed TO X.translation\n",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(c.text, mesh, report)) << report.reason;
        EXPECT_EQ(mesh.builtPolygons.size(), 1u);
        EXPECT_EQ(report.notes, c.notes);
    }
}

TEST(VRMLScene, BrokenScenes)
{
    struct Case {
        const char* name;
        std::string text;
        std::string reason;
        int line;  // -1: wherever the work runs out
    };
    const Case cases[] = {
        {"an index past the points, in a Transform",
         HEADER + "Transform { scale 2 2 2 children [\n" + TRIANGLE + "Shape { geometry IndexedFaceSet {\n"
                  " coord Coordinate { point [ 0 0 0 ] }\n coordIndex [\n 0,\n 0, 1 ] } } ] }\n",
         "a coordIndex entry names point 1, its Shape has 1 (counted from 0)", 9},
        {"USE upon USE blowing up",
         [] {
             std::string text = HEADER + "DEF L0 Group { children [ " + TRIANGLE + " ] }\n";
             for (int k = 1; k <= 30; ++k)
                 text += "DEF L" + std::to_string(k) + " Group { children [ USE L" + std::to_string(k - 1) + " USE L" +
                         std::to_string(k - 1) + " ] }\n";
             return text;
         }(),
         "USE repeats the scene's nodes more than a file of this size may (32 points, corners or nodes a byte)", -1},
        {"nested deeper through USE than any DEF is",
         [] {
             // Two chains of 200 Groups, the second ending in a USE of the first.
             std::string chain;
             for (int k = 0; k < 200; ++k) chain += "Group { children [\n";
             std::string close;
             for (int k = 0; k < 200; ++k) close += "] }\n";
             return HEADER + "DEF A " + chain + TRIANGLE + close + chain + "USE A\n" + close;
         }(),
         "nodes nested deeper than 256 (through USE)", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        mesh.appendMaterial(qv_Material());
        qv_LoadReport report;
        EXPECT_FALSE(read(c.text, mesh, report));
        EXPECT_EQ(report.reason, c.reason);
        if (c.line >= 0) {
            EXPECT_EQ(report.line, c.line);
        }
        EXPECT_TRUE(mesh.calls.empty());
        EXPECT_EQ(mesh.getMaterialCount(), 1);  // a refused file leaves the palette alone
    }
}

TEST(VRMLScene, AnUnreadableSceneIsReadAsItsShapesAreWritten)
{
    // A USE without its DEF, a brace too few at the end, nodes nested deeper than the scene
    // reader follows: the Shapes are read as before, without their Transforms, and a note
    // tells so.
    std::string deep = HEADER;
    for (int k = 0; k < 300; ++k) deep += "Transform { translation 1 0 0 children [\n";
    deep += TRIANGLE;
    for (int k = 0; k < 300; ++k) deep += "] }\n";
    const struct {
        const char* name;
        std::string text;
        std::string note;
    } cases[] = {
        {"USE before DEF", HEADER + "Group { children [\n USE Leg\n" + TRIANGLE + "] }\n",
         "the scene's nodes could not be read (USE of \"Leg\", which no DEF before names at line 3): its Shapes "
         "were read as written, without Transform, DEF / USE or primitives"},
        {"unclosed", HEADER + "Transform { translation 1 0 0 children [\n" + TRIANGLE + "]\n",
         "the scene's nodes could not be read (the text ends inside a node at line 2): its Shapes were read as "
         "written, without Transform, DEF / USE or primitives"},
        {"too deep", deep,
         "the scene's nodes could not be read (nodes nested deeper than 256 at line 259): its Shapes were read as "
         "written, without Transform, DEF / USE or primitives"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_LoadReport report;
        ASSERT_TRUE(read(c.text, mesh, report)) << report.reason;
        expectPositions(mesh.builtPositions, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
        EXPECT_EQ(report.notes, std::vector<std::string>{c.note});
    }
}

TEST(VRMLScene, ALastLineWithoutLineBreakIsRead)
{
    // As Shapes are written and as a scene (the same Shape moved by a Transform).
    const std::string plain = fixture("last-line-without-line-break.wrl");
    ASSERT_NE(plain.back(), '\n');
    const std::string scene = HEADER + "Transform { translation 0 0 1 children [ " + TRIANGLE + " ] }";
    for (const std::string& text : {plain, scene}) {
        qv_IndexFaceSet mesh;
        mesh.appendMaterial(qv_Material());
        ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 1, 0));
        EXPECT_EQ(mesh.getFaceCount(), 1);
        EXPECT_EQ(mesh.getMaterialCount(), 0);
    }
}

TEST(VRMLScene, TheSameSceneWithAndWithoutAReport)
{
    const std::string text = fixture("reused-group-in-two-transforms.wrl");
    qv_IndexFaceSet plain, reported;
    qv_LoadReport report;
    qv_VRMLParser withReport(&reported);
    withReport.setReport(&report);
    ASSERT_TRUE(qv_VRMLParser(&plain).readData(text, 1, 1));
    ASSERT_TRUE(withReport.readData(text, 1, 1));
    ASSERT_EQ(plain.getVertexCount(), reported.getVertexCount());
    for (int v = 0; v < plain.getVertexCount(); ++v)
        EXPECT_EQ(plain.getVertexPosition(v), reported.getVertexPosition(v));
}

TEST(VRMLScene, TheBodyPartsOfAnotherProgramsFileArePlaced)
{
    // The 3ds Max export holds each body part in its own frame, under 30 nested Transforms.
    // With the Transform fields commented out, the parts pile up around the origin; placed,
    // they stand as a figure far larger than that pile, with the same faces and materials.
    const std::string path = otherProgramsModel("WRL/MotionCaptureROM.WRL");
    if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
    const std::string text = readTestFile(path);
    std::string unplaced;
    std::size_t commented = 0;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find('\n', at);
        end = end == std::string::npos ? text.size() : end + 1;
        std::string line = text.substr(at, end - at);
        const std::size_t first = line.find_first_not_of(" \t");
        for (const char* field : {"translation ", "rotation ", "scale ", "scaleOrientation ", "center "}) {
            if (first != std::string::npos && line.compare(first, std::string(field).size(), field) == 0) {
                line.insert(first, "#");
                ++commented;
                break;
            }
        }
        unplaced += line;
        at = end;
    }
    ASSERT_GT(commented, 0u);
    RecordingMesh placed, pile;
    qv_LoadReport report, pileReport;
    ASSERT_TRUE(read(text, placed, report)) << report.reason;
    ASSERT_TRUE(read(unplaced, pile, pileReport)) << pileReport.reason;
    EXPECT_EQ(placed.builtPolygons, pile.builtPolygons);
    EXPECT_EQ(placed.builtMaterialIds, pile.builtMaterialIds);
    EXPECT_EQ(placed.getMaterialCount(), 24);
    const Extent figure = extentOf(placed.builtPositions);
    const Extent heap = extentOf(pile.builtPositions);
    EXPECT_GT(figure.high.y - figure.low.y, 10 * (heap.high.y - heap.low.y));
    EXPECT_TRUE(report.notes.empty());
}

}  // namespace

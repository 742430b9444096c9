#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include "tests/support/captured_output.h"
#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Polygons = qv_ParserData::PolygonList;
using Positions = std::vector<qv_Vector>;

const std::string HEADER = "#VRML V2.0 utf8\n";

std::string shape(const std::string& material, const std::string& points, const std::string& indices)
{
    std::string text = "Shape {\n";
    if (!material.empty()) text += "  appearance Appearance {\n    material Material {\n" + material + "    }\n  }\n";
    text += "  geometry IndexedFaceSet {\n    coord Coordinate {\n      point [" + points +
            "]\n    }\n    coordIndex [" + indices + "]\n  }\n}\n";
    return text;
}

const std::string SQUARE_POINTS = " 0 0 0, 1 0 0, 1 1 0, 0 1 0 ";
const std::string SQUARE_INDICES = " 0, 1, 2, -1, 0, 2, 3, -1 ";

void expectColor(const qv_Color& c, double r, double g, double b)
{
    EXPECT_NEAR(c.getRed(), r, 1e-6);
    EXPECT_NEAR(c.getGreen(), g, 1e-6);
    EXPECT_NEAR(c.getBlue(), b, 1e-6);
}

TEST(VRMLParser, ShapesWithAndWithoutMaterial)
{
    const std::string text = HEADER + shape("diffuseColor 1 0 0\n", SQUARE_POINTS, SQUARE_INDICES) +
                             shape("", " 0 0 1, 1 0 1, 1 1 1 ", " 0 1 2 -1 ");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 1, 0));
    EXPECT_EQ(mesh.getFaceCount(), 3);
    EXPECT_EQ(mesh.getVertexCount(), 7);
    EXPECT_EQ(mesh.getFaceMaterialArray(), (std::vector<std::int32_t>{0, 0, -1}));
    EXPECT_TRUE(mesh.hasFaceMaterial());
    EXPECT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_EQ(mesh.getMaterialMode(), 2);
    EXPECT_EQ(faceVertices(mesh, 2), (std::vector<int>{4, 5, 6}));
    // The material flag off: one material for the whole mesh.
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 0, 0));
    EXPECT_EQ(mesh.getMaterialMode(), 1);
}

TEST(VRMLParser, NoMaterialMeansModeOneEvenWithTheFlag)
{
    qv_IndexFaceSet mesh;
    mesh.appendMaterial(qv_Material());  // emptied by the read
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(HEADER + shape("", SQUARE_POINTS, SQUARE_INDICES), 1, 1));
    EXPECT_EQ(mesh.getMaterialCount(), 0);
    EXPECT_EQ(mesh.getMaterialMode(), 1);
    EXPECT_EQ(mesh.getFaceMaterialArray(), (std::vector<std::int32_t>{-1, -1}));
}

TEST(VRMLParser, MaterialFieldsAndDefaults)
{
    CapturedOutput output;  // values in range: the material setters report nothing
    const std::string fields = "ambientIntensity 0.5\n diffuseColor 0.1 0.2 0.3\n specularColor 0.4 0.5 0.6\n"
                               " emissiveColor 0.7 0.8 0.9\n shininess 0.25\n";
    const std::string text = HEADER + shape("diffuseColor 1 0 0\n", SQUARE_POINTS, SQUARE_INDICES) +
                             shape(fields, SQUARE_POINTS, SQUARE_INDICES);
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 1, 1));
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    const qv_Material& only = mesh.getMaterialAt(0);
    expectColor(only.getDiffuse(), 1, 0, 0);
    expectColor(only.getAmbient(), 0.2, 0.2, 0.2);
    expectColor(only.getSpecular(), 0.2, 0.2, 0.2);
    expectColor(only.getEmission(), 0, 0, 0);
    EXPECT_NEAR(only.getShininess(), 0.1, 1e-6);
    const qv_Material& all = mesh.getMaterialAt(1);
    expectColor(all.getAmbient(), 0.5, 0.5, 0.5);
    expectColor(all.getDiffuse(), 0.1, 0.2, 0.3);
    expectColor(all.getSpecular(), 0.4, 0.5, 0.6);
    expectColor(all.getEmission(), 0.7, 0.8, 0.9);
    EXPECT_NEAR(all.getShininess(), 0.25, 1e-6);
    EXPECT_EQ(mesh.getFaceMaterialArray(), (std::vector<std::int32_t>{0, 0, 1, 1}));
    EXPECT_TRUE(output.takeErrors().empty());
    // Merged across Shapes: the second square uses the first one's vertices.
    EXPECT_EQ(mesh.getVertexCount(), 4);
}

TEST(VRMLParser, FieldsAreWordsWithinTheirShape)
{
    // "mydiffuseColor" is no field; a field after the Shape's closing brace (on its line, so
    // still in the text of the Shapes) is not its own.
    std::string text = HEADER + shape("mydiffuseColor 0 1 0\n", SQUARE_POINTS, SQUARE_INDICES);
    text.insert(text.size() - 1, " diffuseColor 0 0 1");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 1, 0));
    expectColor(mesh.getMaterialAt(0).getDiffuse(), 0.2, 0.2, 0.2);
    // Within the Shape, the first occurrence after the Material counts.
    text = HEADER + shape("diffuseColor 0 1 0\n diffuseColor 0 0 1\n", SQUARE_POINTS, SQUARE_INDICES);
    ASSERT_TRUE(qv_VRMLParser(&mesh).readData(text, 1, 0));
    expectColor(mesh.getMaterialAt(0).getDiffuse(), 0, 1, 0);
}

TEST(VRMLParser, PointLists)
{
    struct Case {
        const char* name;
        std::string points;
        Positions positions;
    };
    const Case cases[] = {
        {"comma-separated", " 1 2 3, 4 5 6, 7 8 9 ", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"comma-separated over lines", "\n 1 2 3,\n 4 5 6,\n 7 8 9\n ", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"line-separated", "\n 1 2 3\n 4 5 6\n 7 8 9\n ", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"a trailing comma", " 1 2 3, 4 5 6, 7 8 9, ", {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"one line without commas ends nowhere", " 1 2 3 4 5 6 7 8 9 ", {}},
        {"a point ends at a line feed before a later comma", "\n-1 .5 3\n 4 5 6, 7 8 9\n", {{-1, 0.5, 3}, {4, 5, 6}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_VRMLParser(&mesh).readData(HEADER + shape("", c.points, ""), 0, 0);
        EXPECT_EQ(mesh.builtPositions, c.positions);
    }
}

TEST(VRMLParser, IndexLists)
{
    struct Case {
        const char* name;
        std::string indices;
        bool read;
        Polygons polygons;
    };
    const Case cases[] = {
        {"comma-separated", " 0, 1, 2, -1, 2, 1, 0, -1 ", true, {{1, 2, 3}, {3, 2, 1}}},
        {"space- and tab-separated", "0 1\t2 -1", true, {{1, 2, 3}}},
        {"a last polygon without -1 is dropped", " 0, 1, 2, -1, 0, 2, 3 ", true, {{1, 2, 3}}},
        {"entries without digits are skipped", " 0, x, 1,, 2 -1 ", true, {{1, 2, 3}}},
        {"a line feed does not separate entries", " 0 1 2 -1\n3 0 1 -1 ", true, {{1, 2, 3}, {1, 2}}},
        {"an entry beyond the points", " 0, 1, 4, -1 ", false, {}},
        {"a negative entry other than -1", " 0, 1, -2, -1 ", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        EXPECT_EQ(qv_VRMLParser(&mesh).readData(HEADER + shape("", SQUARE_POINTS, c.indices), 0, 0), c.read);
        EXPECT_EQ(mesh.builtPolygons, c.polygons);
    }
}

TEST(VRMLParser, PointsBelongToTheirShape)
{
    // Each Shape's indices name its own points; without a Coordinate there are none.
    const std::string text =
        HEADER + shape("", SQUARE_POINTS, SQUARE_INDICES) +
        "Shape {\n geometry IndexedFaceSet {\n  coordIndex [ 0, 1, 2, -1 ]\n }\n}\n";
    RecordingMesh mesh;
    mesh.appendMaterial(qv_Material());
    EXPECT_FALSE(qv_VRMLParser(&mesh).readData(text, 1, 0));
    EXPECT_TRUE(mesh.calls.empty());
    EXPECT_EQ(mesh.getMaterialCount(), 1);  // a refused file leaves the palette alone
}

TEST(VRMLParser, CommentsAndShapeCollection)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t polygons;
    };
    const Case cases[] = {
        {"a commented Shape", HEADER + "# Shape {\n" + shape("", SQUARE_POINTS, SQUARE_INDICES), 2},
        {"a comment inside a list", HEADER + "Shape { geometry IndexedFaceSet {\n coord Coordinate { point [\n"
                                             " 0 0 0, # first\n 1 0 0, 1 1 0 ] }\n coordIndex [ 0 1 2 -1 ] } }\n",
         1},
        {"a commented coordIndex", HEADER + "Shape { geometry IndexedFaceSet {\n coord Coordinate { point [\n"
                                            " 0 0 0, 1 0 0, 1 1 0 ] }\n # coordIndex [ 0 1 2 -1 ]\n } }\n",
         0},
        {"Shape not a word", HEADER + "MyShape {\n" + shape("", SQUARE_POINTS, SQUARE_INDICES).substr(7), 0},
        {"Shape in another node's name", HEADER + "DEF Shape_1 Transform { children [\n" +
                                             shape("", SQUARE_POINTS, SQUARE_INDICES) + "] }\n",
         2},
        {"text after the Shape closed", HEADER + shape("", SQUARE_POINTS, "0 1 2 -1") + "coordIndex [ 0 2 3 -1 ]\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingMesh mesh;
        qv_VRMLParser(&mesh).readData(c.text, 0, 0);
        EXPECT_EQ(mesh.builtPolygons.size(), c.polygons);
    }
}

TEST(VRMLParser, HeaderHookAndEntryPoint)
{
    RecordingMesh recording;
    EXPECT_FALSE(qv_VRMLParser(&recording).readData("#VRML V1.0 ascii\n" + shape("", SQUARE_POINTS, SQUARE_INDICES), 1, 1));
    EXPECT_FALSE(qv_VRMLParser(&recording).read(missingTestFile(), 1, 1));
    EXPECT_TRUE(recording.calls.empty());
    const std::string path =
        writeTestFile("square.wrl", HEADER + shape("diffuseColor 0 1 0\n", SQUARE_POINTS, SQUARE_INDICES));
    EXPECT_TRUE(qv_VRMLParser(&recording).read(path, 1, 1));
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"hook", "build"}));
    EXPECT_EQ(recording.argument, 1);
    EXPECT_EQ(recording.builtMaterialIds, (std::vector<std::int32_t>{0, 0}));
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadVRML(path, 1, 1));
    EXPECT_EQ(mesh.getMaterialMode(), 2);
    EXPECT_FALSE(mesh.loadVRML(missingTestFile(), 1, 1));
    EXPECT_EQ(mesh.getFaceCount(), 2);
}

TEST(VRMLParser, RefusedBuildKeepsTheNewPalette)
{
    RecordingMesh mesh;
    mesh.refuse = true;
    EXPECT_FALSE(qv_VRMLParser(&mesh).readData(HEADER + shape("diffuseColor 0 1 0\n", SQUARE_POINTS, SQUARE_INDICES), 1, 0));
    EXPECT_EQ(mesh.getMaterialCount(), 1);
    EXPECT_EQ(mesh.getMaterialMode(), 2);  // as appending left it
}

TEST(VRMLParser, OverlappingShapesAreBounded)
{
    // Every "Shape" word names the same big point list: read once per word, the points would
    // grow with the square of the text.
    std::string text = HEADER;
    for (int i = 0; i < 200; ++i) text += "Shape\n";
    text += "{ coord Coordinate { point [\n";
    for (int i = 0; i < 1000; ++i) text += " 1 2 3,\n";
    text += "] } coordIndex [ 0 0 0 -1 ] }\n";
    RecordingMesh mesh;
    EXPECT_FALSE(qv_VRMLParser(&mesh).readData(text, 0, 0));
    EXPECT_TRUE(mesh.calls.empty());
    // A few nested Shape words are still read.
    std::string nested = HEADER + "Shape { Shape {" + text.substr(text.find("coord")) + "}\n";
    EXPECT_TRUE(qv_VRMLParser(&mesh).readData(nested, 0, 0));
    EXPECT_EQ(mesh.builtPolygons.size(), 2u);
}

// ---- files written by other programs ----

// Polygons counted without the reader: the -1 entries of every coordIndex list.
std::size_t polygonCount(const std::string& text)
{
    std::size_t count = 0;
    for (std::size_t at = text.find("coordIndex"); at != std::string::npos; at = text.find("coordIndex", at + 1)) {
        const std::size_t open = text.find('[', at);
        const std::size_t close = text.find(']', open);
        for (std::size_t k = text.find("-1", open); k < close; k = text.find("-1", k + 1)) ++count;
    }
    return count;
}

TEST(VRMLParser, FilesOfOtherPrograms)
{
    // The 3ds Max export holds its body parts as Shapes in nested Transforms (placed by them:
    // vrml_scene_test.cpp), and every Shape brings its Material.
    // The Blender export is one Shape without a Material.
    struct Case {
        const char* file;
        int materials;
        int materialMode;
    };
    const Case cases[] = {
        {"WRL/MotionCaptureROM.WRL", 24, 2},
        {"WRL/Wuson.wrl", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = otherProgramsModel(c.file);
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        const std::size_t polygons = polygonCount(readTestFile(path));
        qv_IndexFaceSet plain;
        ASSERT_TRUE(plain.loadVRML(path, 1, 0));
        EXPECT_EQ(static_cast<std::size_t>(plain.getFaceCount()), polygons);
        EXPECT_EQ(plain.getMaterialCount(), c.materials);
        EXPECT_EQ(plain.getMaterialMode(), c.materialMode);
        qv_IndexFaceSet merged;
        ASSERT_TRUE(merged.loadVRML(path, 1, 1));
        EXPECT_EQ(merged.getFaceCount(), plain.getFaceCount());
        EXPECT_LE(merged.getVertexCount(), plain.getVertexCount());
        for (int f = 0; f < plain.getFaceCount(); ++f) {
            EXPECT_EQ(merged.getFaceMaterial(f), plain.getFaceMaterial(f));
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(merged.getVertexPosition(merged.getFaceVertex(f, k)),
                          plain.getVertexPosition(plain.getFaceVertex(f, k)));
            }
        }
    }
}

}  // namespace

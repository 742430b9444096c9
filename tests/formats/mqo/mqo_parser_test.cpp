#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"

#include "tests/formats/mqo/mqo_checks.h"
#include "tests/support/captured_output.h"
#include "tests/support/compare.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

void expectColor(const qv_Color& c, double r, double g, double b, double a)
{
    EXPECT_NEAR(c.getRed(), r, 1e-6);
    EXPECT_NEAR(c.getGreen(), g, 1e-6);
    EXPECT_NEAR(c.getBlue(), b, 1e-6);
    EXPECT_NEAR(c.getAlpha(), a, 1e-6);
}

// ---- faces ----

TEST(MQOParser, FaceWindingIsReversedAndTextureRowsFlipped)
{
    // Clockwise seen from +z in the file; the mesh gets it counter-clockwise.
    const std::string text =
        model("vertex 3 {\n0 0 0\n0 1 0\n1 0 0\n}\nface 1 {\n3 V(0 1 2) UV(0.1 0.2 0.3 0.4 0.5 0.6)\n}\n");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, text));
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getFaceNormal(0), qv_Vector(0, 0, 1));

    qv_MeshTexture triangles;
    qv_MQOParser parser;
    parser.setTriangleListTarget(&triangles);
    ASSERT_TRUE(parser.readBuffer(text.c_str(), "obj", -1, 1));
    ASSERT_EQ(triangles.getTriNum(), 1);
    EXPECT_VECTOR_DOUBLE_EQ(triangles.getVertexPos(0, 0), qv_Vector(1, 0, 0));
    EXPECT_VECTOR_DOUBLE_EQ(triangles.getVertexPos(0, 1), qv_Vector(0, 1, 0));
    EXPECT_VECTOR_DOUBLE_EQ(triangles.getVertexPos(0, 2), qv_Vector(0, 0, 0));
    expectCoord(triangles.getTextureCoord(0, 0), 0.5f, 1.0f - 0.6f);
    expectCoord(triangles.getTextureCoord(0, 1), 0.3f, 1.0f - 0.4f);
    expectCoord(triangles.getTextureCoord(0, 2), 0.1f, 1.0f - 0.2f);
}

TEST(MQOParser, QuadrilateralIsSplitIntoTwoTriangles)
{
    const std::string text =
        model(QUAD_VERTICES + "face 1 {\n4 V(0 1 2 3) UV(0 0 1 0 1 1 0 1)\n}\n");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, text));
    ASSERT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(mesh.getFaceType(), 1);
    // 1-based (3, 2, 1) and (3, 1, 4).
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{2, 0, 3}));

    qv_MeshTexture triangles;
    qv_MQOParser parser;
    parser.setTriangleListTarget(&triangles);
    ASSERT_TRUE(parser.readBuffer(text.c_str(), "obj", -1, 1));
    ASSERT_EQ(triangles.getTriNum(), 2);
    // Corners after the exchange: t0 = (1, 1 - 1), t1 = (1, 1 - 0), t2 = (0, 1 - 0), t3 = (0, 1 - 1).
    expectCoord(triangles.getTextureCoord(0, 0), 1, 0);
    expectCoord(triangles.getTextureCoord(0, 1), 1, 1);
    expectCoord(triangles.getTextureCoord(0, 2), 0, 1);
    expectCoord(triangles.getTextureCoord(1, 0), 1, 0);
    expectCoord(triangles.getTextureCoord(1, 1), 0, 1);
    expectCoord(triangles.getTextureCoord(1, 2), 0, 0);
}

TEST(MQOParser, MalformedFaceLinesFailTheRead)
{
    const char* const lines[] = {
        "1 V(0)",                        // one corner
        "0 V()",                         // none
        "-3 V(0 1 2)",                   // a negative count
        "5 V(0 1 2 0 3)",                // five corners, one naming no vertex
        "5 V(0 1 2 0 1) UV(0 0 1 0 1 1 0 1)",  // five corners, four coordinates
        "2 V(0)",                        // two corners, one given
        "x V(0 1 2)",                    // no corner count
        "3 M(0)",                        // no corner list
        "3 V(0 1 2) V(0 1 2)",           // two corner lists
        "3 V(0 1)",                      // too few corners: ")" where a number belongs... then no ")"
        "3 V 0 1 2",                     // no "("
        "3 V(0 1 2",                     // no ")"
        "3 V(0 1 2.5)",                  // not an integer
        "3 V(0 1 2) M(a)",               // not an integer material
        "3 V(0 1 2) M 1",                // no "("
        "3 V(0 1 2) UV(0 0 1 0)",        // too few coordinates
        "3 V(0 1 2) UV(0 0 1 0 0 +1)",   // a plus sign is not part of a number
        "3 V(0 1 2) UV(0 0 1 0 0 1e99)",  // beyond single precision
        "3 V(0 1 3)",                    // names no vertex
        "3 V(-1 1 2)",                   // names no vertex
        "3 V(0 1 2147483647)",           // the largest index has no 1-based form
        "3 V(0 1 99999999999)",          // beyond 32 bits
    };
    for (const char* line : lines) {
        qv_IndexFaceSet mesh;
        EXPECT_FALSE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n" + line + "\n}\n"))) << line;
        EXPECT_EQ(mesh.getFaceCount(), 0) << line;
    }
}

TEST(MQOParser, OtherTokensOfAFaceLineAreSkipped)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model(TRIANGLE_VERTICES +
                                     "face 1 {\n3 V(0 1 2) COL(1 2 3) [x] UID(5)\n}\n")));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

struct FilterCase {
    int filter;
    std::vector<int> keptMaterials;
};

TEST(MQOParser, MaterialFilterKeepsOnlyTheNamedMaterial)
{
    const std::string text = model(QUAD_VERTICES +
                                   "face 3 {\n3 V(0 1 2) M(2)\n3 V(0 2 3) M(1)\n3 V(1 2 3)\n}\n");
    const FilterCase cases[] = {
        {-1, {2, 1, -1}}, {1, {1}}, {2, {2}}, {0, {}},
    };
    for (const auto& c : cases) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(readMesh(mesh, text, c.filter)) << c.filter;
        std::vector<int> kept;
        for (int f = 0; f < mesh.getFaceCount(); ++f) kept.push_back(mesh.getFaceMaterial(f));
        EXPECT_EQ(kept, c.keptMaterials) << c.filter;
    }
}

TEST(MQOParser, MaterialFilterOnTheCubeFixture)
{
    for (int filter : {-1, 0, 1}) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", filter, 1, 0, 0));
        EXPECT_EQ(mesh.getFaceCount(), filter < 0 ? 12 : 6) << filter;
        if (filter < 0) continue;
        for (int f = 0; f < mesh.getFaceCount(); ++f) EXPECT_EQ(mesh.getFaceMaterial(f), filter);
    }
}

// ---- vertices ----

TEST(MQOParser, UnreferencedVerticesAreDroppedAndTheRestRenumbered)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model("vertex 5 {\n0 0 0\n9 9 9\n1 0 0\n9 9 9\n0 1 0\n}\n"
                                     "face 1 {\n3 V(0 2 4)\n}\n")));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(0), qv_Vector(0, 0, 0));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(1), qv_Vector(1, 0, 0));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(2), qv_Vector(0, 1, 0));
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
}

TEST(MQOParser, VertexLinesAreReadAsWritten)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model("vertex 3 {\n-1.5e2 .25 7 extra tokens\n1,2,3\n4 5\n}\n"
                                     "face 1 {\n3 V(0 1 2)\n}\n")));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(0), qv_Vector(-150, 0.25, 7));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(1), qv_Vector(1, 2, 3));
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(2), qv_Vector(4, 5, 0));  // a missing coordinate reads as 0
}

TEST(MQOParser, VertexCountMismatchFailsAtTheClosingBrace)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n")));
    EXPECT_FALSE(mesh.loadMetasequoia(mqoFixture("vertex-count-mismatch.mqo"), "box", 1, 1, 0));
    EXPECT_EQ(mesh.getVertexCount(), 3);  // the previous mesh stays

    // The check is made when the chunk closes, before any face is read.
    EXPECT_FALSE(readMesh(mesh, model("vertex 4 {\n0 0 0\n1 0 0\n0 1 0\n}\n")));
}

// ---- objects, header and line sources ----

TEST(MQOParser, ObjectNamesCompareUpToTheFirstSeparator)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("two-word-object-name.mqo"), "left", 1, 1, 0));
    EXPECT_EQ(mesh.getVertexCount(), 3);

    qv_IndexFaceSet other;
    EXPECT_TRUE(other.loadMetasequoia(mqoFixture("two-word-object-name.mqo"), "left arm", 1, 1, 0));
    EXPECT_EQ(other.getFaceCount(), 0);  // never selected: nothing built
}

TEST(MQOParser, MissingObjectKeepsTheMeshButLoadsThePalette)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", 1, 1, 0));
    ASSERT_EQ(mesh.getFaceCount(), 12);
    mesh.clearMaterials();
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("textured-cube.mqo"), "no such object", 1, 1, 0));
    EXPECT_EQ(mesh.getFaceCount(), 12);
    EXPECT_EQ(mesh.getVertexCount(), 24);
    EXPECT_EQ(mesh.getMaterialCount(), 2);
    EXPECT_EQ(mesh.getMaterialMode(), 1);
}

TEST(MQOParser, HeaderIsCheckedForFilesOnly)
{
    const std::string path = mqoFixture("header-unknown-version.mqo");
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(mesh.loadMetasequoia(path, "tri", 1, 1, 0));
    EXPECT_EQ(mesh.getFaceCount(), 0);
    const std::string text = fileText(path);
    ASSERT_FALSE(text.empty());
    EXPECT_TRUE(mesh.loadMetasequoiaData(text.c_str(), "tri", 1, 1, 0));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

TEST(MQOParser, HeaderRule)
{
    struct Case {
        const char* text;
        bool accepted;
    };
    const Case cases[] = {
        {"Metasequoia Document\nFormat Text Ver 1.0\n", true},
        {"Metasequoia Document\r\nFormat Text Ver 1.0\r\n", true},
        {"Metasequoia Document Format Text Ver 1.0 and more\n", true},
        {"Metasequoia Document\nFormat Text Ver 1.0", true},  // the second line may end the file
        {"Metasequoia Document\nFormat Text Ver 1.1\n", true},
        {"Metasequoia Document\r\nFormat Text Ver 1.1\r\n", true},
        {"Metasequoia Document\nFormat Text Ver 1.2\n", false},
        {"Metasequoia Document\nFormat Text Ver 1.10\n", false},
        {"Metasequoia Document\nFormat Text Ver 1\n", false},
        {"Metasequoia Document\nFormat Text Ver\n", false},
        {"Metasequoia Document\nFormat Compress Ver 1.1\n", false},
        {"Metasequoia Document\nFormat Binary Ver 1.0\n", false},
        {"metasequoia Document\nFormat Text Ver 1.0\n", false},
        {"Metasequoia Document\n\nFormat Text Ver 1.0\n", false},  // only two lines count
        {"Metasequoia\n", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(qv_MQOParser::checkHeader(c.text), c.accepted) << c.text;

    // The first line is read with a 510-character limit: its remainder is the second line.
    const std::string longFirst = "Metasequoia Document" + std::string(490, ' ');
    ASSERT_EQ(longFirst.size(), 510u);
    EXPECT_TRUE(qv_MQOParser::checkHeader(longFirst + "Format Text Ver 1.0\n"));
    EXPECT_FALSE(qv_MQOParser::checkHeader(longFirst + "Format\nText Ver 1.0\n"));
}

TEST(MQOParser, Version11FilesAreRead)
{
    qv_IndexFaceSet tri;
    ASSERT_TRUE(tri.loadMetasequoia(mqoFixture("header-version-1.1.mqo"), "tri", 1, 1, 0));
    EXPECT_EQ(tri.getFaceCount(), 1);

    // A file as version 1.1 writes it (line ends CR LF): an included settings file, scene
    // lights, material attributes uid, vcol, dbls, reflect and refract, a MaterialEx2
    // chunk, object settings, per-vertex attributes, and face attributes UID and COL.
    const std::string path = mqoFixture("version-1.1-chunks.mqo");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(path, "body", 1, 1, 0));
    ASSERT_EQ(mesh.getVertexCount(), 4);
    ASSERT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(mesh.getFaceMaterial(0), 0);
    EXPECT_EQ(mesh.getFaceMaterial(1), 1);
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(2), qv_Vector(1, 2, 0));
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    expectColor(mesh.getMaterialAt(0).getDiffuse(), 0.8, 0.64, 0.48, 1);
    expectColor(mesh.getMaterialAt(1).getEmission(), 0.1, 0.2, 0.5, 0.5);

    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(path, "body", -1, true));
    ASSERT_EQ(shape.getMesh()->getFaceCount(), 2);
    expectCoord(shape.getTextureCoord(0, 0), 1, 1);   // corner 2 of the first face: (1, 1 - 0)
    expectCoord(shape.getTextureCoord(1, 1), 1, 1);

    // The same bytes as a buffer give the same object.
    qv_IndexFaceSet fromBuffer;
    ASSERT_TRUE(fromBuffer.loadMetasequoiaData(fileText(path).c_str(), "body", 1, 1, 0));
    ASSERT_EQ(fromBuffer.getFaceCount(), 2);
    EXPECT_EQ(faceVertices(fromBuffer, 1), (std::vector<int>{3, 2, 0}));
}

TEST(MQOParser, FileAndBufferLineSourcesDiffer)
{
    // In a file an empty line is a line (here a vertex at the origin); a buffer skips it.
    const std::string text = model("vertex 4 {\n0 0 0\n1 0 0\n\n0 1 0\n}\nface 1 {\n3 V(1 2 3)\n}\n");
    const ScratchDir scratch;
    const std::string path = scratch.file("model.mqo");
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }
    qv_IndexFaceSet fromFile;
    EXPECT_TRUE(fromFile.loadMetasequoia(path, "obj", 1, 1, 0));
    EXPECT_EQ(fromFile.getVertexCount(), 3);
    EXPECT_VECTOR_DOUBLE_EQ(fromFile.getVertexPosition(1), qv_Vector(0, 0, 0));
    qv_IndexFaceSet fromBuffer;
    EXPECT_FALSE(fromBuffer.loadMetasequoiaData(text.c_str(), "obj", 1, 1, 0));

    // A last line without a line break is read from a file; a buffer's ends with its line
    // break.
    const std::string unterminated =
        "Metasequoia Document\nFormat Text Ver 1.0\nObject \"obj\" {\n" + TRIANGLE_VERTICES +
        "face 2 {\n3 V(0 1 2)\n3 V(2 1 0)";
    {
        std::ofstream out(path, std::ios::binary);
        out << unterminated;
    }
    EXPECT_TRUE(fromFile.loadMetasequoia(path, "obj", 1, 1, 0));
    EXPECT_EQ(fromFile.getFaceCount(), 2);
    EXPECT_TRUE(fromBuffer.loadMetasequoiaData(unterminated.c_str(), "obj", 1, 1, 0));
    EXPECT_EQ(fromBuffer.getFaceCount(), 1);
}

// ---- chunk stack ----

TEST(MQOParser, ChunkStackRules)
{
    struct Case {
        std::string text;
        bool ok;
        int faces;
    };
    const Case cases[] = {
        // A "}" with only the root open is ignored.
        {"}\n}\n" + model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n") + "}\n", true, 1},
        // The end of the input closes every open chunk, checking the vertex count.
        {"Object \"obj\" {\n" + TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n", true, 1},
        {"Object \"obj\" {\nvertex 3 {\n0 0 0\n1 0 0\n", false, 0},
        // Chunks nested in the object are skipped; their lines are not vertex lines.
        {model("vertexattr {\nuid {\n1\n2\n3\n}\n}\n" + TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n"),
         true, 1},
        // vertex and face chunks of another object are not read.
        {"Object \"other\" {\nvertex 1 {\n0 0 0\n}\nface 1 {\n3 V(0 0 0)\n}\n}\n" +
             model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n"),
         true, 1},
        // A chunk opened inside the vertex chunk is a vertex line too, and not a number.
        {model("vertex 3 {\nfoo {\n}\n0 0 0\n1 0 0\n0 1 0\n}\n"), false, 0},
        // Negative counts.
        {model("vertex -1 {\n}\n"), false, 0},
        {model(TRIANGLE_VERTICES + "face -2 {\n}\n"), false, 0},
    };
    for (const auto& c : cases) {
        qv_IndexFaceSet mesh;
        EXPECT_EQ(readMesh(mesh, c.text), c.ok) << c.text;
        EXPECT_EQ(mesh.getFaceCount(), c.faces) << c.text;
    }
}

TEST(MQOParser, NestingDepthIsCapped)
{
    auto nested = [](std::size_t depth) {
        std::string text;
        for (std::size_t i = 0; i < depth; ++i) text += "a {\n";
        for (std::size_t i = 0; i < depth; ++i) text += "}\n";
        return text + model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n");
    };
    qv_IndexFaceSet mesh;
    // The root counts as one open chunk.
    EXPECT_TRUE(readMesh(mesh, nested(qv_MQOParser::MAX_CHUNK_DEPTH - 1)));
    EXPECT_FALSE(readMesh(mesh, nested(qv_MQOParser::MAX_CHUNK_DEPTH)));
    EXPECT_FALSE(readMesh(mesh, nested(100000)));
}

TEST(MQOParser, HostileCountsAllocateNothingUntrusted)
{
    // Declared counts are compared, never used to size anything.
    qv_IndexFaceSet mesh;
    EXPECT_FALSE(readMesh(mesh, model("vertex 2000000000 {\n0 0 0\n1 0 0\n0 1 0\n}\n")));
    EXPECT_FALSE(readMesh(mesh, model("vertex 99999999999999999999 {\n0 0 0\n}\n")));
    EXPECT_TRUE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 2000000000 {\n3 V(0 1 2)\n}\n")));
    EXPECT_EQ(mesh.getFaceCount(), 1);
    // A corner past the declared count, and numbers that do not fit.
    EXPECT_FALSE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 1000000)\n}\n")));
    EXPECT_FALSE(readMesh(mesh, model("vertex 3 {\n0 0 0\n1e400 0 0\n0 1 0\n}\n")));
    EXPECT_FALSE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) M(99999999999)\n}\n")));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

// ---- materials ----

TEST(MQOParser, MaterialLineWithOnlyADiffuseFactor)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model("", "Material 1 {\n\"m\" dif(0.5)\n}\n")));
    ASSERT_EQ(mesh.getMaterialCount(), 1);
    const qv_Material& m = mesh.getMaterialAt(0);
    EXPECT_DOUBLE_EQ(m.getAlpha(), 1.0);
    expectColor(m.getDiffuse(), 0.1, 0.1, 0.1, 1);
    expectColor(m.getAmbient(), 0, 0, 0, 1);
    expectColor(m.getEmission(), 0, 0, 0, 1);
    expectColor(m.getSpecular(), 0, 0, 0, 1);
    EXPECT_DOUBLE_EQ(m.getShininess(), 0.0);
}

TEST(MQOParser, MaterialsOfTheCubeFixture)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", 1, 1, 0));
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    const qv_Material& skin = mesh.getMaterialAt(0);
    expectColor(skin.getAmbient(), 0.6, 0.48, 0.36, 1);
    expectColor(skin.getDiffuse(), 0.8, 0.64, 0.48, 1);
    expectColor(skin.getEmission(), 0, 0, 0, 1);
    expectColor(skin.getSpecular(), 0.1, 0.08, 0.06, 1);
    EXPECT_DOUBLE_EQ(skin.getShininess(), 5.0);
    const qv_Material& cloth = mesh.getMaterialAt(1);
    EXPECT_DOUBLE_EQ(cloth.getAlpha(), 0.5);
    expectColor(cloth.getAmbient(), 0.05, 0.1, 0.25, 0.5);
    expectColor(cloth.getDiffuse(), 0.2, 0.4, 1.0, 0.5);
    expectColor(cloth.getEmission(), 0.1, 0.2, 0.5, 0.5);
    EXPECT_DOUBLE_EQ(cloth.getShininess(), 30.0);
}

TEST(MQOParser, MaterialValuesOutOfRangeAreReportedBySetters)
{
    CapturedOutput output;
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model("", "Material 1 {\n\"m\" col(1 1 1 1) dif(0.5) power(200)\n}\n")));
    EXPECT_EQ(output.takeErrors(),
              (std::vector<std::string>{"qv_Material::setShininess -- ErrorCode 1\nShininess Value Error."}));
    EXPECT_DOUBLE_EQ(mesh.getMaterialAt(0).getShininess(), 17.0);
}

TEST(MQOParser, MalformedMaterialLinesFailTheRead)
{
    const char* const lines[] = {
        "\"m\" col(1 1 1)",     // three values where four belong
        "\"m\" dif 0.5",        // no "("
        "\"m\" dif(x)",         // not a number
        "\"m\" dif(0.5",        // no ")"
        "\"m\" power(1e40)",    // beyond single precision
    };
    for (const char* line : lines) {
        qv_IndexFaceSet mesh;
        EXPECT_FALSE(readMesh(mesh, model("", std::string("Material 1 {\n") + line + "\n}\n"))) << line;
        EXPECT_EQ(mesh.getMaterialCount(), 0) << line;
    }
    // Unknown keywords and their arguments are skipped.
    qv_IndexFaceSet mesh;
    EXPECT_TRUE(readMesh(mesh, model("", "Material 1 {\n\"m\" shader(3) tex(\"a.png\") dif(0.5)\n}\n")));
    EXPECT_EQ(mesh.getMaterialCount(), 1);
}

TEST(MQOParser, MaterialModeFollowsThePerFaceFlag)
{
    const std::string withMaterial =
        model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) M(0)\n}\n", "Material 1 {\n\"m\" dif(1)\n}\n");
    const std::string without = model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, withMaterial, -1, 1, 0));
    EXPECT_EQ(mesh.getMaterialMode(), 1);
    ASSERT_TRUE(readMesh(mesh, withMaterial, -1, 1, 1));
    EXPECT_EQ(mesh.getMaterialMode(), 2);
    ASSERT_TRUE(readMesh(mesh, without, -1, 1, 1));
    EXPECT_EQ(mesh.getMaterialMode(), 1);
}

TEST(MQOParser, FailedBuildKeepsTheGeometryButNotThePalette)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n")));
    // One vertex used three times is too few for a mesh.
    EXPECT_FALSE(readMesh(mesh, model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 0 0)\n}\n",
                                      "Material 1 {\n\"m\" dif(1)\n}\n")));
    EXPECT_EQ(mesh.getVertexCount(), 3);
    EXPECT_EQ(mesh.getMaterialCount(), 1);
}

// ---- seams ----

TEST(MQOParser, SeamSplittingMakesEveryVertexAndCoordinatePairDistinct)
{
    qv_Image image(64, 64);  // storage equals the picture: coordinates are stored unscaled
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, true));
    const qv_IndexFaceSet& mesh = *shape.getMesh();
    // Each face has its own part of the picture, apart from the others: four vertices per face.
    ASSERT_EQ(mesh.getVertexCount(), 24);
    ASSERT_EQ(mesh.getFaceCount(), 12);

    // Every triangle corner keeps the coordinate its quad gives that cube corner in the
    // file (v flipped); the quads are split in order, two triangles each.
    const qv_Vector cubeCorners[8] = {{-1, 1, 1}, {-1, -1, 1}, {1, 1, 1},  {1, -1, 1},
                                      {-1, 1, -1}, {-1, -1, -1}, {1, 1, -1}, {1, -1, -1}};
    struct QuadCorner {
        int vertex;
        double u, v;
    };
    const QuadCorner quads[6][4] = {
        {{2, 0.20, 0.60}, {3, 0.20, 0.90}, {1, 0.05, 0.90}, {0, 0.05, 0.60}},
        {{4, 0.45, 0.60}, {5, 0.45, 0.90}, {7, 0.30, 0.90}, {6, 0.30, 0.60}},
        {{6, 0.70, 0.60}, {7, 0.70, 0.90}, {3, 0.55, 0.90}, {2, 0.55, 0.60}},
        {{0, 0.95, 0.60}, {1, 0.95, 0.90}, {5, 0.80, 0.90}, {4, 0.80, 0.60}},
        {{6, 0.20, 0.10}, {2, 0.20, 0.40}, {0, 0.05, 0.40}, {4, 0.05, 0.10}},
        {{3, 0.45, 0.10}, {7, 0.45, 0.40}, {5, 0.30, 0.40}, {1, 0.30, 0.10}}};
    for (int f = 0; f < 12; ++f) {
        for (int k = 0; k < 3; ++k) {
            const qv_Vector p = mesh.getVertexPosition(mesh.getFaceVertex(f, k));
            const QuadCorner* match = nullptr;
            for (const QuadCorner& corner : quads[f / 2])
                if (cubeCorners[corner.vertex] == p) match = &corner;
            ASSERT_NE(match, nullptr) << "face " << f << " corner " << k;
            expectCoord(shape.getTextureCoord(f, k), match->u, 1.0 - match->v);
        }
    }
    // No two vertices share both position and coordinate.
    const auto& coords = shape.getTextureCoordArray();
    ASSERT_EQ(coords.size(), 24u);
    for (int i = 0; i < 24; ++i) {
        for (int j = i + 1; j < 24; ++j) {
            EXPECT_FALSE(mesh.getVertexPosition(i) == mesh.getVertexPosition(j) && coords[i] == coords[j])
                << i << " " << j;
        }
    }
    // Each cube corner lies on three faces: it keeps itself for the first and gets two copies.
    const auto& copies = shape.getVertexCopies();
    ASSERT_EQ(copies.size(), 8u);
    for (int v = 0; v < 8; ++v) {
        ASSERT_EQ(copies[v].size(), 2u) << v;
        for (int copy : copies[v]) {
            EXPECT_GE(copy, 8);
            EXPECT_TRUE(mesh.getVertexPosition(copy) == mesh.getVertexPosition(v));
        }
    }
}

TEST(MQOParser, WithoutSeamSplittingVertexNumbersStay)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadMetasequoia(mqoFixture("textured-cube.mqo"), "cube", -1, false));
    EXPECT_EQ(shape.getMesh()->getVertexCount(), 8);
    ASSERT_EQ(shape.getVertexCopies().size(), 8u);
    for (const auto& copies : shape.getVertexCopies()) EXPECT_TRUE(copies.empty());
}

TEST(MQOParser, SeamSplittingReusesEqualPairsAndIgnoresFacesWithoutCoordinates)
{
    // Two triangles share the edge 0-2; on it the coordinates agree at vertex 0 and differ
    // at vertex 2. The third triangle has no coordinates and keeps its numbers.
    const std::string text = model(QUAD_VERTICES +
                                   "face 3 {\n"
                                   "3 V(0 1 2) UV(0 0 1 0 1 1)\n"
                                   "3 V(0 2 3) UV(0 0 0.5 0.5 0 1)\n"
                                   "3 V(2 3 1)\n"
                                   "}\n");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, text));
    ASSERT_EQ(mesh.getVertexCount(), 5);
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(4), qv_Vector(1, 1, 0));  // the copy of file vertex 2
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{3, 4, 0}));
    EXPECT_EQ(faceVertices(mesh, 2), (std::vector<int>{1, 3, 2}));
}

TEST(MQOParser, SeamSplittingWithManyCoordinatesOnOneVertex)
{
    // Vertex 0 takes a new coordinate in each of 40 faces, then coordinates it had before:
    // one exactly, and two that lie within the coordinate tolerance of earlier ones (one
    // across a cell of the lookup grid). Vertices 1 and 2 always have (0, 0).
    std::string faces;
    auto face = [&](double u, double v) {
        char line[128];
        std::snprintf(line, sizeof line, "3 V(1 2 0) UV(0 1 0 1 %.9f %.9f)\n", u, 1.0 - v);
        faces += line;
    };
    for (int i = 0; i < 40; ++i) face(0.5 + 0.01 * i, 0.25);
    face(0.53, 0.25);              // face 40: as face 3
    face(0.6 + 4e-7, 0.25);        // face 41: within the tolerance of face 10
    face(0.5 - 4e-7, 0.25 + 3e-7);  // face 42: within the tolerance of face 0, another cell
    face(0.5 + 3e-6, 0.25);        // face 43: outside the tolerance: a new copy
    const std::string text = model("vertex 3 {\n0 0 0\n1 0 0\n0 1 0\n}\nface 44 {\n" + faces + "}\n");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readMesh(mesh, text));
    ASSERT_EQ(mesh.getFaceCount(), 44);
    EXPECT_EQ(mesh.getVertexCount(), 3 + 40);  // 39 copies in the loop, one more at face 43
    // After the exchange vertex 0 is the first corner of every face.
    EXPECT_EQ(mesh.getFaceVertex(0, 0), 0);
    EXPECT_EQ(mesh.getFaceVertex(40, 0), mesh.getFaceVertex(3, 0));
    EXPECT_EQ(mesh.getFaceVertex(41, 0), mesh.getFaceVertex(10, 0));
    EXPECT_EQ(mesh.getFaceVertex(42, 0), 0);
    EXPECT_EQ(mesh.getFaceVertex(43, 0), 42);
    for (int f = 0; f < 44; ++f) EXPECT_EQ(mesh.getFaceVertex(f, 1), 2) << f;
}

TEST(MQOParser, ReadWithoutTargetFails)
{
    qv_MQOParser parser;
    const std::string text = model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n");
    EXPECT_FALSE(parser.readBuffer(text.c_str(), "obj", -1, 1));
    EXPECT_FALSE(parser.readFile(mqoFixture("textured-cube.mqo"), "cube", -1, 1));
    qv_IndexFaceSet mesh;
    parser.setMeshTarget(&mesh);
    EXPECT_FALSE(parser.readBuffer(static_cast<const char*>(nullptr), "obj", -1, 1));
    EXPECT_FALSE(parser.readFile(mqoFixture("no-such-file.mqo"), "cube", -1, 1));
    EXPECT_TRUE(parser.readBuffer(text.c_str(), "obj", -1, 1));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

TEST(MQOParser, BufferEndsAtItsFirstZeroByte)
{
    const std::string text = model(TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2)\n}\n");
    const std::string cut = model(TRIANGLE_VERTICES) + std::string(1, '\0') + "face 1 {\n3 V(0 1 2)\n}\n";
    qv_IndexFaceSet mesh;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    EXPECT_TRUE(parser.readBuffer(std::string_view(cut), "obj", -1, 1));
    EXPECT_EQ(mesh.getFaceCount(), 0);
    EXPECT_TRUE(parser.readBuffer(std::string_view(text), "obj", -1, 1));
    EXPECT_EQ(mesh.getFaceCount(), 1);
}

}  // namespace

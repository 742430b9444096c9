/*
 * Checks the text that a mesh saves as a Metasequoia document, and what comes back when that text
 * is loaded again. Small meshes are built with or without a palette, saved through a path, and
 * then either compared as whole strings with stored fixtures or read into a second mesh and
 * compared value by value. The fixture tests pin the exact layout, while the round trips show that
 * positions, corner order, face materials and colours survive within the precision of the text.
 */
#include "qvtoolkit/formats/mqo/mqo_writer.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(MQOWriter, WritesOneObjectWithCornersReversed)
{
    struct Case {
        const char* fixture;
        void (*build)(qv_IndexFaceSet&);
    };
    const Case cases[] = {{"mqo/two-triangles-written.mqo", buildTwoTriangles},
                          {"mqo/two-quads-written.mqo", buildTwoQuads}};
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        c.build(mesh);
        // The whole text has to match, so a change in spacing, number format or line breaks fails
        // here as well as a wrong corner order.
        EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveMetasequoia(path); }),
                  fileText(writerFixture(c.fixture)))
            << c.fixture;
    }
}

// Two materials that the format holds exactly: every colour a multiple of one colour.
void appendTwoMaterials(qv_IndexFaceSet& mesh)
{
    // Ambient is 0.5 times the diffuse colour in each channel (0.4/0.8, 0.2/0.4, 0.1/0.2),
    // specular 0.25 times and emission 0 times, so one factor for each describes it without loss.
    qv_Material warm;
    warm.setDiffuse(0.8f, 0.4f, 0.2f);
    warm.setAmbient(0.4f, 0.2f, 0.1f);
    warm.setEmission(0.0f, 0.0f, 0.0f);
    warm.setSpecular(0.2f, 0.1f, 0.05f);
    warm.setShininess(30.0);
    mesh.appendMaterial(warm);
    qv_Material grey;  // the default material: ambient and specular grey, diffuse black
    grey.setAlpha(0.5);
    mesh.appendMaterial(grey);
}

// buildTwoTriangles with the material number of each face and `materials` of the two above.
void buildTwoTrianglesWithMaterials(qv_IndexFaceSet& mesh, const std::vector<std::int32_t>* faceMaterials,
                                    int materials)
{
    // This mesh only supplies the positions; the faces are built anew below because the material
    // numbers go in together with the polygons.
    qv_IndexFaceSet corners;
    buildTwoTriangles(corners);
    std::vector<qv_Vector> positions;
    for (int v = 0; v < corners.getVertexCount(); ++v) positions.push_back(corners.getVertexPosition(v));
    // Polygons count vertices from 1, whereas getVertexPosition above counts from 0.
    const qv_ParserData::PolygonList polygons = {{1, 2, 3}, {1, 3, 4}};
    // A failed ASSERT leaves only this helper, not the test that called it, so the test goes on
    // with whatever the mesh then holds.
    ASSERT_TRUE(mesh.buildMesh(positions, polygons, faceMaterials, 0));
    if (materials > 0) appendTwoMaterials(mesh);
    if (materials == 1) {
        // Taken as a copy, since the palette it comes from is emptied on the next line.
        const qv_Material first = mesh.getMaterialAt(0);
        mesh.clearMaterials();
        mesh.appendMaterial(first);
    }
}

TEST(MQOWriter, APaletteBecomesTheMaterialChunk)
{
    // The numbers run against the face order, so a writer that simply numbered the materials by
    // face would not pass.
    const std::vector<std::int32_t> faceMaterials = {1, 0};
    qv_IndexFaceSet mesh;
    buildTwoTrianglesWithMaterials(mesh, &faceMaterials, 2);
    EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveMetasequoia(path); }),
              fileText(writerFixture("mqo/two-triangles-with-materials-written.mqo")));
}

TEST(MQOWriter, FaceMaterialNumbers)
{
    const std::vector<std::int32_t> ids = {1, 0};
    struct Case {
        const char* name;
        const std::vector<std::int32_t>* faceMaterials;
        int materials;
        // The entries as they appear in the text, in face order.
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"no palette", &ids, 0, {"M(-1)", "M(-1)"}},
        {"palette and face numbers", &ids, 2, {"M(1)", "M(0)"}},
        {"a face number outside the palette", &ids, 1, {"M(-1)", "M(0)"}},
        // The shape then draws every face with the first material.
        {"palette without face numbers", nullptr, 2, {"M(0)", "M(0)"}},
    };
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        buildTwoTrianglesWithMaterials(mesh, c.faceMaterials, c.materials);
        const std::string text = savedText([&](const std::string& path) { return mesh.saveMetasequoia(path); });
        std::vector<std::string> numbers;
        // The match starts at the blank, so the entry begins at + 1 and runs through the closing
        // bracket. With the blank at 10 and the bracket at 15, five characters from 11 give
        // "M(-1)".
        for (std::size_t at = text.find(" M("); at != std::string::npos; at = text.find(" M(", at + 1))
            numbers.push_back(text.substr(at + 1, text.find(')', at) - at));
        EXPECT_EQ(numbers, c.expected) << c.name;
        // The chunk has to be there exactly when the palette has materials; face numbers alone
        // must not bring it out.
        EXPECT_EQ(text.find("Material ") != std::string::npos, c.materials > 0) << c.name;
    }
}

TEST(MQOWriter, RoundTripKeepsThePalette)
{
    const std::vector<std::int32_t> faceMaterials = {1, 0};
    qv_IndexFaceSet written;
    buildTwoTrianglesWithMaterials(written, &faceMaterials, 2);
    ScratchDir folder;
    ASSERT_TRUE(written.saveMetasequoia(folder.file("out.mqo")));
    qv_IndexFaceSet read;
    // "obj1" is the name the writer gives its object, and the load asks for it by that name.
    ASSERT_TRUE(read.loadMetasequoia(folder.file("out.mqo"), "obj1", 1, 0, 1));
    // The loop below reads materials 0 and 1, so the test stops here if either is missing.
    ASSERT_EQ(read.getMaterialCount(), 2);
    ASSERT_EQ(read.getFaceCount(), 2);
    EXPECT_EQ(read.getFaceMaterial(0), 1);
    EXPECT_EQ(read.getFaceMaterial(1), 0);
    const auto expectColour = [](const qv_Color& got, const qv_Color& want, const char* what, int id) {
        EXPECT_NEAR(got.getRed(), want.getRed(), 1e-3) << what << " " << id;
        EXPECT_NEAR(got.getGreen(), want.getGreen(), 1e-3) << what << " " << id;
        EXPECT_NEAR(got.getBlue(), want.getBlue(), 1e-3) << what << " " << id;
    };
    // Materials are paired by position, so a palette that came back in another order would fail
    // too.
    for (int id = 0; id < 2; ++id) {
        const qv_Material& a = written.getMaterialAt(id);
        const qv_Material& b = read.getMaterialAt(id);
        expectColour(b.getDiffuse(), a.getDiffuse(), "diffuse", id);
        expectColour(b.getAmbient(), a.getAmbient(), "ambient", id);
        expectColour(b.getEmission(), a.getEmission(), "emission", id);
        expectColour(b.getSpecular(), a.getSpecular(), "specular", id);
        EXPECT_NEAR(b.getAlpha(), a.getAlpha(), 1e-3) << id;
        EXPECT_NEAR(b.getShininess(), a.getShininess(), 1e-2) << id;
    }
}

TEST(MQOWriter, EmptyMeshWritesEmptyChunks)
{
    qv_IndexFaceSet mesh;
    // With no vertices and no faces, both chunks still appear with a count of 0 and their braces,
    // and no material chunk is written.
    EXPECT_EQ(savedText([&](const std::string& path) { return qv_MQOWriter(&mesh).write(path); }),
              "Metasequoia Document\nFormat Text Ver 1.0\n\nObject \"obj1\" {\n\tvertex 0 {\n\t}\n\tface 0 {\n\t}\n}\nEof\n");
}

bool readBack(qv_IndexFaceSet& mesh, const std::string& path)
{
    // No texture coordinates, so no seams to split; every face has material -1.
    return mesh.loadMetasequoia(path, "obj1", 1, 0, 0);
}

TEST(MQOWriter, RoundTripOfTrianglesGivesTheSameMesh)
{
    struct Case {
        const char* name;
        void (*build)(qv_IndexFaceSet&);
    };
    const Case cases[] = {{"two triangles", buildTwoTriangles},
                          {"sphere", [](qv_IndexFaceSet& m) { ASSERT_TRUE(m.buildSphere(7, 1.75)); }}};
    for (const Case& c : cases) {
        qv_IndexFaceSet written;
        c.build(written);
        // The comparison face by face holds only for triangles, because quadrilaterals come back
        // as two triangles each.
        ASSERT_EQ(written.getCornerCount(), 3) << c.name;
        ScratchDir folder;
        ASSERT_TRUE(written.saveMetasequoia(folder.file("out.mqo")));
        qv_IndexFaceSet read;
        ASSERT_TRUE(readBack(read, folder.file("out.mqo"))) << c.name;
        // Four decimals, then stored in single precision.
        expectSameMesh(written, read, 5e-5, 1e-7);
    }
}

TEST(MQOWriter, RoundTripOfQuadrilateralsGivesTheirTwoTriangles)
{
    // The reader splits a quadrilateral (a, b, c, d) into (b, c, d) and (b, d, a): the same
    // surface with the same turn.
    qv_IndexFaceSet written;
    // Three different edge lengths, so that exchanged axes would show in the positions.
    ASSERT_TRUE(written.buildBox(1.5, 2.0, 0.25));
    ScratchDir folder;
    ASSERT_TRUE(written.saveMetasequoia(folder.file("out.mqo")));
    qv_IndexFaceSet read;
    ASSERT_TRUE(readBack(read, folder.file("out.mqo")));
    // Vertices must keep their number and order, since the face check below compares vertex
    // numbers of the two meshes directly.
    ASSERT_EQ(read.getVertexCount(), written.getVertexCount());
    for (int id = 0; id < written.getVertexCount(); ++id) {
        const qv_Vector a = written.getVertexPosition(id);
        const qv_Vector b = read.getVertexPosition(id);
        // Half a unit of the fourth decimal, the most that rounding to four decimals can move a
        // coordinate.
        EXPECT_NEAR(b.x, a.x, 5e-5);
        EXPECT_NEAR(b.y, a.y, 5e-5);
        EXPECT_NEAR(b.z, a.z, 5e-5);
    }
    ASSERT_EQ(read.getCornerCount(), 3);
    ASSERT_EQ(read.getFaceCount(), 2 * written.getFaceCount());
    for (int face = 0; face < written.getFaceCount(); ++face) {
        const int a = written.getFaceVertex(face, 0), b = written.getFaceVertex(face, 1);
        const int c = written.getFaceVertex(face, 2), d = written.getFaceVertex(face, 3);
        const auto corners = [&](int f) {
            return std::vector<int>{read.getFaceVertex(f, 0), read.getFaceVertex(f, 1), read.getFaceVertex(f, 2)};
        };
        // Face n of the box becomes triangles 2n and 2n + 1, so face 3 gives 6 and 7. The starting
        // corner counts as well: (c, d, b) would be the same triangle but would fail.
        EXPECT_EQ(corners(2 * face), (std::vector<int>{b, c, d})) << face;
        EXPECT_EQ(corners(2 * face + 1), (std::vector<int>{b, d, a})) << face;
    }
}

}  // namespace

#include "qvtoolkit/formats/mqo/mqo_writer.h"
#include "qvtoolkit/shape/index_face_set.h"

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
        EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveMetasequoia(path); }),
                  fileText(writerFixture(c.fixture)))
            << c.fixture;
    }
}

TEST(MQOWriter, EmptyMeshWritesEmptyChunks)
{
    qv_IndexFaceSet mesh;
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
    ASSERT_TRUE(written.buildBox(1.5, 2.0, 0.25));
    ScratchDir folder;
    ASSERT_TRUE(written.saveMetasequoia(folder.file("out.mqo")));
    qv_IndexFaceSet read;
    ASSERT_TRUE(readBack(read, folder.file("out.mqo")));
    ASSERT_EQ(read.getVertexCount(), written.getVertexCount());
    for (int id = 0; id < written.getVertexCount(); ++id) {
        const qv_Vector a = written.getVertexPosition(id);
        const qv_Vector b = read.getVertexPosition(id);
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
        EXPECT_EQ(corners(2 * face), (std::vector<int>{b, c, d})) << face;
        EXPECT_EQ(corners(2 * face + 1), (std::vector<int>{b, d, a})) << face;
    }
}

}  // namespace

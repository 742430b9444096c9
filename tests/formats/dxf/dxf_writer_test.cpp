#include "qvtoolkit/formats/dxf/dxf_writer.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DXFWriter, WritesOneFaceEntityPerFace)
{
    // Every face carries the codes 10 to 33 (a triangle repeats its third corner) unless
    // the triangle flag keeps triangles at three corners.
    struct Case {
        const char* fixture;
        void (*build)(qv_IndexFaceSet&);
        int triangleFlag;
    };
    const Case cases[] = {{"dxf/two-triangles-flag0.dxf", buildTwoTriangles, 0},
                          {"dxf/two-triangles-flag1.dxf", buildTwoTriangles, 1},
                          {"dxf/two-triangles-flag1.dxf", buildTwoTriangles, 2},
                          {"dxf/two-quads.dxf", buildTwoQuads, 0},
                          {"dxf/two-quads.dxf", buildTwoQuads, 1}};
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        c.build(mesh);
        EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveDXF(path, c.triangleFlag); }),
                  fileText(writerFixture(c.fixture)))
            << c.fixture << " flag " << c.triangleFlag;
    }
}

TEST(DXFWriter, EmptyMeshWritesAnEmptySection)
{
    qv_IndexFaceSet mesh;
    EXPECT_EQ(savedText([&](const std::string& path) { return qv_DXFWriter(&mesh).write(path, 0); }),
              " 0\nSECTION\n 2\nENTITIES\n 999\nCreated By Orbisant ToolKit\n 0\nENDSEC\n 0\nEOF\n");
}

// Until the DXF reader is part of the build, loadDXF fails by default and this skips.
TEST(DXFWriter, RoundTripGivesTheSameFaces)
{
    struct Case {
        const char* name;
        void (*build)(qv_IndexFaceSet&);
        int triangleFlag;
    };
    // A triangle comes back as a triangle whether its third corner was repeated or not.
    const Case cases[] = {{"triangles, repeated corner", buildTwoTriangles, 0},
                          {"triangles", buildTwoTriangles, 1},
                          {"quadrilaterals", buildTwoQuads, 0},
                          {"sphere", [](qv_IndexFaceSet& m) { ASSERT_TRUE(m.buildSphere(5, 3.0)); }, 0}};
    for (const Case& c : cases) {
        qv_IndexFaceSet written;
        c.build(written);
        ScratchDir folder;
        ASSERT_TRUE(written.saveDXF(folder.file("out.dxf"), c.triangleFlag));
        qv_IndexFaceSet read;
        ASSERT_TRUE(read.loadDXF(folder.file("out.dxf"), 0)) << c.name;
        // Six decimals, then stored in single precision.
        expectSameFaceCorners(written, read, 1e-6, 1e-7);
        EXPECT_EQ(read.getVertexCount(), written.getFaceCount() * written.getCornerCount()) << c.name;
    }
}

}  // namespace

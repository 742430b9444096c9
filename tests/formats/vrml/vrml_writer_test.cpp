/*
 * Checks the VRML text saved from an indexed face mesh in two ways. Saved output is compared with
 * stored fixture files or searched for exact fragments, tabs and line breaks included. It is also
 * loaded into a second mesh, whose vertex count, face indices and corner positions must agree with
 * the first. The meshes come from shared builders, so the fixtures hold only as long as those
 * builders keep their coordinates and face order.
 */
#include "qvtoolkit/formats/vrml/vrml_writer.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/material.h"

#include "tests/formats/writer_checks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(VRMLWriter, WritesTheMeshWithoutAppearanceWhenNoMaterialIsGiven)
{
    struct Case {
        const char* fixture;
        void (*build)(qv_IndexFaceSet&);
    };
    const Case cases[] = {{"vrml/two-triangles.wrl", buildTwoTriangles}, {"vrml/two-quads.wrl", buildTwoQuads}};
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        c.build(mesh);
        // A failed save yields a marker text instead of a file's content, so it shows up here as a
        // mismatch. Both files are read in binary, so line endings count too.
        EXPECT_EQ(savedText([&](const std::string& path) { return mesh.saveVRML(path, nullptr, 0); }),
                  fileText(writerFixture(c.fixture)))
            << c.fixture;
    }
}

TEST(VRMLWriter, MaterialGivesTheAppearance)
{
    qv_Material material;
    // The three channels differ, so a single channel cannot pass for the mean: (0.3 + 0.6 + 0.9) /
    // 3 = 0.6. The shininess likewise gives 64 / 128 = 0.5.
    material.setAmbient(0.3, 0.6, 0.9);
    material.setDiffuse(1.0, 0.5, 0.25);
    material.setSpecular(0.2, 0.2, 0.2);
    material.setEmission(0.0, 0.0, 0.1);
    material.setShininess(64.0);
    qv_IndexFaceSet mesh;
    buildTwoTriangles(mesh);
    // The flag is not used by a mesh.
    for (const int flag : {0, 1, -7}) {
        const std::string text =
            savedText([&](const std::string& path) { return mesh.saveVRML(path, &material, flag); });
        EXPECT_EQ(text, fileText(writerFixture("vrml/two-triangles-material.wrl"))) << flag;
        // The mean of the ambient colour, and the shininess over 128.
        EXPECT_NE(text.find("\t\t\t\t\tambientIntensity\t0.600000\n"), std::string::npos);
        EXPECT_NE(text.find("\t\t\t\t\tshininess\t0.500000\n"), std::string::npos);
    }
}

TEST(VRMLWriter, EmptyMeshWritesEmptyLists)
{
    qv_IndexFaceSet mesh;
    const std::string text =
        savedText([&](const std::string& path) { return qv_VRMLWriter(&mesh).write(path, nullptr); });
    // The closing bracket must come on the very next line, so even a blank line or a stray
    // separator between the brackets fails.
    EXPECT_NE(text.find("\t\t\t\t\tpoint [\n\t\t\t\t\t]\n"), std::string::npos);
    EXPECT_NE(text.find("\t\t\t\tcoordIndex [\n\t\t\t\t]\n"), std::string::npos);
}

// Until the VRML reader is part of the build, loadVRML fails by default and these skip.
bool readBack(qv_IndexFaceSet& mesh, const std::string& path, int mergeFlag)
{
    return mesh.loadVRML(path, 0, mergeFlag);
}

TEST(VRMLWriter, RoundTripGivesTheSameMesh)
{
    struct Case {
        const char* name;
        void (*build)(qv_IndexFaceSet&);
    };
    // The allowed error grows with the coordinate: for the triangles' 1234.5 it is 1e-6 + 1234.5 *
    // 1e-7, about 0.000124. A failed ASSERT in a builder leaves only that builder, not the test.
    const Case cases[] = {{"triangles", buildTwoTriangles},
                          {"quadrilaterals", buildTwoQuads},
                          {"sphere", [](qv_IndexFaceSet& m) { ASSERT_TRUE(m.buildSphere(6, 2.5)); }}};
    for (const Case& c : cases) {
        qv_IndexFaceSet written;
        c.build(written);
        ScratchDir folder;
        ASSERT_TRUE(written.saveVRML(folder.file("out.wrl"), nullptr, 0));
        qv_IndexFaceSet read;
        ASSERT_TRUE(readBack(read, folder.file("out.wrl"), 0));
        // Six decimals, then stored in single precision.
        expectSameMesh(written, read, 1e-6, 1e-7);
    }
}

TEST(VRMLWriter, RoundTripWithMergingKeepsDistinctPositions)
{
    // The quadrilaterals already share vertices 1 and 2 by index, so a merge that joined any two
    // positions would drop the count below six.
    qv_IndexFaceSet written;
    buildTwoQuads(written);
    ScratchDir folder;
    ASSERT_TRUE(written.saveVRML(folder.file("out.wrl"), nullptr, 0));
    qv_IndexFaceSet read;
    ASSERT_TRUE(readBack(read, folder.file("out.wrl"), 1));
    // All six positions differ, so merging keeps them and their order.
    expectSameMesh(written, read, 1e-6, 1e-7);
}

}  // namespace

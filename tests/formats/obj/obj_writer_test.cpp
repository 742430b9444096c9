/*
 * Checks the OBJ writer from both ends. One test parses a mesh from text, writes it, reads the
 * file back with a report attached and compares vertices, faces and materials. The other compares
 * the written text as a whole and covers the refusals. The material library goes to a second file
 * beside the model, so the first test needs both files in place before it reads back.
 */
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/formats/obj/obj_writer.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// The mesh of the text (materials read from memory keep their defaults).
void readInto(qv_IndexFaceSet& mesh, const std::string& text) { ASSERT_TRUE(qv_OBJParser(&mesh).readData(text)); }

TEST(OBJWriter, WrittenMeshReadsBackAlike)
{
    qv_IndexFaceSet mesh;
    readInto(mesh, "v 0 0 0\nv 1.5 0 0\nv 1 1 -2e-3\nv 0 1 0\nv 2 2 2\nusemtl a\nf 1 2 3\nf 1 3 4\nusemtl b\nf 2 5 3\n");
    qv_Material red;
    red.setDiffuse(1, 0, 0);
    red.setShininess(64);
    red.setAlpha(0.5);
    // Replaces the material in slot 0, which the first two faces use, so a library of mere
    // defaults could not pass the comparison with red below.
    mesh.putMaterial(red, 0);
    const std::string path = writeTestFile("written.obj", "");
    ASSERT_TRUE(qv_OBJWriter(&mesh).write(path));
    EXPECT_NE(readTestFile(path).find("mtllib written.mtl\n"), std::string::npos);
    // Cutting four characters drops ".obj": the library takes the model's base name.
    EXPECT_TRUE(std::filesystem::exists(path.substr(0, path.size() - 4) + ".mtl"));
    qv_IndexFaceSet back;
    qv_LoadReport report;
    qv_OBJParser parser(&back);
    parser.setReport(&report);
    ASSERT_TRUE(parser.read(path)) << report.reason;
    EXPECT_TRUE(report.notes.empty());  // the library was found and defines every name
    ASSERT_EQ(back.getVertexCount(), mesh.getVertexCount());
    // Exact equality can hold because these coordinates have few digits; the writer prints six
    // decimals in exponent form, so longer values would come back rounded.
    for (int v = 0; v < mesh.getVertexCount(); ++v) EXPECT_EQ(back.getVertexPosition(v), mesh.getVertexPosition(v));
    ASSERT_EQ(back.getFaceCount(), mesh.getFaceCount());
    for (int f = 0; f < mesh.getFaceCount(); ++f) {
        EXPECT_EQ(faceVertices(back, f), faceVertices(mesh, f));
        EXPECT_EQ(back.getFaceMaterial(f), mesh.getFaceMaterial(f));
    }
    ASSERT_EQ(back.getMaterialCount(), 2);
    EXPECT_EQ(back.getMaterialAt(0), red);
    EXPECT_EQ(back.getMaterialAt(1), mesh.getMaterialAt(1));
    EXPECT_EQ(back.getMaterialMode(), 2);
}

TEST(OBJWriter, MeshWithoutMaterialsHasNoLibrary)
{
    qv_IndexFaceSet mesh;
    readInto(mesh, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    const std::string path = writeTestFile("plain-quad", "");
    // A library left by an earlier run would make the check below fail, so it goes first.
    std::filesystem::remove(path + ".mtl");
    ASSERT_TRUE(qv_OBJWriter(&mesh).write(path));
    EXPECT_FALSE(std::filesystem::exists(path + ".mtl"));
    EXPECT_EQ(readTestFile(path), "# written by qvtoolkit\n"
                                  "v 0.000000e+00 0.000000e+00 0.000000e+00\n"
                                  "v 1.000000e+00 0.000000e+00 0.000000e+00\n"
                                  "v 1.000000e+00 1.000000e+00 0.000000e+00\n"
                                  "v 0.000000e+00 1.000000e+00 0.000000e+00\n"
                                  "f 1 2 3 4\n");
    EXPECT_FALSE(qv_OBJWriter(nullptr).write(path));
    EXPECT_FALSE(qv_OBJWriter(&mesh).write(std::string(QV_BINARY_DIR) + "/no-such-folder/x.obj"));
}

}  // namespace

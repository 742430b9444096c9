#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"
#include "tests/support/recording_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Polygons = qv_ParserData::PolygonList;

const std::string SQUARE = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvn 0 0 1\nvn 0 0 -1\n";

// What the reader hands to the mesh; `read` tells whether the read succeeded.
Polygons polygonsOf(const std::string& text, bool* read = nullptr)
{
    RecordingMesh mesh;
    const bool ok = qv_OBJParser(&mesh).readData(text);
    if (read != nullptr) *read = ok;
    return mesh.builtPolygons;
}

// Reads the text into the mesh, with the report; whether it read.
bool readReporting(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report)
{
    qv_OBJParser parser(&mesh);
    parser.setReport(&report);
    return parser.readData(text);
}

// Why a read fails, and at which line.
qv_LoadReport reportOf(const std::string& text)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    const bool read = readReporting(text, mesh, report);
    EXPECT_EQ(read, !report.failed());
    return report;
}

bool hasNote(const qv_LoadReport& report, const std::string& part)
{
    return std::any_of(report.notes.begin(), report.notes.end(),
                       [&](const std::string& note) { return note.find(part) != std::string::npos; });
}

TEST(OBJParser, FaceIndexForms)
{
    struct Case {
        const char* face;
        std::vector<std::int32_t> polygon;
    };
    const Case cases[] = {
        {"f 1 2 3", {1, 2, 3}},
        {"f 1/1 2/2 3/1", {1, 2, 3}},
        {"f 1//1 2//2 3//1", {1, 2, 3}},
        {"f 1/1/1 2/2/2 3/1/1", {1, 2, 3}},
        {"f -4 -3 -2 -1", {1, 2, 3, 4}},              // counting back from the last vertex
        {"f -4/-2/-1 2/-1/1 -2/1/-2", {1, 2, 3}},     // in every position
        {"f\t1  2 \t 3   ", {1, 2, 3}},               // any blanks
        {"f 1 2 3 # a comment", {1, 2, 3}},
        {"f 4 3 2 1", {4, 3, 2, 1}},                  // the order as written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        bool read = false;
        const Polygons polygons = polygonsOf(SQUARE + c.face + "\n", &read);
        ASSERT_TRUE(read);
        ASSERT_EQ(polygons.size(), 1u);
        EXPECT_EQ(polygons[0], c.polygon);
    }
}

TEST(OBJParser, NegativeNumbersCountFromWhereTheyStand)
{
    // -1 is the vertex read last before the face, not the file's last.
    EXPECT_EQ(polygonsOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf -3 -2 -1\nv 1 1 0\nf -3 -2 -1\n"),
              (Polygons{{1, 2, 3}, {2, 3, 4}}));
}

TEST(OBJParser, RefusedFaces)
{
    struct Case {
        const char* text;
        const char* reason;
        int line;
    };
    const Case cases[] = {
        {"f 0 1 2", "is not a vertex number", 9},
        {"f 1 2 x", "\"x\" is not a vertex number", 9},
        {"f 1 2 3.5", "is not a vertex number", 9},
        {"f 1/x 2 3", "not a texture coordinate number", 9},
        {"f 1//0 2 3", "not a normal number", 9},
        {"f 1/ 2 3", "", 0},  // an empty texture part is none
        {"f -5 1 2", "counts back past the first vertex", 9},
        {"f 1/-3 2 3", "counts back past the first texture coordinate", 9},
        {"f 1 2 5\nv 2 2 2\n", "", 0},  // a vertex listed after the face
        {"f 1 2 6\nv 2 2 2\n", "names vertex 6, the file has 5", 9},
        {"f 1/3 2 3", "names texture coordinate 3, the file has 2", 9},
        {"f 1//9 2 3", "names normal 9, the file has 2", 9},
        {"f 1 2 99999999999", "is not a vertex number", 9},
        {"v +1 2.e+1 -1E2\nf 1 2 5", "", 0},  // signs as programs write them
        {"v 1 2", "needs three numbers", 9},
        {"v 1 2 z", "needs three numbers", 9},
        {"v 1 2 1e999", "needs three numbers", 9},
        {"vt 1 1", "no faces", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const qv_LoadReport report = reportOf(SQUARE + c.text + "\n");
        EXPECT_NE(report.reason.find(c.reason), std::string::npos) << report.reason;
        EXPECT_EQ(report.line, c.line);
        EXPECT_EQ(report.format, "OBJ");
    }
}

TEST(OBJParser, FailedReadLeavesTheMesh)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(qv_OBJParser(&mesh).readData(SQUARE + "f 1 2 3\n"));
    EXPECT_FALSE(qv_OBJParser(&mesh).readData(SQUARE + "f 1 2 3\nf 1 2 7\n"));
    EXPECT_EQ(mesh.getFaceCount(), 1);
    EXPECT_FALSE(qv_OBJParser(nullptr).readData(SQUARE + "f 1 2 3\n"));
    EXPECT_FALSE(qv_OBJParser(&mesh).read(missingTestFile()));
}

TEST(OBJParser, PolygonsOfAnyCornerCount)
{
    // A quad and a pentagon: cut into triangles, one face each corner beyond two; faces
    // with two corners, none, or three on one vertex have no surface and are skipped.
    const std::string text = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 1 3 0\nv 0 2 0\n"
                             "f 1 2 3 5\nf 1 2 3 4 5\nf 1 2\nf\nf 3 3 -3\n";
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readReporting(text, mesh, report));
    EXPECT_EQ(mesh.getCornerCount(), 3);
    EXPECT_EQ(mesh.getFaceCount(), 2 + 3);
    EXPECT_EQ(mesh.getVertexCount(), 5);
    EXPECT_EQ(mesh.getSkippedPolygonCount(), 3u);
}

TEST(OBJParser, LineBreaksAndContinuations)
{
    // CRLF, a last line without a line break, and "\" joining lines.
    EXPECT_EQ(polygonsOf("v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nf 1 2 3"), (Polygons{{1, 2, 3}}));
    EXPECT_EQ(polygonsOf("v 0 0 \\\n 0\nv 1 0 0\nv 0 1 0\nf 1 \\\r\n 2 \\\n3\n"), (Polygons{{1, 2, 3}}));
    // A continuation at the end of the text ends the line.
    EXPECT_EQ(polygonsOf("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3 \\"), (Polygons{{1, 2, 3}}));
    // The line of a failure counts the joined lines.
    const qv_LoadReport report = reportOf("v 0 0 0\nv 1 0 \\\n0\nv 0 1 0\nf 1 2 \\\n 9\n");
    EXPECT_EQ(report.line, 6);
}

TEST(OBJParser, WhatTheMeshDoesNotKeepIsNoted)
{
    const std::string text = "# notes\no one\nv 0 0 0 1 0 0\nv 1 0 0 0 1 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n"
                             "g two\ns 1\nl 1 2\np 3\nf 1/1/1 2/1/1 3/1/1\nvp 0.5\ncurv 0 1 1 2\n";
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readReporting(text, mesh, report));
    EXPECT_EQ(mesh.getFaceCount(), 1);
    EXPECT_TRUE(hasNote(report, "1 line elements (\"l\") skipped"));
    EXPECT_TRUE(hasNote(report, "1 point elements (\"p\") skipped"));
    EXPECT_TRUE(hasNote(report, "2 vertex colours not kept"));
    EXPECT_TRUE(hasNote(report, "2 objects and groups joined"));
    EXPECT_TRUE(hasNote(report, "1 smoothing group lines"));
    EXPECT_TRUE(hasNote(report, "texture coordinates not kept"));
    EXPECT_TRUE(hasNote(report, "normals not kept"));
    EXPECT_TRUE(hasNote(report, "2 statements of other kinds skipped"));
    // Nothing to note.
    qv_LoadReport plain;
    ASSERT_TRUE(readReporting(SQUARE + "f 1 2 3\n", mesh, plain));
    EXPECT_TRUE(plain.notes.empty());
}

TEST(OBJParser, MaterialsFromTheLibrary)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_OBJParser parser(&mesh);
    parser.setReport(&report);
    ASSERT_TRUE(parser.read(QV_FIXTURE_DIR "/obj/with-library/two-materials.obj"));
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    EXPECT_EQ(mesh.getMaterialMode(), 2);
    const qv_Material& red = mesh.getMaterialAt(0);
    EXPECT_DOUBLE_EQ(red.getDiffuse().getRed(), 1.0);  // the library's red, not the one outside the folder
    EXPECT_DOUBLE_EQ(red.getDiffuse().getGreen(), 0.0);
    EXPECT_FLOAT_EQ(static_cast<float>(red.getAmbient().getBlue()), 0.3f);
    EXPECT_DOUBLE_EQ(red.getSpecular().getGreen(), 0.5);  // one number for all channels
    EXPECT_DOUBLE_EQ(red.getShininess(), 64.0);  // 500 of 1000
    EXPECT_DOUBLE_EQ(red.getAlpha(), 0.25);
    EXPECT_EQ(mesh.getMaterialAt(1), qv_Material());  // not defined: the default
    // The quad's two triangles are red, the triangle has the undefined material.
    ASSERT_EQ(mesh.getFaceCount(), 3);
    for (int f = 0; f < 3; ++f) EXPECT_EQ(mesh.getFaceMaterial(f), f < 2 ? 0 : 1);
    EXPECT_TRUE(hasNote(report, "1 material libraries not found or outside"));
    EXPECT_TRUE(hasNote(report, "1 materials not defined"));
    EXPECT_TRUE(hasNote(report, "1 texture maps not loaded"));
}

TEST(OBJParser, MaterialsFromMemory)
{
    // The same text from memory reads no library: the names keep their places and defaults.
    const std::string text = readTestFile(QV_FIXTURE_DIR "/obj/with-library/two-materials.obj");
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readReporting(text, mesh, report));
    ASSERT_EQ(mesh.getMaterialCount(), 2);
    EXPECT_EQ(mesh.getMaterialAt(0), qv_Material());
    EXPECT_TRUE(hasNote(report, "2 material libraries not read (reading from memory)"));
    // Faces before any "usemtl" have none; a file without "usemtl" keeps material mode 1.
    RecordingMesh recording;
    ASSERT_TRUE(qv_OBJParser(&recording).readData(SQUARE + "f 1 2 3\nusemtl a\nf 1 3 4\nusemtl b\nf 1 2 4\n"
                                                           "usemtl a\nf 2 3 4\n"));
    EXPECT_EQ(recording.builtMaterialIds, (std::vector<std::int32_t>{-1, 0, 1, 0}));
    ASSERT_TRUE(qv_OBJParser(&mesh).readData(SQUARE + "f 1 2 3\n"));
    EXPECT_EQ(mesh.getMaterialCount(), 0);
    EXPECT_EQ(mesh.getMaterialMode(), 1);
}

TEST(OBJParser, BuildHookComesJustBeforeTheBuild)
{
    RecordingMesh mesh;
    ASSERT_TRUE(qv_OBJParser(&mesh).readData(SQUARE + "f 1 2 3\n"));
    EXPECT_EQ(mesh.calls, (std::vector<std::string>{"hook", "build"}));
    EXPECT_EQ(mesh.argument, 1);
    RecordingMesh failing;
    EXPECT_FALSE(qv_OBJParser(&failing).readData(SQUARE + "f 1 2 0\n"));
    EXPECT_TRUE(failing.calls.empty());
}

}  // namespace

// The OBJ files other programs wrote (Debian's assimp-testmodels).
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/support/mesh_files.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// Counted without the reader: the "v" lines, and the triangles of the "f" lines (a polygon
// of n corners gives n - 2).
struct TextCounts {
    int vertices = 0;
    int triangles = 0;
    int polygons = 0;
};

TextCounts countLines(const std::string& text)
{
    TextCounts counts;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "v") ++counts.vertices;
        if (keyword != "f") continue;
        int corners = 0;
        for (std::string corner; words >> corner;) ++corners;
        counts.triangles += corners - 2;
        ++counts.polygons;
    }
    return counts;
}

TEST(OBJFiles, FilesOfOtherPrograms)
{
    // The triangle counts agree with the other program's for the files of faces alone (for
    // Wuson 3732, for regr01 2710, for the boxes 12); its vertices are corners, ours positions.
    struct Case {
        const char* file;
        int materials;  // the names "usemtl" uses
        const char* note;
    };
    const Case cases[] = {
        {"OBJ/WusonOBJ.obj", 0, "texture coordinates not kept"},
        {"OBJ/box.obj", 1, "1 materials not defined"},
        {"OBJ/box_longline.obj", 1, "1 materials not defined"},
        {"OBJ/box_mat_with_spaces.obj", 1, ""},
        {"OBJ/box_without_lineending.obj", 1, ""},
        {"OBJ/concave_polygon.obj", 1, ""},
        {"OBJ/cube_mtllib_after_g.obj", 1, "1 material libraries not found"},
        {"OBJ/cube_usemtl.obj", 3, "1 materials not defined"},
        {"OBJ/cube_with_vertexcolors.obj", 0, "8 vertex colours not kept"},
        {"OBJ/empty_mat.obj", 1, ""},
        {"OBJ/multiple_spaces.obj", 0, ""},
        {"OBJ/regr01.obj", 12, ""},
        {"OBJ/regr_3429812.obj", 1, ""},
        {"OBJ/space_in_material_name.obj", 1, ""},
        {"OBJ/spider.obj", 4, "4 texture maps not loaded"},
        {"OBJ/testmixed.obj", 1, "point elements (\"p\") skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = otherProgramsModel(c.file);
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        const TextCounts counts = countLines(readTestFile(path));
        qv_IndexFaceSet mesh;
        qv_LoadReport report;
        qv_OBJParser parser(&mesh);
        parser.setReport(&report);
        ASSERT_TRUE(parser.read(path)) << report.reason << " at line " << report.line;
        EXPECT_EQ(mesh.getVertexCount(), counts.vertices);
        // Quadrilaterals alone stay quadrilaterals.
        const int faces = mesh.getCornerCount() == 4 ? counts.polygons : counts.triangles;
        EXPECT_EQ(mesh.getFaceCount() + static_cast<int>(mesh.getSkippedPolygonCount()), faces);
        EXPECT_EQ(mesh.getMaterialCount(), c.materials);
        std::string notes;
        for (const std::string& note : report.notes) notes += note + "; ";
        EXPECT_NE(notes.find(c.note), std::string::npos) << notes;
        // The same bytes from memory give the same mesh.
        qv_IndexFaceSet fromMemory;
        ASSERT_TRUE(qv_OBJParser(&fromMemory).readData(readTestFile(path)));
        EXPECT_EQ(fromMemory.getFaceCount(), mesh.getFaceCount());
        EXPECT_EQ(fromMemory.getFaceMaterialArray(), mesh.getFaceMaterialArray());
    }
}

TEST(OBJFiles, FilesWithoutFacesAreRefused)
{
    // Points and lines alone, and a text in UTF-16, give no surface.
    for (const char* file : {"OBJ/point_cloud.obj", "OBJ/testline.obj", "OBJ/testpoints.obj", "OBJ/box_UTF16BE.obj"}) {
        SCOPED_TRACE(file);
        const std::string path = otherProgramsModel(file);
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        qv_IndexFaceSet mesh;
        qv_LoadReport report;
        qv_OBJParser parser(&mesh);
        parser.setReport(&report);
        EXPECT_FALSE(parser.read(path));
        EXPECT_EQ(report.reason, "no faces (\"f\" lines)");
    }
}

TEST(OBJFiles, MalformedNumbersAreRefused)
{
    // Signs and exponents in every form the lenient writers use: "+1", "2.", "1e+2", "1E2"
    // read; "3.1+e2" is no number, and the read stops at its line.
    const std::string path = otherProgramsModel("OBJ/number_formats.obj");
    if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_OBJParser parser(&mesh);
    parser.setReport(&report);
    EXPECT_FALSE(parser.read(path));
    EXPECT_EQ(report.line, 11);
}

}  // namespace

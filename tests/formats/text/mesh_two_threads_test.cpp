// The mesh readers that cut a large text in two and read both parts at once (STL, DXF, SMF,
// VRML, OBJ) give what the read on one thread gives, to the bit: for good inputs, and for broken
// ones, where both must fail alike, with the same reason at the same line in the report.
#include "qvtoolkit/formats/dxf/dxf_parser.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/obj/obj_parser.h"
#include "qvtoolkit/formats/smf/smf_parser.h"
#include "qvtoolkit/formats/stl/stl_parser.h"
#include "qvtoolkit/formats/vrml/vrml_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "tests/support/folder_files.h"
#include "tests/support/mesh_files.h"
#include "tests/support/split_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using MeshRead = std::function<bool(const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int flag)>;

struct Format {
    const char* name;        // of its folders of fuzz seeds and fixtures
    const char* realFolder;  // of other programs' models
    MeshRead read;           // with the merge flag (SMF: none)
    std::function<std::string(int side)> model;
    std::vector<std::string> badLines;
};

std::string number(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A grid of side x side cells, two triangles each; the point (x, y) of the grid, slightly
// bent so that no two rows are alike.
double gridX(int x, int y) { return x * 0.75 + y * 1e-6; }
double gridY(int x, int y) { return y * 0.5 - x * 3e-7; }
double gridZ(int x, int y) { return ((x * 7 + y * 3) % 11) * 0.125; }

template <typename Triangle>
void forEachTriangle(int side, Triangle&& triangle)
{
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            triangle(x, y, x + 1, y, x + 1, y + 1);
            triangle(x, y, x + 1, y + 1, x, y + 1);
        }
    }
}

std::string stlModel(int side)
{
    std::string text = "solid grid\n";
    forEachTriangle(side, [&](int x0, int y0, int x1, int y1, int x2, int y2) {
        text += "  facet normal 0 0 1\n    outer loop\n";
        for (auto [x, y] : {std::pair(x0, y0), std::pair(x1, y1), std::pair(x2, y2)}) {
            text += "      vertex " + number("%e", gridX(x, y)) + " " + number("%e", gridY(x, y)) + " " +
                    number("%e", gridZ(x, y)) + "\n";
        }
        text += "    endloop\n  endfacet\n";
    });
    return text + "endsolid grid\n";
}

std::string dxfModel(int side)
{
    std::string text = "  0\nSECTION\n  2\nENTITIES\n";
    int face = 0;
    forEachTriangle(side, [&](int x0, int y0, int x1, int y1, int x2, int y2) {
        text += "  0\n3DFACE\n  8\nlayer\n";
        const int corners[3][2] = {{x0, y0}, {x1, y1}, {x2, y2}};
        for (int k = 0; k < 4; ++k) {
            if (k == 3 && ++face % 7 == 0) break;  // some faces give no fourth corner
            const int* c = corners[k < 3 ? k : 2];
            text += " 1" + std::to_string(k) + "\n" + number("%.6f", gridX(c[0], c[1])) + "\n";
            text += " 2" + std::to_string(k) + "\n" + number("%.6f", gridY(c[0], c[1])) + "\n";
            text += " 3" + std::to_string(k) + "\n" + number("%.6f", gridZ(c[0], c[1])) + "\n";
        }
    });
    return text + "  0\nENDSEC\n  0\nEOF\n";
}

std::string smfModel(int side)
{
    std::string vertices, faces;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            vertices += "v " + number("%.6f", gridX(x, y)) + " " + number("%.6f", gridY(x, y)) + " " +
                        number("%.6f", gridZ(x, y)) + "\n";
        }
    }
    int count = 0;
    forEachTriangle(side, [&](int x0, int y0, int x1, int y1, int x2, int y2) {
        const int row = side + 1;
        faces += "f " + std::to_string(y0 * row + x0 + 1) + " " + std::to_string(y1 * row + x1 + 1) + " " +
                 std::to_string(y2 * row + x2 + 1) + "\n";
        ++count;
    });
    return "#$SMF 1.0\n#$vertices " + std::to_string((side + 1) * (side + 1)) + "\n#$faces " + std::to_string(count) +
           "\n" + vertices + faces;
}

// Faces in rows, each row with a material of three and in one index form of four (the last
// counting back from the last vertex), after every vertex.
std::string objModel(int side)
{
    std::string text = "# grid\nvt 0 0\nvn 0 0 1\n";
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            text += "v " + number("%.6f", gridX(x, y)) + " " + number("%.6f", gridY(x, y)) + " " +
                    number("%.6f", gridZ(x, y)) + "\n";
        }
    }
    const int row = side + 1;
    const int count = row * row;
    int lastRow = -1;
    forEachTriangle(side, [&](int x0, int y0, int x1, int y1, int x2, int y2) {
        if (y0 != lastRow) {
            lastRow = y0;
            text += "g row\nusemtl m" + std::to_string(y0 % 3) + "\n";
        }
        text += "f";
        for (int n : {y0 * row + x0 + 1, y1 * row + x1 + 1, y2 * row + x2 + 1}) {
            const std::string v = std::to_string(n);
            switch (y0 % 4) {
            case 0: text += " " + v; break;
            case 1: text += " " + v + "/1"; break;
            case 2: text += " " + v + "/1/-1"; break;
            default: text += " " + std::to_string(n - count - 1) + "//1"; break;
            }
        }
        text += "\n";
    });
    return text;
}

std::string vrmlModel(int side)
{
    std::string points, indices;
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            points += "        " + number("%.6f", gridX(x, y)) + " " + number("%.6f", gridY(x, y)) + " " +
                      number("%.6f", gridZ(x, y)) + ",\n";
        }
    }
    forEachTriangle(side, [&](int x0, int y0, int x1, int y1, int x2, int y2) {
        const int row = side + 1;
        indices += "        " + std::to_string(y0 * row + x0) + ", " + std::to_string(y1 * row + x1) + ", " +
                   std::to_string(y2 * row + x2) + ", -1,\n";
    });
    return "#VRML V2.0 utf8\nShape {\n  appearance Appearance {\n    material Material {\n"
           "      diffuseColor 0.8 0.4 0.2\n    }\n  }\n  geometry IndexedFaceSet {\n"
           "    coord Coordinate {\n      point [\n" +
           points + "      ]\n    }\n    coordIndex [\n" + indices + "    ]\n  }\n}\n";
}

const std::vector<Format> FORMATS = {
    {"stl", "STL",
     [](const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int flag) {
         qv_STLParser parser(&mesh);
         parser.setReport(&report);
         return parser.readData(text, flag);
     },
     stlModel,
     {"endloop\n", "outer loop\n", "vertex 1 2 3\n", "  endfacet\n  facet normal 0 0 1\n    outer loop\n",
      "OUTER LOOP\nvertex 9 9 9\nendloop\n"}},
    {"dxf", "DXF",
     [](const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int flag) {
         qv_DXFParser parser(&mesh);
         parser.setReport(&report);
         return parser.readData(text, flag);
     },
     dxfModel,
     // a face that gives x alone (the rest kept from the face before), a stray entity name,
     // a stray code 0, a value line that reads as an entity name
     {"  0\n3DFACE\n 10\n5.5\n", "3DFACE\n", "  0\n", " 8\n3DFACE\n"}},
    {"smf", nullptr,
     [](const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int) {
         qv_SMFParser parser(&mesh);
         parser.setReport(&report);
         return parser.readData(text);
     },
     smfModel,
     {"#$faces 3\n", "#$vertices 7\n", "f 0 1 2\n", "v 1 2 3\n", "f 99999 1 2\n", "#$faces 0\n"}},
    {"obj", "OBJ",
     [](const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int) {
         qv_OBJParser parser(&mesh);
         parser.setReport(&report);
         return parser.readData(text);
     },
     objModel,
     // a zero, a number beyond the vertices, one counted back too far, a short vertex, a new
     // material name, a continued line, a texture coordinate counted back
     {"f 0 1 2\n", "f 99999 1 2\n", "f -99999 1 2\n", "v 1 2\n", "usemtl new\n", "f 1 2 \\\n",
      "f 1/-1 2 3\n"}},
    {"vrml", "WRL",
     [](const std::string& text, qv_IndexFaceSet& mesh, qv_LoadReport& report, int flag) {
         qv_VRMLParser parser(&mesh);
         parser.setReport(&report);
         return parser.readData(text, 1, flag);
     },
     vrmlModel,
     {"  1 2 3,\n", "-1,\n", "99999, 1, 2, -1,\n", "]\n", "# a comment, 1 2 3\n", "Shape {\n"}},
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

// A mesh built from the reader's lists: a reader may hand a plain indexed face set its
// arrays at once, and any other class the lists.
class ListBuiltMesh : public qv_IndexFaceSet {};

// Every array of a mesh read, and the report.
Outcome readInto(const Format& format, const std::string& text, qv_IndexFaceSet& mesh, int flag)
{
    Outcome out;
    qv_LoadReport report;
    out.add("read", format.read(text, mesh, report, flag));
    out.add("report", report);
    out.add("vertices", mesh.getVertexArray());
    out.add("faces", mesh.getFaceIndexArray());
    out.add("face type", mesh.getFaceType());
    out.add("edges", mesh.getEdgeList());
    out.add("face normals", mesh.getFaceNormalArray());
    out.add("vertex normals", mesh.getVertexNormalArray());
    out.add("face materials", mesh.getFaceMaterialArray());
    out.add("has face materials", mesh.hasFaceMaterial());
    out.add("materials", static_cast<long long>(mesh.getMaterialCount()));
    out.add("material mode", mesh.getMaterialMode());
    return out;
}

// The mesh read merged and not; a list-built mesh must get what the plain mesh gets.
Outcome readBothWays(const Format& format, const std::string& text)
{
    Outcome out;
    for (int flag : {0, 1}) {
        qv_IndexFaceSet plain;
        const Outcome read = readInto(format, text, plain, flag);
        for (const auto& part : read.parts) out.parts.emplace_back("flag " + std::to_string(flag) + " " + part.first, part.second);
        if (flag == 1) {
            ListBuiltMesh listBuilt;
            const std::string difference = read.firstDifference(readInto(format, text, listBuilt, flag));
            EXPECT_EQ(difference, "") << format.name << ": a list-built mesh gets other arrays";
        }
    }
    return out;
}

// Compares the read of the text split everywhere (and with the limits given) with the read
// on one thread; returns whether they agree (a difference is a test failure).
bool sameSplitOrNot(const Format& format, const std::string& text, const std::string& label,
                    const std::vector<qv_SplitLimits>& splits = {{0, NEVER_SPLIT}})
{
    SplitLimitsGuard guard;
    qv_setSplitLimits({NEVER_SPLIT, NEVER_SPLIT});
    const Outcome single = readBothWays(format, text);
    bool same = true;
    for (const qv_SplitLimits& split : splits) {
        qv_setSplitLimits(split);
        const std::string difference = single.firstDifference(readBothWays(format, text));
        if (!difference.empty()) {
            ADD_FAILURE() << format.name << ", " << label << ": " << difference << " differ with a split text ("
                          << split.textBytes << " bytes and more)";
            same = false;
        }
    }
    return same;
}

class MeshTwoThreads : public testing::TestWithParam<Format> {};

TEST_P(MeshTwoThreads, KeptInputsAndTheirBrokenFormsReadAsOnOneThread)
{
    const Format& format = GetParam();
    const std::filesystem::path fixtures(QV_FIXTURE_DIR);
    std::vector<std::string> files;
    for (const std::filesystem::path& folder :
         {fixtures / "../fuzz/corpus" / format.name, fixtures / "../fuzz/regressions" / format.name, fixtures / format.name}) {
        const std::vector<std::string> found = filesIn(folder);
        files.insert(files.end(), found.begin(), found.end());
    }
    ASSERT_GE(files.size(), 2u);  // the seeds are where they should be
    for (const std::string& file : files) {
        const std::string text = readTestFile(file);
        sameSplitOrNot(format, text, file);
        for (const std::string& broken : brokenForms(text, std::string("\0x]-\n", 5))) {
            if (!sameSplitOrNot(format, broken, file + " (broken)")) break;
        }
    }
}

TEST_P(MeshTwoThreads, OtherProgramsFilesReadAsOnOneThread)
{
    const Format& format = GetParam();
    if (format.realFolder == nullptr) GTEST_SKIP() << "no such files of other programs";
    const std::string folder = otherProgramsModel(format.realFolder);
    if (folder.empty()) GTEST_SKIP() << "Debian's assimp-testmodels is not installed";
    for (const std::string& file : filesIn(folder)) sameSplitOrNot(format, readTestFile(file), file);
}

TEST_P(MeshTwoThreads, LargeModelReadsAsOnOneThread)
{
    const Format& format = GetParam();
    const std::string text = format.model(90);
    ASSERT_GT(text.size(), qv_SplitLimits().textBytes);  // split with the limits in force as well
    {
        // The model is good: the comparison is of full meshes, not of two failures.
        qv_IndexFaceSet mesh;
        qv_LoadReport report;
        ASSERT_TRUE(format.read(text, mesh, report, 1)) << report.reason << " at line " << report.line;
        EXPECT_EQ(mesh.getVertexCount(), 91 * 91);
        EXPECT_EQ(mesh.getFaceCount(), 2 * 90 * 90);
    }
    sameSplitOrNot(format, text, "grid", {{0, NEVER_SPLIT}, qv_SplitLimits()});
}

TEST_P(MeshTwoThreads, LargeModelBrokenAnywhereReadsAsOnOneThread)
{
    // A bad line early in one half, late in the other, and right at the cut between them.
    const Format& format = GetParam();
    const std::string text = format.model(30);
    for (double at : {0.1, 0.3, 0.45, 0.5, 0.52, 0.7, 0.95}) {
        const std::size_t place = text.rfind('\n', static_cast<std::size_t>(at * text.size())) + 1;
        for (const std::string& bad : format.badLines) {
            std::string changed = text;
            changed.insert(place, bad);
            sameSplitOrNot(format, changed, "grid with \"" + bad + "\" at " + std::to_string(at));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, MeshTwoThreads, testing::ValuesIn(FORMATS),
                         [](const testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace

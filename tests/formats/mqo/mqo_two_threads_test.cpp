// A read split over two threads gives what the read on one thread gives, to the bit: every
// array a target receives, for good inputs and for broken ones (where both must fail alike,
// with the same reason at the same line in the report).
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/detail/two_threads.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/formats/mqo/mqo_checks.h"
#include "tests/support/folder_files.h"
#include "tests/support/split_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A mesh built by the reader's list path: the reader hands a plain indexed face set its
// arrays at once, and any other class the per-triangle lists.
class ListBuiltMesh : public qv_IndexFaceSet {};

void addMesh(Outcome& out, const std::string& name, const qv_IndexFaceSet& mesh)
{
    out.add(name + " vertices", mesh.getVertexArray());
    out.add(name + " faces", mesh.getFaceIndexArray());
    out.add(name + " face type", mesh.getFaceType());
    out.add(name + " materials", mesh.getFaceMaterialArray());
    out.add(name + " has materials", mesh.hasFaceMaterial());
    out.add(name + " edges", mesh.getEdgeList());
    out.add(name + " face normals", mesh.getFaceNormalArray());
    out.add(name + " vertex normals", mesh.getVertexNormalArray());
    out.add(name + " material list", static_cast<long long>(mesh.getMaterialCount()));
    out.add(name + " material mode", mesh.getMaterialMode());
}

// The input read the ways the toolkit reads it: as file bytes into a textured mesh, as a
// buffer into a mesh with per-face materials (plain and list-built), and into a triangle
// list with a material filter and no seam splitting.
Outcome readAllWays(const std::string& text, const std::string& object)
{
    Outcome out;
    {
        qv_Image image(8, 8);
        qv_IFSTexture shape(&image);
        qv_MQOParser parser;
        qv_LoadReport report;
        parser.setReport(&report);
        parser.setTexturedMeshTarget(&shape);
        out.add("textured read", parser.readFileData(text, object, -1, 1));
        out.add("textured report", report);
        addMesh(out, "textured", *shape.getMesh());
        out.add("textured coordinates", shape.getTextureCoordArray());
        std::vector<int> copies;
        for (const std::vector<int>& list : shape.getVertexCopies()) {
            copies.push_back(-1);
            copies.insert(copies.end(), list.begin(), list.end());
        }
        out.add("textured copies", copies);
    }
    {
        qv_IndexFaceSet plain;
        ListBuiltMesh listBuilt;
        for (qv_IndexFaceSet* mesh : {&plain, static_cast<qv_IndexFaceSet*>(&listBuilt)}) {
            qv_MQOParser parser;
            qv_LoadReport report;
            parser.setReport(&report);
            parser.setMeshTarget(mesh);
            parser.setPerFaceMaterials(true);
            out.add("mesh read", parser.readBuffer(text, object, -1, 1));
            out.add("mesh report", report);
            addMesh(out, "mesh", *mesh);
        }
    }
    {
        qv_MeshTexture triangles;
        qv_MQOParser parser;
        parser.setTriangleListTarget(&triangles);
        parser.setSeamSplitting(false);
        out.add("triangles read", parser.readBuffer(text, object, 0, 1));  // without a report
        out.add("triangle count", triangles.getTriNum());
        out.add("triangle positions", triangles.getPositionList());
        out.add("triangle coordinates", triangles.getTextureCoordList());
    }
    return out;
}

// The ways of splitting compared with the read on one thread.
const std::vector<qv_SplitLimits> SPLITS = {
    {0, 0},      // every run of data lines and every mesh build split
    {40, 2},     // runs read on their own, short ones on one thread
    {NEVER_SPLIT, 0},  // the text on one thread, the mesh build split
};
// The most splitting alone, for the many broken forms.
const std::vector<qv_SplitLimits> MOST_SPLIT = {{0, 0}};

Outcome readWith(const qv_SplitLimits& limits, const std::string& text, const std::string& object)
{
    qv_setSplitLimits(limits);
    return readAllWays(text, object);
}

// Compares every split with one thread; returns whether they all agree (the differences
// are reported as test failures).
bool sameEverySplit(const std::string& text, const std::string& label, const std::string& object = "obj",
                    const std::vector<qv_SplitLimits>& splits = SPLITS)
{
    SplitLimitsGuard guard;
    const Outcome single = readWith({NEVER_SPLIT, NEVER_SPLIT}, text, object);
    bool same = true;
    for (const qv_SplitLimits& split : splits) {
        const std::string difference = single.firstDifference(readWith(split, text, object));
        if (!difference.empty()) {
            ADD_FAILURE() << label << ", object " << object << ": " << difference << " differ with split limits "
                          << split.textBytes << " bytes, " << split.meshFaces << " faces";
            same = false;
        }
    }
    return same;
}

// Every Metasequoia input the tests keep: the fuzz seeds and findings, the reader's
// fixtures and the character fixtures.
std::vector<std::string> keptInputs()
{
    const std::filesystem::path fixtures(QV_FIXTURE_DIR);
    std::vector<std::string> files;
    for (const std::filesystem::path& folder :
         {fixtures / "../fuzz/corpus/mqo", fixtures / "../fuzz/regressions/mqo", fixtures / "mqo"}) {
        const std::vector<std::string> found = filesIn(folder);
        files.insert(files.end(), found.begin(), found.end());
    }
    for (const std::string& file : filesIn(fixtures / "actor")) {
        if (std::filesystem::path(file).extension() == ".mqo") files.push_back(file);
    }
    return files;
}

// A larger model of the kind the splitting is for: a grid of quadrilaterals with texture
// coordinates that meet in seams, triangles, faces of five corners, lines, two materials
// and numbers in every form the reader takes.
std::string gridModel(int side)
{
    std::string vertices;
    char line[160];
    for (int y = 0; y <= side; ++y) {
        for (int x = 0; x <= side; ++x) {
            const int i = y * (side + 1) + x;
            const double px = x * 1.25 - 3.0, py = y * 0.3333333333 + (i % 5) * 1e-7;
            if (i % 7 == 0) {  // with an exponent, and more digits than a double holds
                std::snprintf(line, sizeof line, "%.4fE-3 %.20f %d\n", px * 1000, py, (i % 3) - 1);
            } else {
                std::snprintf(line, sizeof line, "%.4f %.9f %d\n", px, py, (i % 3) - 1);
            }
            vertices += line;
        }
    }
    std::string faces;
    int count = 0;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int a = y * (side + 1) + x, b = a + 1, c = a + side + 2, d = a + side + 1;
            const int material = (x + y) % 2;
            const double u = x % 4 == 0 ? 0.0 : x * 0.01;  // a seam every fourth column
            if ((x + y) % 5 == 0) {
                std::snprintf(line, sizeof line, "3 V(%d %d %d) M(%d) UV(%.3f 0 %.3f 0.5 0.25 1)\n", a, b, c,
                              material, u, u + 0.01);
                faces += line;
                std::snprintf(line, sizeof line, "3 V(%d %d %d) M(%d)\n", a, c, d, material);
            } else if ((x + y) % 11 == 0 && x + 1 < side) {
                std::snprintf(line, sizeof line, "5 V(%d %d %d %d %d) M(%d) UV(0 0 1 0 1 1 0.5 1.5 0 1)\n", a, b,
                              b + 1, c, d, material);
            } else if ((x + y) % 13 == 0) {
                std::snprintf(line, sizeof line, "2 V(%d %d)\n", a, b);
            } else {
                std::snprintf(line, sizeof line, "4 V(%d %d %d %d) M(%d) UV(%.2f 0 %.2f 0 %.2f 1 %.2f 1)\n", a, b, c,
                              d, material, u, u + 0.01, u + 0.01, u);
            }
            faces += line;
            count += (x + y) % 5 == 0 ? 2 : 1;
        }
    }
    const std::string materials =
        "Material 2 {\n\"red\" col(1.000 0.000 0.000 1.000) dif(0.800)\n"
        "\"blue\" col(0.000 0.000 1.000 1.000) dif(0.700)\n}\n";
    return model("vertex " + std::to_string((side + 1) * (side + 1)) + " {\n" + vertices + "}\nface " +
                     std::to_string(count) + " {\n" + faces + "}\n",
                 materials);
}

// The first two objects a text names ("obj" when it names none).
std::vector<std::string> objectNames(const std::string& text)
{
    std::vector<std::string> names;
    const std::string mark = "Object \"";
    for (std::size_t at = text.find(mark); at != std::string::npos && names.size() < 2; at = text.find(mark, at + 1)) {
        const std::size_t from = at + mark.size();
        const std::size_t to = text.find('"', from);
        if (to == std::string::npos) break;
        const std::string name = text.substr(from, to - from);
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    if (names.empty()) names.push_back("obj");
    return names;
}

TEST(MQOTwoThreads, KeptInputsAndTheirBrokenFormsReadAsOnOneThread)
{
    const std::vector<std::string> files = keptInputs();
    ASSERT_GE(files.size(), 10u);  // the seeds and fixtures are where they should be
    for (const std::string& file : files) {
        const std::string text = fileText(file);
        const std::vector<std::string> objects = objectNames(text);
        for (const std::string& object : objects) sameEverySplit(text, file, object);
        for (const std::string& broken : brokenForms(text, std::string("}\0x", 3))) {
            if (!sameEverySplit(broken, file + " (broken)", objects.front(), MOST_SPLIT)) break;
        }
    }
}

TEST(MQOTwoThreads, LargeModelReadsAsOnOneThread)
{
    const std::string text = gridModel(120);
    ASSERT_GT(text.size(), qv_SplitLimits().textBytes);  // split with the limits in force as well
    {
        // The model is good: the comparison is of full meshes, not of two failures.
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(readMesh(mesh, text));
        EXPECT_GT(static_cast<std::size_t>(mesh.getFaceCount()), qv_SplitLimits().meshFaces);
    }
    sameEverySplit(text, "grid");
    SplitLimitsGuard guard;
    const Outcome single = readWith({NEVER_SPLIT, NEVER_SPLIT}, text, "obj");
    const Outcome usual = readWith(qv_SplitLimits(), text, "obj");
    EXPECT_TRUE(usual.parts == single.parts);
}

TEST(MQOTwoThreads, LargeModelBrokenAnywhereFailsAsOnOneThread)
{
    // A bad line early in one half, late in the other, and at the cut between halves.
    const std::string text = gridModel(60);
    for (double at : {0.1, 0.3, 0.5, 0.52, 0.7, 0.95}) {
        std::size_t place = text.rfind('\n', static_cast<std::size_t>(at * text.size())) + 1;
        for (const char* bad : {"3 V(1 2)\n", "1 2\n", "}\n", "4 V(0 1 2 999999) UV(0 0 0 0 0 0 0 0)\n",
                                "3 V(0 -7 2)\n\r\n"}) {
            std::string changed = text;
            changed.insert(place, bad);
            sameEverySplit(changed, "grid with \"" + std::string(bad) + "\" at " + std::to_string(at));
        }
    }
}

}  // namespace

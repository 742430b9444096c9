// Reads through a file's index: every object of every text reads exactly as a read of the
// whole file gives it (result, mesh, palette, texture data, report), and reading all the
// objects of a file goes through its text a bounded number of times, however many there are.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/texture.h"
#include "tests/formats/mqo/mqo_checks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

const std::string HEAD = "Metasequoia Document\nFormat Text Ver 1.0\n";
const std::string MATERIALS = "Material 2 {\n\"a\" col(1 0 0 1) dif(0.5)\n\"b\" col(0 1 0 1) spc(0.5) power(5)\n}\n";

std::string object(const std::string& name, const std::string& chunks) { return "Object \"" + name + "\" {\n" + chunks + "}\n"; }

const std::string TRIANGLE = TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 2) M(1) UV(0 0 1 0 0 1)\n}\n";
const std::string QUAD = QUAD_VERTICES + "face 1 {\n4 V(0 1 2 3) M(0) UV(0 0 1 0 1 1 0 1)\n}\n";

struct Text {
    const char* name;
    std::string bytes;
};

// Each text puts what a read of one object takes from the rest of the file (materials,
// failures, nesting) before, inside, between or after the objects.
const std::vector<Text> TEXTS = {
    {"two objects", HEAD + MATERIALS + object("a", TRIANGLE) + object("b", QUAD) + "Eof\n"},
    {"one name twice", HEAD + object("a", TRIANGLE) + MATERIALS + object("b", QUAD) + object("a", QUAD) + "Eof\n"},
    {"nested same name", HEAD + object("a", TRIANGLE + object("a", QUAD)) + object("b", TRIANGLE) + "Eof\n"},
    {"nested other name", HEAD + object("a", TRIANGLE_VERTICES + object("b", QUAD) + "face 1 {\n3 V(0 1 2)\n}\n") + "Eof\n"},
    {"object inside materials", HEAD + "Material 3 {\n\"m\" col(1 1 1 1)\n" + object("a", TRIANGLE) + "\"n\" dif(1)\n}\n" +
                                    object("b", TRIANGLE) + "Eof\n"},
    {"vertex chunk read as material", HEAD + "Material 1 {\n" + object("a", "vertex col {\n}\n") + "}\n" +
                                          object("b", TRIANGLE) + "Eof\n"},
    {"bad material between", HEAD + object("a", TRIANGLE) + "Material 1 {\n\"m\" col(1 x 1 1)\n}\n" + object("b", QUAD)},
    {"bad material after", HEAD + object("a", TRIANGLE) + object("b", QUAD) + "Material 1 {\n\"m\" dif x\n}\nEof\n"},
    {"vertex count short", HEAD + object("a", "vertex 4 {\n0 0 0\n}\n") + object("b", TRIANGLE) + "Eof\n"},
    {"unclosed at the end", HEAD + MATERIALS + object("b", QUAD) + "Object \"a\" {\nvertex 3 {\n0 0 0\n1 0 0\n"},
    {"bad corner", HEAD + object("a", TRIANGLE_VERTICES + "face 1 {\n3 V(0 1 9)\n}\n") + object("b", TRIANGLE) + "Eof\n"},
    {"negative count", HEAD + object("a", "face -1 {\n}\n") + object("b", TRIANGLE) + "Eof\n"},
    {"too deep after", HEAD + object("a", TRIANGLE) + std::string(300, '{') + "\n" + object("b", TRIANGLE)},
    {"stray braces", HEAD + "}\n}\n" + object("a", TRIANGLE + "}\n") + "x {\n" + object("b", TRIANGLE)},
    {"binary vertices", HEAD + object("a", "BVertex 1 {\nVector 12 [\n" + std::string(12, '\0') + "]\n}\n") +
                            "BVertex 1 {\nVector 5 [\n}\n" + object("b", TRIANGLE)},
    {"bad header", "Metasequoia Document\nFormat Text Ver 9\n" + object("a", TRIANGLE)},
};

// What a read gave: everything a target holds afterwards, and the report.
struct Outcome {
    bool read = false;
    std::vector<qv_FloatVector> positions;
    std::vector<std::uint32_t> corners;
    std::vector<std::int32_t> faceMaterials;
    std::vector<qv_Material> palette;
    std::vector<qv_UVCoord> coords;
    std::vector<std::vector<int>> copies;
    std::string reason;
    int line = 0;
};

Outcome outcomeOf(bool read, const qv_IndexFaceSet& mesh, const qv_LoadReport& report)
{
    Outcome out;
    out.read = read;
    out.positions = mesh.getVertexArray();
    out.corners = mesh.getFaceIndexArray();
    out.faceMaterials = mesh.getFaceMaterialArray();
    out.palette = mesh.getMaterialList();
    out.reason = report.reason;
    out.line = report.line;
    return out;
}

void expectSame(const Outcome& whole, const Outcome& indexed)
{
    EXPECT_EQ(whole.read, indexed.read);
    EXPECT_EQ(whole.positions.size(), indexed.positions.size());
    for (std::size_t i = 0; i < whole.positions.size() && i < indexed.positions.size(); ++i) {
        EXPECT_EQ(whole.positions[i].x, indexed.positions[i].x);
        EXPECT_EQ(whole.positions[i].y, indexed.positions[i].y);
        EXPECT_EQ(whole.positions[i].z, indexed.positions[i].z);
    }
    EXPECT_EQ(whole.corners, indexed.corners);
    EXPECT_EQ(whole.faceMaterials, indexed.faceMaterials);
    EXPECT_TRUE(whole.palette == indexed.palette);
    EXPECT_EQ(whole.coords.size(), indexed.coords.size());
    for (std::size_t i = 0; i < whole.coords.size() && i < indexed.coords.size(); ++i) {
        EXPECT_EQ(whole.coords[i].x, indexed.coords[i].x);
        EXPECT_EQ(whole.coords[i].y, indexed.coords[i].y);
    }
    EXPECT_EQ(whole.copies, indexed.copies);
    EXPECT_EQ(whole.reason, indexed.reason);
    EXPECT_EQ(whole.line, indexed.line);
}

// A plain mesh with a report, read from the whole text or through the index.
Outcome readPlain(const std::string& text, const qv_MQOFileIndex* index, const std::string& name, int filter)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    parser.setReport(&report);
    const bool read = index ? parser.readIndexed(*index, name, filter, 1) : parser.readFileData(text, name, filter, 1);
    return outcomeOf(read, mesh, report);
}

// A textured mesh (seam copies and coordinates), as the character reads its objects.
Outcome readTextured(const std::string& text, const qv_MQOFileIndex* index, const std::string& name)
{
    qv_IFSTexture shape;
    const bool read = index ? shape.loadMetasequoiaFileBytes(*index, name, -1, true)
                            : shape.loadMetasequoiaFileBytes(text, name, -1, true);
    Outcome out = outcomeOf(read, *shape.getMesh(), qv_LoadReport());
    out.coords = shape.getTextureCoordArray();
    out.copies = shape.getVertexCopies();
    return out;
}

TEST(MQOIndexedRead, EveryObjectReadsAsFromTheWholeFile)
{
    for (const Text& text : TEXTS) {
        const qv_MQOFileIndex index(text.bytes);
        // Every name of the file, a name it does not have and the empty name.
        std::vector<std::string> names = qv_MQOParser::listObjects(text.bytes);
        names.push_back("missing");
        names.push_back("");
        for (const std::string& name : names) {
            SCOPED_TRACE(std::string(text.name) + ", object \"" + name + "\"");
            for (int filter : {-1, 0, 1}) {
                expectSame(readPlain(text.bytes, nullptr, name, filter), readPlain(text.bytes, &index, name, filter));
            }
            expectSame(readTextured(text.bytes, nullptr, name), readTextured(text.bytes, &index, name));
        }
    }
}

// Texts put together from pieces at random (a fixed seed): chunks, material lines and
// braces in any order and nesting, so that the index meets cases no one wrote by hand.
TEST(MQOIndexedRead, MixedTextsReadAsFromTheWholeFile)
{
    const std::vector<std::string> pieces = {
        "Object \"a\" {\n", "Object \"b\" {\n", "Object \"a b\" {\n", "Material 1 {\n", "}\n", "vertex 3 {\n",
        "vertex 2 {\n", "face 1 {\n", "0 0 0\n", "1 0 0\n", "0 1 0\n", "3 V(0 1 2) M(0) UV(0 0 1 0 0 1)\n",
        "4 V(0 1 2 0) M(1)\n", "\"m\" col(1 1 1 1) dif(1)\n", "\"n\" col(1 x 1 1)\n", "x y {\n", "BVertex 1 {\n",
        "Vector 12 [\n" + std::string(12, '\1') + "]\n", "3 V(0 1 5)\n", "face -1 {\n"};
    std::uint32_t state = 12345;
    auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string text = HEAD;
        const std::uint32_t count = 5 + next() % 40;
        for (std::uint32_t k = 0; k < count; ++k) text += pieces[next() % pieces.size()];
        const qv_MQOFileIndex index(text);
        for (const char* name : {"a", "b", "missing"}) {
            SCOPED_TRACE("round " + std::to_string(round) + ", object " + name + ":\n" + text);
            expectSame(readPlain(text, nullptr, name, -1), readPlain(text, &index, name, -1));
            expectSame(readTextured(text, nullptr, name), readTextured(text, &index, name));
        }
    }
}

// Long runs of data lines are read on two threads: through the index too, with the same
// result and the same line in a report.
TEST(MQOIndexedRead, LongObjectsReadAsFromTheWholeFile)
{
    std::string vertices = "vertex 30000 {\n";
    std::string faces = "face 29998 {\n";
    for (int i = 0; i < 30000; ++i) vertices += std::to_string(i) + " " + std::to_string(i % 7) + " 0.5\n";
    for (int i = 0; i + 2 < 30000; ++i)
        faces += "3 V(" + std::to_string(i) + " " + std::to_string(i + 1) + " " + std::to_string(i + 2) + ") M(0)\n";
    const std::string big = vertices + "}\n" + faces + "}\n";
    const std::string text = HEAD + MATERIALS + object("a", TRIANGLE) + object("big", big) +
                             object("bad", big.substr(0, big.size() - 40) + "3 V(0 1 x)\n}\n}\n") + "Eof\n";
    const qv_MQOFileIndex index(text);
    for (const char* name : {"a", "big", "bad"}) {
        SCOPED_TRACE(name);
        expectSame(readPlain(text, nullptr, name, -1), readPlain(text, &index, name, -1));
    }
}

// Reading every object of a file of n one-triangle objects goes through the index once and
// through each object's own chunks: about twice the text, not n times.
TEST(MQOIndexedRead, ReadingAllObjectsGoesThroughTheTextTwice)
{
    for (int count : {10, 100, 1000}) {
        std::string text = HEAD + MATERIALS;
        for (int i = 0; i < count; ++i) text += object("o" + std::to_string(i), TRIANGLE);
        text += "Eof\n";
        const std::size_t before = qv_MQOParser::bodyBytesRead();
        const qv_MQOFileIndex index(text);
        for (int i = 0; i < count; ++i) {
            qv_IndexFaceSet mesh;
            qv_MQOParser parser;
            parser.setMeshTarget(&mesh);
            ASSERT_TRUE(parser.readIndexed(index, "o" + std::to_string(i), -1, 1));
            ASSERT_EQ(mesh.getFaceCount(), 1);
            ASSERT_EQ(mesh.getMaterialCount(), 2);
        }
        const std::size_t read = qv_MQOParser::bodyBytesRead() - before;
        EXPECT_GE(read, text.size() + count * object("o", TRIANGLE).size()) << count;
        EXPECT_LE(read, 2 * text.size()) << count;
    }
}

}  // namespace

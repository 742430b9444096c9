// Binary vertex chunks: "BVertex <count> {" holding "Vector <size> [", <size> bytes of
// little-endian floats (x y z per vertex) and "]".
#include "qvtoolkit/formats/mqo/mqo_parser.h"
#include "qvtoolkit/shape/index_face_set.h"

#include "tests/formats/mqo/mqo_checks.h"
#include "tests/support/compare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

// Writes each word lowest byte first by shifting, so the result does not depend on the host's byte
// order: 0x3F800000, the float 1.0, becomes 00 00 80 3F. Zero bytes are kept because the string
// carries its length.
std::string bytesOf(std::initializer_list<std::uint32_t> words)
{
    std::string out;
    for (std::uint32_t word : words) {
        for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>((word >> (8 * b)) & 0xFF));
    }
    return out;
}

// Copies the bit pattern instead of converting the number, so 0x3F800000 gives 1.0. Widening float
// to double is exact, which lets the tests compare positions without a tolerance.
double floatOf(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Three vertices whose bytes hold a brace, a line feed, zero bytes, "M(" and a "]".
const std::uint32_t WORDS[9] = {0x3F7B0A7D, 0x00000000, 0x3F800000,   // "}\n{"
                                0x40000000, 0x3F29284D, 0x00000000,   // "M()"
                                0x3F800000, 0x405D0A0D, 0x3F000000};  // "\r\n]"
// Nine words make 36 bytes, three vertices of 12 bytes each; the "BVertex 3" and "Vector 36" lines
// in the tests depend on that.
const std::string DATA = bytesOf({WORDS[0], WORDS[1], WORDS[2], WORDS[3], WORDS[4], WORDS[5],
                                  WORDS[6], WORDS[7], WORDS[8]});
// Follows the vertex chunk in the texts below, so a reader that loses its place in the binary
// bytes also loses this face.
const std::string FACE = "face 1 {\n3 V(0 1 2) M(0)\n}\n";

// Passes the text on as a string with its length, so zero bytes in the vertex data do not end it.
bool readFileText(qv_IndexFaceSet& mesh, const std::string& text, const char* object = "obj")
{
    qv_MQOParser parser;
    parser.setMeshTarget(&mesh);
    return parser.readFileData(text, object, -1, 1);
}

// Vertex v takes the words 3v to 3v + 2. An ASSERT in a void helper leaves only the helper, so the
// calling test goes on after a wrong count.
void expectDataVertices(const qv_IndexFaceSet& mesh)
{
    ASSERT_EQ(mesh.getVertexCount(), 3);
    for (int v = 0; v < 3; ++v) {
        EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(v), qv_Vector(floatOf(WORDS[3 * v]), floatOf(WORDS[3 * v + 1]), floatOf(WORDS[3 * v + 2])));
    }
}

TEST(MQOBinaryVertices, FixtureObjectsReadAndStepOverEachOther)
{
    // "other" holds bytes like "}\n{", "Object \"" and "M(1)"; "body" starts its bytes right
    // after the "[" and holds "]\r\n" before the real "]".
    const std::uint32_t body[12] = {0xBF800000, 0x00000000, 0x3C7B0A7D, 0x3F800000, 0x00000000, 0x3C29284D,
                                    0x3F800000, 0x40000000, 0x3C7D000A, 0xBF800000, 0x40000000, 0x3C0A0D5D};
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("binary-vertices.mqo"), "body", 1, 1, 0));
    // Checked before the loop, so that positions are only read for vertices that exist.
    ASSERT_EQ(mesh.getVertexCount(), 4);
    for (int v = 0; v < 4; ++v) {
        EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(v), qv_Vector(floatOf(body[3 * v]), floatOf(body[3 * v + 1]), floatOf(body[3 * v + 2])));
    }
    ASSERT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(faceVertices(mesh, 0), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(faceVertices(mesh, 1), (std::vector<int>{3, 2, 0}));
    EXPECT_EQ(mesh.getFaceMaterial(0), 1);
    EXPECT_EQ(mesh.getMaterialCount(), 2);

    const std::uint32_t other[9] = {0x3F7B0A7D, 0x00000000, 0x2931284D, 0x407D0A0D, 0x656A624F,
                                    0x22207463, 0x3F800000, 0x3F7B7B7B, 0x400A000A};
    // Loads into the same mesh: the count goes from 4 to 3, so the second object replaces the
    // first and is not added to it.
    ASSERT_TRUE(mesh.loadMetasequoia(mqoFixture("binary-vertices.mqo"), "other", 1, 1, 0));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    for (int v = 0; v < 3; ++v) {
        EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(v), qv_Vector(floatOf(other[3 * v]), floatOf(other[3 * v + 1]), floatOf(other[3 * v + 2])));
    }
    EXPECT_EQ(mesh.getFaceMaterial(0), 0);

    // As a zero-terminated text the bytes are cut at their first zero: the read fails
    // instead of giving an empty object.
    const std::string text = fileText(mqoFixture("binary-vertices.mqo"));
    // An empty text would fail to read anyway and make the next check pass for the wrong reason.
    ASSERT_FALSE(text.empty());
    qv_IndexFaceSet fromBuffer;
    EXPECT_FALSE(readMesh(fromBuffer, text, -1, 1, 0, "body"));
    EXPECT_EQ(fromBuffer.getFaceCount(), 0);
}

TEST(MQOBinaryVertices, BytesStartAfterTheBracketOrAfterALineBreak)
{
    // A first byte that is a line feed (0.5 is 00 00 00 3F; this word starts with 0A).
    const std::string startsWithLineFeed = bytesOf({0x3F00000A, 0, 0, 0x3F800000, 0, 0, 0, 0x3F800000, 0});
    struct Case {
        const char* name;
        std::string chunk;
    };
    const Case cases[] = {
        {"line feed", "BVertex 3 {\nVector 36 [\n" + DATA + "]\n}\n"},
        {"carriage return and line feed", "BVertex 3 {\r\n\tVector 36 [\r\n" + DATA + "]\r\n}\r\n"},
        {"right after the bracket", "BVertex 3 {\nVector 36 [" + DATA + "]\n}\n"},
        {"tab before the bracket", "BVertex 3 {\nVector 36\t[" + DATA + "]\n}\n"},
    };
    // The bytes are the same in each case; only the characters around the opening bracket and the
    // line ends differ, so the vertices must be identical.
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(readFileText(mesh, model(c.chunk + FACE))) << c.name;
        expectDataVertices(mesh);
        EXPECT_EQ(mesh.getFaceCount(), 1) << c.name;
    }
    qv_IndexFaceSet mesh;
    // Here the 0A after the bracket is data, not a line break. Skipping it would shift the floats
    // by one byte and move the end of the 36 bytes past the closing bracket.
    ASSERT_TRUE(readFileText(mesh, model("BVertex 3 {\nVector 36 [" + startsWithLineFeed + "]\n}\n" + FACE)));
    // The word is about 0.5000006, and the comparison is fine enough to tell it from 0.5, so a
    // lost or replaced low byte would show.
    EXPECT_DOUBLE_EQ(mesh.getVertexPosition(0).x, floatOf(0x3F00000A));

    // A text buffer whose lines end at carriage returns, with bytes free of zeros.
    const std::uint32_t words[9] = {0x3F7B0A7D, 0x3F010101, 0x3F810101, 0x40010101, 0x3F29284D,
                                    0x3E010101, 0x3F800101, 0x405D0A0D, 0x3F010201};
    // These words replace DATA because it contains zero bytes, at which a zero-terminated text
    // would end.
    const std::string bytes = bytesOf({words[0], words[1], words[2], words[3], words[4], words[5],
                                       words[6], words[7], words[8]});
    const std::string text = "Object \"obj\" {\rBVertex 3 {\rVector 36 [\r" + bytes +
                             "]\r}\rface 1 {\r3 V(0 1 2)\r}\r}\r";
    // Carriage returns end the lines here and also occur among the vertex bytes, so the reader
    // must go by the declared size inside the chunk and by line ends outside it.
    ASSERT_TRUE(readMesh(mesh, text));
    ASSERT_EQ(mesh.getVertexCount(), 3);
    // The last vertex is checked because its bytes come after the others and include a line break
    // and a closing bracket; a slip anywhere earlier would move it.
    EXPECT_VECTOR_DOUBLE_EQ(mesh.getVertexPosition(2), qv_Vector(floatOf(words[6]), floatOf(words[7]), floatOf(words[8])));
}

TEST(MQOBinaryVertices, ChunksThatCannotBeReadFailTheRead)
{
    // Both blocks have the full 36 bytes, so size and count are right and only the first
    // coordinate can be the cause of the failure.
    const std::string nan = bytesOf({0x7FC00000, 0, 0, 0, 0, 0, 0, 0, 0});
    const std::string infinity = bytesOf({0x7F800000, 0, 0, 0, 0, 0, 0, 0, 0});
    struct Case {
        const char* name;
        std::string text;
    };
    // A chunk must agree with itself: the size has to be a multiple of 12, match the bytes up to
    // the closing bracket, and equal 12 times the count. So 33 bytes are not whole vertices, and a
    // count of 4 would need 48 bytes, not 36. In the last case the wanted object is well formed,
    // but the 40 declared for the object before it does not match its 36 bytes.
    const Case cases[] = {
        {"fewer bytes than declared", model("BVertex 3 {\nVector 36 [\n" + DATA.substr(0, 32) + "]\n}\n" + FACE)},
        {"more bytes than declared", model("BVertex 3 {\nVector 32 [\n" + DATA + "]\n}\n" + FACE)},
        {"not whole vertices", model("BVertex 3 {\nVector 33 [\n" + DATA.substr(0, 33) + "]\n}\n" + FACE)},
        {"fewer vertices than the count", model("BVertex 4 {\nVector 36 [\n" + DATA + "]\n}\n" + FACE)},
        {"no bytes at all", model("BVertex 3 {\n}\n" + FACE)},
        {"no size", model("BVertex 3 {\nVector [\n" + DATA + "]\n}\n" + FACE)},
        {"negative size", model("BVertex 3 {\nVector -36 [\n" + DATA + "]\n}\n" + FACE)},
        {"no bracket", model("BVertex 3 {\nVector 36\n" + DATA + "]\n}\n" + FACE)},
        {"text ends in the bytes",
         "Metasequoia Document\nFormat Text Ver 1.0\nObject \"obj\" {\nBVertex 3 {\nVector 36 [\n" + DATA.substr(0, 20)},
        {"not a number", model("BVertex 3 {\nVector 36 [\n" + nan + "]\n}\n" + FACE)},
        {"infinite", model("BVertex 3 {\nVector 36 [\n" + infinity + "]\n}\n" + FACE)},
        {"negative count", model("BVertex -3 {\nVector 36 [\n" + DATA + "]\n}\n" + FACE)},
        // Another object's bytes cannot be stepped over: what follows cannot be trusted.
        {"another object's chunk",
         "Object \"other\" {\nBVertex 3 {\nVector 40 [\n" + DATA + "]\n}\n}\n" + model(TRIANGLE_VERTICES + FACE)},
    };
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        EXPECT_FALSE(readFileText(mesh, c.text)) << c.name;
        // Several of these texts contain a valid face chunk after the bad vertices; it must not
        // end up in the mesh.
        EXPECT_EQ(mesh.getFaceCount(), 0) << c.name;
    }
}

TEST(MQOBinaryVertices, OtherObjectsAndChunksAreSteppedOver)
{
    // Another object's bytes hold "}" and "{" and lines that look like vertices; a binary
    // chunk outside any object is stepped over too.
    const std::string lookAlike = "}\n{\n0 0 0\n}\n}\n";
    // The look-alike text is 14 characters long and gets 10 zero bytes, giving 24 bytes for two
    // vertices. It must not grow beyond 24, or the unsigned subtraction wraps to a huge length.
    const std::string bytes = lookAlike + std::string(24 - lookAlike.size(), '\0');
    const std::string text = "Metasequoia Document\nFormat Text Ver 1.0\nBVertex 2 {\nVector 24 [\n" + bytes +
                             "]\n}\nObject \"other\" {\nBVertex 2 {\nVector 24 [\n" + bytes + "]\n}\n}\n" +
                             "Object \"obj\" {\n" + TRIANGLE_VERTICES + FACE + "}\nEof\n";
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readFileText(mesh, text));
    // Three vertices, not two, shows that they come from "obj" and not from either of the binary
    // chunks before it.
    EXPECT_EQ(mesh.getVertexCount(), 3);
    EXPECT_EQ(mesh.getFaceCount(), 1);

    // Lines of a binary chunk other than "Vector" lines are ignored.
    ASSERT_TRUE(readFileText(mesh, model("BVertex 3 {\nsomething else\nVector 36 [\n" + DATA + "]\n}\n" + FACE)));
    // The mesh held the triangle from the read above, so matching DATA also shows that its
    // vertices were replaced.
    expectDataVertices(mesh);
}

}  // namespace

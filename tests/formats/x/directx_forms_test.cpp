// The DirectX reader on the forms exporters write beyond the plain one: comments, block names
// on the line before their "{", matrix keys, several meshes, several animation sets, counts
// sharing a line, material lists without materials and faces of many corners.
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"

#include "tests/formats/x/x_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

bool readInto(qv_IndexFaceSet& mesh, const std::string& text, const std::string& object = "",
              qv_LoadReport* report = nullptr, int material = -1)
{
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    parser.setReport(report);
    const bool read = parser.readFileData(text, object, material, 1);
    mesh.applyAnimationTime(-1.0);  // the rest pose, as loadDirectX shows it
    return read;
}

// Every vertex of the two meshes alike at each time.
void expectSamePoses(qv_IndexFaceSet& expected, qv_IndexFaceSet& actual, const std::string& what)
{
    ASSERT_EQ(actual.getVertexCount(), expected.getVertexCount()) << what;
    ASSERT_EQ(actual.getFaceCount(), expected.getFaceCount()) << what;
    for (double t : {-1.0, 0.0, 25.0, 50.0, 100.0}) {
        expected.applyAnimationTime(t);
        actual.applyAnimationTime(t);
        for (int v = 0; v < expected.getVertexCount(); ++v) {
            EXPECT_VECTOR_NEAR(actual.getVertexPosition(v), expected.getVertexPosition(v), 1e-6)
                << what << ", vertex " << v << " at " << t;
        }
    }
}

// The text with every occurrence of `from` replaced.
std::string replacedAll(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

const std::string FIXTURE = fileText(xFixture("two-bones.x"));

TEST(DirectXForms, CommentsAnywhereAreSkipped)
{
    std::string commented = replacedAll(FIXTURE, ";;\n", ";; // end of a list { not a block }\n");
    commented = replacedAll(commented, "Frame Upper {", "# the upper arm\n Frame Upper { # opens }");
    commented = replaced(commented, "   2;\n   4;0,1,2,3;,", "   2; // two faces\n   4;0,1,2,3;,");
    commented = replaced(commented, "\"skin.png\";", "\"skin//1#.png\"; // a quoted name keeps its marks");
    qv_IndexFaceSet plain, withComments;
    ASSERT_TRUE(readInto(plain, FIXTURE));
    qv_LoadReport report;
    ASSERT_TRUE(readInto(withComments, commented, "", &report)) << report.reason << " at " << report.line;
    expectSamePoses(plain, withComments, "comments");
    EXPECT_EQ(withComments.getAnimationData()->getBoneCount(), 4u);
}

TEST(DirectXForms, ABlockNameOnTheLineBeforeItsBrace)
{
    // Every "Name {" written as "Name", then "{" on a line of its own (a blank line between
    // them for the frames).
    std::string allman;
    for (std::size_t at = 0; at < FIXTURE.size();) {
        const std::size_t end = FIXTURE.find('\n', at);
        std::string line = FIXTURE.substr(at, end - at);
        at = end + 1;
        const std::size_t brace = line.find('{');
        if (brace != std::string::npos && line.find('}') == std::string::npos && brace > 0 &&
            line.find_first_not_of(' ') < brace) {
            const std::string indent(line.find_first_not_of(' '), ' ');
            allman += line.substr(0, brace) + "\n" + (line.find("Frame") != std::string::npos ? "\n" : "") + indent +
                      "{" + line.substr(brace + 1) + "\n";
        } else {
            allman += line + "\n";
        }
    }
    ASSERT_NE(allman.find("Frame Root \n\n{\n"), std::string::npos);
    qv_IndexFaceSet plain, opened;
    ASSERT_TRUE(readInto(plain, FIXTURE));
    qv_LoadReport report;
    ASSERT_TRUE(readInto(opened, allman, "", &report)) << report.reason << " at " << report.line;
    expectSamePoses(plain, opened, "block names on their own lines");
    ASSERT_EQ(opened.getAnimationData()->getBoneCount(), 4u);
    EXPECT_EQ(opened.getAnimationData()->getBone(2).getName(), "Lower");
    // The mesh asked for by name is found the same way.
    qv_IndexFaceSet named;
    EXPECT_TRUE(readInto(named, allman, "Arm"));
    EXPECT_EQ(named.getVertexCount(), 6);
}

TEST(DirectXForms, MatrixKeysGiveThePosesOfTheirRotationAndPositionKeys)
{
    // The fixture's keys as matrices (rows as written, acting on row vectors): no turn at
    // (0, 2, 0) at time 0; at 100 the turn of the key (w, z) = (cos 45, sin 45) kept with
    // its scalar negated, that is -90 degrees about z: rows (0, -1, 0), (1, 0, 0).
    const std::string matrixKeys = "  AnimationKey {\n   4;\n   2;\n"
                                   "   0;16;1,0,0,0,0,1,0,0,0,0,1,0,0,2,0,1;;,\n"
                                   "   100;16;0,-1,0,0,1,0,0,0,0,0,1,0,0,2,0,1;;;\n  }\n";
    const std::size_t first = FIXTURE.find("  AnimationKey {");
    const std::size_t end = FIXTURE.find(" }\n}", first);
    ASSERT_NE(end, std::string::npos);
    const std::string text = FIXTURE.substr(0, first) + matrixKeys + FIXTURE.substr(end);
    qv_IndexFaceSet expected, matrices;
    ASSERT_TRUE(readInto(expected, FIXTURE));
    ASSERT_TRUE(readInto(matrices, text));
    const qv_BoneAnimation& keys = matrices.getAnimationData()->getAnimation(0);
    EXPECT_EQ(keys.rotationKeys.size(), 2u);
    EXPECT_EQ(keys.scaleKeys.size(), 2u);
    EXPECT_EQ(keys.positionKeys.size(), 2u);
    EXPECT_VECTOR_NEAR(keys.scaleKeys.value(1), qv_Vector(1, 1, 1), 1e-12);
    expectSamePoses(expected, matrices, "matrix keys");

    // A scaled and mirrored key comes back as the same matrix.
    const std::string scaled = replaced(text, "100;16;0,-1,0,0,1,0,0,0,0,0,1,0,0,2,0,1;;;",
                                        "100;16;0,-2,0,0,3,0,0,0,0,0,-0.5,0,4,2,1,1;;;");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, scaled));
    qv_BoneAnimation& animation = *mesh.getAnimationData()->findBone("Lower")->getAnimation();
    qv_Matrix expectedMatrix;  // the written matrix transposed, for column vectors
    const double rows[4][4] = {{0, -2, 0, 0}, {3, 0, 0, 0}, {0, 0, -0.5, 0}, {4, 2, 1, 1}};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) expectedMatrix.m[c][r] = rows[r][c];
    }
    expectMatrixNear(animation.evaluate(100), expectedMatrix, 1e-9);
}

// Two frames, each holding one mesh of one triangle: Left at x = -5, Right at x = +5.
const std::string TWO_MESHES =
    "xof 0303txt 0032\n"
    "Frame Left {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,-5,0,0,1;;\n }\n"
    " Mesh LeftPart {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n  3;0,1,2;;\n"
    "  MeshMaterialList {\n   1;\n   1;\n   0;;\n  }\n }\n}\n"
    "Frame Right {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1;;\n }\n"
    " Mesh RightPart {\n  4;\n  0;0;0;,\n  1;0;0;,\n  1;1;0;,\n  0;1;0;;\n  1;\n  4;0,1,2,3;;\n"
    "  MeshTextureCoords {\n   4;\n   0;0;,\n   1;0;,\n   1;1;,\n   0;1;;\n  }\n }\n}\n";

TEST(DirectXForms, EveryMeshIsReadUnderItsFrame)
{
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readInto(mesh, TWO_MESHES, "", &report)) << report.reason;
    ASSERT_EQ(mesh.getVertexCount(), 7);
    ASSERT_EQ(mesh.getFaceCount(), 3);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), qv_Vector(-4, 0, 0), 1e-9);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(5), qv_Vector(6, 1, 0), 1e-9);
    // The second mesh's faces name its own vertices.
    EXPECT_EQ(mesh.getFaceVertex(1, 0), 3);
    EXPECT_EQ(mesh.getFaceVertex(2, 2), 6);
    EXPECT_EQ(report.notes, std::vector<std::string>{"2 meshes read"});

    // One mesh asked for by name: that one alone, as before.
    for (const char* name : {"Right", "RightPart"}) {
        qv_IndexFaceSet right;
        qv_LoadReport one;
        ASSERT_TRUE(readInto(right, TWO_MESHES, name, &one)) << name;
        EXPECT_EQ(right.getVertexCount(), 4) << name;
        EXPECT_VECTOR_NEAR(right.getVertexPosition(0), qv_Vector(5, 0, 0), 1e-9) << name;
        EXPECT_TRUE(one.notes.empty()) << name;
    }
    // A material asked for keeps the faces of that material and those without one.
    qv_IndexFaceSet material;
    ASSERT_TRUE(readInto(material, TWO_MESHES, "", nullptr, 3));
    EXPECT_EQ(material.getFaceCount(), 2);
    EXPECT_EQ(material.getVertexCount(), 4);
}

TEST(DirectXForms, MeshesBoundToOneBoneEachKeepTheirOffset)
{
    // Two meshes of one vertex triangle each, bound with weight 1 to the bone Arm, their
    // offset matrices moving them by -1 and by -10 in y; Arm stands at y = 1.
    auto mesh = [](const std::string& name, const std::string& offsetY) {
        return " Mesh " + name + " {\n  3;\n  0;0;0;,\n  1;0;0;,\n  0;1;0;;\n  1;\n  3;0,1,2;;\n"
               "  SkinWeights {\n   \"Arm\";\n   3;\n   0,1,2;\n   1,1,1;\n   1,0,0,0,0,1,0,0,0,0,1,0,0," + offsetY +
               ",0,1;;\n  }\n }\n";
    };
    const std::string text = "xof 0303txt 0032\nFrame Arm {\n FrameTransformMatrix {\n"
                             "  1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1;;\n }\n}\n" +
                             mesh("First", "-1") + mesh("Second", "-10");
    qv_IndexFaceSet skinned;
    ASSERT_TRUE(readInto(skinned, text));
    ASSERT_EQ(skinned.getVertexCount(), 6);
    EXPECT_VECTOR_NEAR(skinned.getVertexPosition(2), qv_Vector(0, 1, 0), 1e-9);
    EXPECT_VECTOR_NEAR(skinned.getVertexPosition(5), qv_Vector(0, -8, 0), 1e-9);
    const qv_SkinAnimation& animation = *skinned.getAnimationData();
    EXPECT_EQ(animation.getSkinWeightsCount(), 2u);
    EXPECT_EQ(animation.getInfluence(5, 0).bone, animation.findBone("Arm"));
    // The second set's vertices are numbered after the first mesh's.
    EXPECT_EQ(animation.getSkinWeights(1).vertexIndices[0], 3);
}

TEST(DirectXForms, AnimationSetsAreListedAndSelectable)
{
    // A second set that turns the lower arm the other way (+90 degrees).
    const std::size_t first = FIXTURE.find("AnimationSet Bend {");
    const std::string set = FIXTURE.substr(first);
    const std::string other = replaced(replaced(set, "AnimationSet Bend", "AnimationSet Wave"),
                                       "0.7071068,0.0,0.0,0.7071068", "0.7071068,0.0,0.0,-0.7071068");
    const std::string text = "xof 0303txt 0032\nAnimTicksPerSecond {\n 4800;\n}\n" + FIXTURE.substr(17) + other;
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readInto(mesh, text, "", &report)) << report.reason;
    EXPECT_EQ(report.notes, std::vector<std::string>{"2 animation sets; the first played"});
    qv_SkinAnimation& animation = *mesh.getAnimationData();
    EXPECT_EQ(animation.getTicksPerSecond(), 4800.0);
    ASSERT_EQ(animation.getAnimationSetCount(), 2u);
    EXPECT_EQ(animation.getAnimationSet(0).name, "Bend");
    EXPECT_EQ(animation.getAnimationSet(1).name, "Wave");
    EXPECT_EQ(animation.getAnimationSet(1).first, 1u);
    EXPECT_EQ(animation.getAnimationSet(1).count, 1u);
    EXPECT_EQ(animation.getSelectedAnimationSet(), 0u);

    // Vertex 4, (0.5, 2) from the joint at (0, 3): turned by -90 degrees, then by +90.
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);
    ASSERT_TRUE(animation.selectAnimationSet("Wave"));
    EXPECT_EQ(animation.getSelectedAnimationSet(), 1u);
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(-2, 3.5, 0), 1e-6);
    ASSERT_TRUE(animation.selectAnimationSet(0));
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);
    EXPECT_FALSE(animation.selectAnimationSet(2));
    EXPECT_FALSE(animation.selectAnimationSet("Run"));
    EXPECT_EQ(animation.getSelectedAnimationSet(), 0u);

    // Without the tick count the file's units stay unknown.
    qv_IndexFaceSet plain;
    ASSERT_TRUE(readInto(plain, FIXTURE));
    EXPECT_EQ(plain.getAnimationData()->getTicksPerSecond(), 0.0);
    EXPECT_EQ(plain.getAnimationData()->getAnimationSetCount(), 1u);
}

TEST(DirectXForms, CountsThatShareALine)
{
    // The key type and count on one line; the material and face index counts on one line.
    std::string text = replaced(FIXTURE, "  AnimationKey {\n   0;\n   2;\n", "  AnimationKey {\n   0;2;\n");
    text = replaced(text, "    2;\n    2;\n    0,\n    1;;", "    2;2;0,1;;");
    qv_IndexFaceSet plain, shared;
    ASSERT_TRUE(readInto(plain, FIXTURE));
    qv_LoadReport report;
    ASSERT_TRUE(readInto(shared, text, "", &report)) << report.reason << " at " << report.line;
    expectSamePoses(plain, shared, "counts sharing a line");
    EXPECT_EQ(shared.getAnimationData()->getAnimation(0).rotationKeys.size(), 2u);
    qv_IndexFaceSet lower;
    ASSERT_TRUE(readInto(lower, text, "", nullptr, 1));
    EXPECT_EQ(lower.getFaceCount(), 2);  // the second quadrilateral alone
}

TEST(DirectXForms, ALastLineWithoutALineBreakIsRead)
{
    std::string cut = FIXTURE;
    while (!cut.empty() && (cut.back() == '\n' || cut.back() == '\r')) cut.pop_back();
    ASSERT_EQ(cut.back(), '}');
    qv_IndexFaceSet plain, unterminated;
    ASSERT_TRUE(readInto(plain, FIXTURE));
    ASSERT_TRUE(readInto(unterminated, cut));
    expectSamePoses(plain, unterminated, "no last line break");
    // A last line that closes a block after the values.
    const std::string keysLast = "xof 0303txt 0032\nMesh M {\n3;\n0;0;0;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,1,2;;\n }";
    qv_IndexFaceSet triangle;
    EXPECT_TRUE(readInto(triangle, keysLast));
    EXPECT_EQ(triangle.getFaceCount(), 1);
}

TEST(DirectXForms, AMaterialListWithoutMaterials)
{
    const std::string text = "xof 0303txt 0032\nMesh M {\n4;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n2;\n3;0,1,2;,\n"
                             "3;0,2,3;;\nMeshMaterialList {\n0;\n2;\n0,\n0;;\n}\n}\n";
    qv_IndexFaceSet mesh;
    qv_LoadReport report;
    ASSERT_TRUE(readInto(mesh, text, "", &report)) << report.reason;
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_EQ(report.notes, std::vector<std::string>{"1 material list(s) without materials: their face indices ignored"});
    // With materials, an index outside the list still fails.
    qv_IndexFaceSet bad;
    EXPECT_FALSE(readInto(bad, replaced(replaced(text, "{\n0;\n2;", "{\n1;\n2;"), "0,\n0;;", "0,\n1;;")));
    qv_IndexFaceSet good;
    EXPECT_TRUE(readInto(good, replaced(text, "{\n0;\n2;", "{\n1;\n2;")));
}

TEST(DirectXForms, FacesOfManyCornersAreCutByEarClipping)
{
    // A concave pentagon (an arrow head): the fan from its first corner would leave it;
    // ear clipping keeps every triangle inside and their areas add up to its area (3).
    const std::string text = "xof 0303txt 0032\nMesh M {\n5;\n0;0;0;,\n2;0;0;,\n1;1;0;,\n2;2;0;,\n0;2;0;;\n"
                             "1;\n5;0,1,2,3,4;;\n}\n";
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, text));
    ASSERT_EQ(mesh.getFaceCount(), 3);
    double area = 0;
    for (int f = 0; f < 3; ++f) {
        const qv_Vector a = mesh.getVertexPosition(mesh.getFaceVertex(f, 0));
        const qv_Vector b = mesh.getVertexPosition(mesh.getFaceVertex(f, 1));
        const qv_Vector c = mesh.getVertexPosition(mesh.getFaceVertex(f, 2));
        const double signedArea = 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
        EXPECT_GT(signedArea, 0) << "face " << f << " keeps the winding";
        area += signedArea;
    }
    EXPECT_NEAR(area, 3.0, 1e-9);
}

}  // namespace

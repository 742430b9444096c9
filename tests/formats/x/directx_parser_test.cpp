#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/shape/image.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"
#include "qvtoolkit/shape/texture.h"

#include "tests/formats/x/x_checks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const double HALF_SQRT2 = std::sqrt(0.5);

// A frame named `frame` holding one mesh `mesh` with the given data lines.
std::string frameWithMesh(const std::string& frame, const std::string& mesh, const std::string& meshData,
                          const std::string& after = "")
{
    return "xof 0302txt 0032\nFrame " + frame + " {\n FrameTransformMatrix {\n"
           "  1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n Mesh " + mesh + " {\n" + meshData + " }\n}\n" + after;
}

// Four vertices and the given faces (their count first).
std::string quadData(const std::string& faces) { return "4;\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n" + faces; }

const std::string ONE_QUAD = quadData("1;\n4;0,1,2,3;;\n");

bool readInto(RecordingMesh& mesh, const std::string& text, const std::string& object = "", int material = -1,
              qv_SkinAnimation* animation = nullptr)
{
    qv_DirectXParser parser(&mesh, animation);
    return parser.readFileData(text, object, material, 7);
}

bool readInto(qv_IndexFaceSet& mesh, const std::string& text, const std::string& object = "", int material = -1)
{
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    return parser.readFileData(text, object, material, 1);
}

// ---- header ----

TEST(DirectXHeader, AcceptsTextFilesWithEitherFloatSize)
{
    struct Case {
        const char* header;
        bool accepted;
    };
    const Case cases[] = {
        {"xof 0302txt 0064\n", true},     {"xof 0303txt 0032\n", true},
        {"xof 0302txt 0032 extra\n", true}, {"xof 0302bin 0032\n", false},
        {"xof 0302txt 0016\n", false},    {"xof 0303bzip0032\n", false},
        {"xof 302txt 0032\n", false},     {"xof 03a2txt 0032\n", false},
        {"xof 0302txt\n", false},         {"xoff 0302txt 0032\n", false},
        {"\nxof 0302txt 0032\n", false},  {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(qv_DirectXParser::checkHeader(c.header), c.accepted) << c.header;
}

TEST(DirectXHeader, BadHeaderFailsTheRead)
{
    RecordingMesh mesh;
    EXPECT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", ONE_QUAD)));
    RecordingMesh refused;
    EXPECT_FALSE(readInto(refused, replaced(frameWithMesh("Root", "Body", ONE_QUAD), "txt", "bin")));
    EXPECT_EQ(refused.builds(), 0);
}

// ---- the mesh ----

TEST(DirectXMesh, FoundByItsOwnNameOrAnEnclosingFrameName)
{
    const std::string text = frameWithMesh("Root", "Body", ONE_QUAD);
    for (const char* name : {"", "Root", "Body"}) {
        RecordingMesh mesh;
        EXPECT_TRUE(readInto(mesh, text, name)) << name;
        EXPECT_EQ(mesh.builtPolygons.size(), 2u) << name;
    }
    RecordingMesh missing;
    EXPECT_FALSE(readInto(missing, text, "Other"));
    EXPECT_FALSE(readInto(missing, text, "body"));  // names compare exactly
    EXPECT_EQ(missing.builds(), 0);
}

TEST(DirectXMesh, TheFirstMatchingMeshIsRead)
{
    const std::string second = " Mesh Second {\n3;\n0;0;0;,\n2;0;0;,\n0;2;0;;\n1;\n3;0,1,2;;\n }\n";
    const std::string text = replaced(frameWithMesh("Root", "First", ONE_QUAD), "}\n}\n", "}\n" + second + "}\n");
    RecordingMesh both, first, named;
    // Without a name every mesh is read, the second one's vertices after the first one's.
    ASSERT_TRUE(readInto(both, text));
    EXPECT_EQ(both.builtPositions.size(), 7u);
    EXPECT_EQ(both.builtPolygons.back(), (std::vector<int>{5, 6, 7}));
    ASSERT_TRUE(readInto(first, text, "First"));
    EXPECT_EQ(first.builtPositions.size(), 4u);
    ASSERT_TRUE(readInto(named, text, "Second"));
    ASSERT_EQ(named.builtPositions.size(), 3u);
    EXPECT_VECTOR_NEAR(named.builtPositions[1], qv_Vector(2, 0, 0), 1e-9);
}

TEST(DirectXMesh, QuadsSplitIntoTwoTrianglesInOneBasedNumbers)
{
    RecordingMesh mesh;
    ASSERT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", ONE_QUAD)));
    EXPECT_EQ(mesh.builtPolygons, (qv_ParserData::PolygonList{{1, 2, 3}, {1, 3, 4}}));
    EXPECT_EQ(mesh.prepared, 1);
    EXPECT_EQ(mesh.builds(), 1);
    EXPECT_FALSE(mesh.hadMaterialIds);
    EXPECT_EQ(mesh.argument, 7);  // the build argument is passed through
}

// A mesh class of its own that counts the list builds it is given.
class CountingMesh : public qv_IndexFaceSet {
public:
    bool buildMesh(const std::vector<qv_Vector>& positions, const PolygonList& polygons,
                   const std::vector<std::int32_t>* materialIds, std::int32_t buildArgument) override
    {
        ++listBuilds;
        return qv_IndexFaceSet::buildMesh(positions, polygons, materialIds, buildArgument);
    }
    int listBuilds = 0;
};

TEST(DirectXMesh, AnIndexFaceSetGetsTheSameMeshWhicheverWayItIsBuilt)
{
    const std::string text = fileText(xFixture("two-bones.x"));
    qv_IndexFaceSet plain;
    CountingMesh derived;
    ASSERT_TRUE(readInto(plain, text));
    qv_DirectXParser parser(&derived, derived.getAnimationData());
    ASSERT_TRUE(parser.readFileData(text, "", -1, 1));
    EXPECT_EQ(derived.listBuilds, 1);  // a derived class is built through its own buildMesh
    ASSERT_EQ(plain.getVertexCount(), derived.getVertexCount());
    ASSERT_EQ(plain.getFaceIndexArray(), derived.getFaceIndexArray());
    EXPECT_EQ(plain.getEdgeList(), derived.getEdgeList());
    // Both come with their normals computed.
    ASSERT_EQ(plain.getVertexNormalArray().size(), 6u);
    ASSERT_EQ(derived.getVertexNormalArray().size(), 6u);
    for (int v = 0; v < 6; ++v) {
        EXPECT_VECTOR_NEAR(plain.getVertexPosition(v), qv_Vector(derived.getVertexPosition(v).x, derived.getVertexPosition(v).y, derived.getVertexPosition(v).z), 0);
        EXPECT_VECTOR_NEAR(plain.getVertexNormal(v), qv_Vector(0, 0, 1), 1e-6);
        EXPECT_VECTOR_NEAR(derived.getVertexNormal(v), qv_Vector(0, 0, 1), 1e-6);
    }
}

TEST(DirectXMesh, UnusedVerticesAreDroppedAndTheRestRenumbered)
{
    // Vertex 1 is used by no face.
    const std::string data = "4;\n0;0;0;,\n9;9;9;,\n1;0;0;,\n0;1;0;;\n1;\n3;0,2,3;;\n";
    RecordingMesh mesh;
    ASSERT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", data)));
    ASSERT_EQ(mesh.builtPositions.size(), 3u);
    EXPECT_VECTOR_NEAR(mesh.builtPositions[1], qv_Vector(1, 0, 0), 1e-9);
    EXPECT_EQ(mesh.builtPolygons, (qv_ParserData::PolygonList{{1, 2, 3}}));
}

TEST(DirectXMesh, ValuesRunOverLineEndsAndCountsStartOnAFreshLine)
{
    // Vertices written two to a line, a face spread over three lines; the face count's line
    // also carries the first face.
    const std::string data = "4;\n0;0;0;, 1;0;0;,\n1;1;0;, 0;1;0;;\n2; 3;0,\n1,\n2;, 3;0,2,3;;\n";
    RecordingMesh mesh;
    ASSERT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", data)));
    ASSERT_EQ(mesh.builtPositions.size(), 4u);
    EXPECT_VECTOR_NEAR(mesh.builtPositions[3], qv_Vector(0, 1, 0), 1e-9);
    EXPECT_EQ(mesh.builtPolygons, (qv_ParserData::PolygonList{{1, 2, 3}, {1, 3, 4}}));
}

TEST(DirectXMesh, CountsReadWithOrWithoutTheirSemicolon)
{
    for (const char* count : {"4;", "4", "4,", "  4 ;;"}) {
        RecordingMesh mesh;
        const std::string data = std::string(count) + "\n0;0;0;,\n1;0;0;,\n1;1;0;,\n0;1;0;;\n1;\n4;0,1,2,3;;\n";
        ASSERT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", data))) << count;
        EXPECT_EQ(mesh.builtPositions.size(), 4u) << count;
    }
}

TEST(DirectXMesh, MaterialIdKeepsOnlyFacesOfThatMaterial)
{
    const std::string faces = "2;\n3;0,1,2;,\n3;0,2,3;;\n MeshMaterialList {\n 2;\n 2;\n 1,\n 0;;\n }\n";
    const std::string text = frameWithMesh("Root", "Body", quadData(faces));
    struct Case {
        int material;
        qv_ParserData::PolygonList polygons;
    };
    const Case cases[] = {
        {-1, {{1, 2, 3}, {1, 3, 4}}},
        {0, {{1, 2, 3}}},  // the face (0, 2, 3), renumbered
        {1, {{1, 2, 3}}},
    };
    for (const Case& c : cases) {
        RecordingMesh mesh;
        ASSERT_TRUE(readInto(mesh, text, "", c.material)) << c.material;
        EXPECT_EQ(mesh.builtPolygons, c.polygons) << c.material;
    }
    RecordingMesh zero;
    ASSERT_TRUE(readInto(zero, text, "", 0));
    EXPECT_VECTOR_NEAR(zero.builtPositions[1], qv_Vector(1, 1, 0), 1e-9);

    // A list that does not give every face a material is not used for the choice.
    RecordingMesh partial;
    ASSERT_TRUE(readInto(partial, replaced(text, " 2;\n 1,\n 0;;", " 1;\n 1;;"), "", 0));
    EXPECT_EQ(partial.builtPolygons.size(), 2u);

    // Nothing of the material: an empty build, the mesh stays as it was.
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.buildBox(1, 1, 1));
    EXPECT_TRUE(readInto(mesh, text, "", 5));
    EXPECT_EQ(mesh.getVertexCount(), 8);
}

TEST(DirectXMesh, TextureCoordinatesAreFlippedAndScaledForATexturedMesh)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    const std::string coords = " MeshTextureCoords {\n 4;\n 0.25;0.75;,\n 1;0;,\n 1;1;,\n 0;1;;\n }\n";
    qv_DirectXParser parser(shape.getMesh(), shape.getMesh()->getAnimationData(), &shape);
    ASSERT_TRUE(parser.readFileData(frameWithMesh("Root", "Body", ONE_QUAD + coords), "", -1, 1));
    ASSERT_EQ(shape.getTextureCoordArray().size(), 4u);
    const qv_UVCoord first = shape.getTextureCoord(0, 0);
    EXPECT_FLOAT_EQ(first.x, 0.25f);
    EXPECT_FLOAT_EQ(first.y, 0.25f);
    const qv_UVCoord second = shape.getTextureCoord(0, 1);
    EXPECT_FLOAT_EQ(second.x, 1.0f);
    EXPECT_FLOAT_EQ(second.y, 1.0f);
    // Every vertex can be moved through the shape: none has seam copies.
    EXPECT_EQ(shape.getVertexCopies().size(), 4u);
    EXPECT_TRUE(shape.moveVertex(3, 0.0, 2.0, 0.0));
}

TEST(DirectXMesh, VerticesWithoutTextureCoordinatesGetZero)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    const std::string twoCoords = " MeshTextureCoords {\n 2;\n 0.5;0.5;,\n 0.5;0.5;;\n }\n";
    for (const std::string& extra : {std::string(), twoCoords}) {
        qv_DirectXParser parser(shape.getMesh(), shape.getMesh()->getAnimationData(), &shape);
        ASSERT_TRUE(parser.readFileData(frameWithMesh("Root", "Body", ONE_QUAD + extra), "", -1, 1));
        const qv_UVCoord last = shape.getTextureCoord(1, 2);  // vertex 3
        EXPECT_FLOAT_EQ(last.x, 0.0f);
        EXPECT_FLOAT_EQ(last.y, 0.0f);
    }
    EXPECT_FLOAT_EQ(shape.getTextureCoord(0, 1).x, 0.5f);  // vertex 1 has its own
}

TEST(DirectXMesh, FrameMatrixIsStoredTransposed)
{
    // The file's rows 1..16: the k-th value goes to row k mod 4, column k div 4.
    const std::string text = replaced(frameWithMesh("Root", "Body", ONE_QUAD), "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;",
                                      "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16;;");
    RecordingMesh mesh;
    qv_DirectXParser parser(&mesh, nullptr);
    ASSERT_TRUE(parser.readFileData(text, "", -1, 1));
    const qv_Matrix& m = parser.getMeshMatrix();
    EXPECT_EQ(m.m[0][0], 1);
    EXPECT_EQ(m.m[1][0], 2);
    EXPECT_EQ(m.m[0][1], 5);
    EXPECT_EQ(m.m[0][3], 13);  // the translation lands in the last column
    EXPECT_EQ(m.m[3][3], 16);
}

// ---- failures ----

TEST(DirectXFailures, EveryBadInputFailsAndBuildsNothing)
{
    const std::string good = frameWithMesh("Root", "Body", ONE_QUAD);
    const std::string anim = "AnimationSet S {\n Animation A {\n  { Root }\n  AnimationKey {\n   0;\n   1;\n"
                             "   0;4;1,0,0,0;;;\n  }\n }\n}\n";
    const std::string animated = good + anim;
    struct Case {
        const char* what;
        std::string text;
    };
    std::string deep = "xof 0302txt 0032\n";
    for (int i = 0; i < 300; ++i) deep += "Frame F {\n";
    deep += " Mesh M {\n" + ONE_QUAD + " }\n";
    const Case cases[] = {
        {"a face of two corners", replaced(good, "4;0,1,2,3;;", "2;0,1;;")},
        {"a face index past the vertices", replaced(good, "4;0,1,2,3;;", "4;0,1,2,4;;")},
        {"a negative face index", replaced(good, "4;0,1,2,3;;", "4;0,1,2,-1;;")},
        {"a count that is not an integer", replaced(good, "4;\n0;0;0;,", "4.5;\n0;0;0;,")},
        {"a negative count", replaced(good, "1;\n4;0,1", "-1;\n4;0,1")},
        {"a value that is not a real", replaced(good, "1;1;0;,", "1;1;x;,")},
        {"an index that is not an integer", replaced(good, "4;0,1,2,3;;", "4;0,1,2.0,3;;")},
        {"a value too large for a double", replaced(good, "1;1;0;,", "1;1;1e999;,")},
        {"the file ends inside the vertices", "xof 0302txt 0032\nMesh M {\n4;\n0;0;0;,\n1;0;0;,\n"},
        {"the file ends inside a matrix", "xof 0302txt 0032\nFrame F {\nFrameTransformMatrix {\n1,0,0,0,\n"},
        {"a material index outside the list",
         replaced(good, "4;0,1,2,3;;\n", "4;0,1,2,3;;\n MeshMaterialList {\n 1;\n 1;\n 1;;\n }\n")},
        {"a key type other than 0, 1, 2 and 4", replaced(animated, "   0;\n   1;\n   0;4;", "   3;\n   1;\n   0;4;")},
        {"a matrix key with four values", replaced(animated, "   0;\n   1;\n   0;4;", "   4;\n   1;\n   0;4;")},
        {"a rotation key with three values", replaced(animated, "0;4;1,0,0,0;;;", "0;3;1,0,0;;;")},
        {"a position key with four values",
         replaced(animated, "   0;\n   1;\n   0;4;1,0,0,0;;;", "   2;\n   1;\n   0;4;1,0,0,0;;;")},
        {"a brace that closes past the root", good + "}\n"},
        {"no mesh", "xof 0302txt 0032\nFrame Root {\n}\n"},
        {"nesting deeper than the limit", deep},
    };
    for (const Case& c : cases) {
        RecordingMesh mesh;
        qv_SkinAnimation animation;
        EXPECT_FALSE(readInto(mesh, c.text, "", -1, &animation)) << c.what;
        EXPECT_EQ(mesh.builds(), 0) << c.what;
    }
    RecordingMesh mesh;
    qv_SkinAnimation animation;
    EXPECT_TRUE(readInto(mesh, animated, "", -1, &animation));
}

TEST(DirectXFailures, NestingUpToTheLimitIsRead)
{
    std::string text = "xof 0302txt 0032\n";
    for (std::size_t i = 1; i < qv_DirectXParser::MAX_NESTING; ++i) text += "Frame F {\n";
    text += " Mesh M {\n" + ONE_QUAD + " }\n";
    for (std::size_t i = 1; i < qv_DirectXParser::MAX_NESTING; ++i) text += "}\n";
    RecordingMesh mesh;
    EXPECT_TRUE(readInto(mesh, text));
}

TEST(DirectXFailures, AFailedReadLeavesMeshAndAnimationAsTheyWere)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "", -1, 1));
    const qv_SkinAnimation* animation = mesh.getAnimationData();
    ASSERT_EQ(animation->getBoneCount(), 4u);
    const std::string broken = replaced(fileText(xFixture("two-bones.x")), "0;4;1.0,0.0,0.0,0.0;;,", "0;3;1.0,0.0,0.0;;,");
    EXPECT_FALSE(readInto(mesh, broken));
    EXPECT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(animation->getBoneCount(), 4u);
    EXPECT_EQ(animation->getInfluencedVertexCount(), 6u);
    EXPECT_FALSE(mesh.loadDirectX(xFixture("missing.x"), "", -1, 1));
    EXPECT_EQ(mesh.getVertexCount(), 6);
}

// ---- skeleton and animation ----

TEST(DirectXSkin, BonesFollowTheFramesInFileOrder)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "Arm", -1, 1));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    ASSERT_EQ(animation.getBoneCount(), 4u);
    const char* names[] = {"Root", "Upper", "Lower", "Body"};
    for (std::size_t b = 0; b < 4; ++b) EXPECT_EQ(animation.getBone(b).getName(), names[b]);
    const qv_SkinBone& root = animation.getBone(0);
    const qv_SkinBone& upper = animation.getBone(1);
    const qv_SkinBone& lower = animation.getBone(2);
    EXPECT_EQ(root.getParentCombined(), nullptr);
    EXPECT_EQ(upper.getParentCombined(), &root.getCombinedMatrix());
    EXPECT_EQ(lower.getParentCombined(), &upper.getCombinedMatrix());
    EXPECT_EQ(animation.getBone(3).getParentCombined(), &root.getCombinedMatrix());
    // Weight sets and animations go to the bones named after them.
    ASSERT_NE(upper.getSkinWeights(), nullptr);
    EXPECT_EQ(upper.getSkinWeights()->boneName, "Upper");
    EXPECT_EQ(upper.getAnimation(), nullptr);
    ASSERT_NE(lower.getAnimation(), nullptr);
    EXPECT_EQ(lower.getAnimation()->boneName, "Lower");
    EXPECT_EQ(root.getSkinWeights(), nullptr);
    // Rest pose: combined = parent combined x frame matrix, skinning = combined x offset.
    expectMatrixNear(lower.getCombinedMatrix(), translation(0, 3, 0));
    expectMatrixNear(lower.getOffsetMatrix(), translation(0, -3, 0));
    expectMatrixNear(lower.getSkinningMatrix(), qv_Matrix());
}

TEST(DirectXSkin, InfluencesSkipDroppedVerticesAndTinyWeights)
{
    const std::string text = replaced(fileText(xFixture("two-bones.x")), "    1.0,\n    1.0;\n    1.0,0.0",
                                      "    1.0,\n    0.00000001;\n    1.0,0.0");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, text));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    // Vertex 6 (named by the set of Upper) is used by no face: six vertices are left.
    ASSERT_EQ(animation.getInfluencedVertexCount(), 6u);
    const std::size_t counts[] = {1, 1, 2, 2, 1, 0};  // vertex 5's only weight is 1e-8
    for (std::size_t v = 0; v < 6; ++v) EXPECT_EQ(animation.getInfluenceCount(v), counts[v]) << v;
    EXPECT_EQ(animation.getInfluence(2, 0).bone->getName(), "Upper");
    EXPECT_EQ(animation.getInfluence(2, 1).bone->getName(), "Lower");
    EXPECT_DOUBLE_EQ(animation.getInfluence(2, 1).weight, 0.5);
}

TEST(DirectXSkin, WithoutSkinWeightsTheMeshFollowsItsFrame)
{
    const std::string anim = "AnimationSet S {\n Animation {\n  { Root }\n  AnimationKey {\n   2;\n   2;\n"
                             "   0;3;0,0,0;;,\n   10;3;2,0,0;;;\n  }\n }\n}\n";
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, frameWithMesh("Root", "Body", ONE_QUAD, anim)));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    ASSERT_EQ(animation.getSkinWeightsCount(), 1u);
    EXPECT_EQ(animation.getSkinWeights(0).boneName, "Root");
    for (std::size_t v = 0; v < 4; ++v) {
        ASSERT_EQ(animation.getInfluenceCount(v), 1u);
        EXPECT_EQ(animation.getInfluence(v, 0).bone->getName(), "Root");
        EXPECT_EQ(animation.getInfluence(v, 0).weight, 1.0);
    }
    mesh.applyAnimationTime(5);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(2, 1, 0), 1e-6);
}

TEST(DirectXSkin, RotationKeysKeepTheirScalarNegated)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "", -1, 1));
    const qv_BoneAnimation& bend = mesh.getAnimationData()->getAnimation(0);
    ASSERT_EQ(bend.rotationKeys.size(), 2u);
    const qv_Quaternion& first = bend.rotationKeys.value(0);
    EXPECT_EQ(first.s, -1.0);
    EXPECT_VECTOR_NEAR(first.v, qv_Vector(0, 0, 0), 0);
    EXPECT_NEAR(bend.rotationKeys.value(1).s, -0.7071068, 1e-12);
    EXPECT_NEAR(bend.rotationKeys.value(1).v.z, 0.7071068, 1e-12);
    EXPECT_EQ(bend.rotationKeys.time(1), 100.0);
    EXPECT_EQ(bend.positionKeys.size(), 2u);
    EXPECT_TRUE(bend.scaleKeys.empty());
}

// The fixture's arm: the lower bone turns by -90 degrees about z from time 0 to 100 (the key
// (w, z) = (cos 45, sin 45) kept with its scalar negated), about its joint at (0, 3, 0).
TEST(DirectXSkin, VerticesFollowTheirBonesOverTime)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "", -1, 1));
    // Loading shows the rest pose: the vertices as written.
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5, 5, 0), 1e-6);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(0.5, 3, 0), 1e-6);

    mesh.applyAnimationTime(100);
    // Vertex 4 belongs to the lower bone: (0.5, 2) from the joint, turned to (2, -0.5).
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);
    // Vertex 2 is shared half and half: (0.5, 3) and (0, 2.5).
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(0.25, 2.75, 0), 1e-6);
    // The upper bone does not move.
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(-0.5, 1, 0), 1e-6);

    // Halfway the rotation is -45 degrees (spherical interpolation).
    mesh.applyAnimationTime(50);
    const double c = HALF_SQRT2;
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5 * c + 2 * c, 3 - 0.5 * c + 2 * c, 0), 1e-6);
    // After the last key the last pose stays.
    mesh.applyAnimationTime(1000);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);
    // Before the first key: the rest pose.
    mesh.applyAnimationTime(-0.5);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5, 5, 0), 1e-6);
}

TEST(DirectXSkin, KeyListsStartTogetherOrNotAtAll)
{
    // Scale keys starting later than the others: the animation has no start and the bone
    // stays in its rest pose.
    const std::string base = fileText(xFixture("two-bones.x"));
    const std::string scaleKeys = "  AnimationKey {\n   1;\n   1;\n   5;3;1.0,1.0,1.0;;;\n  }\n }\n}\n";
    const std::string late = replaced(base, "   100;3;0.0,2.0,0.0;;;\n  }\n }\n}\n",
                                      "   100;3;0.0,2.0,0.0;;;\n  }\n" + scaleKeys);
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, late));
    EXPECT_EQ(mesh.getAnimationData()->getAnimation(0).getStartTime(), -1.0);
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5, 5, 0), 1e-6);

    // Starting at the same time, all three lists play.
    qv_IndexFaceSet together;
    ASSERT_TRUE(readInto(together, replaced(late, "   5;3;1.0,1.0,1.0;;;", "   0;3;1.0,1.0,1.0;;;")));
    EXPECT_EQ(together.getAnimationData()->getAnimation(0).getStartTime(), 0.0);
    together.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(together.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);
}

TEST(DirectXSkin, KeySelectionAtEveryPlaceOfTheList)
{
    qv_BoneAnimation::Keys<qv_Vector> keys;
    keys.add(0.0, qv_Vector(0, 0, 0));
    keys.add(0.5, qv_Vector(0, 1, 0));
    keys.add(1e9, qv_Vector(0, 1, 5));  // 1e-8 is below the spacing of doubles there
    struct Case {
        double t;
        std::size_t first, second;
        double fraction;
    };
    const Case cases[] = {
        {-1.0, 0, 0, 0.0}, {0.000000001, 0, 0, 0.0}, {0.25, 0, 1, 0.5},       {0.5, 1, 2, 0.0},
        {5e8, 1, 2, (5e8 - 0.5) / (1e9 - 0.5)}, {1e9, 2, 2, 0.0}, {1e9 + 1, 2, 2, 0.0}, {std::nan(""), 2, 2, 0.0},
    };
    for (const Case& c : cases) {
        std::size_t first = 9, second = 9;
        double fraction = -1;
        ASSERT_TRUE(keys.select(c.t, first, second, fraction)) << c.t;
        EXPECT_EQ(first, c.first) << c.t;
        EXPECT_EQ(second, c.second) << c.t;
        EXPECT_NEAR(fraction, c.fraction, 1e-12) << c.t;
    }
    // Times out of order are searched one by one: the first key later than t closes the pair.
    qv_BoneAnimation::Keys<qv_Vector> unordered;
    for (double t : {0.0, 10.0, 5.0, 20.0}) unordered.add(t, qv_Vector(t, 0, 0));
    std::size_t first = 9, second = 9;
    double fraction = -1;
    ASSERT_TRUE(unordered.select(7.0, first, second, fraction));
    EXPECT_EQ(first, 0u);
    EXPECT_EQ(second, 1u);
    EXPECT_DOUBLE_EQ(fraction, 0.7);
    EXPECT_FALSE(qv_BoneAnimation::Keys<qv_Vector>().select(1.0, first, second, fraction));
}

TEST(DirectXSkin, ABoneWithoutAnimationFollowsItsAnimatedParent)
{
    // The animation moves the upper bone by 10 along x; the lower bone has none.
    const std::string text = replaced(replaced(fileText(xFixture("two-bones.x")), "{ Lower }", "{ Upper }"),
                                      "   100;3;0.0,2.0,0.0;;;", "   100;3;10.0,1.0,0.0;;;");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, text));
    mesh.applyAnimationTime(100);
    // At 100 the upper bone is turned by -90 degrees about z and moved to (10, 1, 0): the
    // lower bone's vertex 4, (0.5, 4) from the upper joint, goes to (10 + 4, 1 - 0.5).
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(14, 0.5, 0), 1e-6);
}

TEST(DirectXSkin, AVertexNoBoneMovesKeepsItsPosition)
{
    // The weight sets name bones no frame has: nothing moves any vertex.
    std::string text = replaced(fileText(xFixture("two-bones.x")), "\"Upper\"", "\"Gone\"");
    text = replaced(text, "\"Lower\"", "\"Away\"");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, text));
    EXPECT_EQ(mesh.getAnimationData()->getInfluenceCount(4), 0u);
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5, 5, 0), 1e-6);
}

// Weights that name a bone without a frame: that share of the vertex stays where the file
// puts it, as a bone in its bind pose would leave it, instead of being dropped (which drew
// the vertex towards the origin, out of line with its neighbours).
TEST(DirectXSkin, WeightsOfABoneWithoutAFrameKeepTheRestPosition)
{
    const std::string text =
        "xof 0303txt 0032\n"
        "Frame Arm {\n FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,1,0,1;;\n }\n}\n"
        "Mesh Skin {\n 3;\n 0;2;0;,\n 1;2;0;,\n 0;4;0;;\n 1;\n 3;0,1,2;;\n"
        " SkinWeights {\n  \"Arm\";\n  3;\n  0,1,2;\n  0.5,1.0,0.25;\n"
        "  1,0,0,0,0,1,0,0,0,0,1,0,0,-1,0,1;;\n }\n"
        " SkinWeights {\n  \"Ghost\";\n  2;\n  0,2;\n  0.5,0.75;\n"
        "  1,0,0,0,0,1,0,0,0,0,1,0,0,-3,0,1;;\n }\n}\n"
        "AnimationSet Move {\n Animation {\n  { Arm }\n  AnimationKey {\n   2;\n   2;\n"
        "   0;3;0,1,0;;,\n   10;3;4,1,0;;;\n  }\n }\n}\n";
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(readInto(mesh, text));
    mesh.applyAnimationTime(-1);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(0, 2, 0), 1e-9);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(0, 4, 0), 1e-9);
    // Arm moves by (4, 0, 0): vertex 0 half of it, vertex 1 all of it, vertex 2 a quarter.
    mesh.applyAnimationTime(10);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(2, 2, 0), 1e-9);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), qv_Vector(5, 2, 0), 1e-9);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(1, 4, 0), 1e-9);
}

TEST(DirectXSkin, TexturedMeshLoadsAndPlays)
{
    qv_Image image(64, 64);
    qv_IFSTexture shape(&image);
    ASSERT_TRUE(shape.loadDirectX(xFixture("two-bones.x"), "Arm", -1));
    qv_IndexFaceSet& mesh = *shape.getMesh();
    ASSERT_EQ(mesh.getVertexCount(), 6);
    EXPECT_EQ(mesh.getFaceCount(), 4);
    const qv_UVCoord coord = shape.getTextureCoord(1, 1);  // vertex 2: (1, 0.5) flipped
    EXPECT_FLOAT_EQ(coord.x, 1.0f);
    EXPECT_FLOAT_EQ(coord.y, 0.5f);
    shape.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(2, 2.5, 0), 1e-6);

    // Material 1 keeps the lower quad only: four vertices.
    ASSERT_TRUE(shape.loadDirectX(xFixture("two-bones.x"), "Arm", 1));
    EXPECT_EQ(mesh.getVertexCount(), 4);
    EXPECT_EQ(mesh.getFaceCount(), 2);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(2), qv_Vector(0.5, 5, 0), 1e-6);
    EXPECT_FALSE(shape.loadDirectX(xFixture("missing.x"), "Arm", -1));
    EXPECT_EQ(mesh.getVertexCount(), 4);
}

TEST(DirectXSkin, WithoutAnAnimationObjectOnlyTheMeshIsRead)
{
    RecordingMesh mesh;
    qv_DirectXParser parser(&mesh, nullptr);
    ASSERT_TRUE(parser.readFileData(fileText(xFixture("two-bones.x")), "", -1, 1));
    EXPECT_EQ(mesh.builtPositions.size(), 6u);
    qv_DirectXParser noTarget(nullptr, nullptr);
    EXPECT_FALSE(noTarget.readFileData(fileText(xFixture("two-bones.x")), "", -1, 1));
}

}  // namespace

// The DirectX and BVH readers on files written by other programs (Debian's
// assimp-testmodels). The figures checked were taken from the files' text, not from the
// readers; every test is skipped when the folder is not installed.
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/load_report.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"

#include "tests/formats/x/x_checks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string MODELS = "/usr/share/assimp/models";

#define SKIP_WITHOUT(folder)                                                                  \
    if (!std::filesystem::is_directory(MODELS + "/" + folder))                                \
    GTEST_SKIP() << MODELS << "/" << folder << " is not installed (package assimp-testmodels)"

std::string xFile(const std::string& name) { return MODELS + "/X/" + name; }
std::string bvhFile(const std::string& name) { return MODELS + "/BVH/" + name; }

std::vector<std::string> boneNames(const qv_SkinAnimation& animation)
{
    std::vector<std::string> names;
    for (std::size_t b = 0; b < animation.getBoneCount(); ++b) names.push_back(animation.getBone(b).getName());
    return names;
}

const qv_SkinBone* parentOf(const qv_SkinAnimation& animation, const qv_SkinBone& bone)
{
    for (std::size_t b = 0; b < animation.getBoneCount(); ++b) {
        if (&animation.getBone(b).getCombinedMatrix() == bone.getParentCombined()) return &animation.getBone(b);
    }
    return nullptr;
}

// The rotation of a unit quaternion (s, x, y, z), by the textbook formula.
qv_Matrix quaternionMatrix(double s, double x, double y, double z)
{
    qv_Matrix m;
    const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - s * z), 2 * (x * z + s * y)},
                            {2 * (x * y + s * z), 1 - 2 * (x * x + z * z), 2 * (y * z - s * x)},
                            {2 * (x * z - s * y), 2 * (y * z + s * x), 1 - 2 * (x * x + y * y)}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) m.m[i][j] = r[i][j];
    }
    return m;
}

using Rotation = std::array<std::array<double, 3>, 3>;

Rotation axisRotation(char axis, double degrees)
{
    const double a = degrees * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    if (axis == 'X') return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 'Y') return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

Rotation operator*(const Rotation& a, const Rotation& b)
{
    Rotation r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
        }
    }
    return r;
}

// The numbers of one line of a file (1-based line number), split by hand.
std::vector<double> lineNumbers(const std::string& path, int lineNumber)
{
    std::istringstream text(fileText(path));
    std::string line;
    for (int i = 0; i < lineNumber; ++i) std::getline(text, line);
    std::istringstream numbers(line);
    std::vector<double> out;
    for (double v; numbers >> v;) out.push_back(v);
    return out;
}

// ---- .x ----

TEST(RealDirectXFiles, SkinnedHumanInThreeMeshes)
{
    SKIP_WITHOUT("X");
    struct Case {
        const char* object;
        int vertices, triangles;
        std::size_t weightSets;
    };
    // Counts from the file: each mesh's vertex and face lines and its SkinWeights blocks; no
    // name reads all three meshes.
    for (const Case& c : {Case{"mesh_Torso", 1170, 1966, 24}, Case{"mesh_Head", 1196, 2036, 20},
                          Case{"mesh_Legs", 648, 1124, 10}, Case{"", 3014, 5126, 54}}) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.loadDirectX(xFile("BCN_Epileptic.X"), c.object, -1, 1)) << c.object;
        EXPECT_EQ(mesh.getVertexCount(), c.vertices) << c.object;
        EXPECT_EQ(mesh.getFaceCount(), c.triangles) << c.object;
        const qv_SkinAnimation& animation = *mesh.getAnimationData();
        EXPECT_EQ(animation.getSkinWeightsCount(), c.weightSets) << c.object;
        EXPECT_EQ(animation.getBoneCount(), 57u);  // 57 frames
        EXPECT_EQ(animation.getAnimationCount(), 57u);
        // Every vertex is bound, and the rest pose puts it where the file has it.
        for (int v = 0; v < mesh.getVertexCount(); ++v) {
            ASSERT_GT(animation.getInfluenceCount(static_cast<std::size_t>(v)), 0u) << v;
            const qv_Vector rest(mesh.getRestPositionArray()[static_cast<std::size_t>(v)]);
            ASSERT_LT((mesh.getVertexPosition(v) - rest).length(), 1e-5) << c.object << " vertex " << v;
        }
    }
}

TEST(RealDirectXFiles, SkinnedHumanSkeleton)
{
    SKIP_WITHOUT("X");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFile("BCN_Epileptic.X"), "mesh_Torso", -1, 1));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    const std::vector<std::string> names = boneNames(animation);
    ASSERT_GE(names.size(), 7u);
    const std::vector<std::string> first = {"Torso", "B_Root_Pelvis_L", "B_LowerPelvis", "B_Hip_Left",
                                            "B_Knee_Left", "B_Ankle_Left", "B_Toe_Left"};
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 7), first);
    const std::map<std::string, std::string> parents = {
        {"Torso", ""},  {"B_Root_Pelvis_L", ""},       {"B_Hip_Left", "B_LowerPelvis"},
        {"B_Hip_Right", "B_LowerPelvis"}, {"B_Spine1", "B_Root_Pelvis_T"}, {"B_Finger3_Left", "B_Finger2_Left"}};
    for (const auto& [bone, parent] : parents) {
        const qv_SkinBone* found = animation.findBone(bone);
        ASSERT_NE(found, nullptr) << bone;
        const qv_SkinBone* up = parentOf(animation, *found);
        EXPECT_EQ(up ? up->getName() : std::string(), parent) << bone;
    }
    // The set "B_Finger3_Left" binds 29 vertices: the 19th is 959 with weight 0.017857; its
    // offset matrix ends with the row -0.005250, -0.267845, -0.172223, 1.
    const qv_SkinWeights* finger = animation.findBone("B_Finger3_Left")->getSkinWeights();
    ASSERT_NE(finger, nullptr);
    ASSERT_EQ(finger->getCount(), 29);
    EXPECT_EQ(finger->vertexIndices[0], 722);
    EXPECT_EQ(finger->vertexIndices[18], 959);
    EXPECT_DOUBLE_EQ(finger->weights[18], 0.017857);
    EXPECT_DOUBLE_EQ(finger->offsetMatrix.m[1][3], -0.267845);
    EXPECT_DOUBLE_EQ(finger->offsetMatrix.m[1][0], 0.689925);
}

TEST(RealDirectXFiles, SkinnedHumanPoseAtAKeyTime)
{
    SKIP_WITHOUT("X");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFile("BCN_Epileptic.X"), "", -1, 1));
    qv_SkinAnimation& animation = *mesh.getAnimationData();
    // B_Root_Pelvis_L, a root frame: one rotation key (w, x, y, z) = (0.529746, 0.468369,
    // -0.529746, 0.468369), kept as (-w, x, y, z); position keys (-0, 0.038155, 0.129130) at 0
    // and (-0, 0.038643, 0.129130) at 160; one scale key (1, 1, 1). At 80: halfway.
    animation.setTime(80);
    qv_Matrix expected = quaternionMatrix(-0.529746, 0.468369, -0.529746, 0.468369);
    expected.m[0][3] = 0.0;
    expected.m[1][3] = (0.038155 + 0.038643) / 2;
    expected.m[2][3] = 0.129130;
    expectMatrixNear(animation.findBone("B_Root_Pelvis_L")->getCombinedMatrix(), expected, 1e-6);

    // The torso's first key turns it as its frame matrix does: at time 0 the animation
    // gives the frame's own placement.
    animation.setTime(0);
    const qv_SkinBone& torso = *animation.findBone("Torso");
    expectMatrixNear(torso.getCombinedMatrix(), torso.getFrameMatrix(), 1e-6);
}

TEST(RealDirectXFiles, SkinnedHumanMovesAsAFigure)
{
    SKIP_WITHOUT("X");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFile("BCN_Epileptic.X"), "", -1, 1));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    // Vertices bound to one bone alone move rigidly with it: their distances stay.
    std::map<const qv_SkinBone*, std::vector<int>> rigid;
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const std::size_t i = static_cast<std::size_t>(v);
        if (animation.getInfluenceCount(i) == 1 && animation.getInfluence(i, 0).weight > 0.999999) {
            rigid[animation.getInfluence(i, 0).bone].push_back(v);
        }
    }
    ASSERT_GE(rigid.size(), 5u);
    std::vector<qv_Vector> rest;
    for (int v = 0; v < mesh.getVertexCount(); ++v) rest.push_back(mesh.getVertexPosition(v));
    for (double t : {2000.0, 5000.0, 9000.0}) {
        mesh.applyAnimationTime(t);
        double moved = 0;
        for (const auto& [bone, vertices] : rigid) {
            const int a = vertices.front();
            for (int b : vertices) {
                const double before = (rest[static_cast<std::size_t>(b)] - rest[static_cast<std::size_t>(a)]).length();
                const double after = (mesh.getVertexPosition(b) - mesh.getVertexPosition(a)).length();
                ASSERT_NEAR(after, before, 1e-5) << bone->getName() << " at " << t;
            }
            moved = std::max(moved, (mesh.getVertexPosition(a) - rest[static_cast<std::size_t>(a)]).length());
        }
        EXPECT_GT(moved, 0.05) << "the figure moves at " << t;
    }
}

TEST(RealDirectXFiles, OtherTextFiles)
{
    SKIP_WITHOUT("X");
    struct Case {
        const char* file;
        int vertices, triangles;
        std::size_t bones, weightSets, animations;
    };
    const Case cases[] = {
        // Two of the four bones its skin names are missing from its hierarchy (see its notes).
        {"anim_test.x", 1720, 840, 4, 4, 4},
        {"Testwuson.X", 3205, 3732, 39, 37, 117},  // three animation sets of 39
        {"kwxport_test_cubewithvcolors.x", 24, 12, 1, 1, 0},
        {"test.x", 24, 12, 1, 1, 0},
        {"test_cube_text.x", 24, 12, 2, 1, 0},
    };
    for (const Case& c : cases) {
        qv_IndexFaceSet mesh;
        ASSERT_TRUE(mesh.loadDirectX(xFile(c.file), "", -1, 1)) << c.file;
        EXPECT_EQ(mesh.getVertexCount(), c.vertices) << c.file;
        EXPECT_EQ(mesh.getFaceCount(), c.triangles) << c.file;
        const qv_SkinAnimation& animation = *mesh.getAnimationData();
        EXPECT_EQ(animation.getBoneCount(), c.bones) << c.file;
        EXPECT_EQ(animation.getSkinWeightsCount(), c.weightSets) << c.file;
        EXPECT_EQ(animation.getAnimationCount(), c.animations) << c.file;
    }
}

// anim_test.x binds its cylinder to four bones, two of which have no frame (its notes say the
// exporter lost them). Their share of each vertex stays in place: the cylinder keeps its
// shape at rest, and the centre of its top cap (vertex 1662, all its weight on the lost
// bones) stays joined to its rim while the tube bends, instead of standing out as a spike.
TEST(RealDirectXFiles, BonesWithoutFramesLeaveNoSpike)
{
    SKIP_WITHOUT("X");
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFile("anim_test.x"), "", -1, 1));
    ASSERT_EQ(mesh.getVertexCount(), 1720);
    // At rest within 0.07 of where the file puts them: the file's offset matrices undo its
    // frames only to about that (joint1's frame places it at y -4.795322, its offset at
    // 4.792903). Dropping the lost bones' share moved them by up to 5.
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        const qv_Vector rest(mesh.getRestPositionArray()[static_cast<std::size_t>(v)]);
        ASSERT_LT((mesh.getVertexPosition(v) - rest).length(), 0.07) << "vertex " << v << " at rest";
    }
    // The cap's centre and its rim: the longest edge from the centre, at rest about 1.
    auto longestEdgeFromCap = [&] {
        double longest = 0;
        for (int f = 0; f < mesh.getFaceCount(); ++f) {
            for (int k = 0; k < 3; ++k) {
                if (mesh.getFaceVertex(f, k) != 1662) continue;
                for (int j = 0; j < 3; ++j) {
                    const qv_Vector d = mesh.getVertexPosition(mesh.getFaceVertex(f, j)) - mesh.getVertexPosition(1662);
                    longest = std::max(longest, d.length());
                }
            }
        }
        return longest;
    };
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1662), qv_Vector(0, 5, 0), 1e-6);
    EXPECT_NEAR(longestEdgeFromCap(), 1.0, 1e-3);
    for (double t : {1.0, 5.4, 6.58, 7.7, 12.0, 24.0}) {
        mesh.applyAnimationTime(t);
        EXPECT_LT(longestEdgeFromCap(), 1.5) << "at " << t;
    }
}

TEST(RealDirectXFiles, ACutFileFailsAndTellsWhichBlockItEndsIn)
{
    SKIP_WITHOUT("X");
    const std::string whole = fileText(xFile("anim_test.x"));
    struct Cut {
        int lines;  // the lines kept
        const char* reason;
    };
    // Block lines from the file: the mesh opens at 10, its normals at 2573, its DeclData at
    // 9437, the frame joint1 at 33350 and its matrix at 33351, the animation set at 33365.
    const Cut cuts[] = {
        {3000, "the file ends inside the MeshNormals block opened at line 2573"},
        {10000, "the file ends inside the DeclData block opened at line 9437"},
        {33348, "the file ends inside the Frame block opened at line 6"},
        {33352, "the file ends inside the FrameTransformMatrix block opened at line 33351"},
        {33452, "the file ends inside the AnimationSet block opened at line 33365"},
        {33500, "the file ends inside an AnimationKey"},
    };
    for (const Cut& cut : cuts) {
        std::size_t end = 0;
        for (int i = 0; i < cut.lines; ++i) end = whole.find('\n', end) + 1;
        qv_IndexFaceSet mesh;
        qv_LoadReport report;
        qv_DirectXParser parser(&mesh, mesh.getAnimationData());
        parser.setReport(&report);
        EXPECT_FALSE(parser.readFileData(whole.substr(0, end), "", -1, 1)) << cut.lines;
        EXPECT_EQ(report.reason, cut.reason) << cut.lines;
        EXPECT_EQ(report.line, cut.lines);
        EXPECT_EQ(mesh.getVertexCount(), 0) << cut.lines;
    }
}

TEST(RealDirectXFiles, CubeFollowsItsFrameAndItsMaterials)
{
    SKIP_WITHOUT("X");
    // The cube spans y 0 ... 0.984252 in its mesh; its frame moves it by -0.492126.
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFile("kwxport_test_cubewithvcolors.x"), "Box01", -1, 1));
    double low = 1e9, high = -1e9;
    for (int v = 0; v < mesh.getVertexCount(); ++v) {
        low = std::min(low, mesh.getVertexPosition(v).y);
        high = std::max(high, mesh.getVertexPosition(v).y);
    }
    EXPECT_NEAR(low, -0.492126, 1e-6);
    EXPECT_NEAR(high, 0.492126, 1e-6);
    // Its material list: two faces of material 0, two of 1, eight of 2.
    for (const auto& [material, triangles] : std::map<int, int>{{0, 2}, {1, 2}, {2, 8}}) {
        qv_IndexFaceSet part;
        ASSERT_TRUE(part.loadDirectX(xFile("kwxport_test_cubewithvcolors.x"), "", material, 1));
        EXPECT_EQ(part.getFaceCount(), triangles) << material;
    }
}

TEST(RealDirectXFiles, BinaryAndCompressedFilesFail)
{
    SKIP_WITHOUT("X");
    for (const char* file : {"test_cube_binary.x", "test_cube_compressed.x", "fromtruespace_bin32.x"}) {
        EXPECT_FALSE(qv_DirectXParser::checkHeader(fileText(xFile(file)))) << file;
        qv_IndexFaceSet mesh;
        EXPECT_FALSE(mesh.loadDirectX(xFile(file), "", -1, 1)) << file;
        EXPECT_EQ(mesh.getVertexCount(), 0) << file;
    }
}

// ---- BVH ----

TEST(RealBVHFiles, HierarchyAndMotionCounts)
{
    SKIP_WITHOUT("BVH");
    struct Case {
        const char* file;
        int joints, channels, frames;
        double frameTime;
    };
    // Joints: the ROOT, JOINT and End Site lines; channels: the sums of the CHANNELS counts.
    const Case cases[] = {
        {"01_01.bvh", 38, 96, 2752, 0.0083333},
        {"01_03.bvh", 38, 96, 4511, 0.0083333},
        {"Boxing_Toes.bvh", 26, 66, 3069, 0.01},
    };
    for (const Case& c : cases) {
        qv_BVHMotion motion;
        ASSERT_TRUE(motion.readBVHFile(bvhFile(c.file))) << c.file;
        EXPECT_EQ(motion.getJointCount(), c.joints) << c.file;
        EXPECT_EQ(motion.getChannelCount(), c.channels) << c.file;
        EXPECT_EQ(motion.getFrameCount(), c.frames) << c.file;
        EXPECT_DOUBLE_EQ(motion.getFrameTime(), c.frameTime) << c.file;
        EXPECT_EQ(motion.getJointName(0), "Hips") << c.file;
        ASSERT_NE(motion.getJointModel("Hips"), nullptr) << c.file;
    }
}

TEST(RealBVHFiles, PoseOfAFrameFromItsNumbers)
{
    SKIP_WITHOUT("BVH");
    struct Case {
        const char* file;
        int motionLine;  // the line of "MOTION"
        const char* joint;
        int firstChannel;
        const char* order;
        const char* parent;
    };
    const Case cases[] = {
        // Hips (6 channels), LHipJoint (3), then LeftUpLeg: Z, Y, X.
        {"01_01.bvh", 185, "LeftUpLeg", 9, "ZYX", "LHipJoint"},
        // Hips (6), Ab (3), then Chest: Z, X, Y.
        {"Boxing_Toes.bvh", 127, "Chest", 9, "ZXY", "Ab"},
    };
    for (const Case& c : cases) {
        qv_BVHMotion motion;
        ASSERT_TRUE(motion.readBVHFile(bvhFile(c.file)));
        const int frame = 100;
        const std::vector<double> values = lineNumbers(bvhFile(c.file), c.motionLine + 3 + frame);
        ASSERT_EQ(values.size(), static_cast<std::size_t>(motion.getChannelCount()));
        motion.setFrame(frame);
        // The root stands at its three position values.
        const qv_Model& hips = *motion.getJointModel("Hips");
        EXPECT_VECTOR_NEAR(hips.getPosition(), qv_Vector(values[0], values[1], values[2]), 1e-12);
        // The joint is turned by its three rotations in file order.
        const qv_Model& joint = *motion.getJointModel(c.joint);
        EXPECT_EQ(joint.getParent(), motion.getJointModel(c.parent));
        Rotation expected = axisRotation(c.order[0], values[c.firstChannel]) *
                            axisRotation(c.order[1], values[c.firstChannel + 1]) *
                            axisRotation(c.order[2], values[c.firstChannel + 2]);
        const qv_RigidMatrix m = joint.getMatrix();
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], 1e-9) << c.file << " " << i << j;
        }
    }
}

}  // namespace

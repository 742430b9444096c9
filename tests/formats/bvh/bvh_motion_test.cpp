/*
 * Checks that BVH text becomes joints, channels and frames, that playing a frame poses one model
 * per joint, and that the same motion can drive the bones of a skinned mesh. Most tests start from
 * the three-joint fixture and change one piece of its text, so the numbers they expect come from
 * that file. A read comes first; after it setFrame or nextFrame moves the joint models, while a
 * mesh given the motion moves only at its next applyAnimationTime. Expected turns are built from
 * the small matrix helpers here and not from the toolkit's own math.
 */
#include "qvtoolkit/formats/bvh/bvh_motion.h"
#include "qvtoolkit/formats/x/directx_parser.h"
#include "qvtoolkit/math/matrix.h"
#include "qvtoolkit/scene/model.h"
#include "qvtoolkit/shape/index_face_set.h"
#include "qvtoolkit/shape/skin_animation.h"

#include "tests/formats/x/x_checks.h"
#include "tests/support/bvh_text.h"
#include "tests/support/mesh_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>

namespace {

using Rotation = std::array<std::array<double, 3>, 3>;

// Rotations written out by hand (right-handed, degrees), independent of the toolkit's.
Rotation axisRotation(int axis, double degrees)
{
    const double a = degrees * 3.141592653589793 / 180.0, c = std::cos(a), s = std::sin(a);
    if (axis == 0) return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
    if (axis == 1) return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

// The product applies the right factor first to a column vector, so a * b turns by b and then by
// a. Chains written in channel order below rely on this.
Rotation operator*(const Rotation& a, const Rotation& b)
{
    // The braces set all nine entries to 0, which the summing with += needs.
    Rotation r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
        }
    }
    return r;
}

// The rotation part of the joint model's own placement.
void expectOrientation(const qv_Model& model, const Rotation& expected, double tolerance = 1e-9)
{
    // Only the 3 by 3 turn is compared, so a wrong position does not show here; the tests check
    // positions on their own.
    const qv_RigidMatrix m = model.getMatrix();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(m.m[i][j], expected[i][j], tolerance) << i << ", " << j;
    }
}

const Rotation IDENTITY = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
// These are the axis numbers axisRotation takes. A rotation channel's type is its axis plus 3.
enum { X = 0, Y = 1, Z = 2 };

bool readText(qv_BVHMotion& motion, const std::string& text) { return motion.readBVHData(text); }

std::string threeJoints() { return fileText(bvhFixture("three-joints.bvh")); }

// ---- the hierarchy ----

TEST(BVHHierarchy, JointsChannelsAndTheirModels)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(motion.readBVHFile(bvhFixture("three-joints.bvh")));
    ASSERT_EQ(motion.getJointCount(), 5);
    // Joints are numbered in the order the file names them, a parent before its children. End
    // sites count as joints too, which makes five out of three named ones.
    const char* names[] = {"Hips", "Chest", "End Site", "Leg", "End Site"};
    // 0 is the root, 1 an inner joint and 2 an end site.
    const int kinds[] = {0, 1, 2, 1, 2};
    const int parents[] = {-1, 0, 1, 0, 3};
    for (int j = 0; j < 5; ++j) {
        EXPECT_EQ(motion.getJointName(j), names[j]);
        EXPECT_EQ(motion.getJointKind(j), kinds[j]);
        qv_Model* parent = motion.getJointModelAt(j)->getParent();
        EXPECT_EQ(parent, parents[j] < 0 ? nullptr : motion.getJointModelAt(parents[j])) << j;
        // The joint models carry placement only; no shape hangs on them.
        EXPECT_EQ(motion.getJointModelAt(j)->getShape(), nullptr);
    }
    EXPECT_VECTOR_NEAR(motion.getOffset(3), qv_Vector(1, -1, 0), 1e-9);
    EXPECT_VECTOR_NEAR(motion.getOffset(4), qv_Vector(0, -4, 0), 1e-9);
    EXPECT_EQ(motion.getJointModel("Leg"), motion.getJointModelAt(3));
    // Finding a model by name leaves out end sites, whose shared name could not tell them apart,
    // and it minds upper and lower case.
    EXPECT_EQ(motion.getJointModel("End Site"), nullptr);
    EXPECT_EQ(motion.getJointModel("leg"), nullptr);
    // Before any frame the models stand at their offsets.
    EXPECT_VECTOR_NEAR(motion.getJointModelAt(3)->getPosition(), qv_Vector(1, -1, 0), 1e-9);

    ASSERT_EQ(motion.getChannelCount(), 12);
    const int channelJoints[] = {0, 0, 0, 0, 0, 0, 1, 1, 1, 3, 3, 3};
    // Types 0 to 2 are the x, y and z positions and 3 to 5 the x, y and z rotations. The run 5, 3,
    // 4 is thus the file's order Zrotation, Xrotation, Yrotation, kept as written and not sorted.
    const int channelTypes[] = {0, 1, 2, 5, 3, 4, 5, 3, 4, 5, 3, 4};
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(motion.getChannelJoint(c), channelJoints[c]) << c;
        EXPECT_EQ(motion.getChannelType(c), channelTypes[c]) << c;
    }
    EXPECT_EQ(motion.getFrameCount(), 3);
    EXPECT_DOUBLE_EQ(motion.getFrameTime(), 0.0333333);
    EXPECT_EQ(motion.getCurrentFrame(), 0);
}

TEST(BVHHierarchy, ChannelsComeInAnyOrderAndOnlyTheirNamesCount)
{
    // The comma stuck to Xrotation does not keep it from reading as type 3. The line also carries
    // a seventh word, in lower case, beyond the six channels it announces.
    const std::string text = replaced(threeJoints(), "CHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation",
                                      "CHANNELS 6 Zrotation Yposition Xrotation, Zposition Xposition Yrotation xrotation");
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, text));
    const int types[] = {5, 1, 3, 2, 0, 4};
    for (int c = 0; c < 6; ++c) EXPECT_EQ(motion.getChannelType(c), types[c]) << c;
    // Frame 1 gives 1, 10, 0, 90, 30, 0 in that order: z rotation 1, y 10, x rotation 0,
    // z 90, x 30.
    EXPECT_VECTOR_NEAR(motion.getPosition(0, 1), qv_Vector(30, 10, 90), 1e-9);
}

// ---- frames ----

TEST(BVHFrames, PositionsAnglesAndSmallValues)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    // The root's position channels replace its offset; the other joints keep theirs.
    EXPECT_VECTOR_NEAR(motion.getPosition(0, 1), qv_Vector(1, 10, 0), 0);
    // The chest has rotation channels only, so its position in a frame is its offset. The
    // tolerance of 0 asks for exactly the numbers in the text.
    EXPECT_VECTOR_NEAR(motion.getPosition(1, 1), qv_Vector(0, 5, 0), 0);
    EXPECT_VECTOR_NEAR(motion.getPosition(2, 2), qv_Vector(0, 3, 0), 0);
    // A value below 1e-8 is stored as 0.
    EXPECT_EQ(motion.getPosition(0, 2).z, 0.0);
    // Outside the frames: the offset and no turn.
    EXPECT_VECTOR_NEAR(motion.getPosition(1, 3), qv_Vector(0, 5, 0), 0);
    // With three frames the valid numbers are 0 to 2; -1 here and 3 above are the nearest ones
    // outside.
    const qv_Angle none = motion.getAngle(1, -1);
    EXPECT_EQ(none.h, 0.0);
    EXPECT_EQ(none.p, 0.0);
    EXPECT_EQ(none.b, 0.0);

    // The models show the frames: R(first channel) x R(second) x R(third).
    motion.setFrame(1);
    // The reference stays good while frames change, because setFrame moves the existing models and
    // makes no new ones.
    const qv_Model& hips = *motion.getJointModelAt(0);
    EXPECT_VECTOR_NEAR(hips.getPosition(), qv_Vector(1, 10, 0), 1e-12);
    expectOrientation(hips, axisRotation(Z, 90) * axisRotation(X, 30) * axisRotation(Y, 0));
    expectOrientation(*motion.getJointModelAt(1), axisRotation(Y, 45));
    expectOrientation(*motion.getJointModelAt(3), IDENTITY);
    motion.setFrame(2);
    expectOrientation(*motion.getJointModelAt(1), axisRotation(Z, 0) * axisRotation(X, -30) * axisRotation(Y, 20));
    expectOrientation(*motion.getJointModelAt(3), axisRotation(Z, 10));
    // End sites never turn.
    expectOrientation(*motion.getJointModelAt(4), IDENTITY);
    // World placement composes along the joints: the chest's end at frame 1.
    motion.setFrame(1);
    const qv_Vector end = motion.getJointModelAt(2)->getWorldPosition();
    // Hips at (1, 10, 0) turned by Rz(90) Rx(30); the chest adds (0, 5, 0), then Ry(45) and
    // (0, 3, 0): (0, 8, 0) in the hips' frame.
    const Rotation r = axisRotation(Z, 90) * axisRotation(X, 30);
    // The chest's Ry(45) leaves (0, 3, 0) alone, since that lies on the y axis, and the hips' own
    // y turn is 0 in this frame. The second column of r times 8 is about (-6.93, 0, 4), which puts
    // the end near (-5.93, 10, 4).
    EXPECT_VECTOR_NEAR(end, qv_Vector(1 + r[0][1] * 8, 10 + r[1][1] * 8, r[2][1] * 8), 1e-9);
}

TEST(BVHFrames, NextFrameAppliesThenAdvancesAndWraps)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    qv_Model& hips = *motion.getJointModelAt(0);
    // The answer is the frame that comes next, not the one just applied: the first call shows
    // frame 0 and returns 1.
    EXPECT_EQ(motion.nextFrame(), 1);
    EXPECT_VECTOR_NEAR(hips.getPosition(), qv_Vector(0, 10, 0), 0);
    EXPECT_EQ(motion.nextFrame(), 2);
    EXPECT_VECTOR_NEAR(hips.getPosition(), qv_Vector(1, 10, 0), 0);
    // On the last frame: it is applied and the frame wraps to 0.
    EXPECT_EQ(motion.nextFrame(), 0);
    EXPECT_VECTOR_NEAR(hips.getPosition(), qv_Vector(2, 10, 0), 0);
    EXPECT_EQ(motion.getCurrentFrame(), 0);
}

TEST(BVHFrames, SetFrameClampsToTheFrames)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    qv_Model& hips = *motion.getJointModelAt(0);
    struct Case {
        int frame;
        int applied;
    };
    // In the fixture the hips' x position equals the frame number, so it tells which frame was
    // really applied. 3 is the first number past the end and gives frame 2; unlike nextFrame,
    // setFrame does not wrap.
    for (const Case& c : {Case{-3, 0}, Case{1, 1}, Case{99, 2}, Case{3, 2}}) {
        motion.setFrame(c.frame);
        EXPECT_EQ(motion.getCurrentFrame(), c.applied) << c.frame;
        EXPECT_EQ(hips.getPosition().x, c.applied) << c.frame;
    }
}

TEST(BVHFrames, WithoutFramesNothingPlays)
{
    qv_BVHMotion motion;
    // The three frame lines stay in the text, and lines beyond the declared count do not make the
    // read fail.
    ASSERT_TRUE(readText(motion, replaced(threeJoints(), "Frames: 3", "Frames: 0")));
    EXPECT_EQ(motion.getFrameCount(), 0);
    EXPECT_EQ(motion.nextFrame(), 0);
    // With no frame to clamp to, the call leaves the current frame at 0 and the models at their
    // offsets.
    motion.setFrame(2);
    EXPECT_EQ(motion.getCurrentFrame(), 0);
    EXPECT_VECTOR_NEAR(motion.getJointModelAt(3)->getPosition(), qv_Vector(1, -1, 0), 0);
}

TEST(BVHFrames, NonNumbersReadAsZeroAndExtraValuesAreIgnored)
{
    const std::string text = replaced(threeJoints(), "1.0 10.0 0.0 90.0", "abc 10.0 0.0 90.0");
    qv_BVHMotion motion;
    // Both changes fall on the line of frame 1. "abc" stands where x was 1, so x becomes 0; the
    // twelve channels take the first twelve values and 7 8 9 are left over. A number too large for
    // a double is treated differently: it fails the read, as the failure cases show.
    ASSERT_TRUE(readText(motion, replaced(text, "0.0 0.0 45.0 0.0 0.0 0.0\n", "0.0 0.0 45.0 0.0 0.0 0.0 7 8 9\n")));
    EXPECT_VECTOR_NEAR(motion.getPosition(0, 1), qv_Vector(0, 10, 0), 0);
}

// ---- failures ----

TEST(BVHFailures, EveryIncompleteOrBadFileFailsAndResets)
{
    const std::string good = threeJoints();
    // The root and MAX_JOINTS end sites make exactly one joint more than the limit.
    std::string tooMany = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (std::size_t j = 0; j < qv_BVHMotion::MAX_JOINTS; ++j) tooMany += "End Site\n{\nOFFSET 0 0 0\n}\n";
    tooMany += "MOTION\nFrames: 0\nFrame Time: 0.01\n";
    // No closing brace ever leads back to a parent, so each JOINT goes below the one before and
    // the last lies MAX_DEPTH levels under the root.
    std::string tooDeep = "HIERARCHY\nROOT R\nOFFSET 0 0 0\nCHANNELS 0\n";
    for (std::size_t j = 0; j < qv_BVHMotion::MAX_DEPTH; ++j) tooDeep += "JOINT J\nOFFSET 0 0 0\nCHANNELS 0\n";
    tooDeep += "MOTION\nFrames: 0\nFrame Time: 0.01\n";
    struct Case {
        const char* what;
        std::string text;
    };
    // Each text breaks one thing only. The short frame line, for example, loses one 0.0 at the end
    // of frame 0 and holds eleven values for twelve channels. The second hierarchy and the second
    // motion follow a complete file, so they fail a read whose first part is good.
    const Case cases[] = {
        {"an empty file", ""},
        {"no motion", good.substr(0, good.find("MOTION"))},
        {"a joint without OFFSET before the end", "HIERARCHY\nROOT Hips\n{\n"},
        {"a joint without CHANNELS before the end", "HIERARCHY\nROOT Hips\n{\nOFFSET 0 0 0\n"},
        {"no Frames line", replaced(good, "Frames: 3", "Count: 3")},
        {"no Frame Time line", replaced(good, "Frame Time", "Frame Span")},
        {"more frames than lines", replaced(good, "Frames: 3", "Frames: 4")},
        {"a negative frame count", replaced(good, "Frames: 3", "Frames: -1")},
        {"a frame line with fewer values than channels", replaced(good, " 0.0 0.0 0.0\n1.0", " 0.0 0.0\n1.0")},
        {"a value too large for a double", replaced(good, "1.0 10.0", "1e999 10.0")},
        {"an offset too large for a double", replaced(good, "OFFSET 1.0", "OFFSET 1e999")},
        {"a frame time too large for a double", replaced(good, "0.0333333", "1e400")},
        {"a second hierarchy", good + "HIERARCHY\nROOT Other\n{\nOFFSET 0 0 0\nCHANNELS 0\n}\nMOTION\n"},
        {"a second motion", good + "MOTION\nFrames: 0\nFrame Time: 0.1\n"},
        {"more joints than the limit", tooMany},
        {"deeper nesting than the limit", tooDeep},
    };
    for (const Case& c : cases) {
        qv_BVHMotion motion;
        // A good read and a frame other than 0 come first; otherwise the checks below would also
        // pass if a failed read left the old content standing.
        ASSERT_TRUE(readText(motion, good));
        motion.setFrame(2);
        EXPECT_FALSE(readText(motion, c.text)) << c.what;
        EXPECT_EQ(motion.getJointCount(), 0) << c.what;
        EXPECT_EQ(motion.getChannelCount(), 0) << c.what;
        EXPECT_EQ(motion.getFrameCount(), 0) << c.what;
        EXPECT_EQ(motion.getCurrentFrame(), 0) << c.what;
        // 0.033 is the frame time of a motion without data. The fixture's 0.0333333 would show
        // that the old value had survived.
        EXPECT_EQ(motion.getFrameTime(), 0.033) << c.what;
        EXPECT_EQ(motion.getJointModel("Hips"), nullptr) << c.what;
    }
    qv_BVHMotion missing;
    EXPECT_FALSE(missing.readBVHFile(bvhFixture("missing.bvh")));
}

TEST(BVHFailures, LimitsThemselvesAreRead)
{
    std::string text = "HIERARCHY\nROOT R\n{\nOFFSET 0 0 0\nCHANNELS 1 Xrotation\n";
    // Counting starts at 1 because the root already takes one place, so the joints reach the limit
    // exactly.
    for (std::size_t j = 1; j < qv_BVHMotion::MAX_JOINTS; ++j) text += "End Site\n{\nOFFSET 0 0 0\n}\n";
    text += "MOTION\nFrames: 1\nFrame Time: 0.01\n5\n";
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, text));
    EXPECT_EQ(static_cast<std::size_t>(motion.getJointCount()), qv_BVHMotion::MAX_JOINTS);
    motion.setFrame(0);
    // The root's single channel takes the only value of the only frame line, 5 degrees about x.
    expectOrientation(*motion.getJointModelAt(0), axisRotation(X, 5));
}

TEST(BVHFailures, ResetEmptiesEverything)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    motion.setFrame(2);
    motion.reset();
    EXPECT_EQ(motion.getJointCount(), 0);
    EXPECT_EQ(motion.getFrameCount(), 0);
    EXPECT_EQ(motion.getCurrentFrame(), 0);
    EXPECT_EQ(motion.getFrameTime(), 0.033);
    EXPECT_EQ(motion.getJointModel("Hips"), nullptr);
    EXPECT_TRUE(motion.makeBoneAnimations().empty());
}

// ---- conversion to a skinned mesh's animation ----

TEST(BVHConversion, OneAnimationPerJointWithKeysAtWholeMilliseconds)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    // The animations follow the joint order with the end sites left out, so the leg, joint 3, is
    // animation 2.
    const auto animations = motion.makeBoneAnimations();
    ASSERT_EQ(animations.size(), 3u);  // end sites have none
    EXPECT_EQ(animations[0]->boneName, "Hips");
    EXPECT_EQ(animations[2]->boneName, "Leg");
    const qv_BoneAnimation& hips = *animations[0];
    ASSERT_EQ(hips.positionKeys.size(), 3u);
    ASSERT_EQ(hips.rotationKeys.size(), 3u);
    ASSERT_EQ(hips.scaleKeys.size(), 3u);
    // 0.0333333 s is 33 whole milliseconds: frame f at (f + 1) x 33.
    for (std::size_t f = 0; f < 3; ++f) {
        // Frame 0 does not sit at time 0: the keys are at 33, 66 and 99.
        EXPECT_EQ(hips.positionKeys.time(f), 33.0 * (f + 1));
        EXPECT_EQ(hips.rotationKeys.time(f), 33.0 * (f + 1));
        // BVH channels hold positions and rotations only, so the scale is 1 in each key.
        EXPECT_VECTOR_NEAR(hips.scaleKeys.value(f), qv_Vector(1, 1, 1), 0);
    }
    EXPECT_VECTOR_NEAR(hips.positionKeys.value(1), qv_Vector(1, 10, 0), 0);
    qv_Quaternion expected;
    // Frame 1 of the hips is turned into a quaternion the same way and compared without a
    // tolerance.
    expected.setAngle(motion.getAngle(0, 1));
    EXPECT_TRUE(hips.rotationKeys.value(1) == expected);
    EXPECT_DOUBLE_EQ(hips.getStartTime(), 33.0);
}

TEST(BVHConversion, LongFrameTimesPlayAtTheirOwnKeyTimes)
{
    // 83333 s a frame: keys 83,333,000 ms apart, where 1e-8 is below the spacing of doubles.
    qv_BVHMotion motion;
    // At 83,333,000 neighbouring doubles lie about 1.5e-8 apart, and at 249,999,000 about 3e-8. A
    // time comparison with a fixed margin of 1e-8 would therefore accept only equal values here.
    ASSERT_TRUE(readText(motion, replaced(threeJoints(), "Frame Time: 0.0333333", "Frame Time: 83333")));
    qv_SkinAnimation skeleton;
    // One bone is enough: the motion's animations for the chest and the leg find no bone of their
    // name.
    skeleton.addBone("Hips", qv_Matrix(), nullptr);
    skeleton.setBVHMotion(&motion);
    for (int frame = 0; frame < 3; ++frame) {
        skeleton.setTime((frame + 1) * 83333000.0);
        // The hips' x position is 0, 1 and 2 in the three frames, so picking a neighbouring key
        // would be off by a whole unit.
        EXPECT_NEAR(skeleton.getBone(0).getCombinedMatrix().m[0][3], frame, 1e-9) << frame;
    }
}

TEST(BVHConversion, AJointWithoutChannelsGetsOneKey)
{
    qv_BVHMotion motion;
    // The leg has no channels.
    ASSERT_TRUE(readText(motion, replaced(threeJoints(), "CHANNELS 3 Zrotation Xrotation Yrotation\n\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0.0 -4.0",
                                          "CHANNELS 0\n\t\tEnd Site\n\t\t{\n\t\t\tOFFSET 0.0 -4.0")));
    // The frame lines still hold twelve values; the leg's three are ignored.
    const auto animations = motion.makeBoneAnimations();
    // The leg still gets an animation, only with a single key instead of one per frame. That key
    // sits at the time of frame 0 and holds the joint's offset and no turn.
    ASSERT_EQ(animations.size(), 3u);
    const qv_BoneAnimation& leg = *animations[2];
    ASSERT_EQ(leg.positionKeys.size(), 1u);
    EXPECT_EQ(leg.positionKeys.time(0), 33.0);
    EXPECT_VECTOR_NEAR(leg.positionKeys.value(0), qv_Vector(1, -1, 0), 0);
    EXPECT_EQ(leg.rotationKeys.value(0).s, 1.0);
}

// A skinned mesh whose frames carry the motion's joint names: Hips at the origin, Chest 5
// above. One vertex on each bone; the weight sets' offsets undo the bones' rest places.
const char* const SKINNED =
    "xof 0302txt 0032\n"
    "Frame Hips {\n FrameTransformMatrix {\n 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n }\n"
    " Frame Chest {\n  FrameTransformMatrix {\n  1,0,0,0,0,1,0,0,0,0,1,0,0,5,0,1;;\n  }\n }\n"
    " Mesh Body {\n 3;\n 1;0;0;, 0;6;0;, 0;0;1;;\n 1;\n 3;0,1,2;;\n"
    "  SkinWeights {\n \"Hips\";\n 2;\n 0,2;\n 1,1;\n 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\n  }\n"
    "  SkinWeights {\n \"Chest\";\n 1;\n 1;\n 1;\n 1,0,0,0,0,1,0,0,0,0,1,0,0,-5,0,1;;\n  }\n }\n}\n";

TEST(BVHConversion, AMotionDrivesASkinnedMeshAsItDrivesTheJointModels)
{
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    qv_IndexFaceSet mesh;
    // The parser fills the mesh and the mesh's own animation data in one read, so the skeleton is
    // in place when setBVHMotion looks for bones by name.
    qv_DirectXParser parser(&mesh, mesh.getAnimationData());
    ASSERT_TRUE(parser.readFileData(SKINNED, "", -1, 1));
    mesh.applyAnimationTime(-1);
    mesh.setBVHMotion(&motion);
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    // The leg's animation is counted although this skeleton has no bone for it.
    EXPECT_EQ(animation.getAnimationCount(), 3u);
    EXPECT_EQ(animation.findBone("Chest")->getAnimation(), &animation.getAnimation(1));
    // Nothing moves before the next applyAnimationTime.
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), qv_Vector(0, 6, 0), 1e-6);

    for (int frame = 0; frame < 3; ++frame) {
        motion.setFrame(frame);
        // Frame f has its key at (f + 1) x 33, so both sides show the same frame and no blending
        // between keys comes in.
        mesh.applyAnimationTime(33.0 * (frame + 1));
        // The chest's vertex sits 1 above the chest joint; the hips' vertex at (1, 0, 0).
        const qv_Matrix chest = motion.getJointModel("Chest")->getWorldMatrix();
        const qv_Matrix hips = motion.getJointModel("Hips")->getWorldMatrix();
        // In the chest's frame the vertex is at (0, 6 - 5, 0) = (0, 1, 0), so its place in the
        // world is the second column of the joint's matrix plus the fourth. The hips' vertex at
        // (1, 0, 0) takes the first column in the same way.
        EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), qv_Vector(chest.m[0][1] + chest.m[0][3], chest.m[1][1] + chest.m[1][3], chest.m[2][1] + chest.m[2][3]), 1e-5);
        EXPECT_VECTOR_NEAR(mesh.getVertexPosition(0), qv_Vector(hips.m[0][0] + hips.m[0][3], hips.m[1][0] + hips.m[1][3], hips.m[2][0] + hips.m[2][3]), 1e-5);
    }
    // Before the first key (33 ms) the skeleton is in its rest pose.
    mesh.applyAnimationTime(10);
    // Holding the first key instead would lift the hips to y = 10, so the unmoved vertex tells the
    // rest pose from frame 0.
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(1), qv_Vector(0, 6, 0), 1e-6);
    // Halfway between frames 0 and 1 the hips have moved halfway along x.
    mesh.applyAnimationTime(49.5);
    // 49.5 lies midway between the keys at 33 and 66, and x goes from 0 to 1 between them. The
    // hips have no rest offset to undo, so their skinning matrix shows the joint's position
    // directly.
    const qv_Matrix& hips = animation.findBone("Hips")->getSkinningMatrix();
    EXPECT_NEAR(hips.m[0][3], 0.5, 1e-12);
    EXPECT_NEAR(hips.m[1][3], 10, 1e-12);
}

TEST(BVHConversion, ConversionReplacesEveryAnimation)
{
    qv_IndexFaceSet mesh;
    ASSERT_TRUE(mesh.loadDirectX(xFixture("two-bones.x"), "", -1, 1));
    const qv_SkinAnimation& animation = *mesh.getAnimationData();
    // The file brings its own animation for Lower; without it the check for null further down
    // would prove nothing.
    ASSERT_NE(animation.findBone("Lower")->getAnimation(), nullptr);
    qv_BVHMotion motion;
    ASSERT_TRUE(readText(motion, threeJoints()));
    mesh.setBVHMotion(&motion);
    // No joint of the motion is called Lower: its animation is gone, the others found no bone.
    EXPECT_EQ(animation.findBone("Lower")->getAnimation(), nullptr);
    // The three animations now held are the motion's, kept even though none of them drives a bone.
    EXPECT_EQ(animation.getAnimationCount(), 3u);
    mesh.applyAnimationTime(100);
    EXPECT_VECTOR_NEAR(mesh.getVertexPosition(4), qv_Vector(0.5, 5, 0), 1e-6);
    // An absent motion changes nothing.
    mesh.setBVHMotion(nullptr);
    EXPECT_EQ(animation.getAnimationCount(), 3u);
}

// ---- text forms ----

std::string everyLineBreak(std::string text, const std::string& lineBreak, int every = 1)
{
    std::string out;
    int line = 0;
    for (char c : text) {
        // The counter goes up at line breaks only, because the right side of && is not reached for
        // other characters. With every = 2 the first, third and fifth breaks are replaced and
        // those between stay "\n".
        if (c == '\n' && line++ % every == 0) {
            out += lineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

TEST(BVHText, LineBreaksBlanksAndTheLastLineReadAlike)
{
    const std::string text = threeJoints();
    qv_BVHMotion original;
    ASSERT_TRUE(readText(original, text));
    // Each variant is compared through this text form of the whole motion, so one string stands
    // for joints, channels and frames together.
    const std::string expected = bvhMotionText(original);
    std::string spaces = text;
    std::replace(spaces.begin(), spaces.end(), '\t', ' ');
    // Tabs between all words but the two of "End Site" and "Frame Time".
    std::string tabs = spaces;
    std::replace(tabs.begin(), tabs.end(), ' ', '\t');
    for (const std::string words : {"End Site", "Frame Time"}) {
        std::string tabbed = words;
        std::replace(tabbed.begin(), tabbed.end(), ' ', '\t');
        // The replacement is as long as what it replaces, so later places in the text do not shift
        // and the search can go on from the next character.
        for (std::size_t at = tabs.find(tabbed); at != std::string::npos; at = tabs.find(tabbed, at + 1)) tabs.replace(at, words.size(), words);
    }
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF", everyLineBreak(text, "\r\n")},
        {"CR LF and LF mixed", everyLineBreak(text, "\r\n", 2)},
        {"CR LF, no final line break", everyLineBreak(text.substr(0, text.size() - 1), "\r\n")},
        {"no final line break", text.substr(0, text.size() - 1)},
        {"blank lines at the end", text + "\n \n\t\n"},
        {"spaces only", spaces},
        {"tabs only", tabs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        qv_BVHMotion motion;
        ASSERT_TRUE(readText(motion, c.text));
        EXPECT_EQ(bvhMotionText(motion), expected);
    }
}

TEST(BVHHierarchy, EveryChannelOrderReadsInItsOrder)
{
    // Each permutation of the six channels of a root: the position takes the values of the
    // position channels, the turn is R(first rotation channel) x R(second) x R(third).
    const char* const names[] = {"Xposition", "Yposition", "Zposition", "Xrotation", "Yrotation", "Zrotation"};
    const double values[] = {15, -25, 35, 12, -40, 28};
    // next_permutation ends once the order is fully descending, so only an ascending start visits
    // all of them.
    std::array<int, 6> order{{0, 1, 2, 3, 4, 5}};
    int permutations = 0;
    do {
        std::string channels;
        for (int type : order) channels += std::string(" ") + names[type];
        SCOPED_TRACE(channels);
        // The frame line stays the same for all orders; only the meaning of its slots changes. If
        // Xrotation comes first it takes 15, and if Xposition is second it takes -25. The text
        // ends without a line break.
        const std::string text = "HIERARCHY\nROOT R\n{\n\tOFFSET 7 8 9\n\tCHANNELS 6" + channels +
                                 "\n\tEnd Site\n\t{\n\t\tOFFSET 0 1 0\n\t}\n}\nMOTION\nFrames: 1\nFrame Time: 0.1\n"
                                 "15 -25 35 12 -40 28";
        qv_BVHMotion motion;
        ASSERT_TRUE(readText(motion, text));
        // This starts at the root's offset, and all three entries are overwritten because each
        // order holds every position channel.
        double position[3] = {7, 8, 9};
        Rotation turn = IDENTITY;
        for (int slot = 0; slot < 6; ++slot) {
            const int type = order[static_cast<std::size_t>(slot)];
            EXPECT_EQ(motion.getChannelType(slot), type);
            if (type < 3) {
                position[type] = values[slot];
            } else {
                // Multiplying on the right keeps the channel order: the first rotation channel
                // stays leftmost. Position channels in between have no effect on the turn.
                turn = turn * axisRotation(type - 3, values[slot]);
            }
        }
        motion.setFrame(0);
        EXPECT_VECTOR_NEAR(motion.getJointModelAt(0)->getPosition(), qv_Vector(position[0], position[1], position[2]), 1e-12);
        expectOrientation(*motion.getJointModelAt(0), turn, 1e-9);
        ++permutations;
    } while (std::next_permutation(order.begin(), order.end()));
    // 6! = 720 shows that the loop went through every order.
    EXPECT_EQ(permutations, 720);
}

// Motion-capture files of other programs (Debian's assimp-testmodels): every joint, the
// named ones, and every frame line, the last included; the same without the final line break.
TEST(BVHText, FilesOfOtherPrograms)
{
    struct Case {
        const char* file;
        int joints;       // end sites included, as the other program counts its nodes
        int namedJoints;  // its animation channels
    };
    const Case cases[] = {{"BVH/01_01.bvh", 38, 31}, {"BVH/01_03.bvh", 38, 31}, {"BVH/Boxing_Toes.bvh", 26, 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = otherProgramsModel(c.file);
        // The skip leaves the whole test at the first file that is absent, not just this case.
        if (path.empty()) GTEST_SKIP() << "the test models of other programs are not installed";
        const std::string text = readTestFile(path);
        qv_BVHMotion motion;
        ASSERT_TRUE(motion.readBVHFile(path));
        EXPECT_EQ(motion.getJointCount(), c.joints);
        int named = 0;
        for (int j = 0; j < motion.getJointCount(); ++j) named += motion.getJointName(j) != "End Site";
        EXPECT_EQ(named, c.namedJoints);
        // As many frames as the file declares; the last one's root position (the root's first
        // channels) is the start of its line.
        std::istringstream lines(text.substr(text.find("Frames:") + 7));
        int declared = 0;
        lines >> declared;
        EXPECT_EQ(motion.getFrameCount(), declared);
        std::string line;
        // The first getline returns the rest of the "Frames:" line. The loop stops with the "Frame
        // Time" line in hand, so the next line is frame 0 and the loop after it ends on the last
        // frame's line.
        while (std::getline(lines, line) && line.find("Frame Time") == std::string::npos) {
        }
        for (int f = 0; f < declared; ++f) std::getline(lines, line);
        std::istringstream last(line);
        double x = 0, y = 0, z = 0;
        last >> x >> y >> z;
        EXPECT_VECTOR_NEAR(motion.getPosition(0, declared - 1), qv_Vector(x, y, z), 1e-9);
        // Each named joint has three rotation channels and the root three position channels more:
        // 31 joints give 96, 21 give 66.
        EXPECT_EQ(motion.getChannelCount(), 3 * c.namedJoints + 3);
        // The next read cuts off one character, which must be the final line break and not a digit
        // of the last value.
        ASSERT_EQ(text.back(), '\n');
        qv_BVHMotion bare;
        ASSERT_TRUE(readText(bare, text.substr(0, text.size() - 1)));
        EXPECT_EQ(bvhMotionText(bare), bvhMotionText(motion));
    }
}

}  // namespace

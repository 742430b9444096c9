// The actor's motions: loading, frame counting and wrapping, motion switches, hiding, and the
// poses of a whole character at chosen frames, worked out here by hand from the blends and
// the joint chain of the stick fixture.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/actor/swing_poses.h"
#include "tests/actor/actor_test_support.h"
#include "tests/support/compare.h"

namespace {

// A motion text with both sections present and no key in either. It loads successfully and counts
// as a motion of length 0.
const char* const kEmptyMotion =
    "QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n[PARENT OBJECT KEYFRAME DATA END]\n"
    "[CHILD OBJECT KEYFRAME DATA BEGIN]\n[CHILD OBJECT KEYFRAME DATA END]\n";

// The stick character: base, body, arm and hand in a chain, joints linked.
class StickActor : public testing::Test {
protected:
    // Both loads are fatal assertions: if one fails in SetUp, the framework skips the test body,
    // so no test runs on half a character.
    void SetUp() override
    {
        ASSERT_TRUE(actor.loadObject(qvmFixture("stick.mqo")));
        ASSERT_TRUE(actor.loadJoint(qvmFixture("stick.qvc")));
        ASSERT_EQ(actor.getObjectCount(), 4);
    }

    // Membership is decided by the address of the object's model, so a test sees whether the
    // actor's own model is listed and not merely one like it.
    bool inScene(std::int32_t object) const
    {
        const std::vector<qv_Model*>& list = scene.getModelList();
        return std::find(list.begin(), list.end(), actor.getObjectModel(object)) != list.end();
    }

    // The index is not checked here, so m must be the number of a loaded motion.
    std::int32_t frameOf(std::int32_t m) const { return actor.getMotionFrames()[m]; }

    qv_Scene scene;  // declared first: outlives the actor that refers to it
    Actor actor;
};

// ---------------------------------------------------------------------------------------
// Loading

TEST(ActorMotionLoad, NeedsACharacter)
{
    Actor actor;
    // With no character loaded, the file form and the text form both refuse, and none of the three
    // lists kept per motion grows.
    EXPECT_FALSE(actor.loadMotion(qvmFixture("swing.qvm")));
    EXPECT_FALSE(actor.loadMotionData(kEmptyMotion));
    EXPECT_TRUE(actor.getMotions().empty());
    EXPECT_TRUE(actor.getMotionFrames().empty());
    EXPECT_TRUE(actor.getMotionLengths().empty());
}

// The refused inputs are a missing file, a text that breaks off after a key without closing its
// section, and an empty text. Motion 0 is played once beforehand so that its counter stands at 1,
// which shows that a failed load resets no counter either.
TEST_F(StickActor, FailedLoadsLeaveTheMotionListsAsTheyWere)
{
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_EQ(actor.getMotions().size(), 1u);
    EXPECT_EQ(actor.getMotions()[0].getTrackCount(), 4u);
    EXPECT_EQ(actor.getMotionLengths(), (std::vector<std::int32_t>{9}));
    actor.playMotion(0);

    EXPECT_FALSE(actor.loadMotion(qvmFixture("no-such-file.qvm")));
    EXPECT_FALSE(actor.loadMotionData("QVM_HEADER_0.2\n[PARENT OBJECT KEYFRAME DATA BEGIN]\n1,0,0,0\n"));
    EXPECT_FALSE(actor.loadMotionData(""));
    EXPECT_EQ(actor.getMotions().size(), 1u);
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{1}));
    EXPECT_EQ(actor.getMotionLengths(), (std::vector<std::int32_t>{9}));

    // The next good file still becomes motion 1.
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));
    EXPECT_EQ(actor.getMotionLengths(), (std::vector<std::int32_t>{9, 3}));
    // The lists run in parallel by motion number: the new motion starts at frame 0 while motion 0
    // keeps the 1 it had reached.
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{1, 0}));
}

// ---------------------------------------------------------------------------------------
// Poses

TEST_F(StickActor, PosesAtEveryFrameOfAPassAndAfterTheWrap)
{
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    const std::vector<JointPose> expected = swingPoses();
    for (std::int32_t call = 1; call <= kSwingCalls; ++call) {
        ASSERT_TRUE(actor.playMotion(0));
        for (std::int32_t joint = 0; joint < 4; ++joint) {
            // The expected poses lie in one flat list, four joints for each call, and calls count
            // from 1. Call 2, joint 3 is entry (2 - 1) * 4 + 3 = 7.
            const JointPose& e = expected[(call - 1) * 4 + joint];
            const qv_Model* model = actor.getJointModel(joint);
            const qv_Vector p = model->getWorldPosition();
            const qv_Angle a = model->getWorldAngle();
            SCOPED_TRACE("call " + std::to_string(call) + " joint " + std::to_string(joint));
            EXPECT_VECTOR_NEAR(p, qv_Vector(e.x, e.y, e.z), 1e-9);
            EXPECT_ANGLE_NEAR(a, qv_Angle(e.h, e.p, e.b), 1e-9);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Frame counting

TEST_F(StickActor, APassIsLengthPlusOneCallsThenTheCounterWraps)
{
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));  // length 9
    for (std::int32_t call = 1; call <= 10; ++call) {
        ASSERT_TRUE(actor.playMotion(0));
        EXPECT_EQ(frameOf(0), call);
        // The motion counts as finished from call 9, when the counter reaches the length, although
        // call 10 still belongs to the same pass.
        EXPECT_EQ(actor.isMotionFinished(0), call >= 9) << call;
    }
    EXPECT_EQ(actor.getLoopCount(), 0);
    // The counter stands at 10, one past the length, so this eleventh call starts again at frame
    // 1. The loop count rises here and not at call 10.
    ASSERT_TRUE(actor.playMotion(0));
    EXPECT_EQ(frameOf(0), 1);
    EXPECT_EQ(actor.getLoopCount(), 1);

    // The value set is the frame last played, so the next play goes on from it: 5 becomes 6.
    // Setting 0 below also takes back the finished state.
    actor.setNowFrame(0, 5);
    actor.playMotion(0);
    EXPECT_EQ(frameOf(0), 6);
    actor.setNowFrame(0, 0);
    EXPECT_FALSE(actor.isMotionFinished(0));
}

TEST_F(StickActor, SwitchingMotionsRestartsBoth)
{
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));  // length 3
    // Ten calls fill the first pass and the other four bring the counter from 1 to 4, so the loop
    // count and the counter both have something to lose in the switch.
    for (int i = 0; i < 14; ++i) actor.playMotion(0);  // wrapped once, now at frame 4
    ASSERT_EQ(actor.getLoopCount(), 1);

    ASSERT_TRUE(actor.playMotion(1));
    EXPECT_EQ(actor.getCurrentMotion(), 1);
    // The motion left behind goes to 0 and the one chosen has played its first frame. The loop
    // count starts again too, as it belongs to the current run and not to a motion.
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(actor.getLoopCount(), 0);
    actor.playMotion(1);

    // Motion 1 had reached frame 2, so this switch back shows that the reset works in both
    // directions.
    ASSERT_TRUE(actor.playMotion(0));
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{1, 0}));
}

TEST_F(StickActor, AMotionWithoutFramesPlaysNothingButStillRestarts)
{
    actor.addToScene(scene);
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));
    ASSERT_TRUE(actor.loadMotionData(kEmptyMotion));
    EXPECT_EQ(actor.getMotionLengths(), (std::vector<std::int32_t>{9, 3, 0}));

    actor.playMotion(1);
    actor.playMotion(1);
    ASSERT_FALSE(inScene(3));
    // A position no motion gave. If the play below posed the joint in any way, these three numbers
    // would change.
    actor.getJointModel(2)->glSetPosition(1, 2, 3);

    // The play returns false and the current motion stays 1, yet both parts of a switch still
    // happen: the counters go to 0 and the scene entries follow motion 2.
    EXPECT_FALSE(actor.playMotion(2));
    EXPECT_EQ(actor.getCurrentMotion(), 1);
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{0, 0, 0}));
    EXPECT_TRUE(inScene(3));  // motion 2 has no hidden object
    const qv_Vector p = actor.getJointModel(2)->getPosition();
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p.y, 2.0);
    EXPECT_EQ(p.z, 3.0);
    // Frame 0 already reaches a length of 0, so such a motion is finished without ever having
    // played.
    EXPECT_TRUE(actor.isMotionFinished(2));
}

TEST_F(StickActor, MotionIndicesOutsideTheLoadedMotionsTouchNothing)
{
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    actor.playMotion(0);
    actor.playMotion(0);
    const qv_Vector before = actor.getJointModel(0)->getPosition();
    // One index below the range, the first one past the single loaded motion, and one far outside.
    // A play with any of them must not count as a switch, which would have put the counter of
    // motion 0 back from 2.
    for (std::int32_t m : {-1, 1, 1000}) {
        EXPECT_FALSE(actor.playMotion(m));
        EXPECT_TRUE(actor.isMotionFinished(m));
        actor.setNowFrame(m, 7);
    }
    EXPECT_EQ(actor.getCurrentMotion(), 0);
    EXPECT_EQ(actor.getMotionFrames(), (std::vector<std::int32_t>{2}));
    EXPECT_EQ(actor.getLoopCount(), 0);
    EXPECT_EQ(actor.getJointModel(0)->getPosition().z, before.z);
}

// ---------------------------------------------------------------------------------------
// Scene entries

TEST_F(StickActor, AFirstKeyOfTypeHideRemovesTheObjectWhileItsMotionIsSelected)
{
    // Hiding works by taking the model out of the scene given here, so without this call the hide
    // key would have nothing to act on.
    actor.addToScene(scene);
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));

    // Motion 0 is current from the start, so its first play enters nothing anew.
    actor.playMotion(0);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_TRUE(inScene(i)) << i;

    actor.playMotion(1);
    EXPECT_FALSE(inScene(3));
    // Objects with empty tracks (body and arm) and the base are entered all the same.
    EXPECT_TRUE(inScene(0) && inScene(1) && inScene(2));

    // Motion 0 has no hide key for the hand, so the switch back enters it again.
    actor.playMotion(0);
    EXPECT_TRUE(inScene(3));
}

TEST_F(StickActor, WithoutASceneSwitchingOnlyPoses)
{
    // The models sit in a scene the actor was not given: hiding must not reach it.
    for (std::int32_t i = 0; i < 4; ++i) scene.addModel(actor.getObjectModel(i));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));
    const qv_Vector before = actor.getJointModel(3)->getPosition();

    ASSERT_TRUE(actor.playMotion(1));
    // Playing must not pick up the scene the models happen to sit in: the actor still has none, so
    // the hide key of motion 1 leaves all four models listed.
    EXPECT_EQ(actor.getScene(), nullptr);
    for (std::int32_t i = 0; i < 4; ++i) EXPECT_TRUE(inScene(i)) << i;
    // The hand's only key (position (5, 0, 0), span 3) is approached linearly: a third
    // of the way after the first frame.
    const qv_Vector after = actor.getJointModel(3)->getPosition();
    // The key's y and z are 0, so after one of three frames two thirds of the old value remain: a
    // y of 3 would become 2. For x, a start of 2 would give 2 + (5 - 2) / 3 = 3.
    EXPECT_VECTOR_NEAR(after,
                       qv_Vector(before.x + (5.0 - before.x) / 3.0, before.y * 2.0 / 3.0, before.z * 2.0 / 3.0),
                       1e-12);
}

}  // namespace

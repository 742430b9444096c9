// Playing a motion allocates nothing per frame: every allocation of this test program is
// counted (tests/support/allocation_counter.h).

#include <gtest/gtest.h>

#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/actor/actor_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(ActorPlayback, AllocatesNothingPerFrame)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(qvmFixture("stick.mqo")));
    ASSERT_TRUE(actor.loadJoint(qvmFixture("stick.qvc")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));

    const long before = allocationCount.load();
    // Two passes of motion 0 with their wrap, a switch to motion 1 and back.
    for (int call = 0; call < 25; ++call) actor.playMotion(0);
    for (int call = 0; call < 5; ++call) actor.playMotion(1);
    for (int call = 0; call < 5; ++call) actor.playMotion(0);
    const long during = allocationCount.load() - before;
    EXPECT_EQ(during, 0);

    // The counter does count: loading a motion allocates.
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    EXPECT_GT(allocationCount.load() - before, 0);
}

TEST(ActorPlayback, SwitchesInASceneAllocateNothingOnceTheSceneHasSeenTheObjects)
{
    qv_Scene scene;
    Actor actor;
    ASSERT_TRUE(actor.loadObject(qvmFixture("stick.mqo")));
    ASSERT_TRUE(actor.loadJoint(qvmFixture("stick.qvc")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvmFixture("hide-hand.qvm")));
    actor.addToScene(scene);
    // One round of switches lets the scene's lists reach their size.
    actor.playMotion(1);
    actor.playMotion(0);

    const long before = allocationCount.load();
    for (int round = 0; round < 3; ++round) {
        for (int call = 0; call < 4; ++call) actor.playMotion(1);  // hides the hand
        for (int call = 0; call < 4; ++call) actor.playMotion(0);  // enters it again
    }
    EXPECT_EQ(allocationCount.load() - before, 0);
}

}  // namespace

// Playing a motion allocates nothing per frame: every allocation of this test program is
// counted through the global allocation functions below.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "qvtoolkit/actor/actor.h"
#include "qvtoolkit/scene/scene.h"
#include "tests/actor/actor_test_support.h"

namespace {
std::atomic<long> allocationCount{0};
}

void* operator new(std::size_t size)
{
    allocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
// Kept out of line: inlined into a caller, the compiler would see malloc'ed memory from
// operator new reach free and warn about a mismatch that is none.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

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

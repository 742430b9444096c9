// Playing a motion allocates nothing per frame: every allocation of this test program is
// counted through the global allocation functions below.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "actor/actor.h"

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
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string qvm(const std::string& name) { return std::string(QV_FIXTURE_DIR) + "/qvm/" + name; }

TEST(ActorPlayback, AllocatesNothingPerFrame)
{
    Actor actor;
    ASSERT_TRUE(actor.loadObject(qvm("stick.mqo")));
    ASSERT_TRUE(actor.loadJoint(qvm("stick.qvc")));
    ASSERT_TRUE(actor.loadMotion(qvm("swing.qvm")));
    ASSERT_TRUE(actor.loadMotion(qvm("hide-hand.qvm")));

    const long before = allocationCount.load();
    // Two passes of motion 0 with their wrap, a switch to motion 1 and back.
    for (int call = 0; call < 25; ++call) actor.playMotion(0);
    for (int call = 0; call < 5; ++call) actor.playMotion(1);
    for (int call = 0; call < 5; ++call) actor.playMotion(0);
    const long during = allocationCount.load() - before;
    EXPECT_EQ(during, 0);

    // The counter does count: loading a motion allocates.
    ASSERT_TRUE(actor.loadMotion(qvm("swing.qvm")));
    EXPECT_GT(allocationCount.load() - before, 0);
}

}  // namespace

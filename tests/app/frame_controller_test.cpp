#include "app/frame_controller.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Time stands still except while the controller sleeps; every sleep is counted.
struct FakeClock : qv_Clock {
    explicit FakeClock(std::uint32_t start) : time(start) {}
    std::uint32_t now() override { return time; }
    void sleep1ms() override
    {
        ++time;
        ++sleeps;
    }
    std::uint32_t time;
    int sleeps = 0;
};

// Runs wait() and returns the number of 1 ms sleeps it took.
int sleepsOf(FrameController& controller, FakeClock& clock)
{
    const int before = clock.sleeps;
    controller.wait();
    return clock.sleeps - before;
}

TEST(FrameController, ConstructsWithTheFrameTimeAsAFloatAndHoldsTheTimerResolution)
{
    FakeClock clock(0);
    const int held = qv_timerPeriodRequests();
    {
        FrameController controller(60, true, clock);
        EXPECT_EQ(static_cast<double>(controller.getFrameTime()), 16.666666030883789);
        EXPECT_TRUE(controller.getSkipMode());
        EXPECT_FALSE(controller.getDrawFlag());
        EXPECT_EQ(controller.getFrameCount(), 0u);
        EXPECT_EQ(qv_timerPeriodRequests(), held + 1);
    }
    EXPECT_EQ(qv_timerPeriodRequests(), held);

    FrameController slow(1, false, clock);
    EXPECT_EQ(slow.getFrameTime(), 1000.0f);
    EXPECT_FALSE(slow.getSkipMode());
    FrameController zero(0, false, clock);  // paced as 1 frame per second
    EXPECT_EQ(zero.getFrameTime(), 1000.0f);
}

TEST(FrameController, FirstCallNeverSleepsAndStartsTheWindow)
{
    FakeClock clock(5000);
    FrameController controller(60, true, clock);
    EXPECT_EQ(sleepsOf(controller, clock), 0);
    EXPECT_TRUE(controller.getDrawFlag());
    EXPECT_EQ(controller.getFrameCount(), 1u);
    EXPECT_EQ(controller.getBaseTime(), 5000u);

    // Counted as frame 1, the next call waits for frame 2: until the clock passes
    // trunc(2 x 16.666666 + 5000) = 5033.
    EXPECT_EQ(sleepsOf(controller, clock), 34);
    EXPECT_EQ(clock.time, 5034u);
    EXPECT_TRUE(controller.getDrawFlag());
    EXPECT_EQ(controller.getFrameCount(), 2u);
}

TEST(FrameController, LateFramesAreDrawnWithoutSleepingOrSkippedWhenAWholeFrameLate)
{
    struct Case {
        const char* what;
        bool skipMode;
        std::uint32_t clockAtCall;  // base time 0, the call paces frame 2
        int sleeps;
        bool drawFlag;
        std::uint32_t skipCount;
    };
    // due(2) = trunc(33.33) = 33, due(3) = trunc(49.99999) = 49.
    const Case cases[] = {
        {"on time", true, 20, 14, true, 0},
        {"due now", true, 33, 1, true, 0},
        {"past due, not past the next", true, 34, 0, true, 0},
        {"at the next due", true, 49, 0, true, 0},
        {"past the next due", true, 50, 0, false, 1},
        {"far behind", true, 900, 0, false, 1},
        {"far behind, no skipping", false, 900, 0, true, 0},
    };
    for (const Case& c : cases) {
        FakeClock clock(0);
        FrameController controller(60, c.skipMode, clock);
        controller.wait();
        clock.time = c.clockAtCall;
        EXPECT_EQ(sleepsOf(controller, clock), c.sleeps) << c.what;
        EXPECT_EQ(controller.getDrawFlag(), c.drawFlag) << c.what;
        EXPECT_EQ(controller.getSkipCount(), c.skipCount) << c.what;
        EXPECT_EQ(controller.getFrameCount(), 2u) << c.what;
    }
}

TEST(FrameController, WithoutSkippingEveryFrameIsDrawn)
{
    FakeClock clock(0);
    FrameController controller(60, false, clock);
    for (int i = 0; i < 200; ++i) {
        clock.time += 40;  // a machine too slow for 60 frames per second
        controller.wait();
        EXPECT_TRUE(controller.getDrawFlag());
        EXPECT_EQ(controller.getSkipCount(), 0u);
    }
    EXPECT_EQ(controller.getLastSkipCount(), 0u);
    EXPECT_GT(controller.getLastFrameCount(), 0u);
}

TEST(FrameController, PacesSixtyFramesInEverySecond)
{
    FakeClock clock(0);
    FrameController controller(60, true, clock);
    for (int i = 0; i < 60; ++i) controller.wait();
    // Frame 60 is due at trunc(999.99996) = 999: the clock reads 1000, the window restarts.
    EXPECT_EQ(clock.time, 1000u);
    EXPECT_EQ(controller.getLastFrameCount(), 60u);
    EXPECT_EQ(controller.getLastSkipCount(), 0u);
    EXPECT_EQ(controller.getFrameCount(), 0u);
    EXPECT_EQ(controller.getBaseTime(), 1000u);

    // After a restart the next frame waits for the new base time + 1 frame: 1016.
    EXPECT_EQ(sleepsOf(controller, clock), 17);
    EXPECT_EQ(clock.time, 1017u);
    for (int i = 1; i < 60; ++i) controller.wait();
    EXPECT_EQ(clock.time, 2000u);
    EXPECT_EQ(controller.getLastFrameCount(), 60u);
    EXPECT_EQ(controller.getBaseTime(), 2000u);
}

TEST(FrameController, ASlowMachineSkipsFramesAndTheWindowRestartMovesTheCounts)
{
    FakeClock clock(0);
    FrameController controller(60, true, clock);
    controller.wait();
    int drawn = 0, skipped = 0;
    // Drawing takes 25 ms, a skipped frame 2 ms: some frames must be skipped to keep up.
    while (controller.getLastFrameCount() == 0) {
        clock.time += controller.getDrawFlag() ? 25 : 2;
        controller.wait();
        (controller.getDrawFlag() ? drawn : skipped) += 1;
    }
    EXPECT_GT(skipped, 0);
    EXPECT_GT(drawn, skipped);
    EXPECT_EQ(controller.getLastFrameCount(), static_cast<std::uint32_t>(drawn + skipped + 1));
    EXPECT_EQ(controller.getLastSkipCount(), static_cast<std::uint32_t>(skipped));
    EXPECT_EQ(controller.getFrameCount(), 0u);
    EXPECT_EQ(controller.getSkipCount(), 0u);
    EXPECT_EQ(controller.getBaseTime(), clock.time);
}

TEST(FrameController, AWindowRestartsAfterASecondEvenWhenTheFrameIsSkipped)
{
    FakeClock clock(100);
    FrameController controller(60, true, clock);
    controller.wait();
    clock.time = 1100;  // exactly a second later, far behind
    controller.wait();
    EXPECT_FALSE(controller.getDrawFlag());
    EXPECT_EQ(controller.getLastFrameCount(), 2u);
    EXPECT_EQ(controller.getLastSkipCount(), 1u);
    EXPECT_EQ(controller.getFrameCount(), 0u);
    EXPECT_EQ(controller.getSkipCount(), 0u);
    EXPECT_EQ(controller.getBaseTime(), 1100u);

    // 999 ms into a window is not yet a second.
    clock.time = 2099;
    controller.wait();
    EXPECT_EQ(controller.getFrameCount(), 1u);
    EXPECT_EQ(controller.getBaseTime(), 1100u);
}

TEST(FrameController, KeepsPacingWhileTheClockWraps)
{
    const std::uint32_t start = 0xFFFFFFFFu - 20;  // the clock wraps during the second frame
    FakeClock clock(start);
    FrameController controller(60, true, clock);
    controller.wait();
    // Frame 2 is due 33 ms after the start, past the wrap: a full wait, drawn.
    EXPECT_EQ(sleepsOf(controller, clock), 34);
    EXPECT_TRUE(controller.getDrawFlag());
    EXPECT_EQ(clock.time, start + 34);  // wrapped
    EXPECT_EQ(controller.getSkipCount(), 0u);

    for (int i = 2; i < 60; ++i) {
        controller.wait();
        EXPECT_TRUE(controller.getDrawFlag());
    }
    EXPECT_EQ(controller.getLastFrameCount(), 60u);
    EXPECT_EQ(controller.getBaseTime(), start + 1000);
}

}  // namespace

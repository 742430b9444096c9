/*
 * Checks that five sleeps move the clock on by at least 5, and that beginning and ending a timer
 * period returns the request count to its start.
 */
#include "qvtoolkit/base/clock.h"

#include <gtest/gtest.h>

TEST(Clock, AdvancesAcrossASleepAndCountsResolutionRequests)
{
    const std::uint32_t before = qv_timeGetTime();
    for (int i = 0; i < 5; ++i) qv_sleep1ms();
    const std::uint32_t elapsed = qv_timeGetTime() - before;  // wrapping subtraction
    EXPECT_GE(elapsed, 5u);

    const int held = qv_timerPeriodRequests();
    qv_timeBeginPeriod1();
    EXPECT_EQ(qv_timerPeriodRequests(), held + 1);
    qv_timeEndPeriod1();
    EXPECT_EQ(qv_timerPeriodRequests(), held);
}

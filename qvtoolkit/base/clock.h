#ifndef QVTOOLKIT_BASE_CLOCK_H
#define QVTOOLKIT_BASE_CLOCK_H

#include <cstdint>

// The only place that touches the operating system's clock and sleep.

// Milliseconds of a monotonic clock, truncated to 32 bits (wraps after about 49.7 days).
std::uint32_t qv_timeGetTime();

// Sleeps for about one millisecond.
void qv_sleep1ms();

// Requests and releases a 1 ms timer resolution. The monotonic clock and nanosleep of
// this platform already have that resolution, so both only count nesting.
void qv_timeBeginPeriod1();
void qv_timeEndPeriod1();

// Number of resolution requests currently held (for tests).
int qv_timerPeriodRequests();

// A clock and sleep pair that callers can replace with fake time in tests.
struct qv_Clock {
    virtual ~qv_Clock() = default;
    virtual std::uint32_t now() = 0;
    virtual void sleep1ms() = 0;
};

// The real clock above.
qv_Clock& qv_systemClock();

#endif

/*
 * Wraps the steady clock and thread sleep, directly and as a replaceable clock object.
 */
#include "qvtoolkit/base/clock.h"

#include <chrono>
#include <thread>

std::uint32_t qv_timeGetTime()
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    // Keeps the low 32 bits. Unsigned subtraction still gives the elapsed time across a wrap: 5 -
    // 4294967290 is 11.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(ms));
}

void qv_sleep1ms()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

namespace {
int periodRequests = 0;

struct SystemClock final : qv_Clock {
    std::uint32_t now() override { return qv_timeGetTime(); }
    void sleep1ms() override { qv_sleep1ms(); }
};
}  // namespace

void qv_timeBeginPeriod1() { ++periodRequests; }

void qv_timeEndPeriod1()
{
    // An unmatched release leaves the count at 0.
    if (periodRequests > 0) --periodRequests;
}

int qv_timerPeriodRequests() { return periodRequests; }

qv_Clock& qv_systemClock()
{
    static SystemClock clock;
    return clock;
}

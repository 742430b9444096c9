#include "app/frame_controller.h"

namespace {

// Whether clock reading a is later than b. Readings are wrapping 32-bit milliseconds, so
// the difference decides: a plain unsigned comparison would stop pacing for up to a
// second each time the clock wraps.
bool later(std::uint32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(a - b) > 0;
}

}  // namespace

FrameController::FrameController(unsigned rate, bool skip, qv_Clock& clock)
    : skipMode(skip), clock(&clock)
{
    // A rate of 0 would make the frame time infinite; pace it as 1 frame per second.
    const unsigned effectiveRate = rate == 0 ? 1u : rate;
    frameTime = static_cast<float>(1000.0 / static_cast<double>(effectiveRate));
    qv_timeBeginPeriod1();
}

FrameController::~FrameController() { qv_timeEndPeriod1(); }

std::uint32_t FrameController::due(std::uint32_t k) const
{
    const double time = static_cast<double>(frameTime) * static_cast<double>(k) +
                        static_cast<double>(baseTime);
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(time));
}

void FrameController::wait()
{
    ++frameCount;
    if (firstCall) {
        baseTime = clock->now();
        drawFlag = true;
        firstCall = false;
        return;
    }

    if (skipMode && later(clock->now(), due(frameCount + 1))) {
        // More than a whole frame late: skip drawing this one to catch up.
        ++skipCount;
        drawFlag = false;
    } else {
        const std::uint32_t target = due(frameCount);
        while (!later(clock->now(), target)) clock->sleep1ms();
        drawFlag = true;
    }

    if (clock->now() - baseTime >= 1000u) {
        baseTime = clock->now();
        lastFrameCount = frameCount;
        frameCount = 0;
        lastSkipCount = skipCount;
        skipCount = 0;
    }
}

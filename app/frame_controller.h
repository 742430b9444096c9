#ifndef QV_APP_FRAME_CONTROLLER_H
#define QV_APP_FRAME_CONTROLLER_H

#include "qvtoolkit/base/clock.h"

#include <cstdint>

// Paces the main loop to a fixed frame rate in whole milliseconds and decides, frame by
// frame, whether a frame is drawn or skipped so that a slow machine catches up. Time is
// measured in one-second windows: each window restarts the schedule from the clock, so
// lateness never piles up beyond a second.
class FrameController {
public:
    // rate frames per second (0 is taken as 1); skip allows frames to be skipped. Holds a
    // 1 ms timer resolution request for its lifetime. The clock must outlive the object.
    FrameController(unsigned rate, bool skip, qv_Clock& clock = qv_systemClock());
    ~FrameController();
    FrameController(const FrameController&) = delete;
    FrameController& operator=(const FrameController&) = delete;

    // Paces one frame: sleeps in 1 ms steps until it is due, or marks it skipped.
    void wait();
    // Whether the frame just paced is to be drawn.
    bool getDrawFlag() const { return drawFlag; }

    // Inspection of the pacing state; nothing in the pacing reads the last-window counts.
    std::uint32_t getBaseTime() const { return baseTime; }
    std::uint32_t getFrameCount() const { return frameCount; }
    std::uint32_t getSkipCount() const { return skipCount; }
    std::uint32_t getLastFrameCount() const { return lastFrameCount; }
    std::uint32_t getLastSkipCount() const { return lastSkipCount; }
    float getFrameTime() const { return frameTime; }
    bool getSkipMode() const { return skipMode; }

private:
    // Clock reading at which frame k of the current window is due.
    std::uint32_t due(std::uint32_t k) const;

    std::uint32_t baseTime = 0;
    std::uint32_t lastFrameCount = 0;
    std::uint32_t lastSkipCount = 0;
    float frameTime = 0.0f;
    bool drawFlag = false;
    bool skipMode = false;
    bool firstCall = true;
    std::uint32_t frameCount = 0;
    std::uint32_t skipCount = 0;
    qv_Clock* clock;
};

#endif

#ifndef QVTOOLKIT_SHAPE_DETAIL_TWO_THREADS_H
#define QVTOOLKIT_SHAPE_DETAIL_TWO_THREADS_H

#include <cstddef>
#include <functional>

// Runs `first` on the calling thread and `second` on a thread of its own, and returns when
// both are done: the threads of a call never outlive it. When no thread can be started,
// `second` runs after `first` on the calling thread. An exception thrown by either task is
// passed on to the caller after both have finished (the one of `first` when both throw),
// so a caller handles a failure as if it had done the work itself.
//
// The tasks must write to separate data and must not report through the process-wide
// output channels: whatever they find is handed back and reported by the caller, in order.
void qv_runTwo(const std::function<void()>& first, const std::function<void()>& second);

// The smallest work that is split over two threads: a run of text data lines of at least
// `textBytes` bytes (in an input at least that large), a mesh of at least `meshFaces`
// faces. Smaller work stays on the calling thread, where starting a thread costs more than
// it saves. The results are the same either way, to the bit, failures included: tests set 0
// to split the smallest work and the largest value to keep everything on one thread.
struct qv_SplitLimits {
    std::size_t textBytes = std::size_t(1) << 18;
    std::size_t meshFaces = 16384;
};

// The limits in force for the whole process; a change applies to the reads and builds that
// start after it.
qv_SplitLimits qv_splitLimits();
void qv_setSplitLimits(const qv_SplitLimits& limits);

#endif

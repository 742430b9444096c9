#ifndef QVTOOLKIT_SHAPE_DETAIL_TWO_THREADS_H
#define QVTOOLKIT_SHAPE_DETAIL_TWO_THREADS_H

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

#endif

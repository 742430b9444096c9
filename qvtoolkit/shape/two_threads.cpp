#include "qvtoolkit/shape/detail/two_threads.h"

#include <atomic>
#include <exception>
#include <thread>

namespace {

// Atomic so that a read on one thread may start while another thread changes the limits.
std::atomic<std::size_t> textBytesLimit{qv_SplitLimits().textBytes};
std::atomic<std::size_t> meshFacesLimit{qv_SplitLimits().meshFaces};

}  // namespace

qv_SplitLimits qv_splitLimits()
{
    qv_SplitLimits limits;
    limits.textBytes = textBytesLimit.load(std::memory_order_relaxed);
    limits.meshFaces = meshFacesLimit.load(std::memory_order_relaxed);
    return limits;
}

void qv_setSplitLimits(const qv_SplitLimits& limits)
{
    textBytesLimit.store(limits.textBytes, std::memory_order_relaxed);
    meshFacesLimit.store(limits.meshFaces, std::memory_order_relaxed);
}

void qv_runTwo(const std::function<void()>& first, const std::function<void()>& second)
{
    std::exception_ptr secondFailure;
    auto runSecond = [&second, &secondFailure] {
        try {
            second();
        } catch (...) {
            secondFailure = std::current_exception();
        }
    };
    std::thread helper;
    try {
        helper = std::thread(runSecond);
    } catch (const std::exception&) {
        // No thread to be had: the same work, one task after the other.
        first();
        second();
        return;
    }
    std::exception_ptr firstFailure;
    try {
        first();
    } catch (...) {
        firstFailure = std::current_exception();
    }
    helper.join();
    if (firstFailure) std::rethrow_exception(firstFailure);
    if (secondFailure) std::rethrow_exception(secondFailure);
}

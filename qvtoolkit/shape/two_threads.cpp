#include "qvtoolkit/shape/detail/two_threads.h"

#include <exception>
#include <thread>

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

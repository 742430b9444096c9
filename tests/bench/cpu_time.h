#ifndef QV_TESTS_BENCH_CPU_TIME_H
#define QV_TESTS_BENCH_CPU_TIME_H

#include <sys/resource.h>

// The process's CPU time so far (user and system, every thread), in milliseconds: what a
// loaded machine inflates far less than the wall time.
inline double cpuMilliseconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

#endif

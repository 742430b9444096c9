/*
 * Passes the whole large pages inside a memory block to madvise.
 */
#include "qvtoolkit/base/large_pages.h"

#include <cstdint>

#include <sys/mman.h>

void qv_adviseLargePages(const void* data, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t LARGE_PAGE = std::uintptr_t(1) << 21;
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    // The start rounds up and the end down: 3 MiB beginning at 1 MiB leaves just 2 to 4 MiB.
    const std::uintptr_t first = (begin + LARGE_PAGE - 1) & ~(LARGE_PAGE - 1);
    const std::uintptr_t last = (begin + bytes) & ~(LARGE_PAGE - 1);
    if (data == nullptr || last <= first) return;
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

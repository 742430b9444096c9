#ifndef QVTOOLKIT_BASE_LARGE_PAGES_H
#define QVTOOLKIT_BASE_LARGE_PAGES_H

#include <cstddef>
#include <vector>

// The arrays of a large model are written once, front to back, right after they are made;
// where the system gives memory a small page at a time, that first write costs a page fault
// every few kilobytes, which for a model of a million faces takes longer than reading it.
// Asks the system to back the whole large pages (2 MiB) inside [data, data + bytes) with
// large pages when they are first written. A hint: where the system has no such pages or
// declines, nothing changes, and smaller blocks are left alone.
void qv_adviseLargePages(const void* data, std::size_t bytes);

// Makes room for `count` values in a vector about to be filled, with the hint above for
// its storage; assign, resize and push_back up to `count` then stay in that storage.
template <typename T>
void qv_reserveLarge(std::vector<T>& values, std::size_t count)
{
    values.reserve(count);
    qv_adviseLargePages(values.data(), values.capacity() * sizeof(T));
}

#endif

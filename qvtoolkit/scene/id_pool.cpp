#include "qvtoolkit/scene/id_pool.h"

#include <algorithm>
#include <limits>

void qv_IDPool::reset(std::int32_t newLowest)
{
    lowest = std::max(newLowest, std::numeric_limits<std::int32_t>::min() + 1);
    highest = lowest - 1;
    freed.clear();
    inUse.clear();
}

std::int32_t qv_IDPool::take()
{
    if (!freed.empty()) {
        const std::int32_t id = freed.back();
        freed.pop_back();
        inUse[slot(id)] = 1;
        return id;
    }
    if (highest == std::numeric_limits<std::int32_t>::max()) return lowest - 1;
    ++highest;
    inUse.push_back(1);
    return highest;
}

bool qv_IDPool::release(std::int32_t id)
{
    if (!exists(id)) return false;
    freed.push_back(id);
    inUse[slot(id)] = 0;
    return true;
}

bool qv_IDPool::reserve(std::int32_t id)
{
    if (!inRange(id) || inUse[slot(id)]) return false;
    inUse[slot(id)] = 1;
    freed.erase(std::remove(freed.begin(), freed.end(), id), freed.end());
    return true;
}

bool qv_IDPool::exists(std::int32_t id) const
{
    return inRange(id) && inUse[slot(id)] != 0;
}

std::int32_t qv_IDPool::count() const
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(highest) - lowest + 1 -
                                     static_cast<std::int64_t>(freed.size()));
}

std::int32_t qv_IDPool::last() const
{
    if (count() == 0) return lowest - 1;
    for (std::int32_t id = highest; id > lowest; --id) {
        ++bytesScanned;
        if (inUse[slot(id)]) return id;
    }
    return lowest;
}

std::int32_t qv_IDPool::next(std::int32_t id) const
{
    // Only the ids above `id` are read, never the whole range: a walk with next() then reads
    // each in-use byte about once, however many of the highest ids are freed. The search
    // runs in 64 bits, so that the id after the largest 32-bit one is no overflow.
    for (std::int64_t candidate = std::max<std::int64_t>(std::int64_t{id} + 1, lowest); candidate <= highest;
         ++candidate) {
        ++bytesScanned;
        if (inUse[slot(static_cast<std::int32_t>(candidate))]) return static_cast<std::int32_t>(candidate);
    }
    // None in use above `id`: it is the last in use, or there is none, or it lies beyond the last.
    if (exists(id) || count() == 0) return lowest - 1;
    return lowest;
}

void qv_IDPool::fill(std::int32_t n)
{
    reset(lowest);
    const std::int64_t room = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) - lowest + 1;
    const std::int64_t wanted = std::min<std::int64_t>(std::max<std::int32_t>(n, 0), room);
    highest = static_cast<std::int32_t>(lowest - 1 + wanted);
    inUse.assign(static_cast<std::size_t>(wanted), 1);
}

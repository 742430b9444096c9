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
        if (inUse[slot(id)]) return id;
    }
    return lowest;
}

std::int32_t qv_IDPool::next(std::int32_t id) const
{
    const std::int32_t lastInUse = last();
    if (lastInUse < lowest) return lowest - 1;
    if (id > lastInUse) return lowest;
    // Here id < lastInUse <= highest, so id + 1 cannot overflow.
    for (std::int32_t candidate = std::max(id + 1, lowest); candidate <= lastInUse; ++candidate) {
        if (inUse[slot(candidate)]) return candidate;
    }
    return lowest - 1;
}

void qv_IDPool::fill(std::int32_t n)
{
    reset(lowest);
    const std::int64_t room = static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) - lowest + 1;
    const std::int64_t wanted = std::min<std::int64_t>(std::max<std::int32_t>(n, 0), room);
    highest = static_cast<std::int32_t>(lowest - 1 + wanted);
    inUse.assign(static_cast<std::size_t>(wanted), 1);
}

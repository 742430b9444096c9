#ifndef QVTOOLKIT_SCENE_ID_POOL_H
#define QVTOOLKIT_SCENE_ID_POOL_H

#include <cstdint>
#include <vector>

// Hands out integer ids from a lowest value upwards and takes them back; a freed id is
// handed out again before any new one, the last freed first. Numbers the scenes and the
// elements of a solid.
class qv_IDPool {
public:
    explicit qv_IDPool(std::int32_t lowest = 1) { reset(lowest); }

    // Forgets every id; the next new id is `lowest` (raised to one above the smallest 32-bit
    // value, so that lowest - 1 can always stand for "none").
    void reset(std::int32_t lowest);
    // The last freed id when there is one, otherwise one more than the highest handed out;
    // lowest - 1 when every id up to the largest 32-bit value is in use.
    std::int32_t take();
    // False (and nothing changes) for an id out of range or not in use.
    bool release(std::int32_t id);
    // Marks a freed id in use again; false for an id out of range or already in use.
    bool reserve(std::int32_t id);
    bool exists(std::int32_t id) const;
    std::int32_t count() const;
    // The highest id in use; lowest - 1 when none is.
    std::int32_t last() const;
    // The smallest id in use above `id` (ids below the lowest start at the lowest); lowest - 1
    // when there is none; the lowest id when `id` lies beyond the last id in use.
    std::int32_t next(std::int32_t id) const;
    // Ids lowest .. lowest + n - 1 all in use, none freed (n clipped to what fits).
    void fill(std::int32_t n);

    std::int32_t getLowest() const { return lowest; }
    std::int32_t getHighest() const { return highest; }
    // In-use bytes read by last() and next() since construction: lets a test check that a
    // walk with next() reads each id about once.
    std::uint64_t getBytesScanned() const { return bytesScanned; }

private:
    bool inRange(std::int32_t id) const { return id >= lowest && id <= highest; }
    std::size_t slot(std::int32_t id) const
    {
        return static_cast<std::size_t>(static_cast<std::int64_t>(id) - lowest);
    }

    std::int32_t lowest = 1;
    std::int32_t highest = 0;  // lowest - 1 while nothing was handed out
    std::vector<std::int32_t> freed;
    std::vector<std::uint8_t> inUse;  // one byte per id from lowest to highest
    mutable std::uint64_t bytesScanned = 0;
};

#endif

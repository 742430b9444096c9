#ifndef QVTOOLKIT_FORMATS_TEXT_DETAIL_MERGE_TABLE_H
#define QVTOOLKIT_FORMATS_TEXT_DETAIL_MERGE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "qvtoolkit/math/vector.h"

// The table through which the mesh readers merge equal positions. It answers exactly as a
// sorted array of the distinct positions (sorted by qv_Vector's tolerant order), with a
// parallel array of 1-based ids, searched and grown like this:
//
//     lo = 0, hi = n
//     while lo < hi:
//         mid = (lo + hi) / 2
//         if array[mid] < p: lo = mid + 1
//         else if array[mid] > p: hi = mid
//         else: return id[mid]                      (neither less nor greater)
//     insert p at lo with id n + 1; return n + 1
//
// so ids number the distinct positions in the order they were first met. The tolerant order
// is not transitive (coordinates closer than its tolerance chain up), so which stored
// position answers, and where a new one goes, can depend on the very probes of that search;
// the table reproduces them. Growing an array that way is quadratic; here a lookup costs
// O(1) expected while every coordinate value stored is alone within the tolerance on its
// axis (no other value closer than the tolerance), then O(log n) for positions alone on
// every axis and O(log^2 n) for the others.
class qv_MergeTable {
public:
    qv_MergeTable();
    ~qv_MergeTable();
    qv_MergeTable(const qv_MergeTable&) = delete;
    qv_MergeTable& operator=(const qv_MergeTable&) = delete;

    // The id of the position; `added` tells whether it was new (its id is then size()).
    // Returns 0 (and adds nothing) when the table already holds 2^31 - 1 positions.
    std::int32_t lookup(const qv_Vector& position, bool& added);

    // Number of distinct positions held.
    std::size_t size() const;

    // Empties the table: the next position gets id 1 again.
    void clear();

private:
    class Impl;
    std::unique_ptr<Impl> impl;
};

// Adds a vertex as the mesh readers do. Merging, the position is looked up in the table and
// appended only when it is new; otherwise it is always appended. Returns the 1-based vertex
// number (the table's answer, or the new length of the positions), or 0 when the positions
// cannot grow any further (2^31 - 1 vertices).
std::int32_t qv_addVertex(std::vector<qv_Vector>& positions, qv_MergeTable& table, bool merge,
                          const qv_Vector& position);

#endif

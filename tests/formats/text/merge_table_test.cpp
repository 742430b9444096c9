/*
 * Checks qv_MergeTable, which numbers new positions and answers a position near a stored one with
 * the stored one's id, against a plain sorted array. Lists built from fixed seeds go to both in
 * the same order, and the first difference in id or added flag ends that list. Order matters,
 * because an answer depends on the positions met before it. The last three tests need no
 * reference: they write out the expected ids by hand, counting from 1.
 */
#include "qvtoolkit/formats/text/detail/merge_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The plain sorted array the table must answer like: binary search by the tolerant order,
// insertion where the search ends.
class ReferenceTable {
public:
    // Returns the id of the stored position the search meets, or stores p under the next id. Ids
    // count arrivals, not places in the array, so later insertions leave them unchanged.
    std::int32_t lookup(const qv_Vector& p, bool& added)
    {
        added = false;
        std::size_t lo = 0;
        std::size_t hi = sorted.size();
        while (lo < hi) {
            // Among near-equal values the answer depends on which elements are probed, so the
            // table has to match this midpoint too. On one axis, store 0 as id 1 and 1.05
            // tolerances as id 2, then look up 0.7, which is near both: mid is (0 + 2) / 2 = 1, so
            // the answer is 2, while probing index 0 first would give 1.
            const std::size_t mid = (lo + hi) / 2;
            if (sorted[mid] < p) {
                lo = mid + 1;
            } else if (sorted[mid] > p) {
                hi = mid;
            } else {
                return ids[mid];
            }
        }
        // Both arrays take the new entry at the same index, so ids[i] stays the id of sorted[i].
        // The size is read after the insertion, which makes the first id 1.
        sorted.insert(sorted.begin() + static_cast<std::ptrdiff_t>(lo), p);
        const std::int32_t id = static_cast<std::int32_t>(sorted.size());
        ids.insert(ids.begin() + static_cast<std::ptrdiff_t>(lo), id);
        added = true;
        return id;
    }

private:
    std::vector<qv_Vector> sorted;
    std::vector<std::int32_t> ids;
};

// Has to equal the tolerance in the comparisons of qv_Vector, since the tests place positions at
// fractions of it to get borderline cases.
constexpr double TOL = 1e-12;

// Feeds the same positions to the table and to the reference; every answer must agree.
void expectSameAnswers(const std::vector<qv_Vector>& positions)
{
    qv_MergeTable table;
    ReferenceTable reference;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        bool added = false;
        bool referenceAdded = false;
        const std::int32_t id = table.lookup(positions[i], added);
        const std::int32_t expected = reference.lookup(positions[i], referenceAdded);
        // A fatal assertion leaves only this function, so the calling test still goes on to its
        // next seed.
        ASSERT_EQ(id, expected) << "lookup " << i << " of (" << positions[i].x << ", " << positions[i].y
                                << ", " << positions[i].z << ")";
        ASSERT_EQ(added, referenceAdded) << "lookup " << i;
    }
}

// Coordinates drawn from a few values, each possibly moved by a multiple of 0.35 tolerance:
// values closer than the tolerance chain up, so the order is not transitive on them.
double nearValue(std::mt19937& random, const std::vector<double>& bases, int maxSteps)
{
    const double base = bases[random() % bases.size()];
    // The cast comes before the subtraction because random() is unsigned. With maxSteps 3 the
    // remainder is 0 to 6 and steps -3 to 3, at most 1.05 tolerances from the base.
    const int steps = static_cast<int>(random() % (2 * maxSteps + 1)) - maxSteps;
    return base + steps * 0.35 * TOL;
}

std::vector<qv_Vector> nearPositions(unsigned seed, std::size_t count, int maxSteps, double repeatShare)
{
    std::mt19937 random(seed);
    const std::vector<double> bases = {0.0, 1.0, -2.5, 1e-13, 3.0};
    std::vector<qv_Vector> out;
    std::uniform_real_distribution<double> share(0.0, 1.0);
    for (std::size_t i = 0; i < count; ++i) {
        if (!out.empty() && share(random) < repeatShare) {
            out.push_back(out[random() % out.size()]);  // met again, exactly
        } else {
            out.emplace_back(nearValue(random, bases, maxSteps), nearValue(random, bases, maxSteps),
                             nearValue(random, bases, maxSteps));
        }
    }
    return out;
}

// Well separated positions (a jittered grid) with repeats: every coordinate alone.
std::vector<qv_Vector> separatedPositions(unsigned seed, std::size_t count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> jitter(-0.1, 0.1);
    std::vector<qv_Vector> grid;
    for (int i = 0; i < 20; ++i) {
        // Neighbours are 1 apart and each moves by at most 0.1, so two different points stay about
        // 0.8 or more apart in x or y. Their z values may lie close.
        for (int j = 0; j < 20; ++j) grid.emplace_back(i + jitter(random), j + jitter(random), jitter(random));
    }
    std::vector<qv_Vector> out;
    for (std::size_t i = 0; i < count; ++i) out.push_back(grid[random() % grid.size()]);
    return out;
}

TEST(MergeTable, AnswersLikeTheSortedArrayOnNearEqualPositions)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        // maxSteps runs from 1 (seed 6) to 6 (seed 5), so values reach up to 2.1 tolerances either
        // side of a base.
        expectSameAnswers(nearPositions(seed, 3000, 1 + static_cast<int>(seed % 6), 0.3));
    }
}

TEST(MergeTable, AnswersLikeTheSortedArrayOnSeparatedPositions)
{
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<qv_Vector> positions = separatedPositions(seed, 5000);
        expectSameAnswers(positions);
        qv_MergeTable table;
        for (const qv_Vector& p : positions) {
            bool added = false;
            table.lookup(p, added);
        }
        // Twenty by twenty points make 400. The 5000 draws meet each about 12.5 times on average;
        // a much smaller count could leave some undrawn and fail here.
        EXPECT_EQ(table.size(), 400u);  // every grid point was met, each once stored
    }
}

TEST(MergeTable, AnswersLikeTheSortedArrayWhenNearPositionsArriveLate)
{
    // Separated positions first (held without the array), then near ones, then the first
    // ones again: the table's switch to the array keeps every answer.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<qv_Vector> positions = separatedPositions(seed, 2000);
        const std::vector<qv_Vector> near = nearPositions(seed + 100, 2000, 3, 0.2);
        // The same seed and count as the first call give the same list, in the same order.
        const std::vector<qv_Vector> again = separatedPositions(seed, 2000);
        positions.insert(positions.end(), near.begin(), near.end());
        positions.insert(positions.end(), again.begin(), again.end());
        // Grid points moved by a fraction of the tolerance, among the grid points themselves.
        std::mt19937 random(seed);
        for (std::size_t i = 0; i < 2000; ++i) {
            qv_Vector p = again[random() % again.size()];
            // x moves by at most 0.8 tolerance, so a moved point is near its grid point, yet two
            // moved copies can be 1.6 apart.
            p.x += (static_cast<int>(random() % 5) - 2) * 0.4 * TOL;
            p.y += (static_cast<int>(random() % 3) - 1) * 0.7 * TOL;
            positions.push_back(p);
            positions.push_back(again[random() % again.size()]);
        }
        expectSameAnswers(positions);
    }
}

TEST(MergeTable, AnswersLikeTheSortedArrayWithNonFiniteCoordinates)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<qv_Vector> positions = separatedPositions(seed, 500);
        std::mt19937 random(seed);
        const double odd[] = {inf, -inf, nan, 0.0, 1.0};
        for (int i = 0; i < 200; ++i) {
            positions.emplace_back(odd[random() % 5], odd[random() % 5], odd[random() % 5]);
            positions.push_back(positions[random() % positions.size()]);
        }
        const std::vector<qv_Vector> near = nearPositions(seed, 500, 2, 0.3);
        positions.insert(positions.end(), near.begin(), near.end());
        expectSameAnswers(positions);
    }
}

TEST(MergeTable, AnswersLikeTheSortedArrayOnCrowdedValues)
{
    // Many distinct values within a few tolerances of each other on every axis, and values
    // near the point where doubles grow farther apart than the tolerance.
    for (unsigned seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<qv_Vector> positions;
        for (int i = 0; i < 3000; ++i) {
            const double a = (random() % 300) * 0.01 * TOL;
            // Doubles from 2^20 up are 2^-32 apart, about 2.3e-10, and 2^-33 just below it, so
            // even neighbouring values differ by more than the tolerance. c can also take the
            // double right below 2^20.
            const double b = 1048576.0 + (static_cast<int>(random() % 5) - 2) * std::ldexp(1.0, -32);
            const double c = (random() % 2 == 0 ? 1048576.0 - std::ldexp(1.0, -33) : b);
            positions.emplace_back(a, random() % 2 == 0 ? b : a, c);
            if (i % 3 == 0) positions.push_back(positions[random() % positions.size()]);
        }
        expectSameAnswers(positions);
    }
}

TEST(MergeTable, MergesWithinTheToleranceOnly)
{
    qv_MergeTable table;
    bool added = false;
    EXPECT_EQ(table.lookup(qv_Vector(1, 2, 3), added), 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(table.lookup(qv_Vector(1 + 0.5 * TOL, 2, 3 - 0.5 * TOL), added), 1);
    EXPECT_FALSE(added);
    EXPECT_EQ(table.lookup(qv_Vector(-0.0, 0.0, 0.0), added), 2);
    EXPECT_TRUE(added);
    EXPECT_EQ(table.lookup(qv_Vector(0.0, -0.0, 0.0), added), 2);  // -0 and +0 are one position
    EXPECT_FALSE(added);
    EXPECT_EQ(table.lookup(qv_Vector(1, 2 + 2 * TOL, 3), added), 3);
    EXPECT_TRUE(added);
    EXPECT_EQ(table.size(), 3u);
}

TEST(MergeTable, ClearStartsTheIdsAgain)
{
    qv_MergeTable table;
    bool added = false;
    table.lookup(qv_Vector(1, 0, 0), added);
    table.lookup(qv_Vector(0, 1e-13, 0), added);  // not alone: the table holds the array now
    table.lookup(qv_Vector(0, 0, 0), added);
    // The third lookup lies a tenth of the tolerance from the second position and merges with it,
    // so three lookups store two entries.
    ASSERT_EQ(table.size(), 2u);
    table.clear();
    EXPECT_EQ(table.size(), 0u);
    // This position had id 2 before the clear, so an answer of 1 shows that neither the old
    // entries nor the old count remain.
    EXPECT_EQ(table.lookup(qv_Vector(0, 0, 0), added), 1);
    EXPECT_TRUE(added);
    EXPECT_EQ(table.lookup(qv_Vector(1, 0, 0), added), 2);
    EXPECT_TRUE(added);
}

TEST(MergeTable, AddVertexAppendsOnlyNewPositionsWhenMerging)
{
    qv_MergeTable table;
    std::vector<qv_Vector> merged;
    std::vector<qv_Vector> plain;
    const qv_Vector corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    std::vector<std::int32_t> mergedNumbers;
    std::vector<std::int32_t> plainNumbers;
    for (const qv_Vector& p : corners) {
        // Both calls share the table, and the expected numbers show that the unmerged calls leave
        // the merged numbering alone. Number n is at index n - 1.
        mergedNumbers.push_back(qv_addVertex(merged, table, true, p));
        plainNumbers.push_back(qv_addVertex(plain, table, false, p));
    }
    EXPECT_EQ(mergedNumbers, (std::vector<std::int32_t>{1, 2, 1, 2, 3}));
    EXPECT_EQ(plainNumbers, (std::vector<std::int32_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(merged.size(), 3u);
    EXPECT_EQ(merged[2], qv_Vector(0, 1, 0));
    EXPECT_EQ(plain.size(), 5u);
}

}  // namespace

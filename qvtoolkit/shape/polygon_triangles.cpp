/*
 * Turns polygons of 1-based vertex numbers into one flat list of triangles with 0-based indices,
 * and records the source corner of each index and the source polygon of each triangle. add() takes
 * one polygon at a time: it skips those without three different vertices, drops repeated
 * neighbours, and cuts what is left into triangles where needed.
 */
#include "qvtoolkit/shape/detail/polygon_triangles.h"

#include "qvtoolkit/base/large_pages.h"
#include "qvtoolkit/shape/detail/polygon_triangulation.h"

bool qv_hasThreeCorners(const std::int32_t* numbers, std::size_t count)
{
    if (count < 3) return false;
    const std::int32_t first = numbers[0];
    std::size_t k = 1;
    while (k < count && numbers[k] == first) ++k;
    if (k == count) return false;
    const std::int32_t second = numbers[k];
    // Looks for a number that differs from both found so far: 1 2 1 2 fails, 1 2 1 3 passes.
    for (++k; k < count; ++k) {
        if (numbers[k] != first && numbers[k] != second) return true;
    }
    return false;
}

void qv_PolygonTriangles::reserve(std::size_t polygonCount, std::size_t cornerCount)
{
    // A polygon of n corners gives n - 2 triangles.
    const std::size_t triangles = cornerCount > 2 * polygonCount ? cornerCount - 2 * polygonCount : 0;
    qv_reserveLarge(indices, 3 * triangles);
    qv_reserveLarge(sourceCorners, 3 * triangles);
    qv_reserveLarge(sourcePolygons, triangles);
}

void qv_PolygonTriangles::emit(std::int32_t polygon, const std::int32_t* numbers, std::size_t corner)
{
    indices.push_back(static_cast<std::uint32_t>(numbers[corner] - 1));
    sourceCorners.push_back(static_cast<std::int32_t>(corner));
    if (sourceCorners.size() % 3 == 0) sourcePolygons.push_back(polygon);
}

void qv_PolygonTriangles::add(const std::vector<qv_Vector>& positions, const std::int32_t* numbers,
                              std::size_t count)
{
    // The number is taken before the skip test, so source polygon numbers match the input order
    // even after skipped ones.
    const std::int32_t polygon = static_cast<std::int32_t>(polygons++);
    if (!qv_hasThreeCorners(numbers, count)) {
        ++skipped;
        return;
    }
    // Holds places in the polygon, not vertex numbers. For 4 4 5 6 4 the loop keeps 0, 2, 3, 4,
    // and the closing 4 is then dropped because it repeats the first, leaving 0, 2, 3.
    kept.clear();
    for (std::size_t k = 0; k < count; ++k) {
        if (kept.empty() || numbers[k] != numbers[kept.back()]) kept.push_back(k);
    }
    while (numbers[kept.back()] == numbers[kept.front()]) kept.pop_back();
    // Three corners left, each different from both its neighbours: a triangle as it is.
    if (kept.size() == 3) {
        for (std::size_t corner : kept) emit(polygon, numbers, corner);
        return;
    }
    outline.clear();
    for (std::size_t corner : kept) outline.push_back(positions[static_cast<std::size_t>(numbers[corner] - 1)]);
    cut.clear();
    qv_triangulatePolygon(outline, cut);
    // The cut counts corners of the reduced outline; kept leads back to the corner in the given
    // polygon.
    for (int k : cut) emit(polygon, numbers, kept[static_cast<std::size_t>(k)]);
}
